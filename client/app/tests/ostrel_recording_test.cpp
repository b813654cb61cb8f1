// Ostrel end to end in this process (headless) through the real library against camsim cameras
// behind p2pd on loopback: the program starts logged in by the remembered login, the stored
// cameras come online in the device tree, a view and a recording run, the recording goes on in
// a new file at its length (one minute) and on another record disk when the record drive fills
// up (a fake free space), without the camera being asked for its stream again, and the exit
// stores its row and [LAYOUT].
//
// The process's clock runs four times as fast as real time, so the recording's minute passes in
// 15 s; the cameras are other processes on real time, and every time-out of the program is
// scaled alike.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "camsim_cameras.h"
#include "core/login_rules.h"
#include "fake_free_space.h"
#include "haldor_view.h"
#include "profile.h"
#include "px_mfc_testing/program_harness.h"
#include "started_app.h"
#include "tree_images.h"
#include "volumes.h"
#include "win_display.h"
#include "winclock.h"

namespace {

using namespace ostrel_test;

constexpr int kCameras = 2;
constexpr int kSpeed = 4;

// The process's clock, kSpeed times as fast as real time, the wall time starting now. A thread
// of its own moves it on after real time.
class FastClock {
public:
    FastClock()
        : clock_(1000000, std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count()),
          thread_([this] { Run(); }) {}
    ~FastClock() {
        stop_ = true;
        thread_.join();
    }

private:
    void Run() {
        auto last = std::chrono::steady_clock::now();
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the clock's pace
            const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - last);
            clock_.Advance(static_cast<uint64_t>(passed.count()) * kSpeed);
            last += passed;
        }
    }

    px::VirtualClock clock_;
    px::ScopedClock scope_{clock_};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The record files below a drive's "Record" folder, with their sizes.
std::map<fs::path, uintmax_t> RecordFiles(wchar_t drive) {
    std::map<fs::path, uintmax_t> files;
    const fs::path root = fs::path(px::VolumeDirectory(drive)) / "Record";
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file() && it->path().extension() == ".h265") files[it->path()] = it->file_size();
    return files;
}

// At least `count` files, each with something in it.
bool Written(const std::map<fs::path, uintmax_t>& files, size_t count) {
    if (files.size() < count) return false;
    for (const auto& [file, size] : files)
        if (size == 0) return false;
    return true;
}

class OstrelRecording : public StartUpTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
        StartUpTest::SetUp();
        folder_.Write("Data/volumes.ini", "[Volumes]\nE=disk2\n");
        fs::create_directories(folder_.Path() / "disk2");
        px::SetProgramFolder(folder_.Path().string());
        ASSERT_NO_FATAL_FAILURE(cameras_.Start(
            kCameras, {"--size", "160x90", "--fps", "10", "--audio", "none", "--log-commands"}));
    }

    // The stream requests camsim has received for the camera since the last call.
    int StreamStarts(int camera) {
        while (const auto line = cameras_.Camsim().ReadLine(50)) {
            if (line->find(R"("cmd":111)") == std::string::npos) continue;
            if (line->find(R"("video":-1)") != std::string::npos) continue;
            ++starts_[line->substr(0, line->find(' '))];
        }
        return starts_[CamsimCameras::Uid(camera)];
    }

    // What ./run.sh leaves before Ostrel starts: the cameras in the store, the default account
    // remembered for the automatic login; and record disks D and E with a reserve of 1 GB and
    // files of one minute.
    void Prepare() {
        StartedApp first;
        px::ui_testing::DialogDriver driver;
        LogInAsAdmin(driver);
        first.inspect = [](CMainFrame& frame) {
            for (int i = 1; i <= kCameras; ++i) ASSERT_TRUE(AddCamsimCamera(frame, i));
            frame.m_recordSettings.recordDisks = L"DE";
            frame.m_recordSettings.reservedSpaceGB = 1;
            frame.m_recordSettings.recordDuration = 1;
            ASSERT_TRUE(CSQLiteHelper::SaveSoftConfig(frame.m_recordSettings, frame.m_localSettings));
        };
        px::mfc::test::RunProgram(first);
        ASSERT_TRUE(first.started);
        RememberedLogin login;
        login.user = L"admin";
        login.password = L"vorlk";
        login.rememberMe = login.autoLogin = TRUE;
        login.autoLogout = FALSE;
        ASSERT_TRUE(SaveRememberMe(ProgramConfigIni(), login));
    }

    CamsimCameras cameras_;
    FakeFreeSpace freeSpace_;
    ScopedFreeSpace useFreeSpace_{freeSpace_};
    std::map<std::string, int> starts_;
};

TEST_F(OstrelRecording, GoesOnAtItsLengthAndOnAnotherDiskWithoutAskingTheCameraAgain) {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    StreamStarts(1);
    starts_.clear();
    freeSpace_.Set(L'D', 3 * kGB);
    freeSpace_.Set(L'E', 3 * kGB);

    FastClock fast;
    StartedApp app;
    px::ui_testing::DialogDriver noInput;  // the remembered login needs none
    CString user;
    bool online = false, live = false, recording = false, newFile = false, moved = false;
    bool sameClient = false, stillRecording = false;
    wchar_t driveAtStart = 0;
    int startsBefore = 0, startsAfter = -1, rowsBeforeExit = 0, rowsAfterExit = 0;
    std::map<fs::path, uintmax_t> onD, onE;
    app.inspect = [&](CMainFrame& frame) {
        user = HaldorApp().m_strUser;
        driveAtStart = frame.m_chRecordDrive;
        online = RunUntil(frame, [&] {
            for (const auto& [id, device] : frame.Devices()) {
                int image = -1, selected = -1;
                const HTREEITEM item = frame.m_wndDeviceTree.FindDeviceItem(device);
                if (!item || !frame.m_wndDeviceTree.GetItemImage(item, image, selected) ||
                    image != liveview::kItemImageOnline)
                    return false;
            }
            return frame.Devices().size() == kCameras;
        });
        live = OpenAllLive(frame);
        CIDevice* camera = frame.Devices().begin()->second;
        const NET_CLIENT client = camera->GetViewClient();
        frame.PaneManager().SetRecord(camera, true, false);
        recording = camera->IsRecording() != FALSE;
        startsBefore = StreamStarts(1);

        // The file's minute ends: the recording goes on in a second file, which gets pictures.
        newFile = RunUntil(frame, [&] { return Written(RecordFiles(L'D'), 2); });
        // The record drive falls below its reserve: the next check moves the recording to E.
        freeSpace_.Set(L'D', kGB / 2);
        moved =
            RunUntil(frame, [&] { return frame.m_chRecordDrive == L'E' && Written(RecordFiles(L'E'), 1); });
        sameClient = camera->GetViewClient() == client;
        stillRecording = camera->IsRecording() != FALSE;
        startsAfter = StreamStarts(1);
        onD = RecordFiles(L'D');
        onE = RecordFiles(L'E');

        rowsBeforeExit = StartedApp::CountStoredLogs();
        frame.SendMessage(WM_EXIT_NO_CONFIRM);
        rowsAfterExit = StartedApp::CountStoredLogs();
    };
    px::mfc::test::RunProgram(app);
    ASSERT_TRUE(app.started) << "the remembered login opened the program";
    EXPECT_EQ(user, CString(L"admin"));
    EXPECT_EQ(driveAtStart, L'D');
    EXPECT_TRUE(online) << "the stored cameras online in the tree";
    EXPECT_TRUE(live);
    EXPECT_TRUE(recording);
    EXPECT_TRUE(newFile) << "a second file at the recording's length";
    EXPECT_TRUE(moved) << "recording on E once D fell below its reserve";
    EXPECT_TRUE(sameClient);
    EXPECT_TRUE(stillRecording);
    EXPECT_EQ(startsBefore, 1) << "open-all asked for the stream once";
    EXPECT_EQ(startsAfter, startsBefore) << "neither the new file nor the new drive reconnected";
    EXPECT_EQ(onD.size(), 2u);
    for (const auto& [file, size] : onD) EXPECT_GT(size, 0u) << file;
    EXPECT_EQ(onE.size(), 1u);
    EXPECT_EQ(rowsAfterExit, rowsBeforeExit + 1) << "the exit row";
    const PageLayout layout = ReadPageLayout(ProgramConfigIni());
    wchar_t tree[8] = {};
    GetPrivateProfileString(L"LAYOUT", L"device tree", L"", tree, 8, ProgramConfigIni());
    EXPECT_EQ(std::wstring(tree), L"1") << "[LAYOUT] written";
    EXPECT_TRUE(layout.ptzBar);
}

}  // namespace
