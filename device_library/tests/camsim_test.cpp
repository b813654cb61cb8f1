// The library against simulated cameras behind a real p2pd on loopback.
#include "device_connect.h"
#include "device_pool.h"

#include "Pallox.h"
#include "recorded_messages.h"
#include "support/child_process.h"

#include "camsim/simulator.h"
#include "winclock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace pallox;
using namespace pallox::testing;

namespace {

constexpr const char* kDid = "PXLB-000100-TEST";
// Messages for a device arrive at kBase plus its number, so device 2 posts 0x2B12 to window 77.
constexpr uint32_t kBase = 0x2B10, kWindow = 77;

// Starts one p2pd and the library for the whole test program; the fixtures' cameras join the same
// service through initString.
class P2pService : public ::testing::Environment {
public:
    void SetUp() override {
        p2pd_ = std::make_unique<camsim::testing::ChildProcess>(
            "p2pd", std::vector<std::string>{"--port", "0", "-q"});
        ASSERT_TRUE(p2pd_->Started());
        auto ready = p2pd_->ReadLine(10000);
        ASSERT_TRUE(ready);
        size_t init = ready->find(" init ");
        ASSERT_NE(init, std::string::npos) << *ready;
        // The marker " init " is six characters long, so the string begins at init + 6 and runs to
        // the end of the line.
        initString = ready->substr(init + 6);
        setenv("PX_P2P_INIT_STRING", initString.c_str(), 1);
        ASSERT_EQ(NET_Startup(0, 0, nullptr, 0), 1);
        NET_SetMessageHwnd(kBase, kWindow);
    }
    // Reverse order of SetUp: the library shuts down while its service still runs.
    void TearDown() override {
        NET_Cleanup();
        p2pd_.reset();
    }
    static inline std::string initString;

private:
    std::unique_ptr<camsim::testing::ChildProcess> p2pd_;
};
// Registered before main runs; googletest owns the environment and deletes it.
const auto* const kService = ::testing::AddGlobalTestEnvironment(new P2pService);

// Gives each test its own camera with a fresh SD folder; process id and test name keep the folders
// of parallel runs apart.
class CamsimTest : public ::testing::Test {
protected:
    CamsimTest() {
        folder_ = std::filesystem::temp_directory_path() /
                  ("pallox-camsim-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_ / "sd");
        camsim::SimulatorOptions options;
        options.camera.did = kDid;
        options.camera.user = "admin";
        options.camera.password = "secret";
        options.camera.main_width = options.camera.sub_width = 160;
        options.camera.main_height = options.camera.sub_height = 96;
        options.camera.fps = 5;
        options.camera.sd_folder = (folder_ / "sd").string();
        options.init_string = P2pService::initString;
        simulator_ = std::make_unique<camsim::Simulator>(options, cameraClock_);
        simulator_->Start();
        // The recorder is shared by all tests, so messages of an earlier one would spoil the
        // counts.
        RecordedMessages::Get().Clear();
    }
    ~CamsimTest() override {
        // The library's connections go first, then the camera they talk to, then the folder it
        // serves.
        CTUTKDeviceConnectPool::Destroy();
        simulator_->Stop();
        std::filesystem::remove_all(folder_);
    }
    static PostedMessage Link(int device, uint32_t event, intptr_t reason = 0) {
        return {kWindow, kBase + uint32_t(device), event, reason};
    }
    static std::string Read(const std::filesystem::path& path) {
        std::ostringstream out;
        // A missing or empty file gives an empty string, which the content comparison then
        // reports.
        out << std::ifstream(path, std::ios::binary).rdbuf();
        return out.str();
    }

    std::filesystem::path folder_;
    // Declared before simulator_, which is given this clock and so must be destroyed first.
    camsim::SteadyClock cameraClock_;
    std::unique_ptr<camsim::Simulator> simulator_;
};

// The pool's 10-second waits run on virtual time; the cameras and the P2P layer on real time.
class CamsimPoolTest : public CamsimTest {
protected:
    // The base destructor's Destroy would come too late, since this class's members are gone by
    // then.
    ~CamsimPoolTest() override { CTUTKDeviceConnectPool::Destroy(); }  // before the clock goes
    px::VirtualClock clock_;
    px::ScopedClock scoped_{clock_};
};

TEST_F(CamsimPoolTest, ReportsOnlineRefusedAndUnreachableDevicesAndCarriesCommands) {
    ASSERT_TRUE(NET_TUTKAddDeviceConnect(1, kDid, "admin", "secret"));
    ASSERT_TRUE(NET_TUTKAddDeviceConnect(2, kDid, "admin", "wrong"));
    ASSERT_TRUE(NET_TUTKAddDeviceConnect(3, "PXLB-999999-NONE", "admin", "secret"));
    clock_.WaitForTimedWaiters(3);  // every device has had its first attempt
    auto messages = RecordedMessages::Get().All();
    // Counts exact matches, reason included. It captures messages by reference, so it also sees
    // the list assigned again further down.
    auto has = [&](const PostedMessage& m) { return std::count(messages.begin(), messages.end(), m); };
    EXPECT_EQ(has(Link(1, NET_DEVICE_CONNECTING)), 1);
    EXPECT_EQ(has(Link(1, NET_DEVICE_ONLINE)), 1);
    EXPECT_EQ(has(Link(2, NET_DEVICE_LOGIN_REFUSED)), 1);
    EXPECT_EQ(has(Link(3, NET_DEVICE_CONNECTING)), 1);
    EXPECT_EQ(messages.size(), 5u);

    char reply[4096] = {};
    ASSERT_TRUE(NET_KEConfig(1, R"({"pro":"get_device_info","cmd":101,"user":"admin","pwd":"secret"})", reply,
                             sizeof reply - 1));
    EXPECT_NE(std::string(reply).find(R"("result":0)"), std::string::npos) << reply;

    clock_.Advance(CTUTKDeviceConnect::kCheckIntervalMs);
    // Five messages so far plus one per device from the second attempt: online again, refused
    // again, and unreachable for device 3.
    ASSERT_TRUE(RecordedMessages::Get().WaitForCount(8));
    clock_.WaitForTimedWaiters(3);
    messages = RecordedMessages::Get().All();
    EXPECT_EQ(has(Link(1, NET_DEVICE_ONLINE)), 2);
    EXPECT_EQ(has(Link(2, NET_DEVICE_LOGIN_REFUSED)), 2);
    EXPECT_EQ(has(Link(3, NET_DEVICE_CONNECTING, NET_LINK_UNREACHABLE)), 1);

    EXPECT_TRUE(NET_TUTKModifyDeviceConnect(2, kDid, "admin", "secret"));
    // The corrected password brings two more messages, the last of them device 2 going online.
    ASSERT_TRUE(RecordedMessages::Get().WaitForCount(10));
    EXPECT_EQ(RecordedMessages::Get().All().back(), Link(2, NET_DEVICE_ONLINE));
    EXPECT_TRUE(NET_TUTKRemoveDeviceConnect(1));
    // A removed device takes no more commands, though its camera is still running.
    EXPECT_FALSE(NET_KEConfig(1, "{}", reply, sizeof reply));
}

TEST_F(CamsimTest, UploadResumesWhereTheDeviceStopped) {
    // Large enough (2 s at the upload's pace) that the stop lands mid-way even on a starved machine.
    std::string content(1024 * 1024, '\0');
    // 31 is odd, so the pattern repeats only every 256 bytes, and data joined at a shifted offset
    // shows up unless the shift is a multiple of 256.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31 + 7);
    std::string local = (folder_ / "firmware.bin").string();
    std::ofstream(local, std::ios::binary) << content;

    // What the camera holds once the transfer's session has ended there: bytes the library sent
    // may still be on their way when its stop or wait returns.
    camsim::Camera& camera = simulator_->CameraAt(0);
    // Waits until the camera has the upload with no session attached, and copies the bytes inside
    // the predicate, from the very state that met the condition. On a timeout the expectation
    // fails and the result is empty.
    const auto heldAtTheEnd = [&camera] {
        std::string held;
        EXPECT_TRUE(camera.WaitFor(
            [&](const camsim::CameraState& s) {
                const auto upload = s.uploads.find("firmware.bin");
                if (upload == s.uploads.end() || upload->second.session != 0) return false;
                held.assign(upload->second.bytes.begin(), upload->second.bytes.end());
                return true;
            },
            10000));
        return held;
    };

    NET_TRANSFER first = NET_KEUploadFile(kDid, "admin", "secret", local.c_str());
    ASSERT_NE(first, nullptr);
    int percent = 0;
    bool ended = false;
    // Polls in short waits until a fifth is sent. At 20 percent the camera must later hold at
    // least 1048576 * 20 / 100 = 209715 bytes.
    while (!(ended = NET_KEUploadFileWait(first, 10, &percent)) && percent < 20) {}
    ASSERT_FALSE(ended) << "the upload ended at " << percent << "% before it could be stopped";
    NET_KEUploadFileStop(first);
    const std::string held = heldAtTheEnd();
    // A complete file here would leave the second upload nothing to resume.
    ASSERT_LT(held.size(), content.size());
    // Everything the library counted as sent arrived, and nothing else.
    EXPECT_GE(held.size(), content.size() * size_t(percent) / 100);
    EXPECT_EQ(held, content.substr(0, held.size()));

    NET_TRANSFER second = NET_KEUploadFile(kDid, "admin", "secret", local.c_str());
    ASSERT_NE(second, nullptr);
    while (!NET_KEUploadFileWait(second, 1000, &percent)) {}
    EXPECT_EQ(percent, 100);
    // Equality with the whole file means the second part joined the first without a gap or a
    // repeat.
    EXPECT_EQ(heldAtTheEnd(), content);
}

TEST_F(CamsimTest, DownloadResumesAtTheLocalFileSize) {
    std::string name = "20240102_080000_60_1_n.avi";
    std::string content(150 * 1024, '\0');
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 13 + 1);
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the transfer starts.
    std::ofstream(folder_ / "sd" / name, std::ios::binary) << content;
    std::filesystem::path local = folder_ / "copy.avi";
    // The first 60000 of 153600 bytes are already in place, leaving 93600 to fetch.
    std::ofstream(local, std::ios::binary) << content.substr(0, 60000);

    NET_TRANSFER transfer = NET_KEDownloadAVFile(kDid, "admin", "secret", name.c_str(), local.c_str());
    ASSERT_NE(transfer, nullptr);
    int percent = 0;
    while (!NET_KEDownloadAVFileWait(transfer, 1000, &percent)) {}
    EXPECT_EQ(percent, 100);
    // Catches a download that appends from the start: byte 60000 must be 225 (60000 * 13 + 1
    // modulo 256), while the file's first byte is 1.
    EXPECT_EQ(Read(local), content);
}

}  // namespace
