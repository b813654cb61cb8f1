// Every control in one window under the sdl backend on a real X server (Xvfb in CI): what the
// X screen shows is what the controls drew, the desktop clipboard carries an edit's text, and
// a screenshot of the window (and of a combo box's list) is saved beside the test binaries.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "../sdl_test_support.h"
#include "../window_fixture.h"
#include "commctrl.h"
#include "px_ui_testing/pixel_checks.h"
#include "px_ui_testing/x_screen.h"

using namespace px::win::test;

namespace {

// A window that draws the items of its owner-drawn menus: a band of colour per state.
constexpr COLORREF kMenuItem = RGB(250, 226, 150);
// The two colours must differ, because the menu test tells the selected item from the others by
// them alone.
constexpr COLORREF kMenuItemSelected = RGB(40, 110, 200);
constexpr int kMenuItemHeight = 26;

// Serves the owner-drawn menu items: sizes them when the menu is measured, then paints each one
// from the state it is told. Other messages, and requests for controls that are not menus, are not
// handled here.
LRESULT MenuOwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_MEASUREITEM) {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (measure->CtlType != ODT_MENU) return FALSE;
        // Sets the item's width in pixels; the label is not measured, so it has to fit.
        measure->itemWidth = 160;
        measure->itemHeight = kMenuItemHeight;
        return TRUE;
    }
    if (msg == WM_DRAWITEM) {
        const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (draw->CtlType != ODT_MENU) return FALSE;
        const bool selected = (draw->itemState & ODS_SELECTED) != 0;
        // Made for each drawing and deleted after the fill, so repeated redraws of the open menu
        // do not pile up brushes.
        const HBRUSH brush = CreateSolidBrush(selected ? kMenuItemSelected : kMenuItem);
        FillRect(draw->hDC, &draw->rcItem, brush);
        DeleteObject(brush);
        RECT text = draw->rcItem;
        // Keeps the left 30 pixels free of text; the menu test reads the plain band colour there.
        text.left += 30;
        SetBkMode(draw->hDC, TRANSPARENT);
        // The item's data is the label pointer handed to AppendMenu, so the string has to live as
        // long as the menu.
        const auto* label = reinterpret_cast<const wchar_t*>(draw->itemData);
        DrawText(draw->hDC, label, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        return TRUE;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Runs on a real display: windows are made under the sdl backend, pumped and flushed, and then
// what the windows drew is compared with what the X server shows. A test fills window_ through the
// two Add groups, and TearDown destroys it with its children.
class ControlsGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        // Skipping ends SetUp before the backend is chosen. TearDown still runs, which is why it
        // checks window_.
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        ASSERT_TRUE(px::win::SelectDisplayBackend("sdl"));
        ASSERT_TRUE(screen_.IsOpen());
    }
    void TearDown() override {
        if (window_) DestroyWindow(window_);
    }

    // A control at (x, y) from origin_.
    HWND Add(LPCWSTR cls, LPCWSTR text, DWORD style, int x, int y, int w, int h, int id) {
        // The offset lets the same group of controls be placed again elsewhere in a wider window.
        HWND c = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, origin_.x + x, origin_.y + y, w,
                                h, window_, static_cast<HMENU>(id), 0, nullptr);
        // Not fatal: the rest of the window is still built, and each control that failed is
        // reported.
        EXPECT_NE(c, 0u);
        SendMessage(c, WM_SETFONT, static_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        return c;
    }

    static void Pump() {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        // Flushed after the queue is empty, so what the handled messages painted is sent to the
        // display before a test reads the screen.
        px::win::FlushDisplay();
    }

    // The X screen at a point of a window (window coordinates).
    COLORREF ScreenAt(HWND hwnd, int x, int y) const {
        RECT r;
        // Works from the window's outer corner, frame included, not from its client area.
        GetWindowRect(hwnd, &r);
        return screen_.ColourAt(r.left + x, r.top + y);
    }

    // The X server shows what the backend presented on its own schedule (a new window is mapped
    // and exposed later): the screen is read, pumping the messages that repaint, until it shows
    // `expected`; the deadline only ends a hang.
    COLORREF ScreenOnceItShows(HWND hwnd, int x, int y, COLORREF expected) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The first read comes before any pumping, so a screen that is already right costs no
        // wait.
        COLORREF seen = ScreenAt(hwnd, x, y);
        while (seen != expected && std::chrono::steady_clock::now() < deadline) {
            Pump();
            seen = ScreenAt(hwnd, x, y);
        }
        // On a timeout this is the last colour seen, so the caller's check fails with the real
        // value in its message.
        return seen;
    }

    // How many pixels of a window the X screen shows otherwise than the window drew (its
    // frame included), skipping those inside `covered` (screen coordinates); -1 when the screen
    // cannot be read there.
    int MismatchesOnScreen(HWND hwnd, const RECT& covered = RECT{}) const {
        return screen_.Mismatches(hwnd, covered);
    }

    // Handles of the controls that a test goes on to use after the window is built.
    struct StandardControls {
        HWND edit, password, combo, list;
    };
    // Buttons, texts, edits, a combo box and a progress bar on the left (210 wide), a list view
    // on the right (to 546).
    StandardControls AddStandardControls() {
        Add(L"Button", L"Buttons", BS_GROUPBOX, 10, 8, 200, 150, 1);
        Add(L"Button", L"OK", BS_DEFPUSHBUTTON, 20, 28, 80, 24, 2);
        Add(L"Button", L"Cancel", BS_PUSHBUTTON, 110, 28, 80, 24, 3);
        HWND check = Add(L"Button", L"Check box", BS_AUTOCHECKBOX, 20, 60, 160, 20, 4);
        SendMessage(check, BM_SETCHECK, BST_CHECKED, 0);
        // WS_GROUP starts the radio group; the second button follows without it and so belongs to
        // the same group.
        HWND radio = Add(L"Button", L"Radio one", BS_AUTORADIOBUTTON | WS_GROUP, 20, 84, 160, 20, 5);
        Add(L"Button", L"Radio two", BS_AUTORADIOBUTTON, 20, 108, 160, 20, 6);
        SendMessage(radio, BM_SETCHECK, BST_CHECKED, 0);
        Add(L"Static", L"Output directory:", SS_LEFT, 10, 170, 200, 16, 7);
        HWND edit = Add(L"Edit", L"D:\\Videos\\输出", WS_BORDER | ES_AUTOHSCROLL, 10, 188, 200, 22, 8);
        HWND password = Add(L"Edit", L"secret", WS_BORDER | ES_PASSWORD, 10, 216, 200, 22, 9);
        Add(L"Edit", L"A longer message that wraps over several lines of a read-only edit with a border.",
            WS_BORDER | ES_MULTILINE | ES_READONLY, 10, 244, 200, 60, 10);
        HWND combo = Add(L"ComboBox", L"", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 312, 200, 150, 11);
        for (const wchar_t* item : {L"MP4", L"AVI"})
            SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        // Selects the second item, AVI; the test later looks for the highlight in row 1 of the
        // dropped list.
        SendMessage(combo, CB_SETCURSEL, 1, 0);
        HWND progress = Add(PROGRESS_CLASS, L"", 0, 10, 350, 200, 18, 12);
        // On the default range of 0 to 100 this fills 60 percent: about 120 of the 200 pixels, up
        // to x 130, which covers the point at x 60 that the test reads.
        SendMessage(progress, PBM_SETPOS, 60, 0);

        HWND list = Add(WC_LISTVIEW, L"", LVS_REPORT | LVS_SHOWSELALWAYS, 230, 10, 316, 340, 1000);
        // A mask of 0 means that all the extended styles are set to the given ones.
        SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                    LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES);
        const wchar_t* headings[] = {L"File Name", L"Status"};
        for (int i = 0; i < 2; ++i) {
            LVCOLUMNW column;
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.pszText = const_cast<LPWSTR>(headings[i]);
            // The columns take 220 + 80 = 300 of the list's 316 pixels.
            column.cx = i == 0 ? 220 : 80;
            SendMessage(list, LVM_INSERTCOLUMN, i, reinterpret_cast<LPARAM>(&column));
        }
        for (int i = 0; i < 5; ++i) {
            // The item points into this string, so it has to live until the insertion below is
            // done.
            const std::wstring name = L"D:\\rec\\cam" + std::to_wstring(i) + L".h265";
            LVITEMW item;
            item.mask = LVIF_TEXT;
            item.iItem = i;
            item.pszText = const_cast<LPWSTR>(name.c_str());
            SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
            // The same structure is used again for the second column; LVM_SETITEMTEXT takes the
            // row from wParam and the column from iSubItem.
            item.iSubItem = 1;
            item.pszText = const_cast<LPWSTR>(i < 2 ? L"OK" : L"40%");
            SendMessage(list, LVM_SETITEMTEXT, i, reinterpret_cast<LPARAM>(&item));
        }
        LVITEMW selected;
        // The mask names the state bits to change. The same two are set, so the row's other state,
        // such as its check box, is left alone.
        selected.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        selected.state = selected.stateMask;
        SendMessage(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&selected));
        HDITEMW sort;
        sort.mask = HDI_FORMAT;
        // The format is replaced as a whole, so the string flag is given again together with the
        // sort arrow.
        sort.fmt = HDF_STRING | HDF_SORTUP;
        // The header is a window of its own inside the list view and has to be asked for.
        SendMessage(static_cast<HWND>(SendMessage(list, LVM_GETHEADER, 0, 0)), HDM_SETITEM, 0,
                    reinterpret_cast<LPARAM>(&sort));
        return StandardControls{edit, password, combo, list};
    }

    // The tree and the date picker, which the tests give the focus and the input.
    struct CommonControls {
        HWND tree, date;
    };
    // A tree, tabs, a slider, date, time and address pickers and a tool bar in a rebar band, in
    // 546 x 350, and a status bar at the window's bottom.
    CommonControls AddCommonControls() {
        HWND tree = Add(WC_TREEVIEW, L"",
                        WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES |
                            TVS_SHOWSELALWAYS | TVS_TRACKSELECT,
                        10, 10, 200, 200, 1069);
        SendMessage(tree, TVM_SETITEMHEIGHT, 20, 0);
        HTREEITEM group = nullptr;
        for (const wchar_t* text : {L"分组 Group", L"Camera 1", L"Camera 2", L"Other"}) {
            TVINSERTSTRUCTW insert;
            // The labels starting with C go under the group and the others to the root. This needs
            // the group to come first in the list, since its handle is kept from the first round.
            insert.hParent = text[0] == L'C' ? group : TVI_ROOT;
            insert.hInsertAfter = TVI_LAST;
            insert.item.mask = TVIF_TEXT;
            insert.item.pszText = const_cast<LPWSTR>(text);
            auto item = reinterpret_cast<HTREEITEM>(
                SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
            if (!group) group = item;
        }
        // Expanded once its children are in; the hot label test needs Camera 2 to be visible.
        SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(group));
        SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(group));
        HWND tabs = Add(WC_TABCONTROL, L"", 0, 230, 10, 316, 200, 1200);
        for (const wchar_t* text : {L"Network", L"Video", L"Alarm"}) {
            TCITEMW item;
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<LPWSTR>(text);
            // The present count is the index after the last tab, so the tabs keep the order of the
            // list.
            SendMessage(tabs, TCM_INSERTITEM, SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0),
                        reinterpret_cast<LPARAM>(&item));
        }
        HWND slider = Add(TRACKBAR_CLASS, L"", TBS_HORZ, 10, 230, 200, 30, 1602);
        // The range comes before the position: under the default range of 0 to 100 a position of
        // 128 would be cut to 100.
        SendMessage(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 255));
        SendMessage(slider, TBM_SETPOS, TRUE, 128);
        SYSTEMTIME st{};
        st.wYear = 2024;
        st.wMonth = 5;
        st.wDay = 15;
        st.wHour = 12;
        HWND date = Add(DATETIMEPICK_CLASS, L"", DTS_SHORTDATEFORMAT, 10, 270, 140, 22, 1300);
        SendMessage(date, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
        HWND time = Add(DATETIMEPICK_CLASS, L"", DTS_TIMEFORMAT, 160, 270, 110, 22, 1301);
        SendMessage(time, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
        HWND ip = Add(WC_IPADDRESS, L"", WS_BORDER, 290, 270, 150, 22, 1074);
        SendMessage(ip, IPM_SETADDRESS, 0, MAKEIPADDRESS(192, 168, 1, 64));
        HWND rebar = Add(REBARCLASSNAME, L"", RBS_BANDBORDERS | CCS_NORESIZE, 10, 310, 536, 40, 0xE804);
        // Created as a child of the window first; the band below takes it over through hwndChild
        // and then decides where it sits.
        HWND tools =
            Add(TOOLBARCLASSNAME, L"", TBSTYLE_FLAT | TBSTYLE_TRANSPARENT | CCS_NOPARENTALIGN | CCS_NORESIZE,
                0, 0, 200, 30, 1500);
        TBBUTTON buttons[3];
        // Three buttons with the ids 100 to 102; the middle one is a check button shown pressed.
        for (int i = 0; i < 3; ++i) {
            buttons[i].idCommand = 100 + i;
            buttons[i].fsState = TBSTATE_ENABLED | (i == 1 ? TBSTATE_CHECKED : 0);
            buttons[i].fsStyle = i == 1 ? TBSTYLE_CHECK : TBSTYLE_BUTTON;
        }
        SendMessage(tools, TB_ADDBUTTONS, 3, reinterpret_cast<LPARAM>(buttons));
        REBARBANDINFOW band;
        band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE;
        band.fStyle = RBBS_GRIPPERALWAYS;
        band.hwndChild = tools;
        band.cxMinChild = 100;
        band.cyMinChild = 22;
        // Index -1 appends the band.
        SendMessage(rebar, RB_INSERTBAND, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));
        // The size is left at 0 because a status bar places itself along the bottom of its parent.
        HWND status = Add(STATUSCLASSNAME, L"", SBARS_SIZEGRIP, 0, 0, 0, 0, 0xE801);
        // These are right edges, not widths: the first part ends at 200, and -1 takes the second
        // to the end of the bar.
        const int parts[] = {200, -1};
        SendMessage(status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
        SendMessage(status, SB_SETTEXT, 0, reinterpret_cast<LPARAM>(L"就绪 Ready"));
        return CommonControls{tree, date};
    }

    HWND window_ = 0;
    // Moved by a test that puts two groups side by side; it affects only controls added
    // afterwards.
    POINT origin_{0, 0};
    px::ui_testing::XScreen screen_;
};

TEST_F(ControlsGuiTest, AWindowOfEveryControl) {
    window_ = CreateWindowEx(0, L"Static", L"", WS_POPUP | WS_BORDER, 60, 60, 560, 400, 0, 0, 0, nullptr);
    ASSERT_NE(window_, 0u);
    // Built while the window is still hidden, so the first thing shown is the complete set.
    const StandardControls controls = AddStandardControls();
    HWND edit = controls.edit, password = controls.password, combo = controls.combo;
    ShowWindow(window_, SW_SHOW);
    SetFocus(controls.list);
    Pump();

    // The X screen shows what the controls drew.
    for (POINT p : {POINT{60, 360}, POINT{21, 30}, POINT{300, 50}, POINT{120, 200}}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        // The window's own pixel is the expected value, so the loop checks that the screen agrees
        // with the drawing, not that the drawing is right. The points lie in the progress bar, at
        // the OK button's edge, in the list view and in the upper edit.
        const COLORREF drawn = px::ui_testing::WindowPixel(window_, p.x, p.y);
        EXPECT_EQ(ScreenOnceItShows(window_, p.x, p.y, drawn), drawn);
    }
    EXPECT_EQ(px::ui_testing::WindowPixel(window_, 60, 360), GetSysColor(COLOR_HIGHLIGHT));  // progress
    ASSERT_TRUE(px::win::SaveWindowPng(window_, "controls_gui.png"));

    // The desktop's clipboard carries text from one edit to another.
    SendMessage(edit, EM_SETSEL, 0, -1);
    SendMessage(edit, WM_COPY, 0, 0);
    // Emptied first, so that the text read afterwards can only have come from the paste.
    SetWindowText(password, L"");
    SendMessage(password, WM_PASTE, 0, 0);
    wchar_t pasted[64] = {};
    GetWindowText(password, pasted, 64);
    EXPECT_EQ(std::wstring(pasted), L"D:\\Videos\\输出");

    // Text from the desktop's input method arrives as characters of the focused edit.
    SetFocus(edit);
    // With everything selected, the typed characters replace the old text instead of being added
    // to it.
    SendMessage(edit, EM_SETSEL, 0, -1);
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    // The event has to name the SDL window it is for; the test's window has its corner at 60, 60.
    typed.text.windowID = SdlWindowAt(60, 60);
    ASSERT_NE(typed.text.windowID, 0u);
    std::strcpy(typed.text.text, "\xE5\xBD\x95\xE5\x83\x8F");  // "录像"
    ASSERT_EQ(SDL_PushEvent(&typed), 1);
    wchar_t entered[64] = {};
    // The characters arrive through the queue after some number of other messages, so the text is
    // read again after each one. A thousand rounds bound the loop if messages keep coming without
    // the text.
    for (int round = 0; round < 1000 && std::wstring(entered) != L"录像"; ++round) {
        MSG msg;
        // GetMessage gives 0 for a quit message and -1 for an error; neither leaves a message to
        // dispatch.
        if (GetMessage(&msg, 0, 0, 0) <= 0) break;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        GetWindowText(edit, entered, 64);
    }
    EXPECT_EQ(std::wstring(entered), L"录像");

    // The combo box's list is a window of its own on the screen.
    SetFocus(combo);
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    Pump();
    HWND dropped = FindWindow(L"ComboLBox", nullptr);
    ASSERT_NE(dropped, 0u);
    const int itemHeight = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
    // Row 1 is the selected AVI: one border pixel, one whole row, half a row. At x 190 the point
    // is near the right end of the 200 pixel list, clear of the short text.
    EXPECT_EQ(ScreenOnceItShows(dropped, 190, 1 + itemHeight + itemHeight / 2, GetSysColor(COLOR_HIGHLIGHT)),
              GetSysColor(COLOR_HIGHLIGHT));
    ASSERT_TRUE(px::win::SaveWindowPng(dropped, "controls_gui_combo_list.png"));
    SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
    Pump();
    EXPECT_EQ(FindWindow(L"ComboLBox", nullptr), 0u);
}

TEST_F(ControlsGuiTest, AWindowOfTheCommonControls) {
    window_ = CreateWindowEx(0, L"Static", L"", WS_POPUP | WS_BORDER, 60, 60, 560, 400, 0, 0, 0, nullptr);
    ASSERT_NE(window_, 0u);
    const CommonControls controls = AddCommonControls();
    HWND date = controls.date;
    ShowWindow(window_, SW_SHOW);
    SetFocus(controls.tree);
    Pump();

    // One point each in the tree, the tab control, the slider and the date picker.
    for (POINT p : {POINT{40, 20}, POINT{300, 100}, POINT{100, 245}, POINT{60, 281}}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(ScreenAt(window_, p.x, p.y), px::ui_testing::WindowPixel(window_, p.x, p.y));
    }
    ASSERT_TRUE(px::win::SaveWindowPng(window_, "controls_gui_common.png"));

    // The tree's label under the mouse shows as a link on the screen.
    const auto next = [&](UINT flag, HTREEITEM item) {
        return reinterpret_cast<HTREEITEM>(
            SendMessage(controls.tree, TVM_GETNEXTITEM, flag, reinterpret_cast<LPARAM>(item)));
    };
    // TVM_GETITEMRECT takes the item's handle in the first bytes of the rectangle it then fills
    // in, so the handle is written there before the call. The steps are first root, its first
    // child, the next sibling: the group, Camera 1, Camera 2.
    RECT label{};
    *reinterpret_cast<HTREEITEM*>(&label) = next(TVGN_NEXT, next(TVGN_CHILD, next(TVGN_ROOT, nullptr)));
    // TRUE asks for the rectangle of the label only, not of the whole row, so the mouse can be put
    // on the text.
    ASSERT_TRUE(SendMessage(controls.tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
    px::win::InjectMouse(controls.tree, label.left + 4, (label.top + label.bottom) / 2, WM_MOUSEMOVE);
    Pump();
    // Asks for a number of pixels in the link colour, not for exact ones, so the shapes of the
    // letters do not matter.
    EXPECT_GT(px::ui_testing::WindowPixels(controls.tree).Count(GetSysColor(COLOR_HOTLIGHT)), 20);
    ASSERT_TRUE(px::win::SaveWindowPng(window_, "controls_gui_common_hot.png"));

    // The date's month grid is a window of its own on the screen.
    SetFocus(date);
    // F4 opens the grid of the picker that has the focus, which is why the focus is moved from the
    // tree first.
    px::win::InjectKey(VK_F4, true);
    px::win::InjectKey(VK_F4, false);
    Pump();
    HWND grid = FindWindow(L"DateTimeMonthGrid", nullptr);
    ASSERT_NE(grid, 0u);
    EXPECT_EQ(ScreenAt(grid, 10, 10), px::ui_testing::WindowPixel(grid, 10, 10));
    ASSERT_TRUE(px::win::SaveWindowPng(grid, "controls_gui_month_grid.png"));
    // Esc goes to the open grid and closes it; the last check shows that the window is gone.
    px::win::InjectKey(VK_ESCAPE, true);
    px::win::InjectKey(VK_ESCAPE, false);
    Pump();
    EXPECT_EQ(FindWindow(L"DateTimeMonthGrid", nullptr), 0u);
}

// The pop-up menu's test drives the open menu from inside its loop: every message of the loop
// passes the message filter, where each tick of a timer of the owner runs the next check.
std::function<void(const MSG&)>& MenuLoopMessage() {
    // The hook procedure is a plain function without a context argument, so the test hands it its
    // handler through this one shared object. An empty handler means that no menu test is running.
    static std::function<void(const MSG&)> handler;
    return handler;
}

LRESULT MenuFilter(int code, WPARAM wParam, LPARAM lParam) {
    // Only messages from a menu's loop are passed on; the hook is also called for dialogs and the
    // like.
    if (code == MSGF_MENU && MenuLoopMessage()) MenuLoopMessage()(*reinterpret_cast<const MSG*>(lParam));
    // The message goes on to the next hook and is not swallowed, so the menu still handles its
    // keys and the timer.
    return CallNextHookEx(0, code, wParam, lParam);
}

TEST_F(ControlsGuiTest, EveryControlUnderAnOpenOwnerDrawnMenuShowsOnTheScreen) {
    WNDCLASS wc;
    wc.lpfnWndProc = &MenuOwnerProc;
    // A system colour number plus one stands for that colour's brush in a window class.
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"GuiMenuOwner";
    RegisterClass(&wc);
    window_ =
        CreateWindowEx(0, L"GuiMenuOwner", L"", WS_POPUP | WS_BORDER, 60, 60, 1120, 430, 0, 0, 0, nullptr);
    ASSERT_NE(window_, 0u);
    AddStandardControls();
    // The first group lies in the left 560 pixels; the second goes into the right half of the 1120
    // pixel window.
    origin_ = POINT{560, 0};
    const CommonControls common = AddCommonControls();
    ShowWindow(window_, SW_SHOW);
    SetFocus(common.tree);
    Pump();

    // The whole window, pixel for pixel, once the X server has shown it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int mismatches = MismatchesOnScreen(window_);
    // Other than 0 also covers -1, so the loop keeps waiting while the screen cannot be read yet.
    while (mismatches != 0 && std::chrono::steady_clock::now() < deadline) {
        Pump();
        mismatches = MismatchesOnScreen(window_);
    }
    EXPECT_EQ(mismatches, 0);
    ASSERT_TRUE(px::win::SaveWindowPng(window_, "controls_gui_every_control.png"));

    // The menu keeps pointers to these texts as item data, so they have to stay valid until
    // DestroyMenu.
    const wchar_t* labels[] = {L"回放 Playback", L"Snapshot", L"Close"};
    HMENU menu = CreatePopupMenu();
    for (UINT i = 0; i < 3; ++i)
        AppendMenu(menu, MF_OWNERDRAW, 100 + i, reinterpret_cast<LPCWSTR>(labels[i]));
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, 110, L"&Properties");

    // Open: select the first item with the keyboard. Selected: once the screen shows the menu
    // with its first item selected over the window, compare both and close the menu.
    enum class Stage { kOpening, kSelecting, kDone } stage = Stage::kOpening;
    // Identifies this test's timer, so that ticks of other timers in the loop do not start a
    // check.
    constexpr UINT_PTR kTick = 7;
    bool shown = false;
    // Set just before the menu opens; the handler captures it by reference and reads the later
    // value.
    std::chrono::steady_clock::time_point menuDeadline;
    // Runs inside TrackPopupMenuEx, once for each message of its loop. A tick takes one step and
    // returns, so the menu can handle the keys and repaint before the next tick looks at the
    // result.
    MenuLoopMessage() = [&](const MSG& msg) {
        if (msg.message != WM_TIMER || msg.wParam != kTick || stage == Stage::kDone) return;
        const HWND popup = FindWindow(L"#32768", nullptr);
        if (stage == Stage::kOpening) {
            // The menu's window may not be up at the first ticks; the stage stays the same and the
            // next tick tries again.
            if (!popup || !IsWindowVisible(popup)) return;
            // Opened by the program, the menu has no item selected; Down selects the first one.
            px::win::InjectKey(VK_DOWN, true);
            px::win::InjectKey(VK_DOWN, false);
            stage = Stage::kSelecting;
            return;
        }
        RECT popupRect{}, first{}, second{};
        if (popup) GetWindowRect(popup, &popupRect);
        // Item rectangles come in screen coordinates, while ScreenAt wants them relative to the
        // popup, so its corner is subtracted below.
        GetMenuItemRect(window_, menu, 0, &first);
        GetMenuItemRect(window_, menu, 1, &second);
        const auto onScreen = [&](const RECT& item) {
            // Four pixels from the item's left edge is in the band left of the label, which starts
            // at 30.
            return ScreenAt(popup, item.left - popupRect.left + 4,
                            (item.top + item.bottom) / 2 - popupRect.top);
        };
        // The popup is tested first, so nothing is read from a menu that is gone. The window
        // behind is compared without the area the menu covers, where the screen rightly shows
        // something else.
        shown = popup && onScreen(first) == kMenuItemSelected && onScreen(second) == kMenuItem &&
                MismatchesOnScreen(popup) == 0 && MismatchesOnScreen(window_, popupRect) == 0;
        // Until the deadline a mismatch only means another try at the next tick. After it the
        // steps below run anyway, so the menu closes and the test fails instead of hanging.
        if (!shown && std::chrono::steady_clock::now() < menuDeadline) return;
        if (popup) {
            EXPECT_TRUE(px::win::SaveWindowPng(popup, "controls_gui_owner_drawn_menu.png"));
        }
        // Set before the menu ends, so that a tick still in the loop does nothing more.
        stage = Stage::kDone;
        EndMenu();
    };
    // The hook has to be in place before the menu opens, as its loop is the only thing that calls
    // the handler.
    HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, &MenuFilter, 0, GetCurrentThreadId());
    ASSERT_TRUE(hook);
    SetTimer(window_, kTick, 20, nullptr);
    menuDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Returns only when the menu has closed. With TPM_RETURNCMD the result is the chosen command's
    // id, or 0 when there was none, as after EndMenu.
    const BOOL chosen = TrackPopupMenuEx(menu, TPM_RETURNCMD, 360, 160, window_, nullptr);
    KillTimer(window_, kTick);
    UnhookWindowsHookEx(hook);
    // The handler refers to this function's local variables, so it must not outlive them.
    MenuLoopMessage() = nullptr;
    DestroyMenu(menu);

    // Tells a menu that closed early apart from one that stayed open but never matched the screen.
    EXPECT_TRUE(stage == Stage::kDone) << "the menu's loop ended before the checks ran";
    EXPECT_TRUE(shown) << "the screen did not show the open menu over the window as they were drawn";
    EXPECT_EQ(chosen, 0) << "closed without a command";
    Pump();
    EXPECT_EQ(FindWindow(L"#32768", nullptr), 0u);
}

}  // namespace
