// Tool bars and rebars: buttons by command with unknown commands refused, clicks sending
// WM_COMMAND (check buttons and check groups), the hot item of flat bars and its refusal,
// info tips from the parent, and a rebar band holding a tool bar whose notifications reach
// the rebar's parent.
#include <optional>

#include "control_test.h"

using namespace px::win::test;
using px::win::InjectMouse;

namespace {

// The tests share one bar of six buttons and find its buttons by command, so they click where the
// bar really put each button rather than at fixed points.
class ToolBarTest : public ControlTest {
protected:
    // A parent of 0 stands for the fixture's window. The styles that switch off parent alignment
    // and resizing keep the bar at the 400 by 40 given here.
    HWND MakeBar(DWORD style = TBSTYLE_FLAT | CCS_NOPARENTALIGN | CCS_NORESIZE, HWND parent = 0) {
        HWND bar = CreateWindowEx(0, TOOLBARCLASSNAME, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 400, 40,
                                  parent ? parent : parent_, static_cast<HMENU>(1500), 0, nullptr);
        // The structure size has to be known before TB_ADDBUTTONS, which steps through the array
        // by it.
        SendMessage(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        SendMessage(bar, TB_SETBITMAPSIZE, 0, MAKELPARAM(32, 32));
        SendMessage(bar, TB_SETBUTTONSIZE, 0, MAKELPARAM(40, 40));
        // Play, a separator, two views of a check group, mute (a check button), snapshot (disabled).
        TBBUTTON buttons[6];
        const struct {
            int command;
            BYTE style;
            BYTE state;
        } specs[] = {{101, TBSTYLE_BUTTON, TBSTATE_ENABLED},
                     {0, TBSTYLE_SEP, 0},
                     {102, TBSTYLE_CHECKGROUP, TBSTATE_ENABLED | TBSTATE_CHECKED},
                     {103, TBSTYLE_CHECKGROUP, TBSTATE_ENABLED},
                     {104, TBSTYLE_CHECK, TBSTATE_ENABLED},
                     {105, TBSTYLE_BUTTON, 0}};
        for (int i = 0; i < 6; ++i) {
            buttons[i].iBitmap = specs[i].style == TBSTYLE_SEP ? 0 : i;  // a separator's width: the default
            buttons[i].idCommand = specs[i].command;
            buttons[i].fsStyle = specs[i].style;
            buttons[i].fsState = specs[i].state;
            // Tells the buttons apart by index: mute, at index 4, carries 1004, which the tip test
            // expects back.
            buttons[i].dwData = 1000 + i;
        }
        EXPECT_TRUE(SendMessage(bar, TB_ADDBUTTONS, 6, reinterpret_cast<LPARAM>(buttons)));
        Pump();
        return bar;
    }
    // TB_GETRECT takes a command, unlike TB_GETITEMRECT, which takes an index. The point is in the
    // bar's client coordinates, so it stays right when the bar moves into a rebar.
    static POINT Centre(HWND bar, int command) {
        RECT r{};
        SendMessage(bar, TB_GETRECT, command, reinterpret_cast<LPARAM>(&r));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    static bool Checked(HWND bar, int command) {
        return SendMessage(bar, TB_ISBUTTONCHECKED, command, 0) == TRUE;
    }
};

TEST_F(ToolBarTest, ClicksSendTheirCommands) {
    HWND bar = MakeBar();
    EXPECT_EQ(SendMessage(bar, TB_BUTTONCOUNT, 0, 0), 6);
    // The separator counts as a button: play is 0, the separator 1 and the two views 2 and 3.
    EXPECT_EQ(SendMessage(bar, TB_COMMANDTOINDEX, 103, 0), 3);
    EXPECT_EQ(SendMessage(bar, TB_COMMANDTOINDEX, 999, 0), -1);
    EXPECT_FALSE(SendMessage(bar, TB_ENABLEBUTTON, 999, TRUE));
    RECT second{};
    SendMessage(bar, TB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&second));
    EXPECT_EQ(second.left, 40 + 8);  // after a button and a separator
    // The valid indexes are 0 to 5, so 6 is the first one past the end.
    EXPECT_FALSE(SendMessage(bar, TB_GETITEMRECT, 6, reinterpret_cast<LPARAM>(&second)));

    // The counts add up, as nothing is cleared between rows. Clicking 103 twice leaves it checked,
    // since a group keeps its choice, but still sends a command each time. Clicking 104 twice
    // switches it on and off. The disabled 105 leaves the count at 5.
    const struct {
        int command;
        int commands;  // WM_COMMANDs so far
        bool view1, view2, mute;
    } clicks[] = {{101, 1, true, false, false}, {103, 2, false, true, false}, {103, 3, false, true, false},
                  {104, 4, false, true, true},  {104, 5, false, true, false}, {105, 5, false, true, false}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.command);
        const POINT p = Centre(bar, c.command);
        Click(bar, p.x, p.y);
        const auto commands = Commands();
        ASSERT_EQ(static_cast<int>(commands.size()), c.commands);
        EXPECT_EQ(commands.back().control, bar);
        // The click on 105 sends nothing, so the last command is still that of 104 and its id
        // would not match.
        if (c.command != 105) {
            EXPECT_EQ(commands.back().id, c.command);
        }
        EXPECT_EQ(Checked(bar, 102), c.view1);
        EXPECT_EQ(Checked(bar, 103), c.view2);
        EXPECT_EQ(Checked(bar, 104), c.mute);
    }
    // A press that leaves the button before its release is no click.
    ClearRecords();
    // Five buttons of 40 and the separator of 8 end at 208. Play's centre is 20, so the release at
    // 220 lies past all buttons.
    const POINT p = Centre(bar, 101);
    InjectMouse(bar, p.x, p.y, WM_LBUTTONDOWN);
    InjectMouse(bar, p.x + 200, p.y, WM_MOUSEMOVE);
    InjectMouse(bar, p.x + 200, p.y, WM_LBUTTONUP);
    Pump();
    EXPECT_TRUE(Commands().empty());
    // The state is compared as a whole, so a pressed flag left behind would fail here.
    EXPECT_EQ(SendMessage(bar, TB_GETSTATE, 101, 0), TBSTATE_ENABLED);
    // Enabled again by command, the snapshot button clicks.
    SendMessage(bar, TB_ENABLEBUTTON, 105, TRUE);
    const POINT snapshot = Centre(bar, 105);
    Click(bar, snapshot.x, snapshot.y);
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands()[0].id, 105);
}

TEST_F(ToolBarTest, TheHotItemFollowsTheMouseUnlessRefused) {
    HWND bar = MakeBar();
    // Both points are taken up front; the hot item read below is an index, so play is 0 and mute
    // is 4.
    const POINT play = Centre(bar, 101), mute = Centre(bar, 104);
    InjectMouse(bar, play.x, play.y, WM_MOUSEMOVE);
    Pump();
    EXPECT_EQ(SendMessage(bar, TB_GETHOTITEM, 0, 0), 0);
    auto hot = NotificationsOf(TBN_HOTITEMCHANGE);
    ASSERT_EQ(hot.size(), 1u);
    // A nonzero answer to TBN_HOTITEMCHANGE refuses the change, so play stays hot with the mouse
    // over mute.
    notifyAnswer_ = [](const Notification& n) -> LRESULT { return n.code == TBN_HOTITEMCHANGE; };
    InjectMouse(bar, mute.x, mute.y, WM_MOUSEMOVE);
    Pump();
    EXPECT_EQ(SendMessage(bar, TB_GETHOTITEM, 0, 0), 0);  // refused
    notifyAnswer_ = nullptr;
    // One pixel further on, so the bar gets a move to a new place and asks the parent again.
    InjectMouse(bar, mute.x + 1, mute.y, WM_MOUSEMOVE);
    Pump();
    EXPECT_EQ(SendMessage(bar, TB_GETHOTITEM, 0, 0), 4);
    // The disabled button never becomes hot.
    const POINT snapshot = Centre(bar, 105);
    InjectMouse(bar, snapshot.x, snapshot.y, WM_MOUSEMOVE);
    Pump();
    // -1 means no hot item: mute loses its place although the button under the mouse cannot take
    // it.
    EXPECT_EQ(SendMessage(bar, TB_GETHOTITEM, 0, 0), -1);
}

TEST_F(ToolBarTest, TipsComeFromTheParent) {
    px::VirtualClock clock(1000);
    // In place before the bar and its tip exist, so that the tip's delay runs on the virtual
    // clock. Declared after the clock, it is undone before the clock goes.
    px::ScopedClock useClock(clock);
    HWND bar = MakeBar(TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NOPARENTALIGN | CCS_NORESIZE);
    HWND tip = static_cast<HWND>(SendMessage(bar, TB_GETTOOLTIPS, 0, 0));
    ASSERT_NE(tip, HWND{0});
    int asked = 0;
    LPARAM data = 0;
    // Put at the front so that it answers before the fixture's own handlers see the message.
    Handlers().insert(Handlers().begin(), [&](HWND h, UINT m, WPARAM, LPARAM l, LRESULT& result) {
        if (h != parent_ || m != WM_NOTIFY) return false;
        auto* info = reinterpret_cast<NMTBGETINFOTIPW*>(l);
        // Every WM_NOTIFY structure starts with the header, so only hdr may be read until the code
        // is known.
        if (info->hdr.code != TBN_GETINFOTIPW) return false;
        asked = info->iItem;
        data = info->lParam;
        // The text goes into the sender's buffer, and cchTextMax bounds the copy.
        wcsncpy(info->pszText, L"Mute", static_cast<size_t>(info->cchTextMax));
        result = 0;
        return true;
    });
    const POINT mute = Centre(bar, 104);
    InjectMouse(bar, mute.x, mute.y, WM_MOUSEMOVE);
    Pump();
    // The double-click time is a tip's default initial delay; the Pump() after it lets the due
    // timer run.
    clock.Advance(GetDoubleClickTime());
    Pump();
    EXPECT_TRUE(IsWindowVisible(tip));
    // The request names the button by command, 104, not by index 4, and carries the button's own
    // data.
    EXPECT_EQ(asked, 104);
    EXPECT_EQ(data, 1004);
}

TEST_F(ToolBarTest, ARebarBandHoldsTheToolBar) {
    HWND rebar = CreateWindowEx(0, REBARCLASSNAME, L"", WS_CHILD | WS_VISIBLE | RBS_BANDBORDERS, 0, 0, 400,
                                10, parent_, static_cast<HMENU>(0xE804), 0, nullptr);
    ASSERT_NE(rebar, HWND{0});
    // Made as a child of the fixture's window; inserting the band moves it into the rebar, as
    // GetParent shows below.
    HWND bar = MakeBar(TBSTYLE_FLAT | TBSTYLE_TRANSPARENT | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER);
    REBARBANDINFOW band;
    // Only the fields named in the mask count, so each field set below needs its bit here.
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_IDEALSIZE | RBBIM_ID;
    band.fStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP;
    band.hwndChild = bar;
    band.cxMinChild = 200;
    band.cyMinChild = 40;
    band.cx = 300;
    band.cxIdeal = 280;
    band.wID = 7;
    ASSERT_TRUE(SendMessage(rebar, RB_INSERTBAND, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band)));
    // With a single band, at index 0, index 3 is out of range.
    EXPECT_FALSE(SendMessage(rebar, RB_SETBANDINFO, 3, reinterpret_cast<LPARAM>(&band)));
    Pump();
    EXPECT_EQ(GetParent(bar), rebar);
    EXPECT_EQ(SendMessage(rebar, RB_GETBANDCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessage(rebar, RB_IDTOINDEX, 7, 0), 0);
    // The rebar's height follows its row: the child and its borders.
    EXPECT_EQ(SendMessage(rebar, RB_GETBARHEIGHT, 0, 0), 44);
    RECT rebarRect, barRect;
    GetWindowRect(rebar, &rebarRect);
    GetWindowRect(bar, &barRect);
    EXPECT_EQ(rebarRect.bottom - rebarRect.top, 44);
    EXPECT_EQ(barRect.left - rebarRect.left, 10);  // after the gripper
    EXPECT_EQ(NotificationsOf(RBN_HEIGHTCHANGE).size(), 1u);
    // The tool bar's commands and notifications reach the rebar's parent.
    ClearRecords();
    const POINT play = Centre(bar, 101);
    InjectMouse(bar, play.x, play.y, WM_MOUSEMOVE);
    // The move above already made play hot, so the click at the same point adds no second hot item
    // change.
    Click(bar, play.x, play.y);
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands()[0].id, 101);
    EXPECT_EQ(NotificationsOf(TBN_HOTITEMCHANGE).size(), 1u);
    // A second band with a break makes a second row.
    band.fMask = RBBIM_STYLE | RBBIM_CHILDSIZE;
    // The mask above leaves out RBBIM_CHILD, so the tool bar still named in hwndChild is not taken
    // into this band as well.
    band.fStyle = RBBS_BREAK;
    band.cyMinChild = 20;
    SendMessage(rebar, RB_INSERTBAND, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));
    EXPECT_EQ(SendMessage(rebar, RB_GETROWCOUNT, 0, 0), 2);
    // The first row, 2 between the rows, and a second row of 20 plus the same 4 for borders: 70 in
    // all.
    EXPECT_EQ(SendMessage(rebar, RB_GETBARHEIGHT, 0, 0), 44 + 2 + 24);
}

}  // namespace
