// Tree views driven by injected input: structure and navigation with stale handles refused,
// selection, expansion and check boxes by mouse and keys with their notifications, hit tests
// by part, label editing, drag notifications and drag images, the sort with comparisons that
// are not an order, scrolling, a subclass painting the tree double-buffered, and pictures.
#include <numeric>
#include <random>

#include "control_test.h"

using namespace px::win::test;
using px::win::InjectMouse;

namespace {

// The helpers wrap the tree's messages so that a test reads as a sequence: build items with
// Insert, inject input, Pump, then ask the tree for its state and the fixture for the
// notifications its parent got. Tests set notifyAnswer_ to decide what the parent replies.
// ClearRecords before a step limits the later counts to that step.
class TreeTest : public ControlTest {
protected:
    // The fixed row height of 20 is what the tests' coordinates rest on: a tree 100 high shows
    // five rows, and row n below the first visible one starts at 20 * n.
    HWND MakeTree(DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                  int w = 200, int h = 200) {
        HWND tree = Control(WC_TREEVIEW, L"", style, 10, 10, w, h, 1069);
        SendMessage(tree, TVM_SETITEMHEIGHT, 20, 0);
        Pump();
        return tree;
    }
    // Returns the new item's handle, or null when the tree refuses the parent or the item to
    // insert after. Tests rely on the null to check stale and mismatched handles.
    static HTREEITEM Insert(HWND tree, const std::wstring& text, HTREEITEM parent = TVI_ROOT,
                            HTREEITEM after = TVI_LAST, LPARAM data = 0) {
        TVINSERTSTRUCTW insert;
        insert.hParent = parent;
        insert.hInsertAfter = after;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        // The structure's text pointer is not const because the same type also receives text; an
        // insert only reads it.
        insert.item.pszText = const_cast<LPWSTR>(text.c_str());
        insert.item.lParam = data;
        return reinterpret_cast<HTREEITEM>(
            SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
    }
    // The item may stay null for the flags that ask about the tree as a whole, such as TVGN_ROOT,
    // TVGN_CARET and TVGN_FIRSTVISIBLE.
    static HTREEITEM Next(HWND tree, UINT flag, HTREEITEM item = nullptr) {
        return reinterpret_cast<HTREEITEM>(
            SendMessage(tree, TVM_GETNEXTITEM, flag, reinterpret_cast<LPARAM>(item)));
    }
    static std::wstring Label(HWND tree, HTREEITEM item) {
        wchar_t buffer[64] = {};
        TVITEMW tv;
        tv.mask = TVIF_TEXT;
        tv.hItem = item;
        tv.pszText = buffer;
        // The size counts the terminating null, so labels longer than 63 characters come back cut.
        tv.cchTextMax = 64;
        SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
        return buffer;
    }
    static LPARAM Data(HWND tree, HTREEITEM item) {
        TVITEMW tv;
        tv.mask = TVIF_PARAM;
        tv.hItem = item;
        SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
        return tv.lParam;
    }
    // The default mask takes the low 16 bits, flags and state image index together. To compare a
    // check box alone, pass TVIS_STATEIMAGEMASK, or a selected or expanded flag would spoil the
    // equality.
    static UINT State(HWND tree, HTREEITEM item, UINT mask = 0xFFFF) {
        return static_cast<UINT>(SendMessage(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask));
    }
    // TVM_GETITEMRECT takes the item handle in the first bytes of the very RECT it fills, so the
    // handle is written there before the call. With textOnly the result covers the label,
    // otherwise the whole row.
    static RECT ItemRect(HWND tree, HTREEITEM item, bool textOnly = true) {
        RECT r{};
        *reinterpret_cast<HTREEITEM*>(&r) = item;
        // On failure r still holds the handle's bytes, so an empty rectangle is returned in its
        // place. Callers test bottom against 0 to tell whether an item is shown.
        if (!SendMessage(tree, TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(&r))) return RECT{};
        return r;
    }
    // Four pixels into the label at mid-height: a label starting at x = 54 gives x = 58. The item
    // must be shown, since a hidden one has an empty rectangle and would give the point (4, 0).
    static POINT LabelPoint(HWND tree, HTREEITEM item) {
        const RECT r = ItemRect(tree, item);
        return POINT{r.left + 4, (r.top + r.bottom) / 2};
    }
    static void ClickAt(HWND tree, POINT pt) { Click(tree, pt.x, pt.y); }
    // Every item of the tree in display order if all were expanded, by label.
    static std::vector<std::wstring> Labels(HWND tree, HTREEITEM parent = TVI_ROOT) {
        // The walk covers one level: the first child of parent, then its siblings. Items deeper
        // down are left out, so a tree of a (with a child), ab, b and c gives four labels.
        std::vector<std::wstring> out;
        for (HTREEITEM i = Next(tree, TVGN_CHILD, parent); i; i = Next(tree, TVGN_NEXT, i))
            out.push_back(Label(tree, i));
        return out;
    }
};

TEST_F(TreeTest, ItemsKeepTheirPlaceAndStaleHandlesAreRefused) {
    HWND tree = MakeTree();
    HTREEITEM b = Insert(tree, L"b");
    HTREEITEM a = Insert(tree, L"a", TVI_ROOT, TVI_FIRST);
    HTREEITEM c = Insert(tree, L"c", TVI_ROOT, b);
    // TVI_SORT places the item by its text among its siblings, here between "a" and "b", although
    // it is inserted last.
    Insert(tree, L"ab", TVI_ROOT, TVI_SORT);
    HTREEITEM child = Insert(tree, L"child", a, TVI_LAST, 7);
    EXPECT_EQ(Labels(tree), (std::vector<std::wstring>{L"a", L"ab", L"b", L"c"}));
    EXPECT_EQ(Next(tree, TVGN_ROOT), a);
    EXPECT_EQ(Next(tree, TVGN_CHILD, a), child);
    EXPECT_EQ(Next(tree, TVGN_PARENT, child), a);
    EXPECT_EQ(Next(tree, TVGN_PARENT, a), nullptr);
    // The handle of "ab" was not kept, so it is reached from both sides: the item before b and the
    // item after a must be the same.
    EXPECT_EQ(Next(tree, TVGN_PREVIOUS, b), Next(tree, TVGN_NEXT, a));
    // The count includes the child although it is still hidden: four root items and one child.
    EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(Data(tree, child), 7);
    // A child is not shown (nor has a rectangle) until its parent expands.
    EXPECT_EQ(ItemRect(tree, child).bottom, 0);
    EXPECT_EQ(Next(tree, TVGN_NEXTVISIBLE, a), Next(tree, TVGN_NEXT, a));
    EXPECT_TRUE(SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(a)));
    EXPECT_EQ(Next(tree, TVGN_NEXTVISIBLE, a), child);
    EXPECT_TRUE(State(tree, a) & TVIS_EXPANDED);
    // Inserting after an item of another parent is refused.
    EXPECT_EQ(Insert(tree, L"x", a, c), nullptr);

    // From here to the end of the test the records are not cleared again, which the last count of
    // deletions depends on.
    ClearRecords();
    EXPECT_TRUE(SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
    // The child goes first, then its parent, each told with its data.
    const auto deleted = NotificationsOf(TVN_DELETEITEM);
    ASSERT_EQ(deleted.size(), 2u);
    EXPECT_EQ(deleted[0].treeItem, child);
    EXPECT_EQ(deleted[0].lParam, 7);
    EXPECT_EQ(deleted[1].treeItem, a);
    // Deleted handles change nothing and read nothing.
    TVITEMW item;
    // The handle used for reading and writing is the child's, which was never deleted by name but
    // went with its parent.
    item.mask = TVIF_TEXT | TVIF_PARAM;
    item.hItem = child;
    EXPECT_FALSE(SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_FALSE(SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_FALSE(SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
    EXPECT_FALSE(SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(a)));
    EXPECT_FALSE(SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a)));
    EXPECT_EQ(Insert(tree, L"orphan", a), nullptr);
    // Five items less the two deleted; the refused insert added none.
    EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 3);
    // TVI_ROOT deletes everything.
    SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 0);
    // Two from deleting a and its child, three from ab, b and c.
    EXPECT_EQ(NotificationsOf(TVN_DELETEITEM).size(), 5u);
}

TEST_F(TreeTest, ClicksSelectExpandAndNotify) {
    HWND tree = MakeTree();
    HTREEITEM group = Insert(tree, L"group");
    HTREEITEM camera = Insert(tree, L"camera", group);
    HTREEITEM other = Insert(tree, L"other");
    Pump();
    // The button before "group" expands it.
    const RECT row = ItemRect(tree, group, false);
    UINT part = 0;
    TVHITTESTINFO hit;
    // 19 / 2 = 9, the middle of the 19 pixels that hold a root item's button. The height comes
    // from the whole row, not from the label.
    hit.pt = POINT{19 / 2, (row.top + row.bottom) / 2};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))),
              group);
    part = hit.flags;
    EXPECT_EQ(part, TVHT_ONITEMBUTTON);
    ClearRecords();
    ClickAt(tree, hit.pt);
    ASSERT_EQ(NotificationsOf(TVN_ITEMEXPANDING).size(), 1u);
    EXPECT_EQ(NotificationsOf(TVN_ITEMEXPANDING)[0].action, TVE_EXPAND);
    EXPECT_EQ(NotificationsOf(TVN_ITEMEXPANDED).size(), 1u);
    EXPECT_TRUE(NotificationsOf(TVN_SELCHANGED).empty());  // a button does not select
    // The child has a rectangle only once its parent is open, so this shows that the click took
    // effect and was not merely reported.
    EXPECT_TRUE(ItemRect(tree, camera).bottom > 0);

    // A click on a label selects it (by mouse), then NM_CLICK on release.
    ClearRecords();
    ClickAt(tree, LabelPoint(tree, camera));
    const auto changed = NotificationsOf(TVN_SELCHANGED);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].treeItem, camera);
    // Null because nothing had been selected before: the click on the button left the caret unset.
    EXPECT_EQ(changed[0].oldTreeItem, nullptr);
    EXPECT_EQ(changed[0].action, TVC_BYMOUSE);
    EXPECT_EQ(NotificationsOf(NM_CLICK).size(), 1u);
    EXPECT_EQ(Next(tree, TVGN_CARET), camera);
    EXPECT_TRUE(State(tree, camera) & TVIS_SELECTED);

    // A parent refusing TVN_SELCHANGING keeps the selection.
    notifyAnswer_ = [](const Notification& n) -> LRESULT { return n.code == TVN_SELCHANGING; };
    ClickAt(tree, LabelPoint(tree, other));
    EXPECT_EQ(Next(tree, TVGN_CARET), camera);
    notifyAnswer_ = nullptr;

    // A collapse hiding the selection moves it onto the collapsed item.
    SendMessage(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(group));
    EXPECT_EQ(Next(tree, TVGN_CARET), group);

    // A double click toggles, unless the parent answers NM_DBLCLK.
    const POINT label = LabelPoint(tree, group);
    // Two clicks at one point make a double click. The group was collapsed just above, so the
    // toggle opens it.
    ClickAt(tree, label);
    ClickAt(tree, label);
    EXPECT_TRUE(State(tree, group) & TVIS_EXPANDED);
    notifyAnswer_ = [](const Notification& n) -> LRESULT { return n.code == NM_DBLCLK; };
    // A second pair on the open group would close it if the tree still toggled; the parent's
    // non-zero answer to NM_DBLCLK stops that.
    ClickAt(tree, label);
    ClickAt(tree, label);
    EXPECT_TRUE(State(tree, group) & TVIS_EXPANDED);
}

TEST_F(TreeTest, HitTestsNameTheParts) {
    HWND tree = MakeTree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES);
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);
    // The list has room for one image and none is added, yet its 16 pixel width is still set aside
    // before each label.
    SendMessage(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, static_cast<LPARAM>(images));
    HTREEITEM parent = Insert(tree, L"parent");
    Insert(tree, L"kid", parent);
    Pump();
    const RECT label = ItemRect(tree, parent);
    const int y = (label.top + label.bottom) / 2;
    // Root lines: the button cell 0-19, the check box 19-35, the image 35-51, a gap of 3.
    const struct {
        // Each x falls inside one part: 9 in the button cell, 25 in the check box, 40 in the
        // image, then one pixel into the label and five past its end.
        int x;
        UINT flags;
    } cases[] = {{9, TVHT_ONITEMBUTTON},
                 {25, TVHT_ONITEMSTATEICON},
                 {40, TVHT_ONITEMICON},
                 {label.left + 1, TVHT_ONITEMLABEL},
                 {label.right + 5, TVHT_ONITEMRIGHT}};
    // 19 + 16 + 16 + 3 = 54. If the layout changes, this fails along with the fixed x values in
    // the cases.
    EXPECT_EQ(label.left, 54);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        TVHITTESTINFO hit;
        hit.pt = POINT{c.x, y};
        SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        EXPECT_EQ(hit.flags, c.flags);
        // The item is reported for every part of the row, even to the right of its label.
        EXPECT_EQ(hit.hItem, parent);
    }
    TVHITTESTINFO below;
    // The parent is collapsed, so one row of 20 is shown. At y = 150 the point is under the rows
    // but inside the 200 pixel client area, while y = 300 lies outside it; the two get different
    // flags.
    below.pt = POINT{60, 150};
    SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&below));
    EXPECT_EQ(below.flags, TVHT_NOWHERE);
    EXPECT_EQ(below.hItem, nullptr);
    below.pt = POINT{60, 300};
    SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&below));
    EXPECT_EQ(below.flags, TVHT_BELOW);
    // A tree does not own its normal image list, so the test that created the list frees it.
    ImageList_Destroy(images);
}

TEST_F(TreeTest, CheckBoxesTurnAfterTheClickIsReported) {
    HWND tree = MakeTree(TVS_HASBUTTONS | TVS_CHECKBOXES);
    HTREEITEM item = Insert(tree, L"camera");
    Pump();
    // State image 1 is the empty box and 2 the checked one. The index sits in bits 12 to 15, so
    // the two states read as 0x1000 and 0x2000.
    EXPECT_EQ(State(tree, item, TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
    const RECT label = ItemRect(tree, item);
    // Without TVS_LINESATROOT a root item has no button cell, so its check box starts at the left
    // edge and x = 8 is its middle.
    const POINT box{8, (label.top + label.bottom) / 2};
    // During NM_CLICK the box still shows its old state (programs post themselves a message).
    UINT seenInClick = 0;
    // The handler runs inside ClickAt and records the state at that moment; returning 0 lets the
    // box turn afterwards. It refers to locals of this test, so it must be replaced or cleared
    // before they go, as the member outlives them.
    notifyAnswer_ = [&](const Notification& n) -> LRESULT {
        if (n.code == NM_CLICK) seenInClick = State(tree, item, TVIS_STATEIMAGEMASK);
        return 0;
    };
    ClickAt(tree, box);
    EXPECT_EQ(seenInClick, INDEXTOSTATEIMAGEMASK(1));
    EXPECT_EQ(State(tree, item, TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
    EXPECT_EQ(Next(tree, TVGN_CARET), nullptr);  // the box does not select
    // A non-zero answer to NM_CLICK keeps the box as it is.
    notifyAnswer_ = [](const Notification& n) -> LRESULT { return n.code == NM_CLICK; };
    ClickAt(tree, box);
    EXPECT_EQ(State(tree, item, TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
    notifyAnswer_ = nullptr;
    // Space acts on the caret item, and the clicks on the box have left no caret, so the item is
    // selected first. The box then goes from 2 back to 1.
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    SetFocus(tree);
    Press(VK_SPACE);
    EXPECT_EQ(State(tree, item, TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
}

TEST_F(TreeTest, KeysMoveTheCaretAndExpand) {
    HWND tree = MakeTree();
    HTREEITEM a = Insert(tree, L"a");
    HTREEITEM a1 = Insert(tree, L"a1", a);
    HTREEITEM b = Insert(tree, L"b");
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a));
    SetFocus(tree);
    // Drops the notifications of the selection made by message, so that the last TVN_SELCHANGED
    // read below comes from a key.
    ClearRecords();
    Press(VK_RIGHT);  // expands
    EXPECT_TRUE(State(tree, a) & TVIS_EXPANDED);
    Press(VK_RIGHT);  // into the first child
    EXPECT_EQ(Next(tree, TVGN_CARET), a1);
    EXPECT_EQ(NotificationsOf(TVN_SELCHANGED).back().action, TVC_BYKEYBOARD);
    // Down goes to the next shown row, whatever its level: from a1, the last child of a, to the
    // root item b.
    Press(VK_DOWN);
    EXPECT_EQ(Next(tree, TVGN_CARET), b);
    Press(VK_HOME);
    EXPECT_EQ(Next(tree, TVGN_CARET), a);
    Press(VK_LEFT);  // collapses
    EXPECT_FALSE(State(tree, a) & TVIS_EXPANDED);
    EXPECT_FALSE(NotificationsOf(TVN_KEYDOWN).empty());
}

TEST_F(TreeTest, LabelsAreEditedInAnEdit) {
    HWND tree = MakeTree(TVS_HASBUTTONS | TVS_EDITLABELS | TVS_SHOWSELALWAYS);
    HTREEITEM item = Insert(tree, L"old");
    Pump();
    // The parent limits the text during TVN_BEGINLABELEDIT and keeps the new label.
    notifyAnswer_ = [&](const Notification& n) -> LRESULT {
        if (n.code == TVN_BEGINLABELEDIT) {
            HWND edit = static_cast<HWND>(SendMessage(tree, TVM_GETEDITCONTROL, 0, 0));
            SendMessage(edit, EM_LIMITTEXT, 5, 0);
        }
        return n.code == TVN_ENDLABELEDIT;
    };
    HWND edit = static_cast<HWND>(SendMessage(tree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(item)));
    ASSERT_NE(edit, HWND{0});
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(TextOf(edit), L"old");
    Type(L"renamed");  // replaces the selected text, cut at 5
    Press(VK_RETURN);
    // Return ends the edit and destroys its window, so the handle must not be used after this; the
    // next edit gets a new one.
    EXPECT_FALSE(IsWindow(edit));
    ASSERT_EQ(NotificationsOf(TVN_ENDLABELEDIT).size(), 1u);
    EXPECT_EQ(NotificationsOf(TVN_ENDLABELEDIT)[0].text, L"renam");
    EXPECT_EQ(Label(tree, item), L"renam");
    EXPECT_EQ(GetFocus(), tree);

    // Esc cancels: the parent gets a null text and the label stays.
    ClearRecords();
    edit = static_cast<HWND>(SendMessage(tree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(item)));
    Type(L"zz");
    Press(VK_ESCAPE);
    // The parent's handler still accepts each TVN_ENDLABELEDIT here, so it is the missing text
    // that keeps the label as it was.
    ASSERT_EQ(NotificationsOf(TVN_ENDLABELEDIT).size(), 1u);
    EXPECT_FALSE(NotificationsOf(TVN_ENDLABELEDIT)[0].hasText);
    EXPECT_EQ(Label(tree, item), L"renam");

    // A parent refusing the edit at its start: no edit control.
    notifyAnswer_ = [](const Notification& n) -> LRESULT { return n.code == TVN_BEGINLABELEDIT; };
    EXPECT_EQ(SendMessage(tree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(item)), 0);
    EXPECT_EQ(SendMessage(tree, TVM_GETEDITCONTROL, 0, 0), 0);
    notifyAnswer_ = nullptr;

    // A second click on the selected label edits once the double-click time has passed.
    px::VirtualClock clock(1000);
    px::ScopedClock useClock(clock);
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    ClickAt(tree, LabelPoint(tree, item));
    // No edit yet, as the click might still turn out to be the first half of a double click.
    EXPECT_EQ(SendMessage(tree, TVM_GETEDITCONTROL, 0, 0), 0);
    clock.Advance(GetDoubleClickTime());
    Pump();
    EXPECT_NE(SendMessage(tree, TVM_GETEDITCONTROL, 0, 0), 0);
    // TRUE cancels the edit, whereas FALSE would keep its text.
    SendMessage(tree, TVM_ENDEDITLABELNOW, TRUE, 0);
    EXPECT_EQ(SendMessage(tree, TVM_GETEDITCONTROL, 0, 0), 0);
}

TEST_F(TreeTest, DraggingAnItemNotifiesInsteadOfClicking) {
    // The same gesture runs twice, with dragging allowed and then switched off by the style, to
    // show that it ends either as a drag or as a click.
    for (DWORD extra : {DWORD{0}, TVS_DISABLEDRAGDROP}) {
        SCOPED_TRACE(extra);
        HWND tree = MakeTree(TVS_HASBUTTONS | extra);
        HTREEITEM item = Insert(tree, L"camera", TVI_ROOT, TVI_LAST, 42);
        Pump();
        const POINT from = LabelPoint(tree, item);
        ClearRecords();
        InjectMouse(tree, from.x, from.y, WM_LBUTTONDOWN);
        InjectMouse(tree, from.x + 2, from.y + 1, WM_MOUSEMOVE);  // within the drag distance
        // Has the small move handled by itself. Left waiting, it would merge with the larger one
        // and the drag distance would not be tested.
        Pump();
        EXPECT_TRUE(NotificationsOf(TVN_BEGINDRAG).empty());
        InjectMouse(tree, from.x + 20, from.y + 30, WM_MOUSEMOVE);
        InjectMouse(tree, from.x + 20, from.y + 30, WM_LBUTTONUP);
        Pump();
        const auto drags = NotificationsOf(TVN_BEGINDRAG);
        if (extra) {
            // With dragging switched off the release still counts as a click, although the mouse
            // is 20 pixels right and 30 down from where it was pressed.
            EXPECT_TRUE(drags.empty());
            EXPECT_EQ(NotificationsOf(NM_CLICK).size(), 1u);
        } else {
            ASSERT_EQ(drags.size(), 1u);
            EXPECT_EQ(drags[0].treeItem, item);
            EXPECT_EQ(drags[0].lParam, 42);
            // The notification carries the point of the press, not the point where the drag
            // distance was passed, which would be 20 further right.
            EXPECT_EQ(drags[0].point.x, from.x);
            EXPECT_TRUE(NotificationsOf(NM_CLICK).empty());
            EXPECT_EQ(GetCapture(), HWND{0});
        }
        // Each round makes a tree of the same id at the same place, so the old one must go first.
        DestroyWindow(tree);
    }
}

TEST_F(TreeTest, DragImagesDrawOverTheWindowAndPutItBack) {
    HWND tree = MakeTree();
    HTREEITEM item = Insert(tree, L"camera 1");
    Pump();
    auto list =
        static_cast<HIMAGELIST>(SendMessage(tree, TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(item)));
    ASSERT_NE(list, 0u);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    // The image is as high as a row, 20, and wide enough for the label.
    EXPECT_EQ(cy, 20);
    EXPECT_GT(cx, 30);
    // Taken before the drag begins, as the reference for what the window must look like once the
    // image has gone.
    const auto before = px::ui_testing::WindowPixels(parent_, RECT{0, 0, 400, 300});
    ASSERT_TRUE(ImageList_BeginDrag(list, 0, 0, 0));
    ImageList_Destroy(list);  // the drag keeps its own copy
    // The tree ends at x = 210, so at 250 the image lies over the parent itself. The hot spot is
    // (0, 0), which puts the image's top left corner exactly at this point, where the next lines
    // read it.
    ASSERT_TRUE(ImageList_DragEnter(parent_, 250, 100));
    const auto shown = px::ui_testing::WindowPixels(parent_, RECT{250, 100, 250 + cx, 100 + cy});
    EXPECT_GT(shown.Count(GetSysColor(COLOR_WINDOW)), cx * cy / 2);
    // The move adds a second place to restore: the pixels at (250, 100) must come back now and
    // those at (260, 200) when the image is hidden.
    ImageList_DragMove(260, 200);
    ImageList_DragShowNolock(FALSE);
    ImageList_DragLeave(parent_);
    ImageList_EndDrag();
    const auto after = px::ui_testing::WindowPixels(parent_, RECT{0, 0, 400, 300});
    EXPECT_TRUE(before.colours == after.colours);
    EXPECT_FALSE(ImageList_DragMove(1, 1));  // no drag any more
}

int Random(LPARAM, LPARAM, LPARAM seed) {
    static std::mt19937 random;
    if (seed) random.seed(static_cast<unsigned>(seed)), seed = 0;
    // The remainder is 0, 1 or 2, so the result is -1, 0 or 1.
    return static_cast<int>(random() % 3) - 1;
}
// For a = 2 and b = 0, (0 - 2 + 3) % 3 = 1 puts 2 before 0, which closes the circle. Equal keys
// give 3 % 3 = 0 and so 1 either way round: an item counts as greater than itself.
int Cycle(LPARAM a, LPARAM b, LPARAM) { return (b - a + 3) % 3 == 1 ? -1 : 1; }  // 0<1<2<0
// Positive when b is the larger, which sends a behind it. The keys here are below 40, so narrowing
// the difference to int loses nothing.
int Descending(LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b - a); }

TEST_F(TreeTest, SortingKeepsEveryChildWhateverTheComparisonSays) {
    HWND tree = MakeTree();
    HTREEITEM parent = Insert(tree, L"parent");
    for (int i = 0; i < 40; ++i) Insert(tree, std::to_wstring(i), parent, TVI_LAST, i);
    // The first child, "0", gets five children of its own, which makes 1 + 40 + 5 = 46 items in
    // all.
    HTREEITEM grand = Next(tree, TVGN_CHILD, parent);
    for (int i = 0; i < 5; ++i) Insert(tree, L"g" + std::to_wstring(i), grand, TVI_LAST, i);
    // Both comparisons run on the same tree, so the second starts from the order the first one
    // left.
    for (PFNTVCOMPARE compare : {PFNTVCOMPARE{Random}, PFNTVCOMPARE{Cycle}}) {
        TVSORTCB sort;
        sort.hParent = parent;
        sort.lpfnCompare = compare;
        sort.lParam = 5;
        EXPECT_TRUE(SendMessage(tree, TVM_SORTCHILDRENCB, TRUE, reinterpret_cast<LPARAM>(&sort)));
        std::vector<LPARAM> seen;
        for (HTREEITEM i = Next(tree, TVGN_CHILD, parent); i; i = Next(tree, TVGN_NEXT, i))
            seen.push_back(Data(tree, i));
        // The order after such a sort is not specified, so the data is put in order before
        // comparing. Equality with 0 to 39 then shows that no child was lost and none appears
        // twice.
        std::sort(seen.begin(), seen.end());
        std::vector<LPARAM> all(40);
        std::iota(all.begin(), all.end(), 0);
        EXPECT_EQ(seen, all);
        EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 46);
    }
    // A real order sorts, recursing into the grandchildren; stable for equal keys.
    TVSORTCB sort;
    sort.hParent = parent;
    sort.lpfnCompare = Descending;
    SendMessage(tree, TVM_SORTCHILDRENCB, TRUE, reinterpret_cast<LPARAM>(&sort));
    EXPECT_EQ(Data(tree, Next(tree, TVGN_CHILD, parent)), 39);
    // The handle taken before the sorts still names the same item, although that item has moved
    // from first place to last.
    EXPECT_EQ(Labels(tree, grand), (std::vector<std::wstring>{L"g4", L"g3", L"g2", L"g1", L"g0"}));
    sort.lpfnCompare = nullptr;
    EXPECT_FALSE(SendMessage(tree, TVM_SORTCHILDRENCB, FALSE, reinterpret_cast<LPARAM>(&sort)));
}

TEST_F(TreeTest, RowsScrollWithTheBarWheelAndKeys) {
    HWND tree = MakeTree(TVS_HASBUTTONS | WS_VSCROLL, 200, 100);  // five rows of 20
    std::vector<HTREEITEM> items;
    for (int i = 0; i < 30; ++i) items.push_back(Insert(tree, L"row " + std::to_wstring(i)));
    Pump();
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    GetScrollInfo(tree, SB_VERT, &info);
    // The range counts rows from 0, so 30 rows end at 29. With a page of 5 the highest top row is
    // 29 - 5 + 1 = 25, which End reaches below.
    EXPECT_EQ(info.nMax, 29);
    EXPECT_EQ(info.nPage, 5u);
    EXPECT_EQ(SendMessage(tree, TVM_GETVISIBLECOUNT, 0, 0), 5);
    SetFocus(tree);
    Press(VK_END);
    EXPECT_EQ(Next(tree, TVGN_FIRSTVISIBLE), items[25]);
    // Row 29 is four rows below the top one: (29 - 25) * 20 = 80.
    EXPECT_EQ(ItemRect(tree, items[29], false).top, 80);
    InjectMouse(tree, 50, 50, WM_MOUSEWHEEL, WHEEL_DELTA);
    Pump();
    // One notch away from the user scrolls up three rows: 25 - 3 = 22.
    EXPECT_EQ(Next(tree, TVGN_FIRSTVISIBLE), items[22]);
    SendMessage(tree, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(Next(tree, TVGN_FIRSTVISIBLE), items[0]);
    SendMessage(tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(items[10]));
    EXPECT_EQ(Next(tree, TVGN_FIRSTVISIBLE), items[10]);
    // Row 3 lies above the view, which then moves only as far as needed and leaves it as the top
    // row.
    SendMessage(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(items[3]));
    EXPECT_EQ(Next(tree, TVGN_FIRSTVISIBLE), items[3]);
    // Deleting rows pulls the view back so no empty rows show at the end.
    for (int i = 29; i >= 5; --i) SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(items[i]));
    Pump();
    EXPECT_EQ(Next(tree, TVGN_FIRSTVISIBLE), items[0]);
}

// A tree whose subclass paints it into a memory DC first and adds its own marks, as
// double-buffered trees do.
WNDPROC g_treeProc = nullptr;
// Messages other than WM_PAINT pass straight to the tree's own procedure in g_treeProc. A paint is
// drawn by that procedure into a bitmap, gets the mark on top and reaches the window in one copy.
// As g_treeProc is a single global, it serves one subclassed tree at a time.
LRESULT DoubleBufferedTree(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_PAINT) return CallWindowProc(g_treeProc, hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    // BeginPaint also marks the window as painted; without it WM_PAINT would keep coming back.
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    HDC memory = CreateCompatibleDC(dc);
    // Made from the window's DC because a new memory DC holds a monochrome bitmap, and one
    // compatible with that would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The DC in wParam tells the tree to draw there and not to begin a paint of its own.
    CallWindowProc(g_treeProc, hwnd, WM_PAINT, static_cast<WPARAM>(memory), 0);
    HBRUSH mark = CreateSolidBrush(RGB(255, 0, 0));
    // The top right 10 by 10 pixels; in a tree 150 wide that is x from 140 to 149.
    RECT corner{client.right - 10, 0, client.right, 10};
    FillRect(memory, &corner, mark);
    DeleteObject(mark);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    // The bitmap has to be out of the DC before it can be deleted, so the old one goes back first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(hwnd, &ps);
    return 0;
}

TEST_F(TreeTest, ASubclassPaintsTheTreeDoubleBuffered) {
    const DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES;
    HWND plain = MakeTree(style, 150, 120);
    // Placed at x = 200, clear of the plain tree that ends at 160, and otherwise given the same
    // style, size and row height, so that the pictures can be compared pixel by pixel.
    HWND buffered = Control(WC_TREEVIEW, L"", style, 200, 10, 150, 120, 1070);
    SendMessage(buffered, TVM_SETITEMHEIGHT, 20, 0);
    // The call returns the procedure it replaces. It has to be stored before the next message
    // reaches the tree, since DoubleBufferedTree forwards through it.
    g_treeProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(buffered, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DoubleBufferedTree)));
    for (HWND tree : {plain, buffered}) {
        HTREEITEM a = Insert(tree, L"a");
        Insert(tree, L"a1", a);
        Insert(tree, L"b");
        SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(a));
    }
    InvalidateRect(plain, nullptr, FALSE);
    InvalidateRect(buffered, nullptr, FALSE);
    Pump();
    // Everything but the subclass's own mark is the tree's picture.
    const RECT body{0, 10, 150, 120};
    EXPECT_TRUE(px::ui_testing::WindowPixels(plain, body).colours ==
                px::ui_testing::WindowPixels(buffered, body).colours);
    EXPECT_EQ(px::ui_testing::WindowPixel(buffered, 145, 5), RGB(255, 0, 0));
    // Equal pictures alone would also pass if neither tree drew its buttons and lines, so the area
    // left of the labels in the three rows must hold some grey.
    EXPECT_GT(px::ui_testing::WindowPixels(buffered, RECT{0, 0, 40, 60}).Count(GetSysColor(COLOR_GRAYTEXT)),
              0);
    DestroyWindow(buffered);
}

// TVS_TRACKSELECT: the label under the mouse looks like a link (underlined, in the hot-light
// colour) until the mouse moves to another item, off the items or out of the tree; without the
// style no label ever does.
TEST_F(TreeTest, TrackSelectMarksTheLabelUnderTheMouse) {
    for (const bool track : {true, false}) {
        SCOPED_TRACE(track);
        HWND tree = MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT | (track ? TVS_TRACKSELECT : 0));
        HTREEITEM one = Insert(tree, L"Camera one");
        HTREEITEM two = Insert(tree, L"Camera two");
        Insert(tree, L"Camera three");
        Pump();
        // Counts inside the label's rectangle only, so each item is judged by itself.
        const auto hotPixels = [&](HTREEITEM item) {
            return px::ui_testing::WindowPixels(tree, ItemRect(tree, item))
                .Count(GetSysColor(COLOR_HOTLIGHT));
        };
        const auto moveTo = [&](HWND window, POINT pt) {
            InjectMouse(window, pt.x, pt.y, WM_MOUSEMOVE);
            // The move has to be handled and the label repainted before the pixels are read.
            Pump();
        };
        const int hot = track ? 20 : 0;  // the underline alone is wider than that
        EXPECT_EQ(hotPixels(one) + hotPixels(two), 0);
        moveTo(tree, LabelPoint(tree, one));
        EXPECT_GE(hotPixels(one), hot);
        EXPECT_EQ(hotPixels(two), 0);
        moveTo(tree, LabelPoint(tree, two));
        EXPECT_EQ(hotPixels(one), 0);
        EXPECT_GE(hotPixels(two), hot);
        // Three rows of 20 end at y = 60, so 150 is still inside the tree but on no item.
        moveTo(tree, POINT{LabelPoint(tree, two).x, 150});  // below the last item
        EXPECT_EQ(hotPixels(two), 0);
        moveTo(tree, LabelPoint(tree, two));
        // The tree covers 10 to 210 both ways, so this point belongs to the parent. The move just
        // before it makes the label hot again, or there would be nothing to clear.
        moveTo(parent_, POINT{300, 250});  // out of the tree
        EXPECT_EQ(hotPixels(two), 0);
        // A hot item may go away under the mouse.
        moveTo(tree, LabelPoint(tree, two));
        SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(two));
        Pump();
        // The tree must have let go of the deleted item by now, as this move changes the hot item
        // from it to another.
        moveTo(tree, LabelPoint(tree, one));
        EXPECT_GE(hotPixels(one), hot);
        DestroyWindow(tree);
    }
}

TEST_F(TreeTest, Pictures) {
    HWND tree = MakeTree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES | TVS_SHOWSELALWAYS,
                         180, 160);
    HTREEITEM group = Insert(tree, L"Group");
    HTREEITEM one = Insert(tree, L"Camera 1", group);
    HTREEITEM two = Insert(tree, L"Camera 2", group);
    // Camera 2 stays collapsed, so it shows a button while its child takes no row. Four rows are
    // visible.
    Insert(tree, L"Camera 3", two);
    HTREEITEM other = Insert(tree, L"Other group");
    Insert(tree, L"hidden", other);
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(group));
    TVITEMW check;
    check.mask = TVIF_STATE;
    check.hItem = one;
    check.state = INDEXTOSTATEIMAGEMASK(2);
    // Limits the change to the check box, so the item's other state flags stay as they are.
    check.stateMask = TVIS_STATEIMAGEMASK;
    SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&check));
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(one));
    SetFocus(tree);
    Pump();
    std::vector<RECT> mask;
    for (HTREEITEM i : {group, one, two, other}) mask.push_back(ItemRect(tree, i));
    // Takes 1 pixel off the left and right and 2 off the top and bottom, so a rectangle 20 high
    // becomes 16 and its border stays outside the mask.
    for (RECT& r : mask) InflateRect(&r, -1, -2);  // text only, the highlight and focus stay
    // The selection's highlight shows under its label.
    const RECT selected = ItemRect(tree, one);
    EXPECT_GT(px::ui_testing::WindowPixels(tree, selected).Count(GetSysColor(COLOR_HIGHLIGHT)), 20);
    ExpectGolden(tree, "tree_view", mask);
    // A drop target takes the highlight; the insert mark is a line above its item.
    SendMessage(tree, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(other));
    // FALSE puts the mark before the item, TRUE would put it after.
    SendMessage(tree, TVM_SETINSERTMARK, FALSE, reinterpret_cast<LPARAM>(two));
    Pump();
    // The caret has not moved from this item, but its label loses the highlight while another is
    // the drop target.
    EXPECT_EQ(px::ui_testing::WindowPixels(tree, selected).Count(GetSysColor(COLOR_HIGHLIGHT)), 0);
    EXPECT_GT(px::ui_testing::WindowPixels(tree, ItemRect(tree, other)).Count(GetSysColor(COLOR_HIGHLIGHT)),
              20);
    const RECT twoRow = ItemRect(tree, two);
    // The mark runs along the top edge of the row, so a point 10 pixels into the label on its
    // first line is black.
    EXPECT_EQ(px::ui_testing::WindowPixel(tree, twoRow.left + 10, twoRow.top), RGB(0, 0, 0));
    // The same mask still fits because neither the drop target nor the mark moves a row.
    ExpectGolden(tree, "tree_view_drop", mask);
}

}  // namespace
