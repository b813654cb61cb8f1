// Uploads and downloads against scripted sessions.
#include "p2p/file_transfer.h"
#include "p2p/json_packet.h"

#include "Pallox.h"
#include "fake_transport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace pallox;
using namespace pallox::testing;

namespace {

// Runs the file upload and download exports against a scripted device and checks the commands
// sent, the bytes moved and the final percentage. A test queues the device's replies on channel 0
// and any file data on channel 7, then starts the transfer, and in most cases Finish polls it to
// its end. Uploaded bytes are read back from channel 6, downloaded ones from a file in the test's
// temporary folder. Replies have to be queued before the start call, because that call already
// uses them to decide whether to give a handle.
constexpr int kSession = 1;

// Each byte is 7 more than the one before, and the pattern repeats only every 256 bytes. Data
// taken from offset 0 instead of 3000, which is 184 past a multiple of 256, therefore does not
// compare equal.
std::string Bytes(size_t count, char seed) {
    std::string out(count, '\0');
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<char>(seed + i * 7);
    return out;
}

class FileTransferTest : public ::testing::Test {
protected:
    FileTransferTest() {
        // The process id and test name keep apart the folders of tests that run at the same time.
        folder = std::filesystem::temp_directory_path() /
                 ("pallox-transfer-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    ~FileTransferTest() override { std::filesystem::remove_all(folder); }

    std::string Path(const char* name) const { return (folder / name).string(); }
    static void Write(const std::string& path, const std::string& data) {
        std::ofstream(path, std::ios::binary) << data;
    }
    static std::string Read(const std::string& path) {
        std::ostringstream out;
        out << std::ifstream(path, std::ios::binary).rdbuf();
        return out.str();
    }
    void Reply(const std::string& json) { net.Feed(kSession, 0, Frame(0, json)); }
    // The JSON commands written on channel 0, in order.
    std::vector<std::string> Commands() {
        std::vector<std::string> commands;
        std::string written = net.Written(kSession, 0);
        while (written.size() >= 12) {
            uint32_t length = uint8_t(written[0]) | uint8_t(written[1]) << 8 | uint8_t(written[2]) << 16;
            commands.push_back(written.substr(12, length));
            written.erase(0, 12 + length);
        }
        return commands;
    }
    // Waits in steps until the export reports the end, and returns the percentage of that last
    // call. There is no overall limit, so the transfer has to end by itself, also after an error.
    static int Finish(NET_TRANSFER transfer, bool download) {
        int percent = -1;
        while (!(download ? NET_KEDownloadAVFileWait : NET_KEUploadFileWait)(transfer, 1000, &percent)) {}
        return percent;
    }

    FakeTransport net;
    std::filesystem::path folder;
};

TEST_F(FileTransferTest, UploadResumesAtTheDeviceOffsetAndResendsShortWrites) {
    std::string content = Bytes(12000, 'a');
    Write(Path("fw.bin"), content);
    // The device already has 3000 of the 12000 bytes, so 9000 remain: one chunk of 5120, written
    // as 4000 + 1120, and a last one of 3880 that fits in a single write.
    Reply(R"({"result":0,"offsize":3000})");
    Reply(R"({"result":0})");
    net.maxWrite = 4000;  // every 5120-byte chunk goes out in two writes
    NET_TRANSFER transfer = NET_KEUploadFile("UID-1", "admin", "pw", Path("fw.bin").c_str());
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ(Finish(transfer, false), 100);
    EXPECT_EQ(net.Written(kSession, 6), content.substr(3000));
    std::vector<std::string> commands = Commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(
        commands[0],
        R"({"pro":"upload_file_request","cmd":204,"filename":"fw.bin","filesize":12000,"user":"admin","pwd":"pw"})");
    EXPECT_EQ(commands[1],
              R"({"pro":"upload_file","cmd":205,"filename":"fw.bin","filesize":12000,"offset":3000})");
}

TEST_F(FileTransferTest, RefusedOrImpossibleRequestsGiveNoHandle) {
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
    // fw.bin holds 8 bytes, so offset 9 lies one past its end. Each case has its own transport,
    // whose session must be closed exactly once although no handle comes back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTransport scripted;
        scripted.Feed(kSession, 0, Frame(0, c.reply));
        EXPECT_EQ(NET_KEUploadFile("UID-1", "admin", "pw", Path("fw.bin").c_str()), nullptr);
        EXPECT_EQ(scripted.Closed(), std::vector{kSession});
    }
    EXPECT_EQ(NET_KEUploadFile("UID-1", "admin", "pw", Path("missing.bin").c_str()), nullptr);
    net.connectResult = -6;
    EXPECT_EQ(NET_KEDownloadAVFile("UID-1", "admin", "pw", "20240102_1.h265", Path("x").c_str()), nullptr);
}

TEST_F(FileTransferTest, DownloadStopsAtFilesizeAndSendsTheDateOfTheName) {
    std::string content = Bytes(11000, 'k');
    Reply(R"({"result":0,"filesize":11000})");
    // The extra 8 bytes follow the file on the same channel, so a reader that asked for full
    // chunks without regard to filesize would take them too.
    net.Feed(kSession, 7, content + "TRAILING");
    NET_TRANSFER transfer =
        NET_KEDownloadAVFile("UID-1", "admin", "pw", "20240102_080000.h265", Path("a.h265").c_str());
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ(Finish(transfer, true), 100);
    EXPECT_EQ(Read(Path("a.h265")), content);
    EXPECT_EQ(Commands().at(0),
              R"({"pro":"download_file_request","cmd":206,"filename":"20240102_080000.h265",)"
              R"("offset":0,"user":"admin","pwd":"pw","year":2024,"month":1,"date":2})");
    char rest[8];
    int size = 8;
    EXPECT_EQ(net.Read(kSession, 7, rest, &size, 0), 0);  // nothing past filesize was taken
}

TEST_F(FileTransferTest, DownloadResumesAtTheLocalFileSize) {
    std::string content = Bytes(9000, 'r');
    Write(Path("b.h265"), content.substr(0, 4000));
    // Here filesize counts the bytes still to come, not the whole file: 4000 are on disk and 5000
    // follow, which makes 9000.
    Reply(R"({"result":0,"filesize":5000})");
    net.Feed(kSession, 7, content.substr(4000));
    NET_TRANSFER transfer =
        NET_KEDownloadAVFile("UID-1", "admin", "pw", "20240102_1.h265", Path("b.h265").c_str());
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ(Finish(transfer, true), 100);
    EXPECT_EQ(Read(Path("b.h265")), content);
    CJsonPacket request;
    ASSERT_TRUE(request.Parse(Commands().at(0).c_str()));
    EXPECT_EQ(request.GetInt("offset"), 4000);
}

// Both failures come after the handle is given: /dev/full opens normally but refuses written data
// for lack of space. The wait must still report the end, with the percentage as the sign of
// failure.
TEST_F(FileTransferTest, SilentDeviceOrFullDiskEndsTheDownloadBelowHundred) {
    struct Case {
        const char* name;
        std::string localPath;
    } cases[] = {{"silent device", Path("c.h265")}, {"local write error", "/dev/full"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTransport scripted;
        scripted.Feed(kSession, 0, Frame(0, R"({"result":0,"filesize":8000})"));
        scripted.Feed(kSession, 7, Bytes(4000, 's'));  // then nothing more
        NET_TRANSFER transfer =
            NET_KEDownloadAVFile("UID-1", "admin", "pw", "20240102_1.h265", c.localPath.c_str());
        ASSERT_NE(transfer, nullptr);
        EXPECT_LT(Finish(transfer, true), 100);
    }
}

// With no data queued on channel 7, zero of zero bytes has to count as 100 percent.
TEST_F(FileTransferTest, EmptyDeviceFileIsCompleteAtOnce) {
    Reply(R"({"result":0,"filesize":0})");
    NET_TRANSFER transfer = NET_KEDownloadAVFile("UID-1", "admin", "pw", "x.h265", Path("d.h265").c_str());
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ(Finish(transfer, true), 100);
}

TEST_F(FileTransferTest, WaitingOnARunningTransferReportsProgressAndStopFreesIt) {
    Reply(R"({"result":0,"filesize":10000})");
    net.Feed(kSession, 7, Bytes(2500, 'w'));
    // Reads are held before the start, so the transfer cannot take the 2500 bytes first and the
    // percentage seen below is 0.
    net.HoldReads(true, 7);
    NET_TRANSFER transfer = NET_KEDownloadAVFile("UID-1", "admin", "pw", "x.h265", Path("e.h265").c_str());
    ASSERT_NE(transfer, nullptr);
    net.WaitForHeldRead();
    int percent = -1;
    EXPECT_FALSE(NET_KEDownloadAVFileWait(transfer, 0, &percent));
    EXPECT_EQ(percent, 0);
    // The hold is lifted before the stop, so that the transfer can leave its read.
    net.HoldReads(false);
    EXPECT_TRUE(NET_KEDownloadAVFileStop(transfer));
    EXPECT_FALSE(NET_KEDownloadAVFileWait(nullptr, 0, &percent));
    EXPECT_TRUE(NET_KEUploadFileStop(nullptr));
}

// The eight digits split as 4, 2 and 2, so 20240102 gives 2024, 1 and 2; a name without digits
// there gives zeros.
TEST(DeviceFileDate, ComesFromTheDigitsBeforeTheFirstUnderscore) {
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
    EXPECT_EQ(BaseName("D:\\fw\\camera.bin"), "camera.bin");
    EXPECT_EQ(BaseName("/tmp/camera.bin"), "camera.bin");
}

}  // namespace
