// List views in report mode driven by injected input: columns, items and sub-items with
// indexes out of range refused, selection by mouse and keys, check boxes, hit tests, the
// stable sort with comparisons that are not an order, the header (clicks, sort arrows, a
// hosted check box, resizing), rows sized by image lists, scrolling, deletion notifications,
// and the pictures.
#include <random>

#include "control_test.h"

using namespace px::win::test;
using px::win::InjectKey;
using px::win::InjectMouse;

namespace {

class ListViewTest : public ControlTest {
protected:
    // The columns go in before the rows. Row i gets the text "item" plus i and the data 100 + i,
    // which is why tests expect 101 for row 1. The columns end at 150 + 80 = 230, leaving 70
    // pixels of the 300 empty on the right.
    HWND MakeList(DWORD style = 0, DWORD exStyle = 0, int rows = 0) {
        HWND list = Control(WC_LISTVIEW, L"", LVS_REPORT | style, 10, 10, 300, 200, 1000);
        SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, exStyle);
        AddColumn(list, 0, L"File Name", 150);
        AddColumn(list, 1, L"Status", 80);
        for (int i = 0; i < rows; ++i) AddItem(list, i, L"item" + std::to_wstring(i), 100 + i);
        Pump();
        return list;
    }
    static void AddColumn(HWND list, int index, const wchar_t* text, int width, int format = LVCFMT_LEFT) {
        LVCOLUMNW column;
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.pszText = const_cast<LPWSTR>(text);
        column.cx = width;
        column.fmt = format;
        // A fatal assertion needs a function returning void. It leaves this helper but does not
        // stop the test that called it.
        ASSERT_EQ(SendMessage(list, LVM_INSERTCOLUMN, index, reinterpret_cast<LPARAM>(&column)), index);
    }
    // A negative image leaves LVIF_IMAGE out of the mask, so the item is inserted without naming
    // one. The result is the index the item really got, which can differ from the one asked for,
    // or -1 when refused.
    static LRESULT AddItem(HWND list, int index, const std::wstring& text, LPARAM data, int image = -1) {
        LVITEMW item;
        item.mask = LVIF_TEXT | LVIF_PARAM | (image >= 0 ? LVIF_IMAGE : 0);
        item.iItem = index;
        item.pszText = const_cast<LPWSTR>(text.c_str());
        item.lParam = data;
        item.iImage = image;
        return SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    }
    // The row travels in wParam and the column in the structure, so no mask or iItem is needed
    // here.
    static BOOL SetText(HWND list, int index, int subItem, const wchar_t* text) {
        LVITEMW item;
        item.iSubItem = subItem;
        item.pszText = const_cast<LPWSTR>(text);
        return static_cast<BOOL>(
            SendMessage(list, LVM_SETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
    }
    static std::wstring Text(HWND list, int index, int subItem = 0) {
        // The buffer starts zeroed, so a row that does not exist reads as an empty string when the
        // message writes nothing.
        wchar_t buffer[128] = {};
        LVITEMW item;
        item.iSubItem = subItem;
        item.pszText = buffer;
        item.cchTextMax = 128;
        SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        return buffer;
    }
    static LPARAM Data(HWND list, int index) {
        LVITEMW item;
        item.mask = LVIF_PARAM;
        item.iItem = index;
        SendMessage(list, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
        return item.lParam;
    }
    // The search begins before the first row with -1, and each hit becomes the next starting point
    // until -1 ends it. With rows 1 and 3 selected the answers are 1, 3 and -1, so the indexes
    // come out in ascending order.
    static std::vector<int> Selected(HWND list) {
        std::vector<int> out;
        for (int i = -1; (i = static_cast<int>(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(i),
                                                           LVNI_SELECTED))) >= 0;)
            out.push_back(i);
        return out;
    }
    static int FocusedItem(HWND list) {
        return static_cast<int>(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    }
    static bool Checked(HWND list, int index) {
        // The state image index sits in bits 12 to 15, where 1 is an empty box and 2 a ticked one.
        // A ticked row gives 0x2000 >> 12 = 2, less 1 is 1. A row without a box gives -1 and
        // counts as not checked.
        return ((SendMessage(list, LVM_GETITEMSTATE, static_cast<WPARAM>(index), LVIS_STATEIMAGEMASK) >> 12) -
                1) == 1;
    }
    static RECT ItemRect(HWND list, int index, int part = LVIR_BOUNDS) {
        // LVM_GETITEMRECT reads the wanted part from the left member before it overwrites the
        // rectangle with the answer.
        RECT r{part, 0, 0, 0};
        SendMessage(list, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    // A point in the middle of an item's label (the first column's text).
    static POINT OnLabel(HWND list, int index) {
        const RECT r = ItemRect(list, index, LVIR_LABEL);
        return POINT{r.left + 10, (r.top + r.bottom) / 2};
    }
    static void ClickAt(HWND list, POINT p, UINT modifier = 0) {
        // The modifier goes down before the click and comes up after it, so the key is held for
        // the whole click and does not leak into the next one.
        if (modifier) InjectKey(modifier, true);
        Click(list, p.x, p.y);
        if (modifier) InjectKey(modifier, false);
        Pump();
    }
    static HWND HeaderOf(HWND list) { return static_cast<HWND>(SendMessage(list, LVM_GETHEADER, 0, 0)); }
};

}  // namespace

TEST_F(ListViewTest, ColumnsItemsAndSubItemsRefuseIndexesOutOfRange) {
    INITCOMMONCONTROLSEX classes;
    classes.dwICC = ICC_WIN95_CLASSES;
    EXPECT_TRUE(InitCommonControlsEx(&classes));  // the classes are there from the start
    HWND list = MakeList(0, 0, 3);
    EXPECT_EQ(SendMessage(list, LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_TRUE(SetText(list, 1, 1, L"50%"));
    EXPECT_EQ(Text(list, 1, 1), L"50%");
    EXPECT_EQ(Text(list, 1), L"item1");
    // After a row goes, the index the program still holds is refused and changes nothing.
    EXPECT_FALSE(SetText(list, -1, 1, L"OK"));
    // With three rows the valid indexes are 0 to 2, so 3 is the nearest one past the end. The
    // calls that follow try the same with deleting, reading and setting state, searching and
    // scrolling.
    EXPECT_FALSE(SetText(list, 3, 1, L"OK"));
    EXPECT_EQ(Text(list, 3), L"");
    EXPECT_EQ(SendMessage(list, LVM_DELETEITEM, 3, 0), FALSE);
    EXPECT_EQ(SendMessage(list, LVM_GETITEMSTATE, 7, LVIS_SELECTED), 0);
    LVITEMW state;
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    EXPECT_EQ(SendMessage(list, LVM_SETITEMSTATE, 5, reinterpret_cast<LPARAM>(&state)), FALSE);
    EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, 9, LVNI_ALL), -1);
    EXPECT_EQ(SendMessage(list, LVM_ENSUREVISIBLE, 9, FALSE), FALSE);
    EXPECT_EQ(SendMessage(list, LVM_GETITEMCOUNT, 0, 0), 3);

    // Inserting past the end appends; a sub-item cannot be inserted as an item.
    EXPECT_EQ(AddItem(list, 50, L"last", 9), 3);
    // Inserting at the front shifts the other rows down by one, so "last" moves from 3 to 4.
    EXPECT_EQ(AddItem(list, 0, L"first", 8), 0);
    EXPECT_EQ(Text(list, 4), L"last");
    LVITEMW sub;
    sub.mask = LVIF_TEXT;
    sub.iSubItem = 1;
    EXPECT_EQ(SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&sub)), -1);
    // Item data is pointer-sized.
    const LPARAM big = static_cast<LPARAM>(0x7123456789ABLL);
    LVITEMW data;
    data.mask = LVIF_PARAM;
    data.iItem = 2;
    // The value needs more than 32 bits, so data cut down to an int anywhere on the way would not
    // compare equal below.
    data.lParam = big;
    EXPECT_TRUE(SendMessage(list, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&data)));
    EXPECT_EQ(Data(list, 2), big);

    // Columns: re-titled, read back, widths, out of range.
    LVCOLUMNW column;
    column.mask = LVCF_TEXT;
    column.pszText = const_cast<LPWSTR>(L"状态");
    // The mask names the text alone, so the new title must leave the width at 80, which is checked
    // when the column is read back.
    EXPECT_TRUE(SendMessage(list, LVM_SETCOLUMN, 1, reinterpret_cast<LPARAM>(&column)));
    EXPECT_FALSE(SendMessage(list, LVM_SETCOLUMN, 2, reinterpret_cast<LPARAM>(&column)));
    wchar_t title[32] = {};
    LVCOLUMNW read;
    read.mask = LVCF_TEXT | LVCF_WIDTH;
    read.pszText = title;
    read.cchTextMax = 32;
    EXPECT_TRUE(SendMessage(list, LVM_GETCOLUMN, 1, reinterpret_cast<LPARAM>(&read)));
    EXPECT_EQ(std::wstring(title), L"状态");
    EXPECT_EQ(read.cx, 80);
    EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, 0, 0), 150);
    EXPECT_TRUE(SendMessage(list, LVM_SETCOLUMNWIDTH, 1, 120));
    EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, 1, 0), 120);
    EXPECT_FALSE(SendMessage(list, LVM_SETCOLUMNWIDTH, 4, 10));
    EXPECT_TRUE(SendMessage(list, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE_USEHEADER));
    EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, 1, 0), 300 - 150);  // the last column fills the rest
    EXPECT_EQ(SendMessage(HeaderOf(list), HDM_GETITEMCOUNT, 0, 0), 2);
}

TEST_F(ListViewTest, DeletedItemsAreToldWithTheirData) {
    HWND list = MakeList(0, 0, 4);
    ClearRecords();
    EXPECT_TRUE(SendMessage(list, LVM_DELETEITEM, 1, 0));
    auto deleted = NotificationsOf(LVN_DELETEITEM);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].item, 1);
    // The data still belongs to the row that goes (100 + 1), so a parent can use it to release
    // what it attached to the item.
    EXPECT_EQ(deleted[0].lParam, 101);
    EXPECT_EQ(deleted[0].id, 1000u);
    // The rows below move up, so index 1 now names the former row 2.
    EXPECT_EQ(Text(list, 1), L"item2");

    // LVN_DELETEALLITEMS first; a non-zero answer spares the items' own notifications.
    ClearRecords();
    // The answer is 1 for LVN_DELETEALLITEMS and 0 for other codes, so nothing else is affected by
    // it.
    notifyAnswer_ = [](const Notification& n) -> LRESULT { return n.code == LVN_DELETEALLITEMS; };
    EXPECT_TRUE(SendMessage(list, LVM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(NotificationsOf(LVN_DELETEALLITEMS).size(), 1u);
    EXPECT_EQ(NotificationsOf(LVN_DELETEITEM).size(), 0u);
    EXPECT_EQ(SendMessage(list, LVM_GETITEMCOUNT, 0, 0), 0);

    // A list view that goes tells every item it still had.
    notifyAnswer_ = nullptr;
    // The notifications for single items are wanted again here, so the answer had to be taken away
    // before the list is filled and destroyed.
    AddItem(list, 0, L"a", 7);
    AddItem(list, 1, L"b", 8);
    ClearRecords();
    DestroyWindow(list);
    deleted = NotificationsOf(LVN_DELETEITEM);
    ASSERT_EQ(deleted.size(), 2u);
    // The sum 7 + 8 = 15 shows that both items were told with their data, without fixing the order
    // in which they go.
    EXPECT_EQ(deleted[0].lParam + deleted[1].lParam, 15);
}

TEST_F(ListViewTest, TheMouseSelectsWithCtrlAndShift) {
    HWND list = MakeList(LVS_SHOWSELALWAYS, LVS_EX_FULLROWSELECT, 8);
    ClearRecords();
    ClickAt(list, OnLabel(list, 1));
    EXPECT_EQ(Selected(list), std::vector<int>{1});
    EXPECT_EQ(FocusedItem(list), 1);
    EXPECT_EQ(GetFocus(), list);
    auto clicks = NotificationsOf(NM_CLICK);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].item, 1);
    auto changed = NotificationsOf(LVN_ITEMCHANGED);
    ASSERT_FALSE(changed.empty());
    // One click can cause several state changes, so the test looks at the last one, which must
    // carry both the selected and the focused bit.
    EXPECT_EQ(changed.back().item, 1);
    EXPECT_EQ(changed.back().changed, LVIF_STATE);
    EXPECT_EQ(changed.back().newState & (LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(changed.back().lParam, 101);

    // Ctrl adds row 3 and also moves the anchor there. The Shift click that follows depends on
    // that, or the range would start at 1.
    ClickAt(list, OnLabel(list, 3), VK_CONTROL);
    EXPECT_EQ(Selected(list), (std::vector<int>{1, 3}));
    ClickAt(list, OnLabel(list, 5), VK_SHIFT);  // from the anchor (3) to 5
    EXPECT_EQ(Selected(list), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(FocusedItem(list), 5);
    // Ctrl on a row that is already selected takes it out, leaving 3 and 5 on either side of the
    // gap.
    ClickAt(list, OnLabel(list, 4), VK_CONTROL);
    EXPECT_EQ(Selected(list), (std::vector<int>{3, 5}));
    // A click in another column selects the row with full-row selection.
    const RECT row = ItemRect(list, 6);
    // x = 200 falls in the second column, which runs from 150 to 230, so the notification names
    // sub-item 1.
    ClickAt(list, POINT{200, (row.top + row.bottom) / 2});
    EXPECT_EQ(Selected(list), std::vector<int>{6});
    EXPECT_EQ(NotificationsOf(NM_CLICK).back().subItem, 1);
    // A click below the items clears the selection; NM_CLICK names no item.
    ClickAt(list, POINT{50, 190});
    EXPECT_TRUE(Selected(list).empty());
    EXPECT_EQ(NotificationsOf(NM_CLICK).back().item, -1);

    // Right click selects the item under it, double click reports.
    ClearRecords();
    const POINT p = OnLabel(list, 2);
    // The right button is injected as separate down and up messages, and Pump lets both be handled
    // before the selection is read.
    InjectMouse(list, p.x, p.y, WM_RBUTTONDOWN);
    InjectMouse(list, p.x, p.y, WM_RBUTTONUP);
    Pump();
    EXPECT_EQ(Selected(list), std::vector<int>{2});
    ASSERT_EQ(NotificationsOf(NM_RCLICK).size(), 1u);
    EXPECT_EQ(NotificationsOf(NM_RCLICK)[0].item, 2);
    ClickAt(list, OnLabel(list, 7));
    // The second click comes soon enough on the same spot to count as a double click. It is
    // reported as NM_DBLCLK in place of another NM_CLICK, so a single NM_CLICK remains since the
    // records were cleared.
    ClickAt(list, OnLabel(list, 7));
    ASSERT_EQ(NotificationsOf(NM_DBLCLK).size(), 1u);
    EXPECT_EQ(NotificationsOf(NM_DBLCLK)[0].item, 7);
    EXPECT_EQ(NotificationsOf(NM_CLICK).size(), 1u);
}

TEST_F(ListViewTest, SingleSelectionAndRefusedChanges) {
    HWND list = MakeList(LVS_SINGLESEL, 0, 4);
    ClickAt(list, OnLabel(list, 0));
    ClickAt(list, OnLabel(list, 2), VK_CONTROL);
    ClickAt(list, OnLabel(list, 3), VK_SHIFT);
    // With LVS_SINGLESEL neither Ctrl nor Shift builds up a selection. Each click replaces the
    // previous row.
    EXPECT_EQ(Selected(list), std::vector<int>{3});
    // Without full-row selection the other columns are nowhere.
    const RECT row = ItemRect(list, 1);
    ClickAt(list, POINT{200, (row.top + row.bottom) / 2});
    // The click has cleared the selection, so an empty one after the next click can show that the
    // parent's refusal held.
    EXPECT_TRUE(Selected(list).empty());
    // The parent may refuse a change.
    notifyAnswer_ = [](const Notification& n) -> LRESULT {
        return n.code == LVN_ITEMCHANGING && n.item == 1;
    };
    ClearRecords();
    ClickAt(list, OnLabel(list, 1));
    EXPECT_TRUE(Selected(list).empty());
    // LVN_ITEMCHANGING asks beforehand and LVN_ITEMCHANGED reports afterwards. A refused change to
    // row 1 must therefore not produce the second notification.
    for (const Notification& n : NotificationsOf(LVN_ITEMCHANGED)) EXPECT_NE(n.item, 1);
}

TEST_F(ListViewTest, KeysMoveFocusAndSelection) {
    HWND list = MakeList(0, 0, 30);
    SetFocus(list);
    ClearRecords();
    // No row has been focused yet, so the first Down lands on row 0 and does not skip to row 1.
    Press(VK_DOWN);
    EXPECT_EQ(Selected(list), std::vector<int>{0});
    ASSERT_FALSE(NotificationsOf(LVN_KEYDOWN).empty());
    // For LVN_KEYDOWN the record's item member holds the virtual key code, not a row.
    EXPECT_EQ(NotificationsOf(LVN_KEYDOWN)[0].item, static_cast<int>(VK_DOWN));
    Press(VK_DOWN);
    // The plain Down before this set the anchor at row 1, and each Shift+Down stretches the range
    // from there, to 2 and then to 3.
    PressWith(VK_SHIFT, VK_DOWN);
    PressWith(VK_SHIFT, VK_DOWN);
    EXPECT_EQ(Selected(list), (std::vector<int>{1, 2, 3}));
    PressWith(VK_CONTROL, VK_DOWN);  // the focus alone moves
    EXPECT_EQ(FocusedItem(list), 4);
    EXPECT_EQ(Selected(list), (std::vector<int>{1, 2, 3}));
    Press(VK_END);
    EXPECT_EQ(Selected(list), std::vector<int>{29});
    const LRESULT top = SendMessage(list, LVM_GETTOPINDEX, 0, 0);
    // The top row plus the rows per page gives the row after the last visible one. A sum of 30
    // means row 29 sits at the bottom with no empty space after it.
    EXPECT_EQ(top + SendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0), 30);  // the last row is in view
    Press(VK_HOME);
    EXPECT_EQ(SendMessage(list, LVM_GETTOPINDEX, 0, 0), 0);
    PressWith(VK_CONTROL, 'A');
    EXPECT_EQ(SendMessage(list, LVM_GETSELECTEDCOUNT, 0, 0), 30);
}

TEST_F(ListViewTest, CheckBoxesToggleOnTheirIconAndSpace) {
    HWND list = MakeList(LVS_SHOWSELALWAYS, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES, 4);
    EXPECT_EQ(SendMessage(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0),
              static_cast<LRESULT>(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));
    EXPECT_FALSE(Checked(list, 0));
    const RECT row = ItemRect(list, 1);
    // The box starts 2 pixels into the row and is 16 wide, so adding 8 aims at its middle.
    const POINT box{row.left + 2 + 8, (row.top + row.bottom) / 2};
    LVHITTESTINFO hit;
    hit.pt = box;
    EXPECT_EQ(SendMessage(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_EQ(hit.flags, LVHT_ONITEMSTATEICON);
    ClearRecords();
    ClickAt(list, box);
    EXPECT_TRUE(Checked(list, 1));
    EXPECT_TRUE(Selected(list).empty());  // the box turns, the selection stays
    ASSERT_FALSE(NotificationsOf(LVN_ITEMCHANGED).empty());
    // State image 2 is the ticked box, so the new state must carry that index in its state image
    // bits.
    EXPECT_EQ(NotificationsOf(LVN_ITEMCHANGED).back().newState & LVIS_STATEIMAGEMASK,
              INDEXTOSTATEIMAGEMASK(2));
    ClickAt(list, box);
    EXPECT_FALSE(Checked(list, 1));

    // Space turns the focused item's box and the selected ones with it.
    ClickAt(list, OnLabel(list, 2));
    // Ctrl keeps row 2 selected and moves the focus to row 3. Space then acts on both, while row 0
    // is neither focused nor selected and stays as it was.
    ClickAt(list, OnLabel(list, 3), VK_CONTROL);
    Press(VK_SPACE);
    EXPECT_TRUE(Checked(list, 2));
    EXPECT_TRUE(Checked(list, 3));
    EXPECT_FALSE(Checked(list, 0));
    // A refused change of the box keeps it.
    notifyAnswer_ = [](const Notification& n) -> LRESULT {
        // The exclusive or leaves the bits that differ between the two states, so a change is
        // refused when the box is part of it. Changes that touch selection or focus alone still
        // pass.
        return n.code == LVN_ITEMCHANGING && (n.newState ^ n.oldState) & LVIS_STATEIMAGEMASK;
    };
    ClickAt(list, box);
    EXPECT_FALSE(Checked(list, 1));
    notifyAnswer_ = nullptr;
    LVITEMW state;
    // The mask limits the change to the state image bits, so ticking row 0 from the program leaves
    // its selection and focus alone.
    state.stateMask = LVIS_STATEIMAGEMASK;
    state.state = INDEXTOSTATEIMAGEMASK(2);
    SendMessage(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    EXPECT_TRUE(Checked(list, 0));
}

TEST_F(ListViewTest, HitTestsNameTheParts) {
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    // The list starts without rows, so the image list is in place before the two items are added.
    // AddItem gives them no image, yet the space for one still has to be hit as the icon.
    HWND list = MakeList(0, LVS_EX_CHECKBOXES, 0);
    SendMessage(list, LVM_SETIMAGELIST, LVSIL_SMALL, static_cast<LPARAM>(images));
    AddItem(list, 0, L"zero", 0);
    AddItem(list, 1, L"one", 1);
    const RECT r = ItemRect(list, 1);
    const int y = (r.top + r.bottom) / 2;
    struct Case {
        POINT pt;
        int item;
        UINT flags;
        int subItem;
    };
    // A row is laid out as a margin of 2, a box of 16, an icon of 16 and then the label. The x
    // offsets 6, 22 and 60 therefore fall into box, icon and label. x = 400 lies beyond the 300
    // pixels of the window, and y = -5 lies above it.
    const Case cases[] = {
        {{r.left + 2 + 4, y}, 1, LVHT_ONITEMSTATEICON, 0},
        {{r.left + 2 + 16 + 4, y}, 1, LVHT_ONITEMICON, 0},
        {{r.left + 60, y}, 1, LVHT_ONITEMLABEL, 0},
        {{200, y}, -1, LVHT_NOWHERE, 1},   // another column, without full-row selection
        {{60, 180}, -1, LVHT_NOWHERE, 0},  // below the items
        {{60, -5}, -1, LVHT_ABOVE, 0},
        {{400, y}, -1, LVHT_TORIGHT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pt.x << "," << c.pt.y);
        LVHITTESTINFO hit;
        hit.pt = c.pt;
        // The message returns the row and also writes it to iItem. Both must agree, including -1
        // where no row was hit.
        EXPECT_EQ(SendMessage(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)), c.item);
        EXPECT_EQ(hit.iItem, c.item);
        EXPECT_EQ(hit.flags, c.flags);
        EXPECT_EQ(hit.iSubItem, c.subItem);
    }
    DestroyWindow(list);
    ImageList_Destroy(images);
}

namespace {

// Integer division makes values with the same tens equal: 12 and 10 compare as 1 - 1 = 0, while 31
// against 27 gives 3 - 2 = 1. This leaves ties that only a stable sort keeps in order.
int ByValue(LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(a / 10 - b / 10); }
int Descending(LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b - a); }
// Rock, paper, scissors: every element beats one and loses to another.
int Cyclic(LPARAM a, LPARAM b, LPARAM) {
    // Remainder 0 goes before 1, 1 before 2 and 2 before 0. Among the test's values 12 goes before
    // 31, 31 before 11 and 11 before 12, which is a circle no order can satisfy.
    const int x = static_cast<int>(a % 3), y = static_cast<int>(b % 3);
    return x == y ? 0 : ((x + 1) % 3 == y ? -1 : 1);
}
std::mt19937 g_random;
// The arguments are ignored and the result is -1, 0 or 1, so the same pair may compare differently
// each time. The cast comes before the subtraction, because 0 - 1 would wrap around in an unsigned
// type.
int CoinToss(LPARAM, LPARAM, LPARAM) { return static_cast<int>(g_random() % 3) - 1; }
// A comparison receives item data and the sort's parameter but no window, so the list to delete
// from is kept here. It must be set before DeletesWhileSorting runs.
HWND g_sortedList = 0;
int DeletesWhileSorting(LPARAM a, LPARAM b, LPARAM) {
    SendMessage(g_sortedList, LVM_DELETEITEM, 0, 0);
    return static_cast<int>(a - b);
}

}  // namespace

TEST_F(ListViewTest, SortingIsStableAndSurvivesComparisonsThatAreNoOrder) {
    HWND list = MakeList();
    const LPARAM values[] = {31, 12, 35, 10, 27, 11, 33, 20};
    for (int i = 0; i < 8; ++i) {
        AddItem(list, i, L"v" + std::to_wstring(values[i]), values[i]);
        // The second column holds twice the value, so a sub-item left behind by the sort would no
        // longer match its row.
        SetText(list, i, 1, std::to_wstring(values[i] * 2).c_str());
    }
    // Reads the data from top to bottom and checks both texts of each row against it, so each call
    // tests the contents as well as returning the order.
    auto order = [&] {
        std::vector<LPARAM> out;
        for (int i = 0; i < static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0)); ++i) {
            out.push_back(Data(list, i));
            // Texts travel with their items.
            EXPECT_EQ(Text(list, i), L"v" + std::to_wstring(out.back()));
            EXPECT_EQ(Text(list, i, 1), std::to_wstring(out.back() * 2));
        }
        return out;
    };
    // Equal tens keep the order they had.
    EXPECT_TRUE(SendMessage(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(ByValue)));
    // The tens started as 12, 10, 11, the twenties as 27, 20 and the thirties as 31, 35, 33. Each
    // group keeps that sequence.
    EXPECT_EQ(order(), (std::vector<LPARAM>{12, 10, 11, 27, 20, 31, 35, 33}));
    EXPECT_TRUE(SendMessage(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(Descending)));
    EXPECT_EQ(order(), (std::vector<LPARAM>{35, 33, 31, 27, 20, 12, 11, 10}));
    // No order at all: the items all stay, each once.
    g_random.seed(7);
    for (PFNLVCOMPARE compare : {Cyclic, CoinToss}) {
        EXPECT_TRUE(SendMessage(list, LVM_SORTITEMS, 7, reinterpret_cast<LPARAM>(compare)));
        auto now = order();
        // The order after such a sort means nothing, so the values are sorted here to check just
        // that none was lost or doubled.
        std::sort(now.begin(), now.end());
        EXPECT_EQ(now, (std::vector<LPARAM>{10, 11, 12, 20, 27, 31, 33, 35}));
    }
    // A comparison that deletes items makes the sort give up, leaving the rest intact.
    g_sortedList = list;
    EXPECT_FALSE(SendMessage(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(DeletesWhileSorting)));
    // A sort without a comparison function is refused as well.
    EXPECT_FALSE(SendMessage(list, LVM_SORTITEMS, 0, 0));
    // How many rows were deleted depends on how often the comparison ran, so no number is
    // expected. Calling order() still checks that the remaining rows have their own texts.
    EXPECT_EQ(order().size(), static_cast<size_t>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0)));
}

namespace {
WNDPROC g_listProc = nullptr;
std::vector<WPARAM> g_commands;
// Notes the wParam of each WM_COMMAND that reaches the list and passes all messages on, so the
// list behaves as before. g_listProc must hold the previous procedure by then.
LRESULT ListSubclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) g_commands.push_back(wParam);
    return CallWindowProc(g_listProc, hwnd, msg, wParam, lParam);
}
}  // namespace

TEST_F(ListViewTest, TheHeaderReportsClicksSortArrowsAndHostsWindows) {
    HWND list = MakeList(0, 0, 2);
    HWND header = HeaderOf(list);
    ASSERT_NE(header, 0u);
    RECT second;
    SendMessage(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    EXPECT_EQ(second.left, 150);
    ClearRecords();
    // x = 190 is inside the second heading, 40 pixels from either edge, so the press is a click
    // and does not grab a divider.
    Click(header, 190, 5);
    auto clicks = NotificationsOf(LVN_COLUMNCLICK);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].subItem, 1);
    EXPECT_EQ(clicks[0].item, -1);

    // A sort arrow after the heading's text.
    HDITEMW item;
    item.mask = HDI_FORMAT;
    // The format is read first and the arrow bit added to it, so the alignment and the other
    // format bits survive the write.
    SendMessage(header, HDM_GETITEM, 1, reinterpret_cast<LPARAM>(&item));
    item.fmt |= HDF_SORTUP;
    SendMessage(header, HDM_SETITEM, 1, reinterpret_cast<LPARAM>(&item));
    Pump();
    RECT heading;
    GetClientRect(header, &heading);
    // The area starts 6 pixels of padding and 40 for the word "Status" after the column's left
    // edge, and ends at the column's right edge at 230. Pixels in the text colour found there
    // belong to the arrow.
    const auto arrowArea =
        px::ui_testing::WindowPixels(header, RECT{150 + 6 + 40, 2, 230, heading.bottom - 2});
    EXPECT_GT(arrowArea.Count(GetSysColor(COLOR_BTNTEXT)), 6);

    // A check box hosted by the header: its clicks reach the list view.
    g_listProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ListSubclass)));
    g_commands.clear();
    // The parent is the header, so the button sends its WM_COMMAND there. The list sees it only if
    // the header hands it on.
    HWND box = CreateWindowEx(0, L"Button", L"", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 4, 2, 18, 18,
                              header, static_cast<HMENU>(1330), 0, nullptr);
    Pump();
    Click(box, 5, 5);
    EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    ASSERT_EQ(g_commands.size(), 1u);
    // The low word is the button's id and the high word the notification code.
    EXPECT_EQ(g_commands[0], MAKEWPARAM(1330, BN_CLICKED));
    // The list gets its own procedure back before the test ends, so its destruction no longer runs
    // through the subclass.
    SetWindowLongPtr(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_listProc));
}

TEST_F(ListViewTest, DraggingADividerResizesTheColumn) {
    HWND list = MakeList(0, 0, 2);
    HWND header = HeaderOf(list);
    // The divider between the columns is at 150. Moving it to 180 adds 30 to the first column, and
    // the second keeps its 80 pixels and shifts right, so its own divider is then at 180 + 80 =
    // 260.
    InjectMouse(header, 150, 5, WM_LBUTTONDOWN);
    InjectMouse(header, 165, 5, WM_MOUSEMOVE);
    InjectMouse(header, 180, 5, WM_MOUSEMOVE);
    InjectMouse(header, 180, 5, WM_LBUTTONUP);
    Pump();
    EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, 0, 0), 180);
    EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, 1, 0), 80);
    // A drag begins and ends with the same button messages as a click, but must not be taken for
    // one.
    EXPECT_TRUE(NotificationsOf(LVN_COLUMNCLICK).empty());
    // A column dragged to nothing can be dragged out again.
    InjectMouse(header, 260, 5, WM_LBUTTONDOWN);
    InjectMouse(header, 100, 5, WM_MOUSEMOVE);
    InjectMouse(header, 100, 5, WM_LBUTTONUP);
    Pump();
    // The pointer ended at 100, left of the column's start at 180. The width stops at 0 where
    // plain arithmetic would give -80.
    EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, 1, 0), 0);
    // Both dividers now lie at 180. A press just to the right of it takes the hidden column, which
    // grows by 220 - 181 = 39, while the first column stays at 180.
    InjectMouse(header, 181, 5, WM_LBUTTONDOWN);
    InjectMouse(header, 220, 5, WM_MOUSEMOVE);
    InjectMouse(header, 220, 5, WM_LBUTTONUP);
    Pump();
    EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, 0, 0), 180);
    EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, 1, 0), 39);
}

TEST_F(ListViewTest, RowsAreAsHighAsTheSmallImagesAndScroll) {
    HWND list = MakeList(0, 0, 60);
    // The height without images is measured, not assumed, because it depends on the font.
    const int textRow = ItemRect(list, 0).bottom - ItemRect(list, 0).top;
    for (int size : {16, 32}) {
        HIMAGELIST images = ImageList_Create(size, size, ILC_COLOR32, 1, 1);
        SendMessage(list, LVM_SETIMAGELIST, LVSIL_SMALL, static_cast<LPARAM>(images));
        const RECT r = ItemRect(list, 0);
        // Images can make a row taller but not lower than its text needs.
        EXPECT_EQ(r.bottom - r.top, std::max(size, textRow));
        EXPECT_EQ(ItemRect(list, 1).top, r.bottom);
        // The image list is detached before it is destroyed, so the list view does not keep a
        // handle that is gone. It also brings back the text height that the grid line check below
        // starts from.
        SendMessage(list, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
        ImageList_Destroy(images);
    }
    // wParam is a mask here, so just the grid line bit changes. MakeList passes 0 instead, which
    // sets the whole extended style.
    SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, LVS_EX_GRIDLINES);
    EXPECT_EQ(ItemRect(list, 0).bottom - ItemRect(list, 0).top, textRow + 1);

    const LRESULT page = SendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0);
    EXPECT_GT(page, 5);
    SetFocus(list);
    InjectMouse(list, 50, 50, WM_MOUSEWHEEL, -WHEEL_DELTA);
    Pump();
    // One wheel notch towards the user moves the list by three rows.
    EXPECT_EQ(SendMessage(list, LVM_GETTOPINDEX, 0, 0), 3);
    SendMessage(list, LVM_ENSUREVISIBLE, 40, FALSE);
    // A row below the view is brought in at the bottom and no further. With 9 rows per page, row
    // 40 would put row 32 at the top.
    EXPECT_EQ(SendMessage(list, LVM_GETTOPINDEX, 0, 0), 40 - page + 1);
    // A row scrolled up is hit where it now shows.
    LVHITTESTINFO hit;
    // OnLabel asks the list for the row's present rectangle, so the point already takes the
    // scrolling into account.
    hit.pt = OnLabel(list, 40);
    EXPECT_EQ(SendMessage(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 40);
    SendMessage(list, LVM_ENSUREVISIBLE, 0, FALSE);
    EXPECT_EQ(SendMessage(list, LVM_GETTOPINDEX, 0, 0), 0);
}

TEST_F(ListViewTest, ScrollBarsComeWithWhatThereIsToScroll) {
    HWND list = MakeList(0, 0, 5);
    // Five rows fit the height and the columns' 230 pixels fit the width of 300, so neither bar is
    // needed.
    EXPECT_FALSE(GetWindowLong(list, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
    for (int i = 5; i < 60; ++i) AddItem(list, i, L"item", i);
    Pump();
    ASSERT_TRUE(GetWindowLong(list, GWL_STYLE) & WS_VSCROLL);
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    GetScrollInfo(list, SB_VERT, &info);
    const LRESULT page = SendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0);
    // The range is counted in rows and nMax is the last index, so 60 rows give 59.
    EXPECT_EQ(info.nMax, 59);
    EXPECT_EQ(info.nPage, static_cast<UINT>(page));
    EXPECT_EQ(info.nPos, 0);
    RECT client;
    GetClientRect(list, &client);
    // The bar takes its width from the client area, so clicks meant for it need an x beyond
    // client.right.
    EXPECT_EQ(client.right, 300 - GetSystemMetrics(SM_CXVSCROLL));
    // The bar's down arrow, then its track below the thumb.
    Click(list, client.right + 8, client.bottom - 8);
    EXPECT_EQ(SendMessage(list, LVM_GETTOPINDEX, 0, 0), 1);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 1);
    // 24 pixels above the bottom is past the arrow and in the track. A click there moves a whole
    // page on from row 1, where the arrow left the list.
    Click(list, client.right + 8, client.bottom - 24);
    EXPECT_EQ(SendMessage(list, LVM_GETTOPINDEX, 0, 0), 1 + page);
    // Columns wider than the window: a horizontal bar, and the header scrolls with the rows.
    SendMessage(list, LVM_SETCOLUMNWIDTH, 0, 400);
    Pump();
    ASSERT_TRUE(GetWindowLong(list, GWL_STYLE) & WS_HSCROLL);
    GetClientRect(list, &client);
    // The horizontal bar lies below the client area, and its right arrow scrolls by 16 pixels.
    Click(list, client.right - 8, client.bottom + 8);
    RECT header, inside{0, 0, 0, 0};
    GetWindowRect(HeaderOf(list), &header);
    // The cast makes the rectangle's left and top serve as the point to convert. The other two
    // members are not used afterwards.
    ClientToScreen(list, reinterpret_cast<POINT*>(&inside));
    EXPECT_EQ(header.left, inside.left - 16);
    EXPECT_EQ(GetScrollPos(list, SB_HORZ), 16);
    // With no rows and columns of 100 + 80 = 180 pixels both reasons for a bar are gone, so both
    // style bits must be cleared again.
    SendMessage(list, LVM_DELETEALLITEMS, 0, 0);
    SendMessage(list, LVM_SETCOLUMNWIDTH, 0, 100);
    Pump();
    EXPECT_FALSE(GetWindowLong(list, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
}

TEST_F(ListViewTest, NothingIsDrawnWhileRedrawingIsOff) {
    HWND list = MakeList();
    EXPECT_EQ(static_cast<HFONT>(SendMessage(list, WM_GETFONT, 0, 0)), GetStockObject(DEFAULT_GUI_FONT));
    // The rectangle lies in the first column below the header, where the new rows' texts will
    // appear.
    const RECT rows{2, 30, 140, 60};
    const auto empty = px::ui_testing::WindowPixels(list, rows);
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < 3; ++i) AddItem(list, i, L"filled while hidden", i);
    // Pump gives the list the chance to paint, so unchanged pixels show that drawing was held back
    // and not merely still waiting.
    Pump();
    EXPECT_EQ(px::ui_testing::WindowPixels(list, rows).colours, empty.colours);
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    Pump();
    // The rows added in the meantime must appear once redrawing is on again, without being
    // inserted anew.
    EXPECT_NE(px::ui_testing::WindowPixels(list, rows).colours, empty.colours);
}

TEST_F(ListViewTest, ListViewPictures) {
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    std::vector<uint32_t> green(16 * 16, 0x0000C000);
    HBITMAP bitmap = CreateBitmap(16, 16, 1, 32, green.data());
    ImageList_Add(images, bitmap, 0);
    // ImageList_Add copies the picture into the image list, so the bitmap can be deleted at once.
    DeleteObject(bitmap);
    HWND list = MakeList(LVS_SHOWSELALWAYS, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    SendMessage(list, LVM_SETIMAGELIST, LVSIL_SMALL, static_cast<LPARAM>(images));
    for (int i = 0; i < 3; ++i) {
        AddItem(list, i, L"row", i, 0);
        SetText(list, i, 1, L"OK");
    }
    // The click selects row 1 and gives the list the focus, which the first picture needs to show
    // the focused selection.
    ClickAt(list, OnLabel(list, 1));
    LVITEMW check;
    check.stateMask = LVIS_STATEIMAGEMASK;
    check.state = INDEXTOSTATEIMAGEMASK(2);
    // Row 2 gets its tick by message, so the selection stays on row 1 and the picture shows both
    // states on different rows.
    SendMessage(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&check));
    Pump();
    // Texts: the headings and every cell's text.
    std::vector<RECT> mask{RECT{6, 0, 140, 20}, RECT{156, 0, 224, 20}};
    for (int i = 0; i < 3; ++i) {
        const RECT label = ItemRect(list, i, LVIR_LABEL);
        // The label's rectangle starts after the box and the icon, so those stay outside the
        // masked area. Taking one pixel off the bottom leaves the grid line outside as well.
        mask.push_back(RECT{label.left + 2, label.top, 148, label.bottom - 1});
        mask.push_back(RECT{156, label.top, 224, label.bottom - 1});
    }
    ExpectGolden(list, "list_view", mask);
    // Without the focus the selection stays in the face colour (LVS_SHOWSELALWAYS).
    SetFocus(parent_);
    // The rows have not moved, so the same rectangles fit the second picture.
    ExpectGolden(list, "list_view_unfocused", mask);
    DestroyWindow(list);
    ImageList_Destroy(images);
}
