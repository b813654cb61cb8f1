// Drop-down list combo boxes: their item messages (out-of-range indexes refused), the split of
// the given height, the drop-down with its capture driven by mouse, keys, wheel and typing,
// CBN_SELCHANGE for the user's changes only, and their pictures.
#include "control_test.h"
#include "winclock.h"

using namespace px::win::test;
using px::win::InjectKey;
using px::win::InjectMouse;

namespace {

// Fixture for the combo box tests: ControlTest supplies the recording parent and the injected
// input, and this class adds a combo with id 9 and ways to read its selection, its items and its
// dropped list.
class ComboTest : public ControlTest {
protected:
    // The default items include two that start with B, which the typing test needs. Nothing is
    // selected after the adds, so Selection gives -1 until a test or a key picks something. The
    // height of 200 covers the field and the list together.
    HWND MakeCombo(DWORD style = 0, std::initializer_list<const wchar_t*> items = {
                                        L"Apple", L"Banana", L"Blueberry", L"Cherry", L"Date"}) {
        HWND combo = Control(L"ComboBox", L"", CBS_DROPDOWNLIST | WS_VSCROLL | style, 20, 20, 120, 200, 9);
        for (const wchar_t* item : items) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        return combo;
    }
    static int Selection(HWND combo) { return static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0)); }
    // This thread's drop-down list only: FindWindow would also find the lists of other programs
    // (other tests running at the same time) that publish their windows.
    static HWND DroppedList() {
        HWND found = 0;
        // Enumerates top-level windows, so the list is found although it is no child of the
        // parent. The lambda captures nothing, as a plain callback must, and the result travels
        // through the LPARAM. When no list is down, found stays 0.
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND h, LPARAM out) {
                wchar_t name[32] = {};
                GetClassName(h, name, 32);
                if (std::wstring(name) != L"ComboLBox") return TRUE;
                *reinterpret_cast<HWND*>(out) = h;
                // FALSE ends the enumeration at the first match.
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }
    static std::wstring ItemText(HWND combo, int index) {
        // CB_GETLBTEXT is given no buffer size, so an item's text must stay under 64 characters,
        // terminator included.
        wchar_t text[64] = {};
        SendMessage(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
        return text;
    }
};

}  // namespace

TEST_F(ComboTest, ItemMessagesRefuseIndexesOutOfRange) {
    HWND combo = MakeCombo(0, {L"one", L"two"});
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
    // The items are now one, between, two, so the valid indexes are 0 to 2. An insertion at 9 is
    // refused, not moved to the end.
    EXPECT_EQ(SendMessage(combo, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(L"between")), 1);
    EXPECT_EQ(SendMessage(combo, CB_INSERTSTRING, 9, reinterpret_cast<LPARAM>(L"far")), CB_ERR);
    EXPECT_EQ(ItemText(combo, 1), L"between");
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXTLEN, 1, 0), 7);
    // Index 3 equals the count and is the first one out of range.
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXTLEN, 3, 0), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"")),
              CB_ERR);

    // Item data is pointer-sized.
    const LPARAM data = static_cast<LPARAM>(0x1234567890ABLL);
    // The value needs more than 32 bits, so it would come back changed if the item data were cut
    // to an int anywhere on the way.
    EXPECT_EQ(SendMessage(combo, CB_SETITEMDATA, 2, data), CB_OKAY);
    EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 2, 0), data);
    EXPECT_EQ(SendMessage(combo, CB_SETITEMDATA, 3, data), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 3, 0), CB_ERR);

    // Selection by program: no notification; an index out of range changes nothing, -1 clears.
    ClearRecords();
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 5, 0), CB_ERR);
    EXPECT_EQ(Selection(combo), 2);
    EXPECT_EQ(TextOf(combo), L"two");
    EXPECT_EQ(SendMessage(combo, CB_DELETESTRING, 7, 0), CB_ERR);
    // The return value is the number of items left: between and two. The selection was index 2 and
    // becomes 1, still on the item two.
    EXPECT_EQ(SendMessage(combo, CB_DELETESTRING, 0, 0), 2);  // the selection moves with its item
    EXPECT_EQ(Selection(combo), 1);
    // This deletes the selected item itself, which leaves nothing selected instead of passing the
    // selection to a neighbour.
    EXPECT_EQ(SendMessage(combo, CB_DELETESTRING, 1, 0), 1);
    EXPECT_EQ(Selection(combo), -1);
    // Clearing with -1 answers CB_ERR even though it works, so the return value cannot tell it
    // from a refused index.
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    // Covers everything since ClearRecords, including the deletion that took the selection away.
    EXPECT_EQ(CommandCount(CBN_SELCHANGE), 0);
    EXPECT_EQ(SendMessage(combo, CB_RESETCONTENT, 0, 0), CB_OKAY);
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 0);
}

TEST_F(ComboTest, FindingAndSorting) {
    HWND combo = MakeCombo(CBS_SORT, {L"pear", L"Apple", L"banana", L"apricot", L"Banana"});
    std::vector<std::wstring> items;
    for (int i = 0; i < 5; ++i) items.push_back(ItemText(combo, i));
    // Sorted without case; equal texts keep the order they came in.
    EXPECT_EQ(items, (std::vector<std::wstring>{L"Apple", L"apricot", L"banana", L"Banana", L"pear"}));
    // One search: start is the index before the first item looked at, so -1 begins with item 0,
    // and found is the expected index or CB_ERR.
    struct Find {
        UINT message;
        int start;
        const wchar_t* text;
        LRESULT found;
    };
    // A search goes on from the item after start and wraps round. With "ap", start 0 finds apricot
    // at 1, and start 1 passes the end and comes back to Apple at 0. The exact search wants the
    // whole text, so "ban" finds nothing, and a start of 17, beyond the last item, is still
    // accepted.
    const Find finds[] = {
        {CB_FINDSTRING, -1, L"AP", 0},
        {CB_FINDSTRING, 0, L"ap", 1},
        {CB_FINDSTRING, 1, L"ap", 0},
        {CB_FINDSTRING, -1, L"x", CB_ERR},
        {CB_FINDSTRINGEXACT, -1, L"BANANA", 2},
        {CB_FINDSTRINGEXACT, 2, L"banana", 3},
        {CB_FINDSTRINGEXACT, -1, L"ban", CB_ERR},
        {CB_FINDSTRING, 17, L"pe", 4},
    };
    for (const Find& f : finds) {
        SCOPED_TRACE(testing::Message() << f.message << " " << f.start);
        EXPECT_EQ(
            SendMessage(combo, f.message, static_cast<WPARAM>(f.start), reinterpret_cast<LPARAM>(f.text)),
            f.found);
    }
    // CB_SELECTSTRING searches by prefix like CB_FINDSTRING, and also selects what it finds.
    EXPECT_EQ(SendMessage(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"pe")),
              4);
    EXPECT_EQ(Selection(combo), 4);
}

TEST_F(ComboTest, TheGivenHeightIsTheFieldAndTheList) {
    HWND combo = MakeCombo();
    const int itemHeight = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
    RECT r;
    GetWindowRect(combo, &r);
    // The window itself is only as high as the field, not the 200 it was created with; that height
    // comes back as the limit for the list.
    EXPECT_EQ(r.bottom - r.top, itemHeight + 6);
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    HWND list = DroppedList();
    ASSERT_NE(list, 0u);
    RECT l;
    GetWindowRect(list, &l);
    EXPECT_EQ(l.top, r.bottom);
    EXPECT_EQ(l.left, r.left);
    EXPECT_EQ(l.right - l.left, r.right - r.left);
    // Two pixels are the list's border, one above and one below the rows.
    EXPECT_EQ(l.bottom - l.top, 5 * itemHeight + 2);  // five items, room for more
    // The list is closed while items are added, so the next opening has to work out its height for
    // twenty of them.
    SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
    // Twenty items do not fit in what remains of 200 pixels.
    for (int i = 0; i < 15; ++i) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"more"));
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    GetWindowRect(DroppedList(), &l);
    // What the field leaves of the 200 is cut down to whole rows. If an item were 16 high, 200 -
    // 22 = 178 would hold 11 rows, and the list would be 11 * 16 + 2 = 178 high.
    EXPECT_EQ(l.bottom - l.top, (200 - (itemHeight + 6)) / itemHeight * itemHeight + 2);
}

TEST_F(ComboTest, TheMouseDropsTheListAndPicks) {
    HWND combo = MakeCombo();
    const int itemHeight = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
    ClearRecords();
    // Click sends the press and the release, so this also shows that the release over the field
    // does not close the list again.
    Click(combo, 60, 5);
    HWND list = DroppedList();
    ASSERT_NE(list, 0u);
    EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    // The open list holds the mouse capture while the focus stays with the combo, and the list
    // does not become the active window. Clicks outside and keys both depend on this split.
    EXPECT_EQ(GetCapture(), list);
    EXPECT_EQ(GetFocus(), combo);
    EXPECT_NE(GetActiveWindow(), list);
    // Rows count from 0 at the top of the client area, so 2 * itemHeight + 3 lies in the third
    // row, Blueberry.
    Click(list, 10, 2 * itemHeight + 3);
    EXPECT_EQ(Selection(combo), 2);
    EXPECT_EQ(CommandCount(CBN_SELCHANGE), 1);
    EXPECT_EQ(Commands().back().id, 9);
    EXPECT_EQ(DroppedList(), 0u);
    EXPECT_EQ(GetCapture(), 0u);

    // Press on the field, drag onto an item, release: picked.
    InjectMouse(combo, 60, 5, WM_LBUTTONDOWN);
    // The list has to exist before the move and the release can be aimed at it, so the press is
    // handled on its own first.
    Pump();
    list = DroppedList();
    ASSERT_NE(list, 0u);
    InjectMouse(list, 10, itemHeight + 2, WM_MOUSEMOVE);
    InjectMouse(list, 10, itemHeight + 2, WM_LBUTTONUP);
    Pump();
    EXPECT_EQ(Selection(combo), 1);
    EXPECT_EQ(CommandCount(CBN_SELCHANGE), 2);

    // A click outside closes without a change, and the parent does not get it.
    Click(combo, 60, 5);
    ASSERT_NE(DroppedList(), 0u);
    // Cleared after the list is down, so that the counts below cover the outside click and the
    // repeated pick only.
    ClearRecords();
    // The point lies right of the combo, which ends at x 140, and below its list, which ends by y
    // 220.
    Click(parent_, 300, 250);
    EXPECT_EQ(DroppedList(), 0u);
    EXPECT_EQ(Selection(combo), 1);
    EXPECT_EQ(CommandCount(CBN_SELCHANGE), 0);
    EXPECT_EQ(Count(parent_, WM_LBUTTONDOWN), 0);
    // Picking the selected item again is no change.
    Click(combo, 60, 5);
    // Row 1 is the item already selected.
    Click(DroppedList(), 10, itemHeight + 2);
    EXPECT_EQ(CommandCount(CBN_SELCHANGE), 0);
}

TEST_F(ComboTest, TheListsScrollBarScrollsWithoutClosingIt) {
    HWND combo = MakeCombo();
    for (int i = 0; i < 30; ++i) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"more"));
    // With item 0 selected the list opens at its top, so the scroll position read later starts
    // from 0.
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    Click(combo, 60, 5);
    HWND list = DroppedList();
    ASSERT_NE(list, 0u);
    ASSERT_TRUE(GetWindowLong(list, GWL_STYLE) & WS_VSCROLL);
    RECT client;
    GetClientRect(list, &client);
    const int itemHeight = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
    // Just right of the client area is the list's own scroll bar. The click is given in client
    // coordinates, so x lies beyond client.right.
    Click(list, client.right + 8, client.bottom - 8);  // the down arrow
    EXPECT_EQ(DroppedList(), list);
    EXPECT_EQ(GetCapture(), list);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 1);
    // The first row shown is now the second item.
    Click(list, 10, itemHeight / 2);
    // The list is scrolled by one, so its top row is item 1. A pick that ignored the scroll
    // position would give 0.
    EXPECT_EQ(Selection(combo), 1);
    EXPECT_EQ(DroppedList(), 0u);
    // The field itself has no scroll bar.
    EXPECT_FALSE(GetWindowLong(combo, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(ComboTest, KeysAndTheWheelSelect) {
    HWND combo = MakeCombo();
    SetFocus(combo);
    ClearRecords();
    // From no selection, Down goes to the first item.
    Press(VK_DOWN);
    EXPECT_EQ(Selection(combo), 0);
    Press(VK_END);
    EXPECT_EQ(Selection(combo), 4);
    Press(VK_DOWN);  // already at the end: no change
    Press(VK_UP);
    EXPECT_EQ(Selection(combo), 3);
    // Three changes from four keys: to 0, to 4 and to 3. The Down at the end sends nothing.
    EXPECT_EQ(CommandCount(CBN_SELCHANGE), 3);
    // One notch away from the user moves the selection up, from 3 to 2, and sends the fourth
    // CBN_SELCHANGE.
    InjectMouse(combo, 10, 5, WM_MOUSEWHEEL, WHEEL_DELTA);
    Pump();
    EXPECT_EQ(Selection(combo), 2);

    // With the list down, keys move its highlight; Enter picks it, Esc leaves everything.
    Press(VK_F4);
    ASSERT_NE(DroppedList(), 0u);
    // While the list is down the combo claims every key message, so a dialog does not take Enter
    // or Esc for its own buttons.
    EXPECT_EQ(SendMessage(combo, WM_GETDLGCODE, 0, 0) & DLGC_WANTMESSAGE, DLGC_WANTMESSAGE);
    Press(VK_DOWN);
    Press(VK_DOWN);
    // The highlight has moved from 2 to 4, but CB_GETCURSEL keeps giving the old selection until
    // Enter.
    EXPECT_EQ(Selection(combo), 2);
    Press(VK_RETURN);
    EXPECT_EQ(DroppedList(), 0u);
    EXPECT_EQ(Selection(combo), 4);
    // The wheel made the fourth change and Enter the fifth; moving the highlight twice added none.
    EXPECT_EQ(CommandCount(CBN_SELCHANGE), 5);
    PressWith(VK_MENU, VK_DOWN);
    ASSERT_NE(DroppedList(), 0u);
    // Moves the highlight to item 0, so that Esc has something to discard.
    Press(VK_HOME);
    Press(VK_ESCAPE);
    EXPECT_EQ(DroppedList(), 0u);
    EXPECT_EQ(Selection(combo), 4);
    EXPECT_EQ(CommandCount(CBN_SELCHANGE), 5);
}

TEST_F(ComboTest, TypingSelectsByTheStartOfItems) {
    // Time moves only through Advance here, so whether two letters belong to one prefix does not
    // depend on how fast the test runs.
    px::VirtualClock clock(1000);
    px::ScopedClock useClock(clock);
    HWND combo = MakeCombo();
    SetFocus(combo);
    Type(L"b");
    EXPECT_EQ(Selection(combo), 1);
    // A long enough pause ends the prefix typed so far; without it the next letter would be added
    // to it.
    clock.Advance(2000);
    Type(L"b");  // the same letter again steps to the next item with it
    EXPECT_EQ(Selection(combo), 2);
    clock.Advance(2000);
    Type(L"ch");
    EXPECT_EQ(Selection(combo), 3);
    clock.Advance(2000);
    Type(L"bl");  // typed together: one prefix
    // Starting from Cherry, b alone would wrap round to Banana at 1; only the joined prefix
    // reaches Blueberry at 2.
    EXPECT_EQ(Selection(combo), 2);
    clock.Advance(2000);
    Type(L"z");
    // Text that matches no item leaves the selection as it was.
    EXPECT_EQ(Selection(combo), 2);
}

TEST_F(ComboTest, TheListClosesWhenFocusOrCaptureGoes) {
    HWND combo = MakeCombo();
    HWND other = Control(L"Button", L"other", BS_PUSHBUTTON, 200, 20, 80, 24, 2);
    // Each entry makes the open list close in a different way; the name says in a failure which
    // one it was.
    const struct {
        const char* name;
        std::function<void()> action;
    } closers[] = {
        {"focus elsewhere", [&] { SetFocus(other); }},
        {"cancel mode", [&] { SendMessage(combo, WM_CANCELMODE, 0, 0); }},
        {"capture taken", [&] { SetCapture(other); }},
        {"disabled", [&] { EnableWindow(combo, FALSE); }},
    };
    for (const auto& closer : closers) {
        SCOPED_TRACE(closer.name);
        // Each round starts from the same state, whatever the last action did to the enabled state
        // or the focus.
        EnableWindow(combo, TRUE);
        SetFocus(combo);
        SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
        ASSERT_NE(DroppedList(), 0u);
        closer.action();
        Pump();
        EXPECT_EQ(DroppedList(), 0u);
        // In the round where the button took the capture it still has it, which would carry over
        // into the next round.
        ReleaseCapture();
    }
    // Destroying the combo takes its list along.
    EnableWindow(combo, TRUE);
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    DestroyWindow(combo);
    EXPECT_EQ(DroppedList(), 0u);
}

TEST_F(ComboTest, ComboPictures) {
    HWND combo = MakeCombo();
    SendMessage(combo, CB_SETCURSEL, 1, 0);
    Pump();
    // The mask is the field's text area: inside a 3 pixel edge, and on the right short of 2 pixels
    // of edge, the 16 pixel drop-down button and 1 pixel of gap.
    RECT text = ClientInWindow(combo);
    text.left += 3;
    text.top += 3;
    text.bottom -= 3;
    text.right -= 2 + 16 + 1;
    ExpectGolden(combo, "combo", {text});
    SetFocus(combo);
    ExpectGolden(combo, "combo_focused", {text});
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    Pump();
    ExpectGolden(combo, "combo_dropped", {text});
    HWND list = DroppedList();
    ASSERT_NE(list, 0u);
    RECT items = ClientInWindow(list);
    // Leaves the two leftmost pixel columns of the rows out of the mask, so the highlight's left
    // end stays in the comparison.
    items.left += 2;
    ExpectGolden(list, "combo_list", {items});
    // The pixel read below is in the middle of row 1, the selected one: 1 for the border, one
    // whole row, then half a row. At x 1 it is just inside the border.
    const int itemHeight = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
    // The selected item is highlighted across the list.
    EXPECT_EQ(px::ui_testing::WindowPixel(list, 1, 1 + itemHeight + itemHeight / 2),
              GetSysColor(COLOR_HIGHLIGHT));
    SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
    EnableWindow(combo, FALSE);
    ExpectGolden(combo, "combo_disabled", {text});
}
