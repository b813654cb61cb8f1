// The seams of px_ui_testing that programs' tests lean on: starts of programs recorded instead of
// made, "pump until idle" with timers on the virtual clock and the idle work, and the dialog
// driver's user actions with the notifications they cause.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "dialog_fixture.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/message_spy.h"
#include "px_ui_testing/pump.h"
#include "px_ui_testing/shell_recorder.h"
#include "winclock.h"
#include "winsync.h"

using namespace px::win::test;
using px::ui_testing::DialogActions;
using px::ui_testing::DialogDriver;
using px::ui_testing::MessageSpy;
using px::ui_testing::SpiedMessage;

namespace {

TEST(ShellRecorder, StartsAreRecordedAndNothingRuns) {
    px::ui_testing::ShellRecorder recorder;
    // Nothing of these exists; a recorder answers as if each had started.
    EXPECT_GT(ShellExecute(0, nullptr, L"D:\\Snapshots\\2024-03-05", nullptr, nullptr, SW_SHOWNORMAL), 32u);
    EXPECT_GT(ShellExecute(0, L"open", L"http://192.168.1.10:80", nullptr, nullptr, SW_SHOWNORMAL), 32u);
    std::wstring commandLine = L"\"C:\\Brindle.exe\" \"D:\\rec\\cam 1.h265\" Soft";
    PROCESS_INFORMATION info;
    ASSERT_TRUE(CreateProcess(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, L"C:\\",
                              nullptr, &info));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_OBJECT_0);  // a process that has already ended
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    EXPECT_GT(WinExec("Quillet.exe -x", SW_SHOW), 31u);

    const auto launches = recorder.Launches();
    ASSERT_EQ(launches.size(), 4u);
    EXPECT_EQ(launches[0].kind, px::LaunchRequest::Kind::kShellExecute);
    EXPECT_EQ(launches[0].verb, L"open");
    EXPECT_EQ(launches[0].file, L"D:\\Snapshots\\2024-03-05");
    EXPECT_EQ(launches[1].file, L"http://192.168.1.10:80");
    EXPECT_EQ(launches[2].kind, px::LaunchRequest::Kind::kCreateProcess);
    EXPECT_EQ(launches[2].argv,
              (std::vector<std::wstring>{L"C:\\Brindle.exe", L"D:\\rec\\cam 1.h265", L"Soft"}));
    EXPECT_EQ(launches[2].directory, L"C:\\");
    EXPECT_EQ(launches[3].kind, px::LaunchRequest::Kind::kWinExec);
    EXPECT_EQ(launches[3].argv, (std::vector<std::wstring>{L"Quillet.exe", L"-x"}));
}

class PumpTest : public DialogTest {};

TEST_F(PumpTest, RunsPostedWorkDueTimersAndIdleWorkUntilNothingIsLeft) {
    px::VirtualClock clock;
    px::ScopedClock scoped(clock);
    HWND frame = Frame();
    int timers = 0;
    SetTimer(0, 0, 1000, [](HWND, UINT, UINT_PTR, DWORD) {});
    PostMessage(frame, WM_USER + 5, 0, 0);
    std::vector<LONG> idle;
    px::ui_testing::PumpOptions options;
    options.preTranslate = [&](MSG& msg) {
        timers += msg.message == WM_TIMER;
        return msg.message == WM_USER + 5;  // taken by "the framework"
    };
    options.onIdle = [&](LONG count) {
        idle.push_back(count);
        return count < 2;  // idle work for three rounds
    };
    EXPECT_TRUE(px::ui_testing::PumpUntilIdle(options));
    EXPECT_EQ(timers, 0);  // not due yet
    EXPECT_EQ(idle, (std::vector<LONG>{0, 1, 2}));
    clock.Advance(1000);
    EXPECT_TRUE(px::ui_testing::PumpUntilIdle(options));
    EXPECT_EQ(timers, 1);

    // Work that never ends fails the test instead of hanging it.
    EXPECT_NONFATAL_FAILURE(
        {
            px::ui_testing::PumpOptions endless;
            endless.onIdle = [](LONG) { return true; };
            endless.limit = 50;
            EXPECT_FALSE(px::ui_testing::PumpUntilIdle(endless));
        },
        "work kept coming after 50 rounds");
}

class SpyTest : public DialogTest {
protected:
    // A hidden window: nothing but what a test sends and posts reaches it.
    HWND Quiet() {
        Frame();  // registers the class
        HWND hwnd = CreateWindowEx(0, L"TestFrame", L"", WS_POPUP, 0, 0, 50, 50, 0, 0, 0, nullptr);
        created_.push_back(hwnd);
        return hwnd;
    }
};

TEST_F(SpyTest, RecordsWhatWatchedWindowsGetInTheOrderTheyGetIt) {
    constexpr UINT kFirst = WM_APP + 1, kSecond = WM_APP + 2, kThird = WM_APP + 3;
    const HWND watched = Quiet(), other = Quiet();
    const auto self = static_cast<DWORD>(getpid());
    MessageSpy spy{watched};
    ASSERT_TRUE(PostMessage(watched, kFirst, 1, 2));
    ASSERT_TRUE(PostMessage(other, kFirst, 9, 9));
    SendMessage(watched, kSecond, 3, 4);
    ASSERT_TRUE(PostMessage(watched, kThird, 5, 6));
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, watched, 0, 0, PM_NOREMOVE));  // seen, not taken
    // The posted ones count once their thread takes them.
    EXPECT_EQ(spy.Messages(), (std::vector<SpiedMessage>{{watched, kSecond, 3, 4, false, self}}));
    Pump();
    EXPECT_EQ(spy.Messages(), (std::vector<SpiedMessage>{{watched, kSecond, 3, 4, false, self},
                                                         {watched, kFirst, 1, 2, true, self},
                                                         {watched, kThird, 5, 6, true, self}}));

    // Another thread's: a post and a send (run on the window's thread while it pumps).
    spy.Clear();
    std::thread worker([&] {
        PostMessage(watched, kFirst, 7, 0);
        SendMessage(watched, kSecond, 8, 0);
    });
    while (spy.Messages(kSecond).empty()) {
        WaitMessage();  // returns once the send has run here, or something is queued
        Pump();
    }
    worker.join();
    Pump();
    EXPECT_EQ(spy.Messages(kFirst), (std::vector<SpiedMessage>{{watched, kFirst, 7, 0, true, self}}));
    EXPECT_EQ(spy.Messages(kSecond), (std::vector<SpiedMessage>{{watched, kSecond, 8, 0, false, self}}));

    // The end of a window is the last it gets; a window watched later is recorded from then on.
    spy.Clear();
    spy.Watch(other);
    ASSERT_TRUE(PostMessage(watched, kThird, 0, 0));
    Pump();
    DestroyWindow(watched);
    SendMessage(other, kFirst, 0, 0);
    EXPECT_EQ(spy.Numbers({kThird, kFirst, WM_DESTROY, WM_NCDESTROY}),
              (std::vector<UINT>{kThird, WM_DESTROY, WM_NCDESTROY, kFirst}));
}

class DriverTest : public DialogTest {};

TEST_F(DriverTest, UserActionsCauseTheNotificationsAUserWould) {
    DialogHandlers().push_back([](HWND hDlg, UINT msg, WPARAM, LPARAM, INT_PTR&) {
        if (msg == WM_INITDIALOG) px::win::AddDialogItems(hDlg, TestTemplate(IDD_FORMAT));
        return false;
    });
    DialogDriver driver;
    driver.OnDialogShown(IDD_FORMAT, [](DialogActions& d) {
        EXPECT_EQ(d.TemplateId(), static_cast<UINT>(IDD_FORMAT));
        d.SelectComboItem(IDC_FORMAT, L"AVI");
        d.SetText(IDC_OUTPUT, L"E:\\out");
        EXPECT_EQ(GetFocus(), d.Item(IDC_OUTPUT));  // the user clicked into it first
        EXPECT_EQ(d.Text(IDC_OUTPUT), L"E:\\out");
        EXPECT_NONFATAL_FAILURE(d.SelectComboItem(IDC_FORMAT, L"MKV"), "has no entry \"MKV\"");
        EXPECT_NONFATAL_FAILURE(d.Item(4242), "has no control 4242");
        d.End(99);
    });
    EXPECT_EQ(DialogBoxParam(0, MAKEINTRESOURCE(IDD_FORMAT), 0, RecordingDialogProc, 0), 99);
    bool selectionChange = false;
    for (const DialogMessage& m : DialogLog())
        selectionChange |= m.message == WM_COMMAND && m.wParam == MAKEWPARAM(IDC_FORMAT, CBN_SELCHANGE);
    EXPECT_TRUE(selectionChange);
}

TEST_F(DriverTest, ListItemsArePickedAndTickedWithTheListsOwnNotifications) {
    struct Change {
        int item;
        UINT oldState, newState;
    };
    std::vector<Change> changes;
    DialogHandlers().push_back([&](HWND hDlg, UINT msg, WPARAM, LPARAM lParam, INT_PTR&) {
        if (msg == WM_INITDIALOG) FillSampleDialog(hDlg);
        const auto* n = reinterpret_cast<const NMLISTVIEW*>(lParam);
        if (msg == WM_NOTIFY && n->hdr.idFrom == IDC_CHANNELS && n->hdr.code == LVN_ITEMCHANGED)
            changes.push_back(Change{n->iItem, n->uOldState, n->uNewState});
        return false;
    });
    DialogDriver driver;
    driver.OnDialogShown(IDD_SAMPLE, [&](DialogActions& d) {
        HWND list = d.Item(IDC_CHANNELS);
        auto selected = [&] {
            return SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
        };
        changes.clear();
        d.SelectListItem(IDC_CHANNELS, 7);  // below the rows in view
        EXPECT_EQ(GetFocus(), list);
        EXPECT_EQ(selected(), 7);
        EXPECT_GT(SendMessage(list, LVM_GETTOPINDEX, 0, 0), 0);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].item, 7);
        EXPECT_EQ(changes[0].newState & (LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);

        changes.clear();
        d.SelectListItem(IDC_CHANNELS, 2);  // the first one is let go, as a click does
        EXPECT_EQ(selected(), 2);
        EXPECT_EQ(SendMessage(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
        ASSERT_FALSE(changes.empty());
        EXPECT_EQ(changes.front().item, 7);
        EXPECT_EQ(changes.back().item, 2);

        changes.clear();
        d.CheckListItem(IDC_CHANNELS, 5, true);
        EXPECT_EQ(SendMessage(list, LVM_GETITEMSTATE, 5, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].item, 5);
        d.CheckListItem(IDC_CHANNELS, 5, false);
        EXPECT_EQ(SendMessage(list, LVM_GETITEMSTATE, 5, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));

        EXPECT_NONFATAL_FAILURE(d.SelectListItem(IDC_CHANNELS, 8), "list view 1402 has no item 8");
        EXPECT_NONFATAL_FAILURE(d.CheckListItem(IDC_CHANNELS, -1, true), "has no item -1");
        EXPECT_EQ(selected(), 2);
        d.End(IDOK);
    });
    EXPECT_EQ(DialogBoxParam(0, MAKEINTRESOURCE(IDD_SAMPLE), 0, RecordingDialogProc, 0), IDOK);
}

TEST_F(DriverTest, ADialogWithoutAnActionIsCancelledAndFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            DialogDriver driver;
            EXPECT_EQ(DialogBoxParam(0, MAKEINTRESOURCE(IDD_INNER), 0, RecordingDialogProc, 0), IDCANCEL);
        },
        "unexpected modal dialog 111 \"Inner\"");
    EXPECT_NONFATAL_FAILURE(
        {
            DialogDriver driver;
            driver.OnDialogShown(IDD_OUTER, [](DialogActions& d) { d.End(IDOK); });
        },
        "dialog 110 was expected but never shown");
}

TEST_F(DriverTest, ActionsRunOnTheVirtualClock) {
    px::VirtualClock clock;
    px::ScopedClock scoped(clock);
    std::vector<uint64_t> ticks;
    DialogHandlers().push_back([&](HWND hDlg, UINT msg, WPARAM, LPARAM, INT_PTR&) {
        if (msg == WM_INITDIALOG) SetTimer(hDlg, 1, 1000, nullptr);
        if (msg == WM_TIMER) ticks.push_back(clock.Now());
        return false;
    });
    DialogDriver driver;
    driver.OnDialogShown(IDD_INNER, [&](DialogActions& d) {
        for (int second = 0; second < 3; ++second) {
            clock.Advance(1000);
            px::ui_testing::PumpUntilIdle();
        }
        d.End(IDOK);
    });
    EXPECT_EQ(DialogBoxParam(0, MAKEINTRESOURCE(IDD_INNER), 0, RecordingDialogProc, 0), IDOK);
    EXPECT_EQ(ticks, (std::vector<uint64_t>{1000, 2000, 3000}));
}

}  // namespace
