// Paths the library takes from its hosts, at and beyond each limit: a path that fits is used as
// it stands; a longer one is refused with the export's failure value and never cut, so a file
// named by its first bytes, standing there from before, is neither written nor read.
#include "Pallox.h"
#include "client_session.h"
#include "record_writer.h"

#include "volumes.h"
#include "winclock.h"
#include "wintypes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace pallox;

// ---- paths of a given length in bytes ---------------------------------------------------------

// `bytes` bytes: the folder, `unit` repeated (60 to a folder, so no name exceeds the system's
// limit), ASCII up to the length, then the extension.
std::string PathOfBytes(const std::string& folder, size_t bytes, const std::string& unit,
                        const std::string& extension) {
    std::string path = folder + "/";
    const size_t end = bytes - extension.size();
    for (int inFolder = 0; path.size() + unit.size() < end;) {
        if (inFolder == 60) {
            path += '/';
            inFolder = 0;
        } else {
            path += unit;
            ++inFolder;
        }
    }
    path.append(end - path.size(), 'a');
    return path + extension;
}

struct Shape {
    std::string name;
    bool fits;
    std::function<std::string(const std::string& folder, size_t limit, const std::string& extension)> path;
};

// Each one as long as the limit, and one byte more, in ASCII, two- and three-byte characters
// (fewer characters than the limit has bytes); and a three-byte character across the limit.
std::vector<Shape> Shapes() {
    std::vector<Shape> shapes;
    for (const char* unit : {"a", "\u00e9", "\u4e2d"}) {
        const std::string name =
            std::string(unit) == "a" ? "ASCII" : std::to_string(std::string(unit).size()) + "-byte";
        for (size_t over : {0, 1}) {
            shapes.push_back({name + (over ? ", one byte over" : ", at the limit"), over == 0,
                              [unit, over](const std::string& folder, size_t limit, const std::string& ext) {
                                  return PathOfBytes(folder, limit + over, unit, ext);
                              }});
        }
    }
    shapes.push_back({"a character across the limit", false,
                      [](const std::string& folder, size_t limit, const std::string& ext) {
                          return PathOfBytes(folder, limit - 1, "a", "") + "\u4e2d" + ext;
                      }});
    return shapes;
}

std::string Read(const std::string& path) {
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

// What a path cut at `limit` bytes would name: another file, standing there from before.
class EarlierFileAtTheCut {
public:
    EarlierFileAtTheCut(const std::string& path, size_t limit)
        : path_(px::NativePath(path.substr(0, limit))) {
        fs::create_directories(fs::path(path_).parent_path());
        std::ofstream(path_, std::ios::binary) << kContent;
    }
    bool Unchanged() const { return Read(path_) == kContent; }
    const std::string& Path() const { return path_; }

private:
    static constexpr const char* kContent = "an earlier file that must stay as it is";
    std::string path_;
};

// ---- clip statuses ----------------------------------------------------------------------------

class ClipStatuses {
public:
    static ClipStatuses& Instance() {
        static ClipStatuses instance;
        return instance;
    }
    static void Callback(NET_CLIP, int status, int, uintptr_t) {
        if (status == 0) return;
        ClipStatuses& self = Instance();
        std::lock_guard guard(self.lock_);
        self.final_ = status;
        self.changed_.notify_all();
    }
    // Starts a job and waits for its first status other than progress.
    int Export(const std::string& source, const std::string& target) {
        {
            std::lock_guard guard(lock_);
            final_ = 0;
        }
        NET_CLIP clip = NET_ClientReplayStartClip(source.c_str(), target.c_str(), 0, -1, 0, 1);
        EXPECT_NE(clip, nullptr);
        std::unique_lock guard(lock_);
        EXPECT_TRUE(changed_.wait_for(guard, std::chrono::seconds(60), [&] { return final_ != 0; }));
        const int status = final_;
        guard.unlock();
        NET_ClientReplayStopClip(clip);
        return status;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    int final_ = 0;
};

// A record file of one key frame.
void WriteRecordFile(const std::string& path) {
    record::RecordWriter writer(px::CurrentClock());
    ASSERT_TRUE(writer.Open(path));
    record::StreamInfo info;
    info.videoCodec = record::kVideoH264;
    info.width = 64;
    info.height = 48;
    info.frameRate = 25;
    writer.WriteHeader(info);
    const uint8_t picture[] = {0, 0, 0, 1, 0x67, 0x42, 0, 0, 0, 1, 0x65, 0x88};
    record::FrameHeader header;
    header.length = sizeof picture;
    header.kind = record::kFrameTypeKey;
    header.width = 64;
    header.height = 48;
    ASSERT_TRUE(writer.WriteFrame(header, picture));
    ASSERT_EQ(writer.Close(), record::RecordWriter::CloseResult::kClosed);
}

// ---- fixture ----------------------------------------------------------------------------------

class HostPaths : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = (fs::temp_directory_path() / ("host_paths_" + std::to_string(getpid()))).string();
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        source_ = folder_ + "/source.h265";
        WriteRecordFile(source_);
        NET_SetClipCallback(&ClipStatuses::Callback);
    }
    void TearDown() override {
        NET_SetClipCallback(nullptr);
        fs::remove_all(folder_);
    }
    // A fresh folder per case, so that no case finds another's files.
    std::string CaseFolder(const char* operation, size_t index) {
        const std::string folder = folder_ + "/" + operation + std::to_string(index);
        fs::create_directories(folder);
        return folder;
    }

    std::string folder_;
    std::string source_;
};

TEST_F(HostPaths, ClipExportTakesPathsUpToItsLimitAndReportsLongerOnes) {
    const std::vector<Shape> shapes = Shapes();
    for (size_t i = 0; i < shapes.size(); ++i) {
        const Shape& shape = shapes[i];
        SCOPED_TRACE(shape.name);
        {
            SCOPED_TRACE("target");
            const std::string target = shape.path(CaseFolder("target", i), NET_MAX_FILE_PATH, ".avi");
            std::optional<EarlierFileAtTheCut> earlier;
            if (!shape.fits) earlier.emplace(target, NET_MAX_FILE_PATH);
            EXPECT_EQ(ClipStatuses::Instance().Export(source_, target), shape.fits ? 1 : -5);
            EXPECT_EQ(fs::exists(target), shape.fits);
            if (earlier) {
                EXPECT_TRUE(earlier->Unchanged());
            }
        }
        {
            SCOPED_TRACE("source");
            const std::string folder = CaseFolder("source", i);
            const std::string source = shape.path(folder, NET_MAX_FILE_PATH, ".h265");
            fs::create_directories(fs::path(source).parent_path());
            fs::copy_file(source_, source);
            // The first bytes of a longer source name a readable record file too.
            std::optional<EarlierFileAtTheCut> earlier;
            if (!shape.fits) {
                earlier.emplace(source, NET_MAX_FILE_PATH);
                fs::copy_file(source_, earlier->Path(), fs::copy_options::overwrite_existing);
            }
            EXPECT_EQ(ClipStatuses::Instance().Export(source, folder + "/out.avi"), shape.fits ? 1 : -6);
        }
    }
}

TEST_F(HostPaths, RecordingsAndSnapshotsTakePathsUpToTheirLimits) {
    ClientStartParams params{};
    ClientSession client(ClientKind::kLive, params, px::CurrentClock());
    const std::vector<Shape> shapes = Shapes();
    for (size_t i = 0; i < shapes.size(); ++i) {
        const Shape& shape = shapes[i];
        SCOPED_TRACE(shape.name);
        struct Operation {
            const char* name;
            size_t limit;
            const char* extension;
            std::function<int(const char*)> start;
            bool createsTheFile;
        } operations[] = {
            {"record", NET_MAX_RECORD_PATH, ".h265",
             [&](const char* path) { return NET_ClientStartRecord(client.Handle(), path, 0); }, true},
            {"alarm", NET_MAX_RECORD_PATH, ".h265",
             [&](const char* path) { return NET_ClientStartAlarmRecord(client.Handle(), path, 0); }, true},
            {"snapshot", NET_MAX_SNAPSHOT_PATH, ".jpg",
             [&](const char* path) { return NET_ClientCapturePicture(client.Handle(), path); }, false},
        };
        for (const Operation& operation : operations) {
            SCOPED_TRACE(operation.name);
            const std::string path =
                shape.path(CaseFolder(operation.name, i), operation.limit, operation.extension);
            std::optional<EarlierFileAtTheCut> earlier;
            if (!shape.fits) earlier.emplace(path, operation.limit);
            SetLastError(ERROR_SUCCESS);
            EXPECT_EQ(operation.start(path.c_str()), shape.fits ? 1 : 0);
            if (shape.fits) {
                EXPECT_TRUE(!operation.createsTheFile || fs::exists(path));
            } else {
                EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
                EXPECT_TRUE(earlier->Unchanged());
            }
            NET_ClientStopRecord(client.Handle());
            NET_ClientStopAlarmRecord(client.Handle());
        }
    }
}

}  // namespace
