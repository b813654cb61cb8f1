// Dialogs from templates: the creation sequence, dialog units, modeless and child dialogs, the
// modal loop with its owner, nested modal dialogs under a message box, message boxes, and the
// helpers on dialog items.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "codepage.h"
#include "dialog_fixture.h"
#include "image/image.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/message_boxes.h"
#include "px_ui_testing/pump.h"

using namespace px::win::test;
using px::ui_testing::DialogActions;
using px::ui_testing::DialogDriver;
using px::ui_testing::MessageBoxScript;

namespace {

// Filters the shared dialog log down to one window and a few message kinds, keeping arrival order.
// Comparing the result with a list therefore checks order and repeats at once, while other
// messages in between don't matter.
std::vector<UINT> MessagesTo(HWND hwnd, std::initializer_list<UINT> only) {
    std::vector<UINT> out;
    for (const DialogMessage& m : DialogLog())
        if (m.hwnd == hwnd && std::find(only.begin(), only.end(), m.message) != only.end())
            out.push_back(m.message);
    return out;
}

// GetClientRect gives a rectangle whose origin is 0, 0. Passing it on as two POINTs shifts both
// corners, and the target 0 stands for the screen.
RECT ClientInScreen(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    MapWindowPoints(hwnd, 0, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

RECT InParent(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    // GA_PARENT is used because GetParent returns the owner for a popup. The two corners go from
    // screen coordinates to the parent's client coordinates.
    MapWindowPoints(0, GetAncestor(child, GA_PARENT), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class DialogManagerTest : public DialogTest {};

TEST_F(DialogManagerTest, CreationSendsFontThenControlsThenInitDialog) {
    // 99 can't be mistaken for the expected 0, so the test fails if WM_SETFONT doesn't arrive. The
    // other count starts at 0 for the same reason, as 4 is expected there.
    size_t childrenAtFont = 99, childrenAtInit = 0;
    HWND focusParam = 0;
    DialogHandlers().push_back([&](HWND hDlg, UINT msg, WPARAM wParam, LPARAM, INT_PTR&) {
        size_t children = 0;
        // GW_CHILD gives the first child in Z order and GW_HWNDNEXT walks its siblings, so this
        // counts direct children at the moment of the message.
        for (HWND c = GetWindow(hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++children;
        if (msg == WM_SETFONT) childrenAtFont = children;
        if (msg == WM_INITDIALOG) {
            childrenAtInit = children;
            focusParam = static_cast<HWND>(wParam);
        }
        return false;
    });
    HWND dialog = Open(IDD_FORMAT);
    ASSERT_NE(dialog, 0u);
    // Each of the five must arrive exactly once and in this order: a repeated WM_NCCALCSIZE during
    // creation would fail the comparison as much as a missing one.
    EXPECT_EQ(MessagesTo(dialog, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SETFONT, WM_INITDIALOG}),
              (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SETFONT, WM_INITDIALOG}));
    EXPECT_EQ(childrenAtFont, 0u);  // the dialog hears its font before its controls exist
    EXPECT_EQ(childrenAtInit, 4u);
    EXPECT_EQ(focusParam, GetDlgItem(dialog, IDC_FORMAT));  // the first tab stop
    EXPECT_FALSE(IsWindowVisible(dialog));                  // no WS_VISIBLE in the template

    wchar_t className[16];
    GetClassName(dialog, className, 16);
    EXPECT_STREQ(className, L"#32770");
    wchar_t caption[16];
    GetWindowText(dialog, caption, 16);
    EXPECT_STREQ(caption, L"转换");
    // Controls are children without parent notifications, ids from the template.
    HWND combo = GetDlgItem(dialog, IDC_FORMAT);
    EXPECT_TRUE(GetWindowLong(combo, GWL_EXSTYLE) & WS_EX_NOPARENTNOTIFY);
    EXPECT_EQ(GetWindowLong(combo, GWL_STYLE) & 0xF, 3);  // CBS_DROPDOWNLIST
    // The template's initial strings come only when the framework asks for them.
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 0);
    // Creation left the list empty, as the count of 0 has just shown. The call takes the window
    // and its template again, and the combo then holds two strings, of which index 1 is the
    // second.
    px::win::AddDialogItems(dialog, TestTemplate(IDD_FORMAT));
    ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
    wchar_t item[8];
    // CB_GETLBTEXT takes no buffer length, so the array must be large enough beforehand: "AVI"
    // needs 4 of the 8 characters, the terminator included.
    SendMessage(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(item));
    EXPECT_STREQ(item, L"AVI");
}

// An ICON line names the module's icon: the static shows it at the icon's size.
TEST_F(DialogManagerTest, AnIconLineShowsTheIconItNames) {
    HWND dialog = Open(IDD_PICTURES);
    ASSERT_NE(dialog, 0u);
    HWND icon = GetDlgItem(dialog, IDC_APP_ICON);
    const auto shown = static_cast<HICON>(SendMessage(icon, STM_GETICON, 0, 0));
    ASSERT_NE(shown, HICON{});
    ICONINFO info{};
    // GetIconInfo creates two new bitmaps that belong to the caller, hence the two DeleteObject
    // calls. The size has to be read from hbmColor before it is deleted. The icon itself stays
    // with the static and is not destroyed here.
    ASSERT_TRUE(GetIconInfo(shown, &info));
    BITMAP colour{};
    GetObject(info.hbmColor, sizeof colour, &colour);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    RECT client;
    GetClientRect(icon, &client);
    EXPECT_EQ(client.right, colour.bmWidth);
    EXPECT_EQ(client.bottom, colour.bmHeight);
}

TEST_F(DialogManagerTest, DialogUnitsComeFromTheFixedBaseUnitTable) {
    HWND dialog = Open(IDD_REMOTE_HOST);
    ASSERT_NE(dialog, 0u);
    RECT client;
    GetClientRect(dialog, &client);
    // A horizontal unit is a quarter of the base width 6 and a vertical one an eighth of the base
    // height 13, rounded to the nearest pixel: 495 * 6 / 4 = 742.5 gives 743, and 315 * 13 / 8 =
    // 511.875 gives 512.
    EXPECT_EQ(client.right, 743);  // 495 x 315 units of "MS Shell Dlg" 8 pt
    EXPECT_EQ(client.bottom, 512);
    RECT ok = InParent(GetDlgItem(dialog, IDOK));
    // 384 * 6 / 4 = 576 and 294 * 13 / 8 = 477.75, so 478. The size is converted by itself and
    // then added: 50 units are 75 pixels, giving 651, and 14 units are 22.75, so 23, giving 501.
    EXPECT_EQ(ok.left, 576);  // 384, 294, 50 x 14 units
    EXPECT_EQ(ok.top, 478);
    EXPECT_EQ(ok.right, 651);
    EXPECT_EQ(ok.bottom, 501);
    // A rectangle of 4 x 8 units maps to exactly one base unit each way, so the result shows the
    // dialog's own base units, 6 x 13.
    RECT units{0, 0, 4, 8};
    ASSERT_TRUE(MapDialogRect(dialog, &units));
    EXPECT_EQ(units.right, 6);
    EXPECT_EQ(units.bottom, 13);
    // This function reports the system font's base units, with the width in the low word. They
    // differ from the 6 x 13 of this dialog, so they can't be used to convert its template
    // coordinates.
    EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(8, 16));
    // The frame is a window but not a dialog, so there is no dialog font to convert with and the
    // call has to fail.
    EXPECT_FALSE(MapDialogRect(Frame(), &units));
}

TEST_F(DialogManagerTest, PopupsSitOnTheirOwnerChildrenInTheirParent) {
    HWND frame = Frame();
    HWND centred = Open(IDD_FORMAT, frame);  // DS_CENTER
    RECT f, d;
    GetWindowRect(frame, &f);
    GetWindowRect(centred, &d);
    // Centred means that the gap on the left equals the gap on the right. Vertically a difference
    // of one pixel is accepted, since an odd remainder can't be split evenly.
    EXPECT_EQ(d.left - f.left, f.right - d.right);
    EXPECT_LE(std::abs((d.top - f.top) - (f.bottom - d.bottom)), 1);
    EXPECT_EQ(GetWindow(centred, GW_OWNER), frame);

    HWND inner = Open(IDD_INNER, frame);  // at 20, 20 units from the owner's client area
    RECT i;
    GetWindowRect(inner, &i);
    RECT fc = ClientInScreen(frame);
    // 20 units across are 20 * 6 / 4 = 30 pixels, and 20 down are 20 * 13 / 8 = 32.5, rounded to
    // 33. They count from the owner's client area, so its caption and border must not enter the
    // sum.
    EXPECT_EQ(i.left - fc.left, 30);
    EXPECT_EQ(i.top - fc.top, 33);

    HWND page = Open(IDD_PAGE, centred);  // a child dialog, shown since its template is visible
    EXPECT_EQ(GetAncestor(page, GA_PARENT), centred);
    EXPECT_EQ(InParent(page).left, 0);
    // The style bit is read directly because IsWindowVisible also requires visible ancestors, and
    // the parent here comes from IDD_FORMAT, whose template has no WS_VISIBLE.
    EXPECT_TRUE(GetWindowLong(page, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(GetWindowLong(page, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);  // DS_CONTROL
}

TEST_F(DialogManagerTest, UnreadableTemplatesAndMissingClassesFailCreation) {
    // The bytes not listed are zero. The modal call reports failure as -1, while the modeless one
    // returns a null handle, so the two need different checks.
    const uint8_t garbage[64] = {1, 2, 3};
    EXPECT_EQ(DialogBoxIndirectParam(0, reinterpret_cast<LPCDLGTEMPLATE>(garbage), 0, RecordingDialogProc, 0),
              -1);
    EXPECT_EQ(
        CreateDialogIndirectParam(0, reinterpret_cast<LPCDLGTEMPLATE>(garbage), 0, RecordingDialogProc, 0),
        0u);
    EXPECT_EQ(DialogBoxParam(0, MAKEINTRESOURCE(4242), 0, RecordingDialogProc, 0), -1);

    // A template whose control class nobody registered: no dialog, nothing left behind.
    std::vector<uint8_t> copy = TemplateWithClassRenamed(IDD_FORMAT, u"Edit", u"Edix");
    int windows = 0;
    // The comma expression counts the window and then returns TRUE, without which the enumeration
    // would stop at the first one. It covers the thread's top-level windows, so a half-built
    // dialog left behind would make the second count larger.
    EnumThreadWindows(
        GetCurrentThreadId(), [](HWND, LPARAM n) { return ++*reinterpret_cast<int*>(n), TRUE; },
        reinterpret_cast<LPARAM>(&windows));
    EXPECT_EQ(
        DialogBoxIndirectParam(0, reinterpret_cast<LPCDLGTEMPLATE>(copy.data()), 0, RecordingDialogProc, 0),
        -1);
    int after = 0;
    EnumThreadWindows(
        GetCurrentThreadId(), [](HWND, LPARAM n) { return ++*reinterpret_cast<int*>(n), TRUE; },
        reinterpret_cast<LPARAM>(&after));
    EXPECT_EQ(after, windows);
}

TEST_F(DialogManagerTest, EndDialogInInitDialogNeverShowsTheDialog) {
    HWND frame = Frame();
    DialogHandlers().push_back([](HWND hDlg, UINT msg, WPARAM, LPARAM, INT_PTR& result) {
        if (msg != WM_INITDIALOG) return false;
        // The dialog is ended before the modal loop would show it, and 42 still has to come back
        // as the result of DialogBoxParam.
        EndDialog(hDlg, 42);
        result = TRUE;
        return true;
    });
    EXPECT_EQ(DialogBoxParam(0, MAKEINTRESOURCE(IDD_INNER), frame, RecordingDialogProc, 0), 42);
    for (const DialogMessage& m : DialogLog()) {
        // A nonzero wParam means the window is being shown; a WM_SHOWWINDOW for hiding would be no
        // error here.
        EXPECT_FALSE(m.message == WM_SHOWWINDOW && m.wParam) << "the dialog was shown";
        EXPECT_FALSE(m.message == WM_ENABLE) << "its owner was disabled";
    }
    EXPECT_TRUE(IsWindowEnabled(frame));
    // DialogBoxParam returns the result and not the window, so the handle comes from the first
    // logged message. It must no longer name a window by now.
    EXPECT_FALSE(IsWindow(DialogLog().front().hwnd));
}

TEST_F(DialogManagerTest, ModalLoopDisablesTheOwnerAndEnablesItBeforeHiding) {
    HWND frame = Frame();
    SetActiveWindow(frame);
    bool ownerEnabledWhenHidden = false;
    DialogHandlers().push_back([&](HWND, UINT msg, WPARAM wParam, LPARAM, INT_PTR&) {
        // A zero wParam marks the hiding. If the owner were still disabled at that moment, it
        // couldn't take the activation back, and the system could activate some other window
        // instead.
        if (msg == WM_SHOWWINDOW && !wParam) ownerEnabledWhenHidden = IsWindowEnabled(frame);
        return false;
    });
    DialogDriver driver;
    // The callback must be registered beforehand, because DialogBoxParam doesn't return until the
    // dialog has ended. The checks inside it run while the modal loop is active.
    driver.OnDialogShown(IDD_INNER, [&](DialogActions& d) {
        EXPECT_FALSE(IsWindowEnabled(frame));
        EXPECT_EQ(GetWindow(d.Dialog(), GW_OWNER), frame);
        EXPECT_EQ(GetActiveWindow(), d.Dialog());
        EXPECT_EQ(GetFocus(), d.Item(IDC_WARN));  // the first tab stop
        d.Click(IDOK);
    });
    EXPECT_EQ(DialogBoxParam(0, MAKEINTRESOURCE(IDD_INNER), frame, RecordingDialogProc, 0), IDOK);
    EXPECT_TRUE(ownerEnabledWhenHidden);
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_EQ(GetActiveWindow(), frame);
    EXPECT_EQ(driver.Shown(), std::vector<UINT>{IDD_INNER});
}

TEST_F(DialogManagerTest, NestedModalDialogsUnderAMessageBoxEndInOrder) {
    HWND frame = Frame();
    SetActiveWindow(frame);
    std::vector<std::string> events;
    INT_PTR innerResult = 0;
    int boxResult = 0;
    // Both dialogs use the same dialog procedure, so this one handler sees the commands of both
    // and tells them apart by control id. Whichever dialog sent the command becomes the owner of
    // the next one. OK and Cancel are left unhandled.
    DialogHandlers().push_back([&](HWND hDlg, UINT msg, WPARAM wParam, LPARAM, INT_PTR& result) {
        if (msg != WM_COMMAND) return false;
        if (LOWORD(wParam) == IDC_OPEN_INNER) {
            // The call blocks inside the handler until the inner dialog ends, so the event after
            // it marks the unwinding of a nested loop and not its start.
            innerResult = DialogBoxParam(0, MAKEINTRESOURCE(IDD_INNER), hDlg, RecordingDialogProc, 0);
            events.push_back("inner ended");
        } else if (LOWORD(wParam) == IDC_WARN) {
            boxResult = MessageBox(hDlg, L"Stop the recording?", L"Warning", MB_OKCANCEL | MB_ICONWARNING);
            events.push_back("box ended");
        } else {
            return false;
        }
        result = TRUE;
        return true;
    });
    HWND outer = 0, inner = 0;
    DialogDriver driver;
    driver.OnDialogShown(IDD_OUTER, [&](DialogActions& d) {
        outer = d.Dialog();
        d.Click(IDC_OPEN_INNER);  // runs the inner dialog's loop, and the box's inside it
        // When Click returns, the inner loop has finished and given the outer dialog back its
        // input. The frame stays disabled, since the outer loop is what disabled it.
        EXPECT_TRUE(IsWindowEnabled(outer));
        EXPECT_FALSE(IsWindowEnabled(frame));
        events.push_back("outer closing");
        d.Click(IDOK);
    });
    driver.OnDialogShown(IDD_INNER, [&](DialogActions& d) {
        inner = d.Dialog();
        EXPECT_EQ(GetWindow(inner, GW_OWNER), outer);
        EXPECT_FALSE(IsWindowEnabled(outer));
        EXPECT_FALSE(IsWindowEnabled(frame));  // still disabled by the outer loop
        d.Click(IDC_WARN);
        EXPECT_TRUE(IsWindowEnabled(inner));
        events.push_back("inner closing");
        d.Click(IDOK);
    });
    // A message box has no template id of the test's to match, so it is recognised by its caption.
    driver.OnDialogShown(
        [](HWND h) {
            wchar_t t[32];
            GetWindowText(h, t, 32);
            return std::wstring(t) == L"Warning";
        },
        [&](DialogActions& d) {
            EXPECT_EQ(GetWindow(d.Dialog(), GW_OWNER), inner);
            EXPECT_FALSE(IsWindowEnabled(inner));
            EXPECT_FALSE(IsWindowEnabled(outer));
            EXPECT_EQ(GetActiveWindow(), d.Dialog());
            events.push_back("box up");
            d.Click(IDCANCEL);
        });
    EXPECT_EQ(DialogBoxParam(0, MAKEINTRESOURCE(IDD_OUTER), frame, RecordingDialogProc, 0), IDOK);
    EXPECT_EQ(boxResult, IDCANCEL);
    EXPECT_EQ(innerResult, IDOK);
    // The loops unwind from the inside out: the box is cancelled and its MessageBox call returns,
    // then the inner dialog is closed and its call returns, and only then does the outer callback
    // go on to its own OK.
    EXPECT_EQ(events, (std::vector<std::string>{"box up", "box ended", "inner closing", "inner ended",
                                                "outer closing"}));
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_EQ(GetActiveWindow(), frame);
}

TEST_F(DialogManagerTest, IdleLoopSendsKickIdleUntilTheDialogIsDone) {
    std::vector<LPARAM> counts;
    // lParam counts the idle calls from 0. Asking for more work keeps them coming, so the third
    // call carries 2 and ends the dialog with 7, although it asks for more as well.
    DialogHandlers().push_back([&](HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
        if (msg != WM_KICKIDLE) return false;
        EXPECT_EQ(wParam, static_cast<WPARAM>(MSGF_DIALOGBOX));
        counts.push_back(lParam);
        if (counts.size() == 3) EndDialog(hDlg, 7);
        // The return value TRUE says only that the message was handled; the answer proper travels
        // in DWLP_MSGRESULT.
        SetWindowLongPtr(hDlg, DWLP_MSGRESULT, 1);  // more idle work wanted
        result = TRUE;
        return true;
    });
    EXPECT_EQ(DialogBoxParam(0, MAKEINTRESOURCE(IDD_INNER), 0, RecordingDialogProc, 0), 7);
    EXPECT_EQ(counts, (std::vector<LPARAM>{0, 1, 2}));
}

TEST_F(DialogManagerTest, QuitEndsTheModalLoopAndIsPostedAgain) {
    DialogDriver driver;
    driver.OnDialogShown(IDD_INNER, [](DialogActions&) { PostQuitMessage(5); });
    // The loop ends without an EndDialog, and the caller sees IDCANCEL.
    EXPECT_EQ(DialogBoxParam(0, MAKEINTRESOURCE(IDD_INNER), 0, RecordingDialogProc, 0), IDCANCEL);
    MSG msg;
    // The quit message must be back in the queue with its exit code, so that an outer loop would
    // end too. PM_REMOVE also keeps it from ending the loops of later tests on this thread.
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(DialogManagerTest, UnknownMessagesReachTheDialogProcedureWithResultsInMsgResult) {
    DialogHandlers().push_back([](HWND hDlg, UINT msg, WPARAM, LPARAM, INT_PTR& result) {
        if (msg == 400) {  // a program's own message below WM_USER
            // For an ordinary message the sender receives DWLP_MSGRESULT and not the procedure's
            // return value, so SendMessage yields 77 here and not TRUE.
            SetWindowLongPtr(hDlg, DWLP_MSGRESULT, 77);
            result = TRUE;
            return true;
        }
        if (msg == WM_CTLCOLORDLG) {  // answered by the return value itself
            result = static_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
            return true;
        }
        return false;
    });
    HWND dialog = Open(IDD_INNER);
    EXPECT_EQ(SendMessage(dialog, 400, 1, 2), 77);
    // A result of 0 alone wouldn't show whether the procedure was asked, so the log is searched
    // for message 401 below.
    EXPECT_EQ(SendMessage(dialog, 401, 1, 2), 0);
    EXPECT_EQ(SendMessage(dialog, WM_CTLCOLORDLG, 0, 0),
              static_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW)));
    bool heard401 = false;
    for (const DialogMessage& m : DialogLog()) heard401 |= m.message == 401;
    EXPECT_TRUE(heard401);
    // WM_CLOSE asks for IDCANCEL instead of destroying the dialog.
    DialogLog().clear();
    DialogHandlers().push_back(
        [](HWND, UINT msg, WPARAM, LPARAM, INT_PTR& result) { return msg == WM_COMMAND && (result = TRUE); });
    SendMessage(dialog, WM_CLOSE, 0, 0);
    // The dialog class posts the cancel command when it gets WM_CLOSE, so the queue has to be
    // pumped before the command can be seen.
    Pump();
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(Commands(dialog), std::vector<int>{IDCANCEL});
}

TEST_F(DialogManagerTest, ClassesDerivedFromTheDialogClassBehaveAsDialogs) {
    WNDCLASS dialogClass;
    ASSERT_TRUE(GetClassInfo(0, L"#32770", &dialogClass));
    EXPECT_EQ(dialogClass.lpfnWndProc, DefDlgProc);
    EXPECT_GE(dialogClass.cbWndExtra, DLGWINDOWEXTRA);
    // Only the name changes, so the new class keeps DefDlgProc and the extra window bytes.
    // DefDlgProc stores its data in those bytes, and DWLP_USER lies in them too, so a smaller
    // cbWndExtra would break both.
    dialogClass.lpszClassName = L"SingleInstanceMain";
    ASSERT_NE(RegisterClass(&dialogClass), 0);
    HWND main = CreateWindowEx(0, L"SingleInstanceMain", L"Main", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0,
                               0, nullptr);
    ASSERT_NE(main, 0u);
    created_.push_back(main);
    // Class names are compared without regard to case.
    EXPECT_EQ(FindWindow(L"singleinstancemain", nullptr), main);
    SetWindowLongPtr(main, DWLP_USER, 1234);
    EXPECT_EQ(GetWindowLongPtr(main, DWLP_USER), 1234);
    // The default window procedure would destroy the window on WM_CLOSE; DefDlgProc does not, even
    // for a window made with CreateWindowEx.
    SendMessage(main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(main));
    EXPECT_FALSE(GetClassInfo(0, L"NoSuchClass", &dialogClass));
}

TEST_F(DialogManagerTest, AScrollingPanelMovesItsControlsWithItsScrollBar) {
    // As the panels taller than their windows do: the content's height as the range, the window
    // as the page, the controls moved by ScrollWindow.
    DialogHandlers().push_back([](HWND hDlg, UINT msg, WPARAM wParam, LPARAM, INT_PTR& result) {
        if (msg == WM_INITDIALOG) {
            SCROLLINFO info;
            info.fMask = SIF_RANGE | SIF_PAGE;
            info.nMax = 569;
            RECT client;
            GetClientRect(hDlg, &client);
            info.nPage = static_cast<UINT>(client.bottom);
            SetScrollInfo(hDlg, SB_VERT, &info, TRUE);
            return false;
        }
        if (msg != WM_VSCROLL) return false;
        SCROLLINFO info;
        info.fMask = SIF_ALL;
        GetScrollInfo(hDlg, SB_VERT, &info);
        int pos = info.nPos;
        if (LOWORD(wParam) == SB_PAGEDOWN) pos += static_cast<int>(info.nPage);
        if (LOWORD(wParam) == SB_LINEDOWN) pos += 10;
        // nMax is itself part of the range, hence the + 1: with nMax 569 and a page of 200, the
        // last position is 370, which shows 370 to 569.
        pos = std::min(pos, info.nMax - static_cast<int>(info.nPage) + 1);
        // The distance is the old position minus the new one, so scrolling down gives a negative
        // value and moves the content up. With both rectangles null the whole client area scrolls
        // and the child windows move along.
        ScrollWindow(hDlg, 0, info.nPos - pos, nullptr, nullptr);
        SetScrollPos(hDlg, SB_VERT, pos, TRUE);
        result = TRUE;
        return true;
    });
    HWND frame = Frame();
    HWND panel = Open(IDD_SCROLLING, frame);
    ASSERT_NE(panel, 0u);
    Pump();
    RECT client;
    GetClientRect(panel, &client);
    EXPECT_EQ(client.right, 150 - GetSystemMetrics(SM_CXVSCROLL));  // the bar takes its room
    const int top = InParent(GetDlgItem(panel, IDC_APPLY)).top;
    // A press on the bar's track below the thumb pages down.
    px::win::InjectMouse(panel, client.right + 8, client.bottom - 24, WM_LBUTTONDOWN);
    px::win::InjectMouse(panel, client.right + 8, client.bottom - 24, WM_LBUTTONUP);
    Pump();
    // One page down from 0 lands exactly one client height further. This holds as long as the
    // limit of 570 minus the page isn't reached, so the panel may be at most 285 pixels high.
    EXPECT_EQ(GetScrollPos(panel, SB_VERT), client.bottom);
    EXPECT_EQ(InParent(GetDlgItem(panel, IDC_APPLY)).top, top - client.bottom);
    // The row starts at 330 * 13 / 8 = 536.25, so 536 pixels, and has moved up by the same page.
    EXPECT_EQ(InParent(GetDlgItem(panel, IDC_LAST_ROW)).top, MulDiv(330, 13, 8) - client.bottom);
}

TEST_F(DialogManagerTest, ItemHelpers) {
    HWND dialog = Open(IDD_KEYS);
    ASSERT_TRUE(SetDlgItemText(dialog, IDC_NAME, L"cam 1"));
    wchar_t text[16];
    EXPECT_EQ(GetDlgItemText(dialog, IDC_NAME, text, 16), 5u);
    EXPECT_STREQ(text, L"cam 1");
    EXPECT_EQ(GetDlgItemText(dialog, 9999, text, 16), 0u);
    // The buffer still held "cam 1", so this shows that a missing item empties it and doesn't
    // leave old text behind.
    EXPECT_STREQ(text, L"");

    const struct {
        const wchar_t* text;
        BOOL isSigned;
        bool translated;
        UINT value;
    } numbers[] = {
        {L"  42 ", FALSE, true, 42},
        {L"-5", TRUE, true, static_cast<UINT>(-5)},
        {L"-5", FALSE, false, 0},
        {L"12abc", FALSE, false, 0},
        {L"", FALSE, false, 0},
        {L"4294967295", FALSE, true, 4294967295u},
        {L"4294967296", FALSE, false, 0},
        {L"2147483648", TRUE, false, 0},
        {L"-2147483648", TRUE, true, 0x80000000u},
    };
    for (const auto& n : numbers) {
        SetDlgItemText(dialog, IDC_NAME, n.text);
        // 2 is a value the helper wouldn't write. If it left the flag alone, the rows that expect
        // a failed conversion would notice, since 2 counts as true.
        BOOL translated = 2;
        EXPECT_EQ(GetDlgItemInt(dialog, IDC_NAME, &translated, n.isSigned), n.value) << px::ToUtf8(n.text);
        EXPECT_EQ(translated != FALSE, n.translated) << px::ToUtf8(n.text);
    }
    ASSERT_TRUE(SetDlgItemInt(dialog, IDC_NAME, static_cast<UINT>(-17), TRUE));
    EXPECT_EQ(GetDlgItemText(dialog, IDC_NAME, text, 16), 3u);
    EXPECT_STREQ(text, L"-17");

    // Blue is checked and the other buttons in the id range are cleared, so red must read 0
    // afterwards.
    ASSERT_TRUE(CheckRadioButton(dialog, IDC_RED, IDC_CYAN, IDC_BLUE));
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_BLUE), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_RED), 0u);
    ASSERT_TRUE(CheckDlgButton(dialog, IDC_LOOP, 1));
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_LOOP), 1u);
    EXPECT_FALSE(CheckDlgButton(dialog, 9999, 1));
    EXPECT_EQ(SendDlgItemMessage(dialog, 9999, WM_GETTEXTLENGTH, 0, 0), 0);

    // Tab and group order as the helpers report them.
    EXPECT_EQ(GetNextDlgTabItem(dialog, 0, FALSE), GetDlgItem(dialog, IDC_NAME));
    EXPECT_EQ(GetNextDlgTabItem(dialog, 0, TRUE), GetDlgItem(dialog, IDCANCEL));
    EXPECT_EQ(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, IDC_GREEN), FALSE),
              GetDlgItem(dialog, IDC_CYAN));
    // Going back from the first button of the group wraps round to its last and doesn't leave the
    // group.
    EXPECT_EQ(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, IDC_RED), TRUE), GetDlgItem(dialog, IDC_CYAN));
}

// ---- message boxes ----------------------------------------------------------------------------

class MessageBoxTest : public DialogTest {
protected:
    void TearDown() override {
        // The prompt language is set outside the fixture, so a test that chose 2052 would
        // otherwise hand its Chinese captions and buttons on to the next one.
        px::win::SetPromptLanguage(0);
        DialogTest::TearDown();
    }
};

TEST_F(MessageBoxTest, ScriptAnswersAndRecordsEveryBox) {
    HWND frame = Frame();
    SetActiveWindow(frame);
    MessageBoxScript script;
    // The script has to exist before the first box. Its first entry matches part of a text, as
    // "Stop all devices now?" shows; the second goes by string number, and the third takes
    // whatever text comes.
    script.Answer(L"Stop all devices", IDCANCEL).AnswerString(145, IDOK).AnswerAny(IDOK);
    EXPECT_EQ(MessageBox(0, L"Stop all devices now?", L"Tip", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBox(frame, L"名称不能为空", nullptr, MB_OK | MB_ICONWARNING), IDOK);
    px::win::SetPromptLanguage(2052);
    EXPECT_EQ(MessageBox(frame, L"anything", nullptr, MB_OK), IDOK);
    ASSERT_EQ(script.Boxes().size(), 3u);
    EXPECT_EQ(script.Boxes()[0].owner, frame);  // no owner given: the active window
    EXPECT_EQ(script.Boxes()[0].caption, L"Tip");
    // A null caption becomes the word for an error in the prompt language: English here, and
    // Chinese for the third box, which came after the switch to 2052.
    EXPECT_EQ(script.Boxes()[1].caption, L"Error");
    EXPECT_EQ(script.Boxes()[1].type, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(script.Boxes()[2].caption, L"错误");
}

TEST_F(MessageBoxTest, UnscriptedBoxesAndUnusedEntriesFailTheTest) {
    // The macro wants exactly one nonfatal failure containing the given text. The unexpected box
    // must therefore still answer with its default button, here Cancel as the second one, or the
    // inner comparison would add another failure. The script is made inside the block because the
    // macro's statement can't use the test's local variables.
    EXPECT_NONFATAL_FAILURE(
        {
            MessageBoxScript script;
            EXPECT_EQ(MessageBox(0, L"surprise", L"Tip", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
        },
        "unexpected message box \"surprise\"");
    EXPECT_NONFATAL_FAILURE(
        {
            MessageBoxScript script;
            script.Answer(L"never asked", IDOK);
        },
        "no message box with \"never asked\" appeared");
}

// The box's picture, decoded from what the display layer writes.
px::win::Image Picture(HWND hwnd) {
    // The process id in the name keeps test processes that run side by side from overwriting each
    // other's picture. If saving or decoding fails, a default image comes back, and the caller
    // checks its width.
    auto path = std::filesystem::temp_directory_path() / ("px_box_" + std::to_string(getpid()) + ".png");
    px::win::Image image;
    px::win::FlushDisplay();
    if (!px::win::SaveWindowPng(hwnd, path.string())) return image;
    std::vector<uint8_t> bytes;
    px::win::ReadWholeFile(path.string(), bytes);
    std::filesystem::remove(path);
    if (auto decoded = px::win::DecodePng(bytes).image) image = std::move(*decoded);
    return image;
}

TEST_F(MessageBoxTest, ABoxIsAModalDialogCentredOnItsOwnerWithItsIconTextAndButtons) {
    HWND frame = Frame();
    SetActiveWindow(frame);
    px::win::SetPromptLanguage(2052);
    DialogDriver driver;
    // The test opens a single dialog, so the predicate may accept whatever window it is given.
    driver.OnDialogShown([](HWND) { return true; },
                         [&](DialogActions& d) {
                             HWND box = d.Dialog();
                             EXPECT_EQ(GetWindow(box, GW_OWNER), frame);
                             EXPECT_FALSE(IsWindowEnabled(frame));
                             EXPECT_EQ(d.Text(IDOK), L"确定");
                             EXPECT_EQ(d.Text(IDCANCEL), L"取消");
                             EXPECT_EQ(GetFocus(), d.Item(IDCANCEL));  // MB_DEFBUTTON2
                             RECT f, b;
                             GetWindowRect(frame, &f);
                             GetWindowRect(box, &b);
                             EXPECT_LE(std::abs((b.left - f.left) - (f.right - b.right)), 1);
                             EXPECT_LE(std::abs((b.top - f.top) - (f.bottom - b.bottom)), 1);
                             // The buttons sit side by side, centred under the text.
                             RECT ok = InParent(d.Item(IDOK)), cancel = InParent(d.Item(IDCANCEL));
                             RECT client;
                             GetClientRect(box, &client);
                             EXPECT_EQ(ok.right - ok.left, 75);
                             EXPECT_EQ(cancel.left - ok.right, 8);
                             // The margin left of OK must match the one right of Cancel. The one
                             // pixel allowed covers an odd width left over by two buttons of 75
                             // and the gap of 8.
                             EXPECT_LE(std::abs(ok.left - (client.right - cancel.right)), 1);
                             // The error icon: a red disc at the top left.
                             UpdateWindow(box);
                             px::win::Image picture = Picture(box);
                             ASSERT_GT(picture.width, 0);
                             // The point is in client coordinates, but the picture covers the
                             // whole window with its caption and border. It is therefore taken to
                             // the screen and the window's origin subtracted before the pixel is
                             // read.
                             POINT centre{16 + 12, 16 + 12};
                             ClientToScreen(box, &centre);
                             RECT window;
                             GetWindowRect(box, &window);
                             uint32_t pixel = picture.At(centre.x - window.left + 5, centre.y - window.top);
                             // The mask drops the top byte, so that just the three colour bytes
                             // are compared.
                             EXPECT_EQ(pixel & 0xFFFFFF, 0xD22828u) << std::hex << pixel;
                             // Enter presses the focused button.
                             px::win::InjectKey(VK_RETURN, true);
                             px::win::InjectKey(VK_RETURN, false);
                         });
    EXPECT_EQ(MessageBox(frame,
                         L"A long message that the box wraps over more than one line of its text, since "
                         L"it is wider than the box may be: 420 pixels.",
                         L"Warning", MB_OKCANCEL | MB_ICONERROR | MB_DEFBUTTON2),
              IDCANCEL);
    EXPECT_TRUE(IsWindowEnabled(frame));
}

TEST_F(MessageBoxTest, EscapeOnABoxWithOnlyOkAnswersOk) {
    DialogDriver driver;
    driver.OnDialogShown([](HWND) { return true; },
                         [](DialogActions& d) {
                             EXPECT_EQ(d.Text(IDOK), L"OK");
                             // There is no Cancel button for Escape to press, and yet the call has
                             // to return IDOK.
                             EXPECT_EQ(GetDlgItem(d.Dialog(), IDCANCEL), 0u);
                             px::win::InjectKey(VK_ESCAPE, true);
                             px::win::InjectKey(VK_ESCAPE, false);
                         });
    EXPECT_EQ(MessageBox(0, L"Saved.", L"Tip", MB_OK | MB_ICONINFORMATION), IDOK);
    // This set of buttons isn't supported: the call returns 0, which is no button's id, and the
    // reason is left in the last error.
    EXPECT_EQ(MessageBox(0, L"Yes or no?", L"Tip", 0x4 /* MB_YESNO */), 0);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

}  // namespace
