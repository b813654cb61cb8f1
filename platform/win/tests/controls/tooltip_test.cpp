// Tooltips on the virtual clock: the initial, auto-pop and reshow delays, tools by rectangle
// and by window, text callbacks, clicks and deactivation hiding the tip (reactivation shows it
// anew), owners disabled or hidden and menus opened taking the tip away, the maximum width, and
// the tree view's own tip switched off by TVS_NOTOOLTIPS during a drag.
#include <optional>

#include "control_test.h"

using namespace px::win::test;

namespace {

class TooltipTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        useClock_.emplace(clock_);
    }
    void TearDown() override {
        ControlTest::TearDown();
        useClock_.reset();
    }
    HWND MakeTip() {
        HWND tip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, L"", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                  parent_, 0, 0, nullptr);
        Pump();
        return tip;
    }
    void AddRectTool(HWND tip, UINT_PTR id, RECT rect, LPWSTR text) {
        TTTOOLINFOW tool;
        tool.hwnd = parent_;
        tool.uId = id;
        tool.rect = rect;
        tool.lpszText = text;
        ASSERT_TRUE(SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tool)));
    }
    static void Relay(HWND tip, HWND over, int x, int y, UINT msg = WM_MOUSEMOVE) {
        MSG relayed{over, msg, 0, MAKELPARAM(x, y), 0, {}};
        SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
        Pump();
    }
    void Wait(int ms) {
        clock_.Advance(static_cast<uint64_t>(ms));
        Pump();
    }
    static bool Shown(HWND tip) { return IsWindowVisible(tip) != FALSE; }

    px::VirtualClock clock_{1000};
    std::optional<px::ScopedClock> useClock_;
};

TEST_F(TooltipTest, DelaysRunOnTheClock) {
    HWND tip = MakeTip();
    AddRectTool(tip, 1, RECT{0, 0, 100, 100}, const_cast<LPWSTR>(L"Record"));
    AddRectTool(tip, 2, RECT{100, 0, 200, 100}, const_cast<LPWSTR>(L"Snapshot"));
    EXPECT_EQ(SendMessage(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0),
              static_cast<LRESULT>(GetDoubleClickTime()));
    SendMessage(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 3000);
    ClearRecords();
    Relay(tip, parent_, 50, 50);
    Wait(static_cast<int>(GetDoubleClickTime()) - 1);
    EXPECT_FALSE(Shown(tip));
    Wait(1);
    ASSERT_TRUE(Shown(tip));
    EXPECT_EQ(NotificationsOf(TTN_SHOW).size(), 1u);
    EXPECT_EQ(NotificationsOf(TTN_SHOW)[0].id, 1u);
    // Below the pointer, on the screen.
    RECT shown;
    GetWindowRect(tip, &shown);
    POINT pointer{50, 50};
    ClientToScreen(parent_, &pointer);
    EXPECT_EQ(shown.left, pointer.x);
    EXPECT_GT(shown.top, pointer.y);
    // Moving within the tool keeps it; on to the next tool it shows after the reshow delay.
    Relay(tip, parent_, 60, 50);
    EXPECT_TRUE(Shown(tip));
    Relay(tip, parent_, 150, 50);
    EXPECT_FALSE(Shown(tip));
    Wait(static_cast<int>(SendMessage(tip, TTM_GETDELAYTIME, TTDT_RESHOW, 0)));
    EXPECT_TRUE(Shown(tip));
    // The auto-pop delay hides it, and it stays hidden while the mouse stays.
    Wait(3000);
    EXPECT_FALSE(Shown(tip));
    EXPECT_EQ(NotificationsOf(TTN_POP).size(), 2u);
    Relay(tip, parent_, 155, 50);
    Wait(5000);
    EXPECT_FALSE(Shown(tip));
    // Leaving every tool and coming back starts over with the initial delay.
    Relay(tip, parent_, 300, 250);
    Wait(1000);
    Relay(tip, parent_, 50, 50);
    Wait(static_cast<int>(GetDoubleClickTime()));
    EXPECT_TRUE(Shown(tip));
    // A click hides it.
    Relay(tip, parent_, 50, 50, WM_LBUTTONDOWN);
    EXPECT_FALSE(Shown(tip));
    Wait(5000);
    EXPECT_FALSE(Shown(tip));
    DestroyWindow(tip);
}

// A modal box disables the owner's window (and a closed owner goes away): a shown tip must not
// stay over the box until its auto-pop delay.
TEST_F(TooltipTest, ATipGoesWhenItsOwnerIsDisabledOrHidden) {
    const struct {
        const char* name;
        void (*take)(HWND owner);
        void (*give)(HWND owner);
    } cases[] = {
        {"disabled", [](HWND h) { EnableWindow(h, FALSE); }, [](HWND h) { EnableWindow(h, TRUE); }},
        {"hidden", [](HWND h) { ShowWindow(h, SW_HIDE); }, [](HWND h) { ShowWindow(h, SW_SHOW); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND tip = MakeTip();
        AddRectTool(tip, 1, RECT{0, 0, 100, 100}, const_cast<LPWSTR>(L"Record"));
        SendMessage(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
        Relay(tip, parent_, 50, 50);
        Wait(static_cast<int>(GetDoubleClickTime()));
        ASSERT_TRUE(Shown(tip));
        ClearRecords();
        c.take(parent_);
        Wait(100);
        EXPECT_FALSE(Shown(tip));
        EXPECT_EQ(NotificationsOf(TTN_POP).size(), 1u);
        // Back again, the next move over the tool shows the tip anew.
        c.give(parent_);
        Relay(tip, parent_, 51, 50);
        Wait(static_cast<int>(GetDoubleClickTime()));
        EXPECT_TRUE(Shown(tip));
        DestroyWindow(tip);
    }
}

// The mouse going from a tool into a menu leaves the tool without a move the tip sees: a delay
// running out while the menu is open shows no tip beside it, and a tip shown goes.
TEST_F(TooltipTest, NoTipBesideAnOpenMenu) {
    static HWND tip;
    static bool shownInMenu;
    WNDCLASS wc{};
    wc.lpszClassName = L"TooltipMenuProbe";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m != WM_TIMER) return DefWindowProc(h, m, w, l);
        KillTimer(h, w);
        shownInMenu = IsWindowVisible(tip) != FALSE;
        EndMenu();
        return 0;
    };
    RegisterClass(&wc);
    HWND probe = CreateWindowEx(0, L"TooltipMenuProbe", L"", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    const int initial = static_cast<int>(GetDoubleClickTime());
    for (const bool shownBefore : {false, true}) {
        SCOPED_TRACE(shownBefore ? "shown before the menu" : "delay running into the menu");
        tip = MakeTip();
        AddRectTool(tip, 1, RECT{0, 0, 100, 100}, const_cast<LPWSTR>(L"Record"));
        SendMessage(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
        Relay(tip, parent_, 50, 50);
        if (shownBefore) {
            Wait(initial);
            ASSERT_TRUE(Shown(tip));
        }
        // Due once the menu runs: the tip's timers first, then the probe's look and the menu's end.
        SetTimer(probe, 1, static_cast<UINT>(initial + 200), nullptr);
        clock_.Advance(static_cast<uint64_t>(initial + 200));
        HMENU menu = CreatePopupMenu();
        AppendMenu(menu, MF_STRING, 7, L"Item");
        shownInMenu = true;
        TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, parent_, nullptr);
        DestroyMenu(menu);
        EXPECT_FALSE(shownInMenu);
        // After the menu the next move over the tool shows the tip again.
        Relay(tip, parent_, 51, 50);
        Wait(initial);
        EXPECT_TRUE(Shown(tip));
        DestroyWindow(tip);
    }
    DestroyWindow(probe);
}

TEST_F(TooltipTest, TextsComeFromTheToolOrItsWindow) {
    HWND tip = MakeTip();
    HWND button = Control(L"Button", L"Play", BS_PUSHBUTTON, 20, 20, 80, 24, 3);
    TTTOOLINFOW tool;
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = parent_;
    tool.uId = static_cast<UINT_PTR>(button);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tool));
    EXPECT_FALSE(SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tool)));  // once only
    std::wstring answer = L"Play the selected channel";
    Handlers().push_back([&](HWND h, UINT m, WPARAM, LPARAM l, LRESULT& result) {
        if (h != parent_ || m != WM_NOTIFY) return false;
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(l);
        if (info->hdr.code != TTN_GETDISPINFOW) return false;
        info->lpszText = answer.data();
        result = 0;
        return true;
    });
    std::swap(Handlers().front(), Handlers().back());  // before the recorder's own handler
    Relay(tip, button, 5, 5);
    Wait(static_cast<int>(GetDoubleClickTime()));
    ASSERT_TRUE(Shown(tip));
    RECT one;
    GetWindowRect(tip, &one);
    EXPECT_GT(one.right - one.left, 100);  // one line of the whole text
    // A maximum width wraps a long text onto more lines.
    SendMessage(tip, TTM_SETMAXTIPWIDTH, 0, 80);
    SendMessage(tip, TTM_UPDATE, 0, 0);
    RECT wrapped;
    GetWindowRect(tip, &wrapped);
    EXPECT_LE(wrapped.right - wrapped.left, 80 + 8);
    EXPECT_GT(wrapped.bottom - wrapped.top, one.bottom - one.top);
    // Fixed texts are replaced with TTM_UPDATETIPTEXT; an inactive tip shows nothing.
    tool.lpszText = const_cast<LPWSTR>(L"Stop");
    SendMessage(tip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&tool));
    wchar_t text[16] = {};
    tool.lpszText = text;
    SendMessage(tip, TTM_GETTEXT, 16, reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(text, L"Stop");
    SendMessage(tip, TTM_ACTIVATE, FALSE, 0);
    EXPECT_FALSE(Shown(tip));
    Relay(tip, parent_, 300, 250);
    Relay(tip, button, 5, 5);
    Wait(5000);
    EXPECT_FALSE(Shown(tip));
    // Switched on again, the mouse over the tool it showed before shows it anew.
    SendMessage(tip, TTM_ACTIVATE, TRUE, 0);
    Relay(tip, button, 6, 5);
    Wait(static_cast<int>(GetDoubleClickTime()));
    EXPECT_TRUE(Shown(tip));
    DestroyWindow(tip);
}

TEST_F(TooltipTest, TheTreeShowsCutLabelsUnlessTipsAreSwitchedOff) {
    HWND tree = Control(WC_TREEVIEW, L"", TVS_HASBUTTONS, 10, 10, 80, 100, 1069);
    HWND tip = static_cast<HWND>(SendMessage(tree, TVM_GETTOOLTIPS, 0, 0));
    ASSERT_NE(tip, HWND{0});
    TVINSERTSTRUCTW insert;
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<LPWSTR>(L"A camera with a long name");
    HTREEITEM item =
        reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
    insert.item.pszText = const_cast<LPWSTR>(L"Short");
    SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert));
    Pump();
    RECT label{};
    *reinterpret_cast<HTREEITEM*>(&label) = item;
    SendMessage(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label));
    const int y = (label.top + label.bottom) / 2;
    px::win::InjectMouse(tree, label.left + 5, y, WM_MOUSEMOVE);
    Pump();
    Wait(static_cast<int>(GetDoubleClickTime()));
    EXPECT_TRUE(Shown(tip));
    // The short label fits: no tip.
    px::win::InjectMouse(tree, label.left + 5, y + (label.bottom - label.top), WM_MOUSEMOVE);
    Pump();
    Wait(5000);
    EXPECT_FALSE(Shown(tip));
    // Switched off (as during a drag), the tree relays nothing.
    SetWindowLong(tree, GWL_STYLE, GetWindowLong(tree, GWL_STYLE) | TVS_NOTOOLTIPS);
    px::win::InjectMouse(tree, label.left + 5, y, WM_MOUSEMOVE);
    Pump();
    Wait(5000);
    EXPECT_FALSE(Shown(tip));
    SetWindowLong(tree, GWL_STYLE, GetWindowLong(tree, GWL_STYLE) & ~TVS_NOTOOLTIPS);
    px::win::InjectMouse(tree, label.left + 6, y, WM_MOUSEMOVE);
    Pump();
    Wait(static_cast<int>(GetDoubleClickTime()));
    EXPECT_TRUE(Shown(tip));
}

}  // namespace
