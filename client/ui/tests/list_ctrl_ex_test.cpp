// The check-box list: column sorts by number, address and text in alternating directions with
// header arrows, the header's check-all box, and records that go with their rows (LeakSanitizer
// reports any that stay).
#include "list_ctrl_ex.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit_test.h"

namespace {

using ui_test::RecordingWnd;

// Two lists can share one parent window. The direction of the next sort is the global
// g_bNextSortAscending, not a member of either list, so it outlives a test and the fixture has to
// reset it.
class ListCtrlExTest : public ui_test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        CreateRecorder(parent_);
        // Expected orders and arrows count on the first sort of a test being ascending.
        g_bNextSortAscending = true;
    }
    void TearDown() override {
        // The handle is tested because few tests create other_, and one destroys list_ itself.
        // Child windows go before their parent.
        for (CListCtrlEx* list : {&list_, &other_})
            if (list->m_hWnd) list->DestroyWindow();
        parent_.DestroyWindow();
        g_bNextSortAscending = true;
        ToolkitTest::TearDown();
    }
    // A report list with its header box and two columns, at (x, 10).
    void Make(CListCtrlEx& list, int x) {
        // ASSERT_TRUE leaves only this helper when it fails; the calling test still runs on.
        ASSERT_TRUE(
            list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(x, 10, x + 180, 200), &parent_, 1376));
        list.CreateHeaderCheckBox();
        // ClickHeader depends on these widths: column 0 covers x 0 to 119 and column 1 x 120 to
        // 179, so its clicks at 60 and 150 hit the middle of each.
        list.InsertColumn(0, L"Address", LVCFMT_LEFT, 120);
        list.InsertColumn(1, L"Port", LVCFMT_LEFT, 60);
        Pump();
    }
    // Each text goes in at the current row count, so the rows keep the order given and follow
    // those already there.
    static void Fill(CListCtrlEx& list, const std::vector<std::wstring>& texts) {
        for (const auto& text : texts) list.InsertSortItem(list.GetItemCount(), text.c_str());
    }
    // Reads from the top row down, so the result shows the order the last sort left.
    static std::vector<std::wstring> Column(const CListCtrlEx& list, int column = 0) {
        std::vector<std::wstring> texts;
        for (int row = 0; row < list.GetItemCount(); ++row) texts.emplace_back(list.GetItemText(row, column));
        return texts;
    }
    // Gives HDF_SORTUP, HDF_SORTDOWN or 0 for no arrow; the mask drops the other format bits, such
    // as the alignment.
    static int Arrow(CListCtrlEx& list, int column) {
        HDITEM item{};
        item.mask = HDI_FORMAT;
        list.GetHeaderCtrl()->GetItem(column, &item);
        return item.fmt & (HDF_SORTUP | HDF_SORTDOWN);
    }
    // A click on a column's header, as the user makes it.
    void ClickHeader(CListCtrlEx& list, int column) {
        Click(list.GetHeaderCtrl()->m_hWnd, column == 0 ? 60 : 150, 8);
    }

    RecordingWnd parent_{{}};
    CListCtrlEx list_;
    CListCtrlEx other_;
};

TEST_F(ListCtrlExTest, ColumnsSortByNumberAddressOrTextBothWays) {
    // The third text of its case is this number plus one behind three zeros. It must come last,
    // which takes a comparison that skips leading zeros and never converts to a built-in integer.
    const std::wstring forty = L"1234567890123456789012345678901234567890";
    const struct {
        const char* name;
        std::vector<std::wstring> texts;
        std::vector<std::wstring> ascending;
    } cases[] = {
        {"numbers", {L"10", L"9", L"100", L"0"}, {L"0", L"9", L"10", L"100"}},
        {"the empty text is a number", {L"5", L"", L"3"}, {L"", L"3", L"5"}},
        {"addresses",
         {L"192.168.1.10", L"192.168.1.9", L"10.0.0.1", L"9.0.0.99"},
         {L"9.0.0.99", L"10.0.0.1", L"192.168.1.9", L"192.168.1.10"}},
        {"words and numbers", {L"abc", L"10", L"9"}, {L"9", L"10", L"abc"}},
        {"40 digits, beyond any integer",
         {forty, L"999999999999", L"000" + forty.substr(0, 39) + L"1"},
         {L"999999999999", forty, L"000" + forty.substr(0, 39) + L"1"}},
        {"not an address", {L"9.0.0.999", L"10.0.0.1"}, {L"10.0.0.1", L"9.0.0.999"}},
    };
    Make(list_, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list_.DeleteAllSortItems();
        Fill(list_, c.texts);
        list_.SortByColumn(0);
        EXPECT_EQ(Column(list_), c.ascending);
        list_.SortByColumn(0);
        // No two texts in a case are equal, so descending is the exact reverse.
        EXPECT_EQ(Column(list_), std::vector<std::wstring>(c.ascending.rbegin(), c.ascending.rend()));
    }
}

TEST_F(ListCtrlExTest, MixedKindsInAColumnKeepEveryRowWithItsRecordAndCheck) {
    Make(list_, 10);
    Fill(list_, {L"b", L"7", L"10.0.0.2", L"", L"1.2.3.999", L"10.0.0.1", L"a", L"0042"});
    for (int row = 0; row < list_.GetItemCount(); ++row) {
        // Second column, record and check all derive from the inserted row, so each can be matched
        // to its text after the sort.
        list_.SetItemText(row, 1, list_.GetItemText(row, 0));
        list_.GetSortItem(row)->m_dwData = static_cast<DWORD_PTR>(row + 1);
        list_.SetCheck(row, row % 2);
    }
    list_.SortByColumn(0);
    std::vector<std::wstring> texts = Column(list_);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"", L"0042", L"1.2.3.999", L"10.0.0.1", L"10.0.0.2", L"7",
                                                L"a", L"b"}));
    const std::vector<std::wstring> inserted = {L"b",         L"7",        L"10.0.0.2", L"",
                                                L"1.2.3.999", L"10.0.0.1", L"a",        L"0042"};
    for (int row = 0; row < list_.GetItemCount(); ++row) {
        const std::wstring text(list_.GetItemText(row, 0));
        EXPECT_EQ(std::wstring(list_.GetItemText(row, 1)), text) << "the row moved whole";
        // The texts are unique, so the text leads back to the inserted row: "a" was row 6, hence
        // record 7 and no check.
        const auto original = std::find(inserted.begin(), inserted.end(), text) - inserted.begin();
        EXPECT_EQ(list_.GetSortItem(row)->m_dwData, static_cast<DWORD_PTR>(original + 1));
        EXPECT_EQ(list_.GetCheck(row), original % 2);
    }
}

TEST_F(ListCtrlExTest, DirectionsAlternateAcrossListsWithTheArrowOnTheSortedColumn) {
    Make(list_, 10);
    // The first list ends at x = 190, so the two do not overlap and each click reaches its own
    // header.
    Make(other_, 200);
    for (CListCtrlEx* list : {&list_, &other_}) Fill(*list, {L"2", L"1", L"3"});
    ClickHeader(list_, 0);
    EXPECT_EQ(Column(list_), (std::vector<std::wstring>{L"1", L"2", L"3"}));
    EXPECT_EQ(Arrow(list_, 0), HDF_SORTUP);
    ClickHeader(other_, 0);
    EXPECT_EQ(Column(other_), (std::vector<std::wstring>{L"3", L"2", L"1"})) << "the other list's turn";
    EXPECT_EQ(Arrow(other_, 0), HDF_SORTDOWN);
    // Third sort overall, so ascending again, although this list's own last sort was ascending
    // too.
    ClickHeader(list_, 1);
    EXPECT_EQ(Arrow(list_, 0), 0) << "only the sorted column has an arrow";
    EXPECT_EQ(Arrow(list_, 1), HDF_SORTUP);
}

TEST_F(ListCtrlExTest, AHeaderClickOnAnEmptyListOnlyTurnsTheArrow) {
    Make(list_, 10);
    ClickHeader(list_, 1);
    EXPECT_EQ(Arrow(list_, 1), HDF_SORTUP);
    EXPECT_FALSE(g_bNextSortAscending);
    // A column of -1 is ignored altogether: neither the arrow nor the next direction changes.
    list_.SortByColumn(-1);
    EXPECT_EQ(Arrow(list_, 1), HDF_SORTUP);
    EXPECT_FALSE(g_bNextSortAscending);
}

TEST_F(ListCtrlExTest, TheHeaderBoxChecksAllAndFollowsTheRowsAtEachRelease) {
    Make(list_, 10);
    EXPECT_EQ(list_.GetExtendedStyle(),
              static_cast<DWORD>(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT));
    ASSERT_NE(list_.m_chkAll.m_hWnd, 0u);
    CRect box;
    list_.m_chkAll.GetWindowRect(&box);
    list_.GetHeaderCtrl()->ScreenToClient(&box);
    EXPECT_EQ(box, CRect(4, 2, 22, 20));

    // An empty list: a click in it checks the box.
    Click(list_.m_hWnd, 90, 150);
    EXPECT_TRUE(list_.m_bAllChecked);
    EXPECT_EQ(list_.m_chkAll.GetCheck(), BST_CHECKED);

    Fill(list_, {L"a", L"b", L"c"});
    // This click changes no row, as x = 90 is far right of the row boxes; its release makes the
    // list compare the header box with its rows.
    Click(list_.m_hWnd, 90, 150);
    EXPECT_FALSE(list_.m_bAllChecked) << "rows unchecked";
    Click(list_.m_chkAll.m_hWnd, 8, 8);
    EXPECT_TRUE(list_.m_bAllChecked);
    EXPECT_EQ(list_.m_chkAll.GetCheck(), BST_CHECKED);
    for (int row = 0; row < 3; ++row) EXPECT_TRUE(list_.GetCheck(row)) << row;

    // Unchecking a row's box clears the header box at the release.
    CRect row;
    list_.GetItemRect(1, &row, LVIR_BOUNDS);
    Mouse(list_.m_hWnd, row.left + 10, row.CenterPoint().y, WM_LBUTTONDOWN);
    EXPECT_FALSE(list_.GetCheck(1));
    // Between press and release the header state still lags behind the row.
    EXPECT_TRUE(list_.m_bAllChecked);
    Mouse(list_.m_hWnd, row.left + 10, row.CenterPoint().y, WM_LBUTTONUP);
    EXPECT_FALSE(list_.m_bAllChecked);
    EXPECT_EQ(list_.m_chkAll.GetCheck(), BST_UNCHECKED);
}

TEST_F(ListCtrlExTest, RecordsGoWithTheirRowsEveryWayAndWhatHangsOnThemStays) {
    auto owned = std::make_unique<std::string>("the caller's entry");
    Make(list_, 10);
    // An index past the end appends, so the record must go by the returned row 0, not the
    // requested 40.
    const int past = list_.InsertSortItem(40, L"appended");
    EXPECT_EQ(past, 0);
    ASSERT_NE(list_.GetSortItem(past), nullptr) << "the record is on the row that was made";
    Fill(list_, {L"a", L"b", L"c", L"d"});
    // The record holds a bare pointer that stays the caller's. Were it freed with the row, the
    // last check would read freed memory and owned would free it twice.
    list_.GetSortItem(1)->m_dwData = reinterpret_cast<DWORD_PTR>(owned.get());
    EXPECT_TRUE(list_.DeleteItem(1));
    EXPECT_FALSE(list_.DeleteItem(9));
    list_.DeleteAllItems();
    EXPECT_EQ(list_.GetItemCount(), 0);
    Fill(list_, {L"e", L"f"});
    list_.DeleteAllSortItems();
    Fill(list_, {L"g", L"h"});
    // A row whose item data the caller replaced has no record; its record goes all the same.
    list_.SetItemData(0, 7);
    // The 7 must be recognised as no record rather than followed as a pointer, also by the sort
    // below.
    EXPECT_EQ(list_.GetSortItem(0), nullptr);
    list_.SortByColumn(0);
    // Two rows are still present, so destroying the window has to release their records.
    list_.DestroyWindow();
    {
        CListCtrlEx alive;
        ASSERT_TRUE(alive.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 50, 50), &parent_, 2));
        alive.InsertColumn(0, L"x");
        alive.InsertSortItem(0, L"y");
    }  // the object goes with its window and rows
    EXPECT_EQ(*owned, "the caller's entry");
}

TEST_F(ListCtrlExTest, TheDeviceListsRowsAreEmptyWithImageZeroAndARecordWithoutDevice) {
    CListViewEx devices;
    ASSERT_TRUE(devices.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 100), &parent_, 3));
    devices.InsertColumn(0, L"Kind");
    EXPECT_EQ(devices.InsertSortItem(5), 0);
    // Inserting at 0 pushes the first row down, so the checks on row 1 look at the one requested
    // at index 5.
    EXPECT_EQ(devices.InsertSortItem(0), 0);
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = 1;
    ASSERT_TRUE(devices.GetItem(&item));
    EXPECT_EQ(item.iImage, 0);
    EXPECT_EQ(std::wstring(devices.GetItemText(1, 0)), L"");
    ASSERT_NE(devices.GetSortItem(1), nullptr);
    EXPECT_EQ(devices.GetSortItem(1)->m_pDevice, nullptr);
    EXPECT_TRUE(devices.GetSortItem(1)->m_strText.IsEmpty());
}

}  // namespace
