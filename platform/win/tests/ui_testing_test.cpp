// The seams of px_ui_testing that programs' tests lean on: starts of programs recorded instead of
// made, "pump until idle" with timers on the virtual clock and the idle work, and the dialog
// driver's user actions with the notifications they cause.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "codepage.h"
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

// The recorder is in force for this scope, and starts made through three different calls land in
// one list in the order they were made. The indexes 0 to 3 below follow that order, so a start
// added in between shifts them.
TEST(ShellRecorder, StartsAreRecordedAndNothingRuns) {
    px::ui_testing::ShellRecorder recorder;
    // Nothing of these exists; a recorder answers as if each had started.
    EXPECT_GT(ShellExecute(0, nullptr, L"D:\\Snapshots\\2024-03-05", nullptr, nullptr, SW_SHOWNORMAL), 32u);
    EXPECT_GT(ShellExecute(0, L"open", L"http://192.168.1.10:80", nullptr, nullptr, SW_SHOWNORMAL), 32u);
    // CreateProcess takes a writable command line, hence a wstring passed by data() and not a
    // literal. The quotes hold "cam 1.h265" together: the recorded argv has three entries, with
    // the quotes gone.
    std::wstring commandLine = L"\"C:\\Brindle.exe\" \"D:\\rec\\cam 1.h265\" Soft";
    PROCESS_INFORMATION info;
    ASSERT_TRUE(CreateProcess(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, L"C:\\",
                              nullptr, &info));
    // A timeout of 0 asks for the state of the process without blocking. Code that waits for the
    // program it started gets its answer at once, though no process ran.
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_OBJECT_0);  // a process that has already ended
    // Both handles belong to the caller, as after a real start, and are closed separately.
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    // WinExec reports success as a value above 31, ShellExecute as one above 32, so the bounds
    // differ by one.
    EXPECT_GT(WinExec("Quillet.exe -x", SW_SHOW), 31u);

    const auto launches = recorder.Launches();
    // The size is asserted, not just expected, because the lines below index the list without a
    // check of their own.
    ASSERT_EQ(launches.size(), 4u);
    EXPECT_EQ(launches[0].kind, px::LaunchRequest::Kind::kShellExecute);
    // The first call passed a null verb; it is recorded as the default one, "open".
    EXPECT_EQ(launches[0].verb, L"open");
    EXPECT_EQ(launches[0].file, L"D:\\Snapshots\\2024-03-05");
    EXPECT_EQ(launches[1].file, L"http://192.168.1.10:80");
    EXPECT_EQ(launches[2].kind, px::LaunchRequest::Kind::kCreateProcess);
    EXPECT_EQ(launches[2].argv,
              (std::vector<std::wstring>{L"C:\\Brindle.exe", L"D:\\rec\\cam 1.h265", L"Soft"}));
    EXPECT_EQ(launches[2].directory, L"C:\\");
    EXPECT_EQ(launches[3].kind, px::LaunchRequest::Kind::kWinExec);
    // WinExec takes narrow text, yet its line is recorded like the others: wide and split at the
    // space.
    EXPECT_EQ(launches[3].argv, (std::vector<std::wstring>{L"Quillet.exe", L"-x"}));
}

class PumpTest : public DialogTest {};

TEST_F(PumpTest, RunsPostedWorkDueTimersAndIdleWorkUntilNothingIsLeft) {
    // The clock is installed before SetTimer, so the timer's due time counts on it. Advance(1000)
    // then makes the timer due without any real waiting.
    px::VirtualClock clock;
    px::ScopedClock scoped(clock);
    HWND frame = Frame();
    int timers = 0;
    // A timer without a window. Its callback is empty because the test counts WM_TIMER in
    // preTranslate, which sees the message before it is dispatched.
    SetTimer(0, 0, 1000, [](HWND, UINT, UINT_PTR, DWORD) {});
    PostMessage(frame, WM_USER + 5, 0, 0);
    std::vector<LONG> idle;
    px::ui_testing::PumpOptions options;
    options.preTranslate = [&](MSG& msg) {
        // Timers are counted and passed on: the return value is true just for the posted WM_USER +
        // 5.
        timers += msg.message == WM_TIMER;
        return msg.message == WM_USER + 5;  // taken by "the framework"
    };
    options.onIdle = [&](LONG count) {
        idle.push_back(count);
        // True asks for another round. The count starts at 0, so 0 and 1 ask for more and 2 ends
        // it, which gives the list {0, 1, 2} checked below.
        return count < 2;  // idle work for three rounds
    };
    EXPECT_TRUE(px::ui_testing::PumpUntilIdle(options));
    EXPECT_EQ(timers, 0);  // not due yet
    EXPECT_EQ(idle, (std::vector<LONG>{0, 1, 2}));
    clock.Advance(1000);
    EXPECT_TRUE(px::ui_testing::PumpUntilIdle(options));
    // One tick, though the timer repeats: the clock stands still while pumping, so the next tick
    // is due a further 1000 ms on and the pump can finish.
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

// The expected records read: window, message number, wParam, lParam, whether it was posted, and
// the process id, which is the test's own here.
TEST_F(SpyTest, RecordsWhatWatchedWindowsGetInTheOrderTheyGetIt) {
    // Numbers above WM_APP are private to programs, so nothing the system sends can be mistaken
    // for them.
    constexpr UINT kFirst = WM_APP + 1, kSecond = WM_APP + 2, kThird = WM_APP + 3;
    const HWND watched = Quiet(), other = Quiet();
    const auto self = static_cast<DWORD>(getpid());
    MessageSpy spy{watched};
    ASSERT_TRUE(PostMessage(watched, kFirst, 1, 2));
    // This window is not watched yet. A record with the values 9, 9 in a list below would mean
    // that the spy does not tell windows apart.
    ASSERT_TRUE(PostMessage(other, kFirst, 9, 9));
    // A send to a window of the same thread runs its procedure at once. So kSecond is recorded
    // ahead of kFirst, which was posted earlier but is still in the queue.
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
    // SendMessage from another thread blocks until the window's thread handles it. The test
    // therefore has to pump before it joins; joining first would leave both threads waiting for
    // each other.
    std::thread worker([&] {
        PostMessage(watched, kFirst, 7, 0);
        SendMessage(watched, kSecond, 8, 0);
    });
    while (spy.Messages(kSecond).empty()) {
        WaitMessage();  // returns once the send has run here, or something is queued
        Pump();
    }
    worker.join();
    // Takes the post if it is still queued. The post and the send are then compared in separate
    // lists, as the order between the two is not part of what is checked.
    Pump();
    EXPECT_EQ(spy.Messages(kFirst), (std::vector<SpiedMessage>{{watched, kFirst, 7, 0, true, self}}));
    EXPECT_EQ(spy.Messages(kSecond), (std::vector<SpiedMessage>{{watched, kSecond, 8, 0, false, self}}));

    // The end of a window is the last it gets; a window watched later is recorded from then on.
    spy.Clear();
    // Watch adds to what the spy already watches: the messages of the first window are still
    // expected below.
    spy.Watch(other);
    ASSERT_TRUE(PostMessage(watched, kThird, 0, 0));
    // The post has to be taken before DestroyWindow, since the messages still queued for a window
    // are dropped with it and kThird would be missing.
    Pump();
    DestroyWindow(watched);
    SendMessage(other, kFirst, 0, 0);
    // Numbers keeps the listed messages of both windows in one sequence and passes over whatever
    // else the destruction sends. kFirst comes last because it was sent to the other window after
    // the first was gone.
    EXPECT_EQ(spy.Numbers({kThird, kFirst, WM_DESTROY, WM_NCDESTROY}),
              (std::vector<UINT>{kThird, WM_DESTROY, WM_NCDESTROY, kFirst}));
}

class DriverTest : public DialogTest {};

TEST_F(DriverTest, UserActionsCauseTheNotificationsAUserWould) {
    // The items go in at WM_INITDIALOG so that the combo has its entries before the action picks
    // one. Returning false leaves the message to the usual handling.
    DialogHandlers().push_back([](HWND hDlg, UINT msg, WPARAM, LPARAM, INT_PTR&) {
        if (msg == WM_INITDIALOG) px::win::AddDialogItems(hDlg, TestTemplate(IDD_FORMAT));
        return false;
    });
    DialogDriver driver;
    // The action is registered ahead of DialogBoxParam, because that call does not return until
    // the dialog has ended. The action runs while the dialog is up and has to end it itself.
    driver.OnDialogShown(IDD_FORMAT, [](DialogActions& d) {
        EXPECT_EQ(d.TemplateId(), static_cast<UINT>(IDD_FORMAT));
        d.SelectComboItem(IDC_FORMAT, L"AVI");
        d.SetText(IDC_OUTPUT, L"E:\\out");
        EXPECT_EQ(GetFocus(), d.Item(IDC_OUTPUT));  // the user clicked into it first
        EXPECT_EQ(d.Text(IDC_OUTPUT), L"E:\\out");
        // The macro wants exactly one non-fatal failure with this text. The failed pick must
        // therefore report once and return, so that the steps after it still run.
        EXPECT_NONFATAL_FAILURE(d.SelectComboItem(IDC_FORMAT, L"MKV"), "has no entry \"MKV\"");
        EXPECT_NONFATAL_FAILURE(d.Item(4242), "has no control 4242");
        // 99 is no button's id. Getting it back from DialogBoxParam shows that this call ended the
        // dialog.
        d.End(99);
    });
    EXPECT_EQ(DialogBoxParam(0, MAKEINTRESOURCE(IDD_FORMAT), 0, RecordingDialogProc, 0), 99);
    bool selectionChange = false;
    // The notification comes as WM_COMMAND with the control's id in the low word and the code in
    // the high one. CB_SETCURSEL alone does not send CBN_SELCHANGE, so finding it shows that the
    // pick went the way a user's does.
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
        // The cast is made for each message, but lParam is read through it only after the test for
        // WM_NOTIFY. That test has to stay first in the condition below, as other messages carry
        // no pointer to this structure.
        const auto* n = reinterpret_cast<const NMLISTVIEW*>(lParam);
        if (msg == WM_NOTIFY && n->hdr.idFrom == IDC_CHANNELS && n->hdr.code == LVN_ITEMCHANGED)
            changes.push_back(Change{n->iItem, n->uOldState, n->uNewState});
        return false;
    });
    DialogDriver driver;
    driver.OnDialogShown(IDD_SAMPLE, [&](DialogActions& d) {
        HWND list = d.Item(IDC_CHANNELS);
        // Searching from -1 starts before the first row and gives the topmost selected item, or -1
        // if there is none.
        auto selected = [&] {
            return SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
        };
        // Drops the changes that filling the list may have caused, so that the counts below belong
        // to the action alone.
        changes.clear();
        d.SelectListItem(IDC_CHANNELS, 7);  // below the rows in view
        EXPECT_EQ(GetFocus(), list);
        EXPECT_EQ(selected(), 7);
        // A top index above 0 shows that the list was scrolled to bring row 7 into view before the
        // click.
        EXPECT_GT(SendMessage(list, LVM_GETTOPINDEX, 0, 0), 0);
        // Selection and focus arrive as two bits of a single notification. Setting them one after
        // the other would give two and fail here.
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].item, 7);
        EXPECT_EQ(changes[0].newState & (LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);

        changes.clear();
        d.SelectListItem(IDC_CHANNELS, 2);  // the first one is let go, as a click does
        EXPECT_EQ(selected(), 2);
        EXPECT_EQ(SendMessage(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
        // front() and back() need at least one entry. How many changes lie between them is left
        // open: item 7 must come first, losing its selection, and item 2 last.
        ASSERT_FALSE(changes.empty());
        EXPECT_EQ(changes.front().item, 7);
        EXPECT_EQ(changes.back().item, 2);

        changes.clear();
        d.CheckListItem(IDC_CHANNELS, 5, true);
        // A check box is a state image: 1 is unticked and 2 is ticked, shifted into bits 12 to 15.
        // So 2 reads as 0x2000 and 1, after the box is cleared, as 0x1000.
        EXPECT_EQ(SendMessage(list, LVM_GETITEMSTATE, 5, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].item, 5);
        d.CheckListItem(IDC_CHANNELS, 5, false);
        EXPECT_EQ(SendMessage(list, LVM_GETITEMSTATE, 5, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));

        // Rows count from 0 and the list has eight, so 7 is the last one and 8 is the first to be
        // refused.
        EXPECT_NONFATAL_FAILURE(d.SelectListItem(IDC_CHANNELS, 8), "list view 1402 has no item 8");
        // In the list view's own messages an index of -1 means every item. The driver has to
        // refuse it, or this call would tick the whole list.
        EXPECT_NONFATAL_FAILURE(d.CheckListItem(IDC_CHANNELS, -1, true), "has no item -1");
        // Neither the ticks on row 5 nor the refused actions moved the selection from row 2.
        EXPECT_EQ(selected(), 2);
        d.End(IDOK);
    });
    EXPECT_EQ(DialogBoxParam(0, MAKEINTRESOURCE(IDD_SAMPLE), 0, RecordingDialogProc, 0), IDOK);
}

TEST_F(DriverTest, ADialogWithoutAnActionIsCancelledAndFailsTheTest) {
    // No action is registered, so the driver has to close the dialog itself or the modal loop
    // would not end. A result other than IDCANCEL would be a second failure, and the macro accepts
    // exactly one.
    EXPECT_NONFATAL_FAILURE(
        {
            DialogDriver driver;
            EXPECT_EQ(DialogBoxParam(0, MAKEINTRESOURCE(IDD_INNER), 0, RecordingDialogProc, 0), IDCANCEL);
        },
        "unexpected modal dialog 111 \"Inner\"");
    // The complaint about a dialog that was not shown comes when the driver goes out of scope, so
    // the driver has to live inside this block.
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
        // With no callback, WM_TIMER goes to the dialog's own procedure, where the next line notes
        // the virtual time.
        if (msg == WM_INITDIALOG) SetTimer(hDlg, 1, 1000, nullptr);
        if (msg == WM_TIMER) ticks.push_back(clock.Now());
        return false;
    });
    DialogDriver driver;
    driver.OnDialogShown(IDD_INNER, [&](DialogActions& d) {
        // The clock goes on one period at a time with a pump after each. A timer has at most one
        // WM_TIMER pending, so a single step of 3000 would not give three ticks.
        for (int second = 0; second < 3; ++second) {
            clock.Advance(1000);
            px::ui_testing::PumpUntilIdle();
        }
        d.End(IDOK);
    });
    EXPECT_EQ(DialogBoxParam(0, MAKEINTRESOURCE(IDD_INNER), 0, RecordingDialogProc, 0), IDOK);
    EXPECT_EQ(ticks, (std::vector<uint64_t>{1000, 2000, 3000}));
}

// The common-control actions on a modeless dialog (a DialogActions made on its handle), with
// what the dialog hears, in order, as text.
class ControlActionsTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The handler is added before Open because WM_INITDIALOG, which fills the controls,
        // arrives while the dialog is being made. The notes are cleared after Open to drop what
        // the filling itself caused.
        DialogHandlers().push_back(
            [this](HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
                if (msg == WM_INITDIALOG) Fill(hDlg);
                const std::string note = Note(msg, wParam, lParam);
                if (note.empty()) return false;
                notes_.push_back(note);
                // lParam points to an NMHDR just for WM_NOTIFY, so the message is tested before
                // the code is read. Notes are taken of refused changes too, as the line above runs
                // first.
                if (msg != WM_NOTIFY || !refused_.count(reinterpret_cast<NMHDR*>(lParam)->code)) return false;
                // The return value of a dialog procedure says only that the message was handled.
                // The answer to the control goes through DWLP_MSGRESULT, where TRUE forbids the
                // selection or tab change.
                SetWindowLongPtr(hDlg, DWLP_MSGRESULT, TRUE);  // refuses the change
                result = TRUE;
                return true;
            });
        dialog_ = Open(IDD_CONTROLS);
        // A fatal failure in SetUp keeps the test body from running on a dialog that does not
        // exist.
        ASSERT_NE(dialog_, 0u);
        tree_ = GetDlgItem(dialog_, IDC_TREE);
        notes_.clear();
    }

    // Adds an item and remembers its name for the notes.
    HTREEITEM Insert(HWND tree, HTREEITEM parent, const char* name) {
        std::wstring text = px::FromUtf8(name);
        TVINSERTSTRUCTW insert;
        insert.hParent = parent;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = text.data();
        auto item = reinterpret_cast<HTREEITEM>(
            SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
        // Label looks names up with at(), which throws for an unknown item. An item added without
        // this function would break the first note that mentions it.
        names_[item] = name;
        return item;
    }

    // Two areas of cameras, the first one open; three tabs; the speed 0-100 at 50; an address.
    void Fill(HWND hDlg) {
        // The tree is fetched from hDlg because this runs inside Open, while dialog_ and tree_ are
        // still 0.
        HWND tree = GetDlgItem(hDlg, IDC_TREE);
        HTREEITEM area1 = Insert(tree, TVI_ROOT, "Area 1");
        Insert(tree, area1, "Camera 1");
        Insert(tree, area1, "Camera 2");
        // The inner call runs first and its item becomes the parent of Camera 3. This area stays
        // closed, and the tree test relies on having to open it.
        Insert(tree, Insert(tree, TVI_ROOT, "Area 2"), "Camera 3");
        // Sent after the cameras are in, since an item without children has nothing to expand.
        SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(area1));
        const wchar_t* tabs[] = {L"General", L"Network", L"Storage"};
        for (WPARAM i = 0; i < 3; ++i) {
            TCITEMW tab;
            tab.mask = TCIF_TEXT;
            tab.pszText = const_cast<LPWSTR>(tabs[i]);
            SendDlgItemMessage(hDlg, IDC_TABS, TCM_INSERTITEM, i, reinterpret_cast<LPARAM>(&tab));
        }
        SendDlgItemMessage(hDlg, IDC_SPEED, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
        SendDlgItemMessage(hDlg, IDC_SPEED, TBM_SETPOS, TRUE, 50);
        SendDlgItemMessage(hDlg, IDC_HOST, IPM_SETADDRESS, 0, MAKEIPADDRESS(10, 0, 0, 254));
    }

    std::string Label(HTREEITEM item) const { return item ? names_.at(item) : "none"; }

    // What the dialog heard from its controls, as text; "" for what the tests pass over.
    std::string Note(UINT msg, WPARAM wParam, LPARAM lParam) const {
        if (msg == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) return "EN_CHANGE";
        if (msg == WM_HSCROLL || msg == WM_VSCROLL) {
            // The table is indexed by the TB_ code in the low word, 0 for TB_LINEUP to 8 for
            // TB_ENDTRACK, so its order must not change. The high word is the position: code 4
            // with 37 reads "TB_THUMBPOSITION 37".
            const char* codes[] = {"LINEUP",     "LINEDOWN", "PAGEUP", "PAGEDOWN", "THUMBPOSITION",
                                   "THUMBTRACK", "TOP",      "BOTTOM", "ENDTRACK"};
            return std::string(msg == WM_HSCROLL ? "WM_HSCROLL TB_" : "WM_VSCROLL TB_") +
                   codes[LOWORD(wParam)] + " " + std::to_string(HIWORD(wParam));
        }
        if (msg != WM_NOTIFY) return "";
        // Each notification structure begins with an NMHDR, so the code can be read before the
        // real type is known. The tree's fields are read inside lambdas, which run in the tree's
        // cases alone.
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        const auto* tree = reinterpret_cast<const NMTREEVIEWW*>(lParam);
        // Only tree notifications are NMTREEVIEW.
        const auto by = [tree] { return std::string(tree->action == TVC_BYMOUSE ? " by mouse" : ""); };
        // For TVN_ITEMEXPANDING the same action field holds a TVE_ value; anything but TVE_EXPAND
        // is written as a collapse.
        const auto way = [tree] { return std::string(tree->action == TVE_EXPAND ? " expand" : " collapse"); };
        switch (header->code) {
            case NM_CLICK: return "NM_CLICK";
            case NM_DBLCLK: return "NM_DBLCLK";
            case TVN_SELCHANGING: return "TVN_SELCHANGING " + Label(tree->itemNew.hItem) + by();
            case TVN_SELCHANGED: return "TVN_SELCHANGED " + Label(tree->itemNew.hItem);
            case TVN_ITEMEXPANDING: return "TVN_ITEMEXPANDING " + Label(tree->itemNew.hItem) + way();
            case TVN_ITEMEXPANDED: return "TVN_ITEMEXPANDED " + Label(tree->itemNew.hItem);
            case TCN_SELCHANGING: return "TCN_SELCHANGING";
            case TCN_SELCHANGE: return "TCN_SELCHANGE";
            case IPN_FIELDCHANGED: {
                const auto* field = reinterpret_cast<const NMIPADDRESS*>(lParam);
                return "IPN_FIELDCHANGED " + std::to_string(field->iField) + " " +
                       std::to_string(field->iValue);
            }
            case DTN_DATETIMECHANGE: {
                const SYSTEMTIME& t = reinterpret_cast<const NMDATETIMECHANGE*>(lParam)->st;
                char text[64];  // room for any WORD fields
                std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay,
                              t.wHour, t.wMinute, t.wSecond);
                return std::string("DTN_DATETIMECHANGE ") + text;
            }
            // Other notifications, such as those for focus or drawing, give no note. The tests can
            // thus compare whole lists of notes exactly.
            default: return "";
        }
    }

    std::string Caret() const {
        return Label(reinterpret_cast<HTREEITEM>(SendMessage(tree_, TVM_GETNEXTITEM, TVGN_CARET, 0)));
    }

    HWND dialog_ = 0;
    HWND tree_ = 0;
    std::vector<std::string> notes_;
    // Notification codes that the dialog answers with a refusal. It is empty at first, and a set
    // assigned by a test stays in force until that test replaces it.
    std::set<UINT> refused_;
    std::map<HTREEITEM, std::string> names_;
};

using Notes = std::vector<std::string>;

// The steps build on each other: which areas are open, where the caret is and which styles the
// tree has all carry over to the next step.
TEST_F(ControlActionsTest, TreeItemsArePickedTickedAndOpenedAsClicksWould) {
    DialogActions d(dialog_);
    // A camera under a closed area: the area opens first, then the click selects and tells.
    d.SelectTreeItem(IDC_TREE, {L"Area 2", L"Camera 3"});
    EXPECT_EQ(notes_, (Notes{"TVN_ITEMEXPANDING Area 2 expand", "TVN_ITEMEXPANDED Area 2",
                             "TVN_SELCHANGING Camera 3 by mouse", "TVN_SELCHANGED Camera 3", "NM_CLICK"}));
    EXPECT_EQ(Caret(), "Camera 3");
    EXPECT_EQ(GetFocus(), tree_);

    // The box changes after NM_CLICK; the selection stays; a box already so is left alone.
    notes_.clear();
    const HTREEITEM camera1 = d.TreeItem(IDC_TREE, {L"Area 1", L"Camera 1"});
    d.CheckTreeItem(IDC_TREE, camera1, true);
    d.CheckTreeItem(IDC_TREE, camera1, true);
    EXPECT_EQ(notes_, Notes{"NM_CLICK"});
    EXPECT_EQ(SendMessage(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(camera1), TVIS_STATEIMAGEMASK),
              INDEXTOSTATEIMAGEMASK(2));
    EXPECT_EQ(Caret(), "Camera 3");
    d.CheckTreeItem(IDC_TREE, camera1, false);
    EXPECT_EQ(SendMessage(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(camera1), TVIS_STATEIMAGEMASK),
              INDEXTOSTATEIMAGEMASK(1));

    // Its button closes an area; without buttons a double click on the label does.
    notes_.clear();
    d.ExpandTreeItem(IDC_TREE, {L"Area 1"}, false);
    d.ExpandTreeItem(IDC_TREE, {L"Area 1"}, false);
    EXPECT_EQ(notes_, (Notes{"TVN_ITEMEXPANDING Area 1 collapse", "TVN_ITEMEXPANDED Area 1"}));
    notes_.clear();
    // Taking the style away leaves the driver no button to click and forces the way over the
    // label. The other style bits are kept.
    SetWindowLong(tree_, GWL_STYLE, GetWindowLong(tree_, GWL_STYLE) & ~static_cast<LONG>(TVS_HASBUTTONS));
    d.ExpandTreeItem(IDC_TREE, {L"Area 1"}, true);
    // The first click of the double click selects the area, so the caret moves here from Camera 3
    // to Area 1. The refused selection further down is checked against that place.
    EXPECT_EQ(notes_, (Notes{"TVN_SELCHANGING Area 1 by mouse", "TVN_SELCHANGED Area 1", "NM_CLICK",
                             "NM_DBLCLK", "TVN_ITEMEXPANDING Area 1 expand", "TVN_ITEMEXPANDED Area 1"}));

    // The parent may refuse a selection: the click still happens, the caret stays.
    notes_.clear();
    refused_ = {TVN_SELCHANGING};
    d.SelectTreeItem(IDC_TREE, {L"Area 1", L"Camera 2"});
    EXPECT_EQ(notes_, (Notes{"TVN_SELCHANGING Camera 2 by mouse", "NM_CLICK"}));
    EXPECT_EQ(Caret(), "Area 1");

    notes_.clear();
    EXPECT_NONFATAL_FAILURE(d.SelectTreeItem(IDC_TREE, {L"Area 1", L"Camera 9"}),
                            "has no item Area 1 / Camera 9");
    // Camera 2 has no children, so there is nothing to open; this must be reported and not pass as
    // already done.
    EXPECT_NONFATAL_FAILURE(d.ExpandTreeItem(IDC_TREE, {L"Area 1", L"Camera 2"}, true),
                            "has nothing to expand");
    SetWindowLong(tree_, GWL_STYLE, GetWindowLong(tree_, GWL_STYLE) & ~static_cast<LONG>(TVS_CHECKBOXES));
    EXPECT_NONFATAL_FAILURE(d.CheckTreeItem(IDC_TREE, camera1, true), "has no check boxes");
    EXPECT_TRUE(notes_.empty());
}

TEST_F(ControlActionsTest, PickersFieldsTabsAndTrackBarsTellTheirParent) {
    DialogActions d(dialog_);
    SYSTEMTIME leapDay{};
    leapDay.wYear = 2024;
    leapDay.wMonth = 2;
    leapDay.wDay = 29;
    leapDay.wHour = 23;
    leapDay.wMinute = 59;
    leapDay.wSecond = 58;
    d.SetDateTime(IDC_WHEN, leapDay);
    // The picker already shows this time, so the list below has one entry for two calls.
    d.SetDateTime(IDC_WHEN, leapDay);  // no change, nothing to tell
    EXPECT_EQ(notes_, Notes{"DTN_DATETIMECHANGE 2024-02-29 23:59:58"});
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog_, IDC_WHEN));
    SYSTEMTIME noDay = leapDay;
    // 2023 has no 29 February. The picker must refuse the date and keep the one it shows, which is
    // read back below.
    noDay.wYear = 2023;
    EXPECT_NONFATAL_FAILURE(d.SetDateTime(IDC_WHEN, noDay), "refuses 2023-2-29 23:59:58");
    SYSTEMTIME shown{};
    SendDlgItemMessage(dialog_, IDC_WHEN, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown));
    EXPECT_EQ(shown.wYear, 2024);

    // Typed over 10.0.0.254: a change per digit that changes the address, each field told as
    // it is left, the last one when the focus moves on.
    notes_.clear();
    d.SetIpAddress(IDC_HOST, static_cast<DWORD>(MAKEIPADDRESS(192, 168, 0, 25)));
    DWORD address = 0;
    SendDlgItemMessage(dialog_, IDC_HOST, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
    EXPECT_EQ(address, static_cast<DWORD>(MAKEIPADDRESS(192, 168, 0, 25)));
    // Field by field: 192 over 10 changes at 1, 19 and 192; 168 over 0 at 1, 16 and 168; typing 0
    // over 0 changes nothing; 25 over 254 changes at 2 and 25.
    const Notes typed{"EN_CHANGE",
                      "EN_CHANGE",
                      "EN_CHANGE",
                      "IPN_FIELDCHANGED 0 192",
                      "EN_CHANGE",
                      "EN_CHANGE",
                      "EN_CHANGE",
                      "IPN_FIELDCHANGED 1 168",
                      "IPN_FIELDCHANGED 2 0",
                      "EN_CHANGE",
                      "EN_CHANGE",
                      "IPN_FIELDCHANGED 3 25"};
    EXPECT_EQ(notes_, typed);
    EXPECT_NE(GetFocus(), GetDlgItem(dialog_, IDC_HOST));

    notes_.clear();
    d.SelectTab(IDC_TABS, 2);
    EXPECT_EQ(SendDlgItemMessage(dialog_, IDC_TABS, TCM_GETCURSEL, 0, 0), 2);
    // With the change refused, the second click gives TCN_SELCHANGING and NM_CLICK but no
    // TCN_SELCHANGE, and the tab stays at 2.
    refused_ = {TCN_SELCHANGING};
    d.SelectTab(IDC_TABS, 0);
    EXPECT_EQ(SendDlgItemMessage(dialog_, IDC_TABS, TCM_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(notes_, (Notes{"TCN_SELCHANGING", "TCN_SELCHANGE", "NM_CLICK", "TCN_SELCHANGING", "NM_CLICK"}));
    EXPECT_NONFATAL_FAILURE(d.SelectTab(IDC_TABS, 3), "has no tab 3");

    notes_.clear();
    d.MoveTrackBar(IDC_SPEED, 37);
    EXPECT_EQ(SendDlgItemMessage(dialog_, IDC_SPEED, TBM_GETPOS, 0, 0), 37);
    // The position travels with TB_THUMBPOSITION; TB_ENDTRACK carries 0, so a dialog has to ask
    // the track bar itself at that point.
    EXPECT_EQ(notes_, (Notes{"WM_HSCROLL TB_THUMBPOSITION 37", "WM_HSCROLL TB_ENDTRACK 0"}));
    EXPECT_NONFATAL_FAILURE(d.MoveTrackBar(IDC_SPEED, 101), "has no position 101 (0 to 100)");
}

// What a user cannot do fails the test and does nothing: a disabled control, a read-only edit,
// a control of another kind, a missing one.
TEST_F(ControlActionsTest, ActionsAUserCouldNotDoFail) {
    DialogActions d(dialog_);
    // A valid date, so that the disabled picker is the one reason for the action to fail.
    SYSTEMTIME when{};
    when.wYear = 2030;
    when.wMonth = when.wDay = 1;
    struct Case {
        const char* name;
        int control;
        std::function<void()> action;
    };
    const Case cases[] = {
        {"tree", IDC_TREE, [&] { d.SelectTreeItem(IDC_TREE, {L"Area 1"}); }},
        {"tree box", IDC_TREE, [&] { d.CheckTreeItem(IDC_TREE, {L"Area 1"}, true); }},
        {"picker", IDC_WHEN, [&] { d.SetDateTime(IDC_WHEN, when); }},
        {"address", IDC_HOST, [&] { d.SetIpAddress(IDC_HOST, 0x01020304); }},
        {"tabs", IDC_TABS, [&] { d.SelectTab(IDC_TABS, 1); }},
        {"track bar", IDC_SPEED, [&] { d.MoveTrackBar(IDC_SPEED, 10); }},
        {"button", IDOK, [&] { d.Click(IDOK); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND control = GetDlgItem(dialog_, c.control);
        // One control is disabled at a time and enabled again after its case, so the cases do not
        // affect each other.
        EnableWindow(control, FALSE);
        EXPECT_NONFATAL_FAILURE(c.action(), "is disabled");
        EnableWindow(control, TRUE);
    }
    EXPECT_TRUE(notes_.empty());
    // The disabled OK button sent no command either; the notes alone would not show that, as they
    // leave out button commands.
    EXPECT_TRUE(Commands(dialog_).empty());

    EXPECT_NONFATAL_FAILURE(d.SetText(IDC_NAME, L"x"), "dialog \"Controls\": edit 1001 is read-only");
    EXPECT_NONFATAL_FAILURE(d.SelectTab(IDC_TREE, 0), "is a SysTreeView32, not a SysTabControl32");
    EXPECT_NONFATAL_FAILURE(d.MoveTrackBar(4242, 1), "dialog \"Controls\" has no control 4242");
    EXPECT_EQ(d.Text(IDC_NAME), L"");
    EXPECT_TRUE(notes_.empty());
}

}  // namespace
