// Uploads and downloads against scripted sessions.
#include "file_transfer.h"
#include "json_packet.h"

#include "Pallox.h"
#include "fake_transport.h"
#include "full_disk.h"
#include "volumes.h"
#include "wintypes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

using namespace pallox;
using namespace pallox::testing;

namespace {

// Replies are fed to this session and written bytes are read back from it. The refusal test also
// expects exactly this number among the closed sessions.
constexpr int kSession = 1;

// Byte i is seed + 7 * i cut to a char, so 'a' gives 97, 104, 111 and so on. As 7 is odd the
// pattern repeats only after 256 bytes, and data shifted by anything but a multiple of 256
// compares unequal.
std::string Bytes(size_t count, char seed) {
    std::string out(count, '\0');
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<char>(seed + i * 7);
    return out;
}

class FileTransferTest : public ::testing::Test {
protected:
    FileTransferTest() {
        // The process id and the test name keep test programs that run side by side out of each
        // other's files.
        folder_ = std::filesystem::temp_directory_path() /
                  ("pallox-transfer-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    // Takes whatever a test left with it, including the parts of cut downloads.
    ~FileTransferTest() override { std::filesystem::remove_all(folder_); }

    std::string Path(const char* name) const { return (folder_ / name).string(); }
    static void Write(const std::string& path, const std::string& data) {
        // The temporary stream is closed at the end of the statement, so the data can be read by
        // the time Write returns. An existing file is replaced, not appended to.
        std::ofstream(path, std::ios::binary) << data;
    }
    static std::string Read(const std::string& path) {
        std::ostringstream out;
        // A missing file and an empty one both give "", so a test that cares about the difference
        // has to check that the file exists as well.
        out << std::ifstream(path, std::ios::binary).rdbuf();
        return out.str();
    }
    // Replies are queued before the call under test, because that call sends its request and takes
    // the reply before it returns.
    void Reply(const std::string& json) { net_.Feed(kSession, 0, Frame(0, json)); }
    // The JSON commands written on channel 0, in order.
    std::vector<std::string> Commands() {
        std::vector<std::string> commands;
        std::string written = net_.Written(kSession, 0);
        // Each command is a 12-byte header, whose first bytes are the payload length with the low
        // byte first, then the payload. A first byte of 0x14 means 20 bytes of JSON, so 32 bytes
        // are removed before the next round. Fewer than 12 bytes left end the loop.
        while (written.size() >= 12) {
            uint32_t length = uint8_t(written[0]) | uint8_t(written[1]) << 8 | uint8_t(written[2]) << 16;
            commands.push_back(written.substr(12, length));
            written.erase(0, 12 + length);
        }
        return commands;
    }
    // Waits again and again until the transfer has ended, and returns the last progress it was
    // given. The handle must not be null: the download wait answers false for null, so this loop
    // would not end. That is why callers check the handle first.
    static int Finish(NET_TRANSFER transfer, bool download) {
        int percent = -1;
        while (!(download ? NET_KEDownloadAVFileWait : NET_KEUploadFileWait)(transfer, 1000, &percent)) {}
        return percent;
    }

    // No test passes this object to the library; that it exists is enough for calls to reach it.
    // Tests with several cases build another one in an inner scope, and calls then meet that one's
    // script.
    FakeTransport net_;
    std::filesystem::path folder_;
};

TEST_F(FileTransferTest, UploadResumesAtTheDeviceOffsetAndResendsShortWrites) {
    std::string content = Bytes(12000, 'a');
    Write(Path("fw.bin"), content);
    // The first reply answers command 204, and its offsize must come back as the offset of command
    // 205.
    Reply(R"({"result":0,"offsize":3000})");
    Reply(R"({"result":0})");
    net_.maxWrite = 4000;  // every 5120-byte chunk goes out in two writes
    NET_TRANSFER transfer = NET_KEUploadFile("UID-1", "admin", "pw", Path("fw.bin").c_str());
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ(Finish(transfer, false), 100);
    // Of 12000 bytes the device has 3000, so channel 6 must carry exactly the other 9000. Bytes
    // repeated or skipped after a short write would break the equality.
    EXPECT_EQ(net_.Written(kSession, 6), content.substr(3000));
    std::vector<std::string> commands = Commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(
        commands[0],
        R"({"pro":"upload_file_request","cmd":204,"filename":"fw.bin","filesize":12000,"user":"admin","pwd":"pw"})");
    // The user and password go with the first command only; this one adds the offset instead.
    EXPECT_EQ(commands[1],
              R"({"pro":"upload_file","cmd":205,"filename":"fw.bin","filesize":12000,"offset":3000})");
}

TEST_F(FileTransferTest, RefusedOrImpossibleRequestsGiveNoHandle) {
    // The file is 8 bytes long, so the offsize of 9 below is the smallest offset that lies beyond
    // its end.
    Write(Path("fw.bin"), "firmware");
    struct Case {
        const char* name;
        const char* reply;
    } cases[] = {
        {"refused", R"({"result":1})"},
        {"no result", R"({"offsize":0})"},
        {"offset beyond the file", R"({"result":0,"offsize":9})"},
        {"not JSON", "busy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh transport for each case keeps the list of closed sessions down to the one this
        // case opened.
        FakeTransport scripted;
        scripted.Feed(kSession, 0, Frame(0, c.reply));
        EXPECT_EQ(NET_KEUploadFile("UID-1", "admin", "pw", Path("fw.bin").c_str()), nullptr);
        // A refusal comes after the connection was made, so the session must be closed, and closed
        // once. The braces make a list with the single element kSession; parentheses would make
        // that many zeros.
        EXPECT_EQ(scripted.Closed(), std::vector{kSession});
    }
    EXPECT_EQ(NET_KEUploadFile("UID-1", "admin", "pw", Path("missing.bin").c_str()), nullptr);
    // From here connecting itself fails, which must give no handle either.
    net_.connectResult = -6;
    EXPECT_EQ(NET_KEDownloadAVFile("UID-1", "admin", "pw", "20240102_1.h265", Path("x").c_str()), nullptr);
}

TEST_F(FileTransferTest, DownloadStopsAtFilesizeAndSendsTheDateOfTheName) {
    std::string content = Bytes(11000, 'k');
    Reply(R"({"result":0,"filesize":11000})");
    // The extra bytes follow the content directly, so the last read has to be limited to what is
    // still missing from the 11000.
    net_.Feed(kSession, 7, content + "TRAILING");
    NET_TRANSFER transfer =
        NET_KEDownloadAVFile("UID-1", "admin", "pw", "20240102_080000.h265", Path("a.h265").c_str());
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ(Finish(transfer, true), 100);
    // Compared inside EXPECT_TRUE so that a mismatch does not print thousands of binary bytes.
    EXPECT_TRUE(Read(Path("a.h265")) == content);
    EXPECT_EQ(Commands().at(0),
              R"({"pro":"download_file_request","cmd":206,"filename":"20240102_080000.h265",)"
              R"("offset":0,"user":"admin","pwd":"pw","year":2024,"month":1,"date":2})");
    // "TRAILING" is eight bytes long. Had the download taken even one of them, fewer than the
    // eight asked for here would be left.
    char rest[8];
    int size = 8;
    EXPECT_EQ(net_.Read(kSession, 7, rest, &size, 0), 0);  // nothing past filesize was taken
}

// A download writes "<local>.part" and renames it once whole. The next download of the same
// device file continues that part; anything else at the local path is not taken for a part.
TEST_F(FileTransferTest, DownloadResumesOnlyWhatAnEarlierDownloadOfTheFileLeft) {
    const std::string content = Bytes(9000, 'r');
    // One download on a scripted session: the reply to each request, then the bytes on channel 7
    // (an error after them when the download is cut). Returns the offsets asked for.
    auto download = [&](const char* deviceFile, const std::string& local, std::vector<std::string> replies,
                        const std::string& bytes, bool cut, int* percent) {
        FakeTransport scripted;
        // All replies are queued up front; a request that is refused and then repeated takes two
        // of them in the same session.
        for (const std::string& reply : replies) scripted.Feed(kSession, 0, Frame(0, reply));
        scripted.Feed(kSession, 7, bytes);
        if (cut) {  // the bytes come, then the session breaks
            scripted.FeedResult(kSession, 7, kPpcsTimeout);
            scripted.FeedResult(kSession, 7, -12);
        }
        NET_TRANSFER transfer = NET_KEDownloadAVFile("UID-1", "admin", "pw", deviceFile, local.c_str());
        *percent = transfer ? Finish(transfer, true) : -1;
        std::vector<int> offsets;
        std::string written = scripted.Written(kSession, 0);
        for (size_t at = 0; at + 12 <= written.size();) {
            // Two length bytes are enough for these short requests. Commands() is no help here, as
            // it reads net_ and not this call's own transport.
            const uint32_t length = uint8_t(written[at]) | uint8_t(written[at + 1]) << 8;
            CJsonPacket request;
            EXPECT_TRUE(request.Parse(written.substr(at + 12, length).c_str()));
            offsets.push_back(request.GetInt("offset"));
            at += 12 + length;
        }
        return offsets;
    };
    const std::string first = "20240102_1.h265", second = "20240102_2.h265";
    // The filesize in a reply counts what is still to come from the requested offset: after 4000
    // of 9000 bytes a resumed download is told 5000.
    const std::string whole = R"({"result":0,"filesize":9000})", rest = R"({"result":0,"filesize":5000})";
    int percent = 0;

    // An unrelated file at the target is replaced by the whole download.
    Write(Path("a.h265"), std::string(1000, 'x'));
    // Offset 0 shows that the 1000 bytes already at the target were not counted as a beginning.
    EXPECT_EQ(download(first.c_str(), Path("a.h265"), {whole}, content, false, &percent), std::vector{0});
    EXPECT_EQ(percent, 100);
    EXPECT_TRUE(Read(Path("a.h265")) == content);

    // A cut download leaves its part (the target is not made), and the next one continues it.
    EXPECT_EQ(download(first.c_str(), Path("b.h265"), {whole}, content.substr(0, 4000), true, &percent),
              std::vector{0});
    EXPECT_LT(percent, 100);
    EXPECT_FALSE(std::filesystem::exists(Path("b.h265")));
    // Only the last 5000 bytes are sent this time, so the file can equal the content only if they
    // were added behind the 4000 kept.
    EXPECT_EQ(download(first.c_str(), Path("b.h265"), {rest}, content.substr(4000), false, &percent),
              std::vector{4000});
    EXPECT_EQ(percent, 100);
    EXPECT_TRUE(Read(Path("b.h265")) == content);

    // The part of another device file is started over.
    download(first.c_str(), Path("c.h265"), {whole}, std::string(4000, 'o'), true, &percent);
    // The kept part holds 4000 times 'o', which would show in the comparison below if any of it
    // were reused.
    EXPECT_EQ(download(second.c_str(), Path("c.h265"), {whole}, content, false, &percent), std::vector{0});
    EXPECT_TRUE(Read(Path("c.h265")) == content);

    // A device that refuses to continue (its file changed) is asked for the whole file.
    download(first.c_str(), Path("d.h265"), {whole}, std::string(4000, 'o'), true, &percent);
    // The first request asks to go on at 4000 and is refused, the second starts at 0. The
    // parentheses around the expected list keep its comma from splitting the macro's arguments.
    EXPECT_EQ(download(first.c_str(), Path("d.h265"), {R"({"result":-1})", whole}, content, false, &percent),
              (std::vector{4000, 0}));
    EXPECT_TRUE(Read(Path("d.h265")) == content);

    for (const char* name : {"a.h265", "b.h265", "c.h265", "d.h265"}) {
        EXPECT_FALSE(std::filesystem::exists(Path(name) + ".part")) << name;
        EXPECT_FALSE(std::filesystem::exists(Path(name) + ".part.resume")) << name;
    }
}

// A download that ends short keeps a part to continue from only when it holds bytes, and its wait
// tells (through the last error) when the local disk was the cause.
TEST_F(FileTransferTest, SilentDeviceOrFullDiskEndsTheDownloadBelowHundred) {
    // In each case 8000 bytes are announced and 4000 arrive, so no download can get past half. An
    // empty room means no limit, while a room of 0 lets not a single byte be written, and so
    // leaves no part.
    struct Case {
        const char* name;
        std::optional<rlim_t> room;  // on the disk, for every file
        int64_t partBytes;           // -1: no part left
        DWORD lastError;
    } cases[] = {
        {"silent device", std::nullopt, 4000, ERROR_SUCCESS},
        {"full disk", 0, -1, ERROR_DISK_FULL},
        {"disk full after 2000 bytes", 2000, 2000, ERROR_DISK_FULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string local = Path(c.name);
        FakeTransport scripted;
        scripted.Feed(kSession, 0, Frame(0, R"({"result":0,"filesize":8000})"));
        scripted.Feed(kSession, 7, Bytes(4000, 's'));  // then nothing more
        std::optional<FullDiskAt> full;
        // The limit has to be in place before the download opens its files.
        if (c.room) full.emplace(*c.room);
        NET_TRANSFER transfer =
            NET_KEDownloadAVFile("UID-1", "admin", "pw", "20240102_1.h265", local.c_str());
        ASSERT_NE(transfer, nullptr);
        EXPECT_LT(Finish(transfer, true), 100);
        // Read straight after the wait, before lifting the limit or looking at files could change
        // it.
        EXPECT_EQ(GetLastError(), c.lastError);
        full.reset();
        EXPECT_FALSE(std::filesystem::exists(local));
        // The part and its ".resume" companion are left together or not at all.
        EXPECT_EQ(std::filesystem::exists(local + ".part"), c.partBytes >= 0);
        EXPECT_EQ(std::filesystem::exists(local + ".part.resume"), c.partBytes >= 0);
        if (c.partBytes >= 0) {
            EXPECT_EQ(int64_t(std::filesystem::file_size(local + ".part")), c.partBytes);
        }
    }
}

// Local paths up to 259 bytes are taken as they stand; a longer one, counted in bytes, is refused
// before anything is asked of the device, and a file that its first 259 bytes name stays as it is.
TEST_F(FileTransferTest, LocalPathsLongerThanTheLimitAreRefusedNotCut) {
    const std::string folder = folder_.string() + "/";
    // Builds a path of exactly the given number of bytes: whole units while they fit, then 'a' up
    // to the last four, then ".avi". For 260 bytes the name before the extension ends at byte 256.
    // The folder must be shorter than bytes - 4, or the unsigned subtraction wraps.
    auto filled = [&](size_t bytes, const std::string& unit) {
        std::string path = folder;
        while (path.size() + unit.size() <= bytes - 4) path += unit;
        path.append(bytes - 4 - path.size(), 'a');
        return path + ".avi";
    };
    struct Case {
        const char* name;
        std::string path;
        bool fits;
    } cases[] = {
        {"ASCII at the limit", filled(NET_MAX_FILE_PATH, "a"), true},
        {"ASCII one byte over", filled(NET_MAX_FILE_PATH + 1, "a"), false},
        {"3-byte characters one byte over", filled(NET_MAX_FILE_PATH + 1, "\u4e2d"), false},
        {"a character across the limit",
         folder + std::string(NET_MAX_FILE_PATH - 1 - folder.size(), 'a') + "\u4e2d.avi", false},
    };
    const std::string content = Bytes(3000, 'l');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTransport scripted;
        scripted.Feed(kSession, 0, Frame(0, R"({"result":0,"filesize":3000})"));
        scripted.Feed(kSession, 7, content);
        // The name a shortened path would lead to. In the last case 258 bytes precede a 3-byte
        // character, so the cut at 259 falls after its first byte.
        const std::string cut = px::NativePath(c.path.substr(0, NET_MAX_FILE_PATH));
        if (!c.fits) Write(cut, "earlier");
        // Cleared so that the error checked below can only come from this call.
        SetLastError(ERROR_SUCCESS);
        NET_TRANSFER transfer =
            NET_KEDownloadAVFile("UID-1", "admin", "pw", "20240102_1.h265", c.path.c_str());
        if (c.fits) {
            ASSERT_NE(transfer, nullptr);
            EXPECT_EQ(Finish(transfer, true), 100);
            EXPECT_TRUE(Read(c.path) == content);
        } else {
            EXPECT_EQ(transfer, nullptr);
            EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
            EXPECT_TRUE(scripted.Connects().empty());
            EXPECT_EQ(Read(cut), "earlier");
            // Uploads keep the same limit. The shortened name does lead to an existing file here,
            // so a missing file there cannot explain the null.
            EXPECT_EQ(NET_KEUploadFile("UID-1", "admin", "pw", c.path.c_str()), nullptr);
        }
    }
}

TEST_F(FileTransferTest, EmptyDeviceFileIsCompleteAtOnce) {
    // Nothing is fed on channel 7: with no bytes to come, zero of zero must count as 100 percent.
    Reply(R"({"result":0,"filesize":0})");
    NET_TRANSFER transfer = NET_KEDownloadAVFile("UID-1", "admin", "pw", "x.h265", Path("d.h265").c_str());
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ(Finish(transfer, true), 100);
    EXPECT_EQ(Read(Path("d.h265")), "");
    // Needed beside the comparison above, since Read also gives "" for a file that was never made.
    EXPECT_TRUE(std::filesystem::exists(Path("d.h265")));
}

TEST_F(FileTransferTest, WaitingOnARunningTransferReportsProgressAndStopFreesIt) {
    Reply(R"({"result":0,"filesize":10000})");
    net_.Feed(kSession, 7, Bytes(2500, 'w'));
    net_.HoldReads(true, 7);
    NET_TRANSFER transfer = NET_KEDownloadAVFile("UID-1", "admin", "pw", "x.h265", Path("e.h265").c_str());
    ASSERT_NE(transfer, nullptr);
    // Once the transfer is known to sit in its held read, no data can have arrived, so the
    // progress of 0 below does not depend on timing.
    net_.WaitForHeldRead();
    int percent = -1;
    EXPECT_FALSE(NET_KEDownloadAVFileWait(transfer, 0, &percent));
    EXPECT_EQ(percent, 0);
    // Released before the stop, as a thread held in the fake read could not come to its end.
    net_.HoldReads(false);
    EXPECT_TRUE(NET_KEDownloadAVFileStop(transfer));
    // A null handle counts as not finished for a wait but as stopped for a stop.
    EXPECT_FALSE(NET_KEDownloadAVFileWait(nullptr, 0, &percent));
    EXPECT_TRUE(NET_KEUploadFileStop(nullptr));
}

TEST(DeviceFileDate, ComesFromTheDigitsBeforeTheFirstUnderscore) {
    // Names that do not begin with a date give zeros in all three fields, not an error.
    struct Case {
        const char* name;
        int year, month, day;
    } cases[] = {{"20240102_120000.h265", 2024, 1, 2},
                 {"19991231_x", 1999, 12, 31},
                 {"abc_1", 0, 0, 0},
                 {"", 0, 0, 0}};
    for (const Case& c : cases) {
        RecordDate date = DateOfDeviceFile(c.name);
        EXPECT_EQ(date.year, c.year) << c.name;
        EXPECT_EQ(date.month, c.month) << c.name;
        EXPECT_EQ(date.day, c.day) << c.name;
    }
    // Both kinds of separator are accepted, whatever system the test runs on.
    EXPECT_EQ(BaseName("D:\\fw\\camera.bin"), "camera.bin");
    EXPECT_EQ(BaseName("/tmp/camera.bin"), "camera.bin");
}

}  // namespace
