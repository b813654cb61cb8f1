// The control objects over the layer's controls: the members with logic of their own (text
// buffers, selection walks, check boxes of list items, sorting, image lists from bitmaps) and
// owner-drawn buttons drawn by their own object.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "px_mfc_testing/framework_test.h"
#include "px_ui_testing/pixel_checks.h"
#include "resources/resource.h"

namespace px::mfc::test {
namespace {

// Fills its face with a colour per state and logs the states it was drawn in.
class CDrawnButton : public CButton {
public:
    // Each drawing adds a line of control id and pressed flag, so "DrawItem 1032 1" means control
    // 1032 drawn while pressed. The comparison with 0 turns the state bit into the flag the tests
    // match.
    void DrawItem(LPDRAWITEMSTRUCT item) override {
        Calls().Add("DrawItem", item->CtlID, (item->itemState & ODS_SELECTED) != 0);
        CDC* dc = CDC::FromHandle(item->hDC);
        dc->FillSolidRect(&item->rcItem, (item->itemState & ODS_SELECTED) ? RGB(200, 0, 0) : RGB(0, 0, 200));
    }
};

class CControlsDlg : public CDialog {
public:
    CControlsDlg() : CDialog(IDD_CONTROLS) {}
    CButton m_button;
    CButton m_check;
    CStatic m_label;
    CEdit m_edit;
    CComboBox m_combo;
    CListCtrl m_list;
    CProgressCtrl m_progress;
    CDrawnButton m_drawn;
    CBitmapButton m_picture;

protected:
    // Each entry binds a member to its control and carries no value. The members have windows once
    // Create has run this exchange; before that they are empty objects.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, IDC_BUTTON, m_button);
        DDX_Control(pDX, IDC_CHECK, m_check);
        DDX_Control(pDX, IDC_LABEL, m_label);
        DDX_Control(pDX, IDC_EDIT, m_edit);
        DDX_Control(pDX, IDC_COMBO, m_combo);
        DDX_Control(pDX, IDC_LIST, m_list);
        DDX_Control(pDX, IDC_PROGRESS, m_progress);
        DDX_Control(pDX, IDC_OWNER_DRAWN, m_drawn);
        DDX_Control(pDX, IDC_PICTURE_BUTTON, m_picture);
    }
};

class ControlsTest : public FrameworkTest {
protected:
    // The pump handles the messages that showing the dialog raised, among them first paintings
    // that may log a DrawItem. Clearing the log after it lets a test see just its own entries.
    void SetUp() override {
        FrameworkTest::SetUp();
        ASSERT_TRUE(dlg_.Create(IDD_CONTROLS, nullptr));
        dlg_.ShowWindow(SW_SHOW);
        Pump();
        Calls().Clear();
    }
    // The dialog's window goes first, while the base fixture is still set up and dlg_ still
    // exists.
    void TearDown() override {
        dlg_.DestroyWindow();
        FrameworkTest::TearDown();
    }

    CControlsDlg dlg_;
};

TEST_F(ControlsTest, ListItemsTextsChecksAndSelection) {
    CListCtrl& list = dlg_.m_list;
    EXPECT_EQ(list.InsertColumn(0, L"File Name", LVCFMT_LEFT, 200), 0);
    EXPECT_EQ(list.InsertColumn(1, L"Status", LVCFMT_LEFT, 80), 1);
    // The present extended styles are read and kept, with the two new ones added. The check boxes
    // must be on before GetCheck and SetCheck mean anything.
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    const CString longName(L'x', 700);  // longer than the first buffer GetItemText tries
    for (int i = 0; i < 5; ++i) {
        CString name;
        name.Format(L"file%d", i);
        EXPECT_EQ(list.InsertItem(i, i == 3 ? longName : name), i);
        // The data falls as the index rises: 40, 39, 38, 37, 36 for items 0 to 4. The sort below
        // depends on this.
        list.SetItemData(i, static_cast<DWORD_PTR>(40 - i));
    }
    list.SetItemText(2, 1, L"50%");
    EXPECT_EQ(list.GetItemText(2, 1), L"50%");
    EXPECT_EQ(list.GetItemText(3, 0), longName);
    EXPECT_EQ(list.GetItemText(9, 0), L"") << "no such item";

    EXPECT_FALSE(list.GetCheck(1));
    EXPECT_TRUE(list.SetCheck(1));
    EXPECT_TRUE(list.GetCheck(1));
    list.SetCheck(1, FALSE);
    EXPECT_FALSE(list.GetCheck(1));

    // The state is given twice, as value and as mask. The mask limits the change to the selection
    // bit, so other state such as the check mark stays.
    for (int i : {0, 2, 4}) list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    std::vector<int> selected;
    // GetNextSelectedItem returns the item pos stands for and moves pos on, to null after the last
    // one. With nothing selected pos starts null and the loop body never runs.
    for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;)
        selected.push_back(list.GetNextSelectedItem(pos));
    EXPECT_EQ(selected, (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(list.GetSelectedCount(), 3);

    // Sorted by item data (40, 39, ... ascending): the order reverses.
    EXPECT_TRUE(list.SortItems(
        [](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(a) - static_cast<int>(b); }, 0));
    // The smallest data, 36, belonged to file4, which was inserted last and now comes first. Text
    // and data move together.
    EXPECT_EQ(list.GetItemText(0, 0), L"file4");
    EXPECT_EQ(list.GetItemData(0), 36u);

    // The structure starts uninitialised, so mask must name the fields in use before each call.
    // Reading the format first and adding HDF_SORTUP to it keeps the column's alignment bits.
    HDITEM header;
    header.mask = HDI_FORMAT;
    ASSERT_TRUE(list.GetHeaderCtrl()->GetItem(1, &header));
    header.fmt |= HDF_SORTUP;
    EXPECT_TRUE(list.GetHeaderCtrl()->SetItem(1, &header));
    // A second structure makes the flag come from the control and not from the copy that was just
    // written.
    HDITEM again;
    again.mask = HDI_FORMAT;
    list.GetHeaderCtrl()->GetItem(1, &again);
    EXPECT_TRUE(again.fmt & HDF_SORTUP);
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);

    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetItemCount(), 4);
}

TEST_F(ControlsTest, ComboEditButtonAndProgressMembers) {
    CComboBox& combo = dlg_.m_combo;
    EXPECT_EQ(combo.AddString(L"MP4"), 0);
    EXPECT_EQ(combo.AddString(L"AVI"), 1);
    // Inserting at 0 pushes the others down, giving MKV 0, MP4 1, AVI 2. The indexes below rely on
    // this order.
    EXPECT_EQ(combo.InsertString(0, L"MKV"), 0);
    combo.SetItemData(2, 0xAB);
    EXPECT_EQ(combo.GetItemData(2), 0xABu);
    // A start of -1 searches from the top. FindStringExact ignores case but needs the whole
    // string, so "avi" finds AVI while "AV" fails; FindString takes a prefix, and "M" meets MKV
    // first.
    EXPECT_EQ(combo.FindStringExact(-1, L"avi"), 2);
    EXPECT_EQ(combo.FindString(-1, L"M"), 0);
    EXPECT_EQ(combo.FindStringExact(-1, L"AV"), CB_ERR);
    CString text;
    combo.GetLBText(1, text);
    EXPECT_EQ(text, L"MP4");
    // Index 7 is past the three items. The string still holds "MP4" from the call before, so an
    // empty result shows that a failed read clears it.
    combo.GetLBText(7, text);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(combo.SetCurSel(2), 2);
    // DeleteString returns the number of items left, 3 - 1 = 2, not an index. AVI, the selected
    // item, moves from 2 to 1.
    EXPECT_EQ(combo.DeleteString(0), 2);
    EXPECT_EQ(combo.GetCurSel(), 1) << "the selection follows its item";
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);

    CEdit& edit = dlg_.m_edit;
    edit.SetWindowText(L"hello world");
    // An end of -1 means the end of the text, so the 11 characters of "hello world" give a
    // selection from 6 to 11.
    edit.SetSel(6, -1);
    int start = 0, end = 0;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 11);
    edit.LimitText(5);
    EXPECT_EQ(edit.GetLimitText(), 5u);
    edit.SetReadOnly();
    EXPECT_TRUE(edit.GetStyle() & ES_READONLY);

    dlg_.m_check.SetCheck(BST_CHECKED);
    EXPECT_EQ(dlg_.m_check.GetCheck(), BST_CHECKED);
    // The default style is set first and then taken back, so both directions are covered.
    // BS_TYPEMASK cuts away the style bits that don't belong to the button type.
    for (UINT style : {BS_DEFPUSHBUTTON, BS_PUSHBUTTON}) {
        dlg_.m_button.SetButtonStyle(style);
        EXPECT_EQ(dlg_.m_button.GetButtonStyle() & BS_TYPEMASK, style);
    }

    CProgressCtrl& progress = dlg_.m_progress;
    progress.SetRange32(10, 300);
    int low = 0, high = 0;
    progress.GetRange(low, high);
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 300);
    progress.SetPos(100);
    // SetPos returns the position before the call, hence 100. The new value 400 is cut to the
    // upper limit 300.
    EXPECT_EQ(progress.SetPos(400), 100);
    EXPECT_EQ(progress.GetPos(), 300) << "kept in range";
}

TEST_F(ControlsTest, ImageListsFromBitmapResources) {
    CImageList images;
    ASSERT_TRUE(images.Create(IDB_BUTTON_UP, 10, 1, CLR_NONE));
    EXPECT_EQ(images.GetImageCount(), 2) << "a 20-pixel bitmap in images 10 wide";
    EXPECT_FALSE(images.Create(IDB_BUTTON_UP, 10, 1, CLR_NONE)) << "already made";
    CImageList missing;
    EXPECT_FALSE(missing.Create(999, 10, 1, CLR_NONE));
    EXPECT_EQ(missing.GetSafeHandle(), 0u);

    // SetImageList returns the list that was set before, which is null the first time.
    EXPECT_EQ(dlg_.m_list.SetImageList(&images, LVSIL_SMALL), nullptr);
    EXPECT_EQ(dlg_.m_list.GetImageList(LVSIL_SMALL)->m_hImageList, images.m_hImageList);
    // The control outlives the local image list, which ends with this test while the dialog stays
    // until TearDown. Taking it off here leaves the control no handle to a list that is gone.
    dlg_.m_list.SetImageList(nullptr, LVSIL_SMALL);
}

TEST_F(ControlsTest, OwnerDrawnButtonsDrawThemselves) {
    // Invalidate marks the button for painting and UpdateWindow paints it at once, so the log and
    // the pixel can be read on the next lines without pumping messages.
    dlg_.m_drawn.Invalidate();
    dlg_.m_drawn.UpdateWindow();
    EXPECT_EQ(Calls().Last(), "DrawItem 1032 0");
    EXPECT_EQ(px::ui_testing::WindowPixel(dlg_.m_drawn.m_hWnd, 5, 5), RGB(0, 0, 200));
    // SetState changes just the pressed look; no click is made and no command is sent.
    dlg_.m_drawn.SetState(TRUE);
    dlg_.m_drawn.UpdateWindow();
    EXPECT_EQ(Calls().Last(), "DrawItem 1032 1");
    EXPECT_EQ(px::ui_testing::WindowPixel(dlg_.m_drawn.m_hWnd, 5, 5), RGB(200, 0, 0));
}

TEST_F(ControlsTest, BitmapButtonsShowTheirStatesPicture) {
    CBitmapButton& button = dlg_.m_picture;
    // The pictures are given in the order up, down, focus, disabled. The colours checked below are
    // green, red, blue and grey in that same order.
    ASSERT_TRUE(button.LoadBitmaps(IDB_BUTTON_UP, IDB_BUTTON_DOWN, IDB_BUTTON_FOCUS, IDB_BUTTON_DISABLED));
    EXPECT_FALSE(CBitmapButton().LoadBitmaps(IDB_BUTTON_UP, 999)) << "a missing picture is reported";
    button.SizeToContent();
    CRect rect;
    button.GetWindowRect(&rect);
    EXPECT_EQ(rect.Size(), CSize(20, 20));
    // Repaints the button at once and reads the pixel at its middle, since the button is 20 by 20
    // after SizeToContent.
    const auto shown = [&] {
        button.Invalidate();
        button.UpdateWindow();
        return px::ui_testing::WindowPixel(button.m_hWnd, 10, 10);
    };
    EXPECT_EQ(shown(), RGB(0, 0xA0, 0));
    button.SetState(TRUE);
    EXPECT_EQ(shown(), RGB(0xA0, 0, 0));
    button.SetState(FALSE);
    button.SetFocus();
    EXPECT_EQ(shown(), RGB(0, 0, 0xA0));
    // The focus leaves the button before it is disabled, so the grey picture is checked without a
    // focused state mixed in.
    dlg_.m_edit.SetFocus();
    button.EnableWindow(FALSE);
    EXPECT_EQ(shown(), RGB(0x80, 0x80, 0x80));
}

// A bar that frees its entry buttons (objects and windows) in its WM_DESTROY, as tool and menu
// bars do; each entry tells when its window is through.
class CEntryButton : public CButton {
public:
    explicit CEntryButton(int id) : id_(id) {}

protected:
    void PostNcDestroy() override { Calls().Add("EntryGone", id_); }

private:
    int id_;
};

class CEntryBar : public CWnd {
public:
    // Owns the button objects, while their windows are children of the bar. The two lifetimes are
    // ended separately in OnDestroy.
    std::vector<std::unique_ptr<CEntryButton>> entries;

protected:
    // The windows are destroyed while their objects are still whole, so each PostNcDestroy
    // override runs and logs. Clearing the vector first would leave the windows to the base
    // destructor, where the override is no longer reached.
    afx_msg void OnDestroy() {
        CWnd::OnDestroy();
        for (auto& entry : entries) entry->DestroyWindow();
        entries.clear();
        Calls().Add("BarDestroyed");
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEntryBar, CWnd)
ON_WM_DESTROY()
END_MESSAGE_MAP()

// The entries' buttons end while the bar's WM_DESTROY runs: the controls get their
// WM_NCDESTROY and free what they keep (the leak checker tells when they do not).
TEST_F(FrameworkTest, ButtonsFreedFromTheirBarsWmDestroyEndThere) {
    CWnd frame;
    ASSERT_TRUE(
        frame.CreateEx(0, AfxRegisterWndClass(0), L"Frame", WS_POPUP, CRect(0, 0, 300, 100), nullptr, 0));
    CEntryBar bar;
    ASSERT_TRUE(bar.Create(nullptr, L"Bar", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 30), &frame, 1));
    std::vector<HWND> buttons;
    for (int id = 1; id <= 3; ++id) {
        auto entry = std::make_unique<CEntryButton>(id);
        ASSERT_TRUE(entry->Create(L"Entry", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                                  CRect(60 * id, 0, 60 * id + 50, 20), &bar, static_cast<UINT>(id)));
        // The handle is copied before the move, which leaves entry empty. The copies also outlast
        // the objects, so the windows can be checked at the end.
        buttons.push_back(entry->m_hWnd);
        bar.entries.push_back(std::move(entry));
    }
    Calls().Clear();
    // A parent gets WM_DESTROY before its children are destroyed, so the bar still finds its three
    // buttons alive and frees them in vector order, then logs itself.
    frame.DestroyWindow();
    EXPECT_EQ(Calls().Lines(),
              (std::vector<std::string>{"EntryGone 1", "EntryGone 2", "EntryGone 3", "BarDestroyed"}));
    for (HWND button : buttons) EXPECT_FALSE(::IsWindow(button));
    EXPECT_EQ(bar.m_hWnd, HWND{});
}

}  // namespace
}  // namespace px::mfc::test
