// The launchers and the watchdog calls, with program starts recorded instead of made and
// stand-in windows of the programs in this process.
#include "core/program_launcher.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/helpers.h"
#include "core/device_kinds.h"
#include "process.h"
#include "profile.h"
#include "suite_common_testing/program_folder.h"
#include "win_display.h"
#include "winclock.h"
#include "winuser.h"

namespace {

using client::test::ProgramFolderTest;

// A top-level window standing for another program's; it counts the watchdog's messages and
// goes after `closeAfter` quit requests (never with 0).
class ProgramWindow {
public:
    // Registering a class name a second time fails and is ignored: the class from the first window
    // has the same procedure.
    ProgramWindow(LPCWSTR className, LPCWSTR title, int closeAfter = 0) : closeAfter_(closeAfter) {
        WNDCLASS wc;
        wc.lpfnWndProc = &Procedure;
        wc.lpszClassName = className;
        RegisterClass(&wc);
        hwnd = CreateWindowEx(0, className, title, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, 0, this);
        // Messages sent during CreateWindowEx arrive before this is set, hence the null check in
        // Procedure.
        SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    // The window may be gone already, closed by its own procedure or by the test.
    ~ProgramWindow() {
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
    }

    HWND hwnd = 0;
    // The wParam of each WM_GUARDIAN message, in order of arrival.
    std::vector<WPARAM> guardianCodes;

private:
    static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<ProgramWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
        if (self && message == WM_GUARDIAN) {
            self->guardianCodes.push_back(wParam);
            // The count is taken after this message was added and covers all codes. With
            // closeAfter 3 the third request closes the window; with 0 it never matches, as the
            // count is at least 1.
            if (wParam == kGuardianQuit && static_cast<int>(self->guardianCodes.size()) == self->closeAfter_)
                DestroyWindow(hwnd);
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    int closeAfter_;
};

// Runs what was posted to this thread's windows: the pause of the tests.
void Drain() {
    // No window filter, so every window of this thread gets its messages, and the loop ends on an
    // empty queue instead of waiting.
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

// Sets up a program folder and a headless display, and puts a hook in the place of real program
// starts. What the code under test would launch is collected in launches_, which a test clears
// before it counts again.
class LauncherTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
        px::SetLaunchHook([this](const px::LaunchRequest& request) { launches_.push_back(request); });
    }
    void TearDown() override {
        // The hook holds this fixture's address, so it must not outlive it.
        px::SetLaunchHook(nullptr);
        ProgramFolderTest::TearDown();
    }
    CString Ini() const { return GetAppPath() + L"Data\\config.ini"; }
    std::wstring Program(const std::wstring& name) const {
        return std::wstring(GetAppPath().GetString()) + name;
    }

    std::vector<px::LaunchRequest> launches_;
};

// Each case writes its own ini text, launches once and compares the recorded request. Every
// argument must arrive as one argv entry of its own, with spaces, quotes and shell characters
// unchanged. Without an app name the playback launcher starts nothing, as with a name holding a
// quote, while the V2 one starts Brindle_v2.exe from an empty ini.
TEST_F(LauncherTest, StartsTheNamedProgramWithItsArgumentsWhole) {
    const struct {
        const char* ini;
        LauncherNames names;
        std::vector<CString> arguments;
        std::wstring program;  // empty: nothing started
        LaunchOutcome outcome;
    } cases[] = {
        {"[Replay]\nwindow text=Brindle\napp name=Brindle\n",
         kPlaybackLauncher,
         {kSoftArgument},
         L"Brindle",
         LaunchOutcome::kStarted},
        {"[Replay]\nwindow text=Brindle\napp name=My Player.exe\n",
         kPlaybackLauncher,
         {L"-Soft-ID=12&CHANNEL=3"},
         L"My Player.exe",
         LaunchOutcome::kStarted},
        {"[Quillet]\nwindow text=Quillo\napp name=Quillet\n",
         kQuilletLauncher,
         {},
         L"Quillet",
         LaunchOutcome::kStarted},
        {"[Quillet]\napp name=Quillet\n",
         kQuilletLauncher,
         {L"a b", L"\"q\"", L"$(x);&"},
         L"Quillet",
         LaunchOutcome::kStarted},
        {"", kPlaybackLauncher, {kSoftArgument}, L"", LaunchOutcome::kNoProgram},  // no section
        {"[Replay]\napp name=\n", kPlaybackLauncher, {kSoftArgument}, L"", LaunchOutcome::kNoProgram},
        {"[Replay]\napp name=a\"b\n", kPlaybackLauncher, {}, L"", LaunchOutcome::kNoProgram},
        {"", kPlaybackV2Launcher, {kSoftArgument}, L"Brindle_v2.exe", LaunchOutcome::kStarted},
        {"[Grennick]\nwindow text=Grennick Tool\n",
         kGrennickLauncher,
         {},
         L"Grennick Tool",
         LaunchOutcome::kStarted},
    };
    for (const auto& c : cases) {
        Write("Data/config.ini", c.ini);
        launches_.clear();
        EXPECT_EQ(LaunchProgram(c.names, c.arguments, Ini()), c.outcome) << c.ini;
        if (c.program.empty()) {
            EXPECT_TRUE(launches_.empty()) << c.ini;
            continue;
        }
        ASSERT_EQ(launches_.size(), 1u) << c.ini;
        EXPECT_EQ(launches_[0].kind, px::LaunchRequest::Kind::kCreateProcess);
        EXPECT_EQ(launches_[0].file, Program(c.program));
        // The program's full path comes first, as argv[0], then the arguments.
        std::vector<std::wstring> expected{Program(c.program)};
        for (const CString& argument : c.arguments) expected.emplace_back(argument.GetString());
        EXPECT_EQ(launches_[0].argv, expected) << c.ini;
    }
}

TEST_F(LauncherTest, ARunningInstanceIsRaisedAndGetsNoArgument) {
    Write("Data/config.ini", "[Replay]\nwindow text=Brindle\napp name=Brindle\n");
    ProgramWindow other(L"LauncherTestBystander", L"Other");
    ProgramWindow brindle(L"LauncherTestPlayer", L"Brindle");
    // Another window takes the foreground first, otherwise the raise could not be told from
    // brindle having been in front since its creation.
    SetForegroundWindow(other.hwnd);
    ASSERT_EQ(GetForegroundWindow(), other.hwnd);
    EXPECT_EQ(LaunchProgram(kPlaybackLauncher, {L"-Soft-ID=12&CHANNEL=3"}, Ini()), LaunchOutcome::kRaised);
    EXPECT_EQ(GetForegroundWindow(), brindle.hwnd);
    EXPECT_TRUE(launches_.empty());
}

// The shipped Data\config.ini names the titles the playback program and the conversion tool
// give themselves from their own keys, so Ostrel raises them instead of starting a second one.
TEST_F(LauncherTest, TheShippedSettingsFindThePlaybackAndConversionWindows) {
    std::ifstream shipped(SHIPPED_CONFIG_INI, std::ios::binary);
    Write("Data/config.ini", std::string(std::istreambuf_iterator<char>(shipped), {}));
    const struct {
        LPCWSTR ownSection, ownKey;  // where the program reads its title
        LauncherNames names;
    } cases[] = {{L"REPLAY", L"Window Text", kPlaybackLauncher},
                 {L"Quillo", L"window text", kQuilletLauncher}};
    for (const auto& c : cases) {
        wchar_t title[256] = {};
        // Read from the program's own section and key. Such names match without regard to case, so
        // REPLAY and Replay are the same section.
        GetPrivateProfileString(c.ownSection, c.ownKey, L"", title, 256, Ini());
        ASSERT_NE(title[0], 0) << c.ownSection;
        ProgramWindow program(L"LauncherTestShipped", title);
        EXPECT_EQ(LaunchProgram(c.names, {}, Ini()), LaunchOutcome::kRaised) << c.ownSection;
        // With the window gone the same call has to start the program, which shows that this
        // window was what led to the raise.
        DestroyWindow(program.hwnd);
        launches_.clear();
        EXPECT_EQ(LaunchProgram(c.names, {}, Ini()), LaunchOutcome::kStarted) << c.ownSection;
        EXPECT_EQ(launches_.size(), 1u);
    }
}

// The ID in the argument is the device's: a camera gives its own 20, a channel its parent's 10 and
// not its own 12. CHANNEL is the channel number, which may be 0.
TEST_F(LauncherTest, APlaybackArgumentNamesACameraOrAChannelOfItsDevice) {
    CTUTKCamera camera;
    camera.SetID(20);
    camera.SetChannelNum(0);
    CChannel channel;
    channel.SetID(12);
    CDVS server;
    server.SetID(10);
    ASSERT_TRUE(channel.SetParent(&server));
    channel.SetChannelNum(3);
    EXPECT_EQ(PlaybackArguments(&camera), std::vector<CString>{L"-Soft-ID=20&CHANNEL=0"});
    EXPECT_EQ(PlaybackArguments(&channel), std::vector<CString>{L"-Soft-ID=10&CHANNEL=3"});
    EXPECT_TRUE(PlaybackArguments(&server).empty()) << "a video server: the program with no argument";
    EXPECT_TRUE(PlaybackArguments(nullptr).empty());
}

TEST_F(LauncherTest, TheWatchdogIsStartedOnlyWithoutItsWindowAndToldByClass) {
    StartGuardian();
    ASSERT_EQ(launches_.size(), 1u);
    EXPECT_EQ(launches_[0].file, Program(kGuardianProgram));
    EXPECT_EQ(launches_[0].argv, std::vector<std::wstring>{Program(kGuardianProgram)});

    // From here on the window exists, so a start would mean a second watchdog and none may be
    // recorded.
    ProgramWindow watchdog(kGuardianClass, kGuardianTitle);
    launches_.clear();
    StartGuardian();
    EXPECT_TRUE(launches_.empty());
    NotifyGuardian(kGuardianStarted);
    Drain();
    EXPECT_EQ(watchdog.guardianCodes, std::vector<WPARAM>{kGuardianStarted});
}

// Each quit request is matched by one pause. With closeAfter 3 the window goes with the third
// request, so three requests, three pauses and TRUE; with 0 all kGuardianStopTries are used up and
// the result is FALSE.
TEST_F(LauncherTest, StoppingTheWatchdogAsksUntilItsWindowGoesAtMostAHundredTimes) {
    const struct {
        int closeAfter;  // 0: never
        size_t requests;
        BOOL gone;
    } cases[] = {{1, 1, TRUE}, {3, 3, TRUE}, {0, kGuardianStopTries, FALSE}};
    for (const auto& c : cases) {
        ProgramWindow watchdog(kGuardianClass, kGuardianTitle, c.closeAfter);
        std::vector<DWORD> pauses;
        // The callback stands in for the waiting and has to run the queue, as the window lives on
        // this very thread and gets posted requests only then.
        const BOOL gone = StopGuardian([&](DWORD milliseconds) {
            pauses.push_back(milliseconds);
            Drain();
        });
        EXPECT_EQ(gone, c.gone) << c.closeAfter;
        EXPECT_EQ(watchdog.guardianCodes, std::vector<WPARAM>(c.requests, kGuardianQuit)) << c.closeAfter;
        EXPECT_EQ(pauses, std::vector<DWORD>(c.requests, kGuardianStopPauseMs)) << c.closeAfter;
    }
    // The last watchdog window went with its loop round, so there is none left and TRUE comes back
    // at once.
    EXPECT_TRUE(StopGuardian([](DWORD) { ADD_FAILURE() << "no window, no pause"; }));
}

// A window that moves the virtual clock when told to: the pump must run it for the time to pass.
LRESULT AdvancingProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // wParam holds the milliseconds and lParam the clock's address.
    if (message == WM_USER) static_cast<px::VirtualClock*>(reinterpret_cast<void*>(lParam))->Advance(wParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(LauncherTest, ThePauseRunsTheThreadsMessagesUntilItsTimeHasPassed) {
    px::VirtualClock clock;
    px::ScopedClock installed(clock);
    WNDCLASS wc;
    wc.lpfnWndProc = &AdvancingProcedure;
    wc.lpszClassName = L"LauncherTestAdvancing";
    RegisterClass(&wc);
    const HWND window =
        CreateWindowEx(0, L"LauncherTestAdvancing", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, 0, 0, nullptr);
    const uint64_t start = clock.Now();
    // 60 and 40 together make the expected pause. A pump that stopped after the first message
    // would leave the clock at 60.
    PostMessage(window, WM_USER, 60, reinterpret_cast<LPARAM>(&clock));
    PostMessage(window, WM_USER, 40, reinterpret_cast<LPARAM>(&clock));
    PumpMessagesFor(kGuardianStopPauseMs);
    EXPECT_EQ(clock.Now() - start, kGuardianStopPauseMs);
    MSG msg;
    // Nothing moves the clock in this part, so the quit is what ends the pump. WM_QUIT must stay
    // in the queue with its exit code, or the thread's own loop would not learn of it.
    PostQuitMessage(3);
    PumpMessagesFor(kGuardianStopPauseMs);
    EXPECT_TRUE(PeekMessage(&msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE))
        << "the quit is kept for the thread's loop";
    EXPECT_EQ(msg.wParam, 3u);
    DestroyWindow(window);
}

}  // namespace
