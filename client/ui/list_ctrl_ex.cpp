/*
 * Gives each row inserted through InsertRow a heap record, stored as the row's item data and owned
 * by the list, and sorts rows by text copied into those records. Deletions are caught as window
 * messages, so a record is freed along with its row. A sort first copies one column into the
 * records, then the comparison callbacks read only them. The check-box list also keeps a box in
 * its header in step with the boxes of its rows.
 */
#include "list_ctrl_ex.h"

#include <cwchar>
#include <vector>

#include "common/helpers.h"

// Shared by all check-box lists and columns: SortByColumn flips it after each use, whichever list
// or column was sorted.
bool g_bNextSortAscending = true;

namespace {

// Negative, 0 or positive: two digit strings by their value, whatever their length (leading
// zeros dropped, then the longer is larger, then digit by digit). The empty text is 0.
int CompareDigitStrings(LPCWSTR a, LPCWSTR b) {
    while (*a == L'0') ++a;
    while (*b == L'0') ++b;
    // "007" and "12" become "7" and "12", so the shorter is smaller. Nothing is converted to an
    // integer, so long numbers cannot overflow.
    const size_t lengthA = std::wcslen(a), lengthB = std::wcslen(b);
    if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
    const int digits = std::wcscmp(a, b);
    return (digits > 0) - (digits < 0);
}

}  // namespace

// ---- records owned by the list ------------------------------------------------------------------

CSortItemList::~CSortItemList() { FreeAll(); }

// Takes ownership of the record even when the insertion fails, so the caller must not delete it.
// It is registered first, because Free deletes only what it finds in the set.
int CSortItemList::InsertRow(LVITEM& item, CSortItemBase* record) {
    records_.insert(record);
    item.mask |= LVIF_PARAM;
    item.lParam = reinterpret_cast<LPARAM>(record);
    const int row = InsertItem(&item);
    if (row < 0) Free(item.lParam);
    return row;
}

CSortItemList::CSortItemBase* CSortItemList::RecordOf(int nItem) const {
    const LPARAM data = static_cast<LPARAM>(GetItemData(nItem));
    // Item data is checked against the set before it is used as a pointer; a row added some other
    // way yields null.
    return Owns(data) ? reinterpret_cast<CSortItemBase*>(data) : nullptr;
}

void CSortItemList::Free(LPARAM lParam) {
    auto* record = reinterpret_cast<CSortItemBase*>(lParam);
    // The erase succeeds once per record, so foreign item data or a second call deletes nothing.
    if (records_.erase(record)) delete record;
}

void CSortItemList::FreeAll() {
    // The rows are not touched: their item data dangles afterwards, so no row's record may be read
    // again.
    for (CSortItemBase* record : records_) delete record;
    records_.clear();
}

LRESULT CSortItemList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case LVM_DELETEITEM: {
            // Read before the base call, since the row is gone after it. The record is freed only
            // on success, so a refused deletion keeps it and a handler notified during the
            // deletion can still read it.
            const LPARAM data = static_cast<LPARAM>(GetItemData(static_cast<int>(wParam)));
            const LRESULT deleted = CListCtrl::WindowProc(message, wParam, lParam);
            if (deleted) Free(data);
            return deleted;
        }
        case LVM_DELETEALLITEMS: {
            // All item data is gathered up front for the same reason: afterwards no row is left to
            // ask.
            std::vector<LPARAM> data;
            for (int row = 0, rows = GetItemCount(); row < rows; ++row)
                data.push_back(static_cast<LPARAM>(GetItemData(row)));
            const LRESULT deleted = CListCtrl::WindowProc(message, wParam, lParam);
            if (deleted)
                for (LPARAM d : data) Free(d);
            return deleted;
        }
        case WM_NCDESTROY: {
            // The rows go with the window. The records are taken first: nothing of the object
            // is touched once the framework has let the window go.
            std::unordered_set<CSortItemBase*> records;
            // The swap leaves the member empty, so if the object is deleted during the base call
            // its destructor has no record to free twice.
            records.swap(records_);
            const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
            for (CSortItemBase* record : records) delete record;
            return result;
        }
        default: return CListCtrl::WindowProc(message, wParam, lParam);
    }
}

// ---- the check-box list ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CListCtrlEx, CSortItemList)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, &CListCtrlEx::OnColumnClick)
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void CListCtrlEx::CreateHeaderCheckBox() {
    if (CHeaderCtrl* header = GetHeaderCtrl()) {
        // BS_CHECKBOX does not toggle itself; the mark changes only through SetCheck, in
        // PreTranslateMessage and OnLButtonUp.
        if (!m_chkAll.Create(L"", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, CRect(4, 2, 22, 20), header,
                             IDC_LIST_CHECK_ALL))
            return;
    }
    SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
}

int CListCtrlEx::InsertSortItem(int nItem, LPCTSTR lpszText) {
    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = nItem;
    // The control copies the text on insertion, which is why the const_cast is acceptable.
    item.pszText = const_cast<LPTSTR>(lpszText ? lpszText : L"");
    item.iImage = -1;
    return InsertRow(item, new CSortItem);
}

// Reaches WindowProc as LVM_DELETEALLITEMS, where the records are freed.
void CListCtrlEx::DeleteAllSortItems() { DeleteAllItems(); }

int CListCtrlEx::CompareTexts(LPCWSTR a, LPCWSTR b) {
    // By value "9" comes before "10", while plain text would put "10" first. A pair of mixed kinds
    // falls through to the text comparison.
    if (IsDigitString(a) && IsDigitString(b)) return CompareDigitStrings(a, b);
    if (IsValidIPv4(a) && IsValidIPv4(b)) {
        const UINT addressA = IpStringToUInt(a), addressB = IpStringToUInt(b);
        // Subtracting would wrap: 1 - 3000000000 in 32 unsigned bits is 1294967297, which would
        // make the smaller address look larger.
        return (addressA > addressB) - (addressA < addressB);
    }
    const int text = std::wcscmp(a, b);
    return (text > 0) - (text < 0);
}

int CListCtrlEx::CompareAscending(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
    // The callback receives item data rather than row numbers, and lParamSort is the list that
    // SortByColumn passed.
    const auto* list = reinterpret_cast<const CListCtrlEx*>(lParamSort);
    // A row without a record of this list compares equal to every other.
    if (!list->Owns(lParam1) || !list->Owns(lParam2)) return 0;
    return CompareTexts(reinterpret_cast<const CSortItem*>(lParam1)->m_strText,
                        reinterpret_cast<const CSortItem*>(lParam2)->m_strText);
}

int CListCtrlEx::CompareDescending(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
    // Swapping the arguments reverses the order, while equal texts still give 0.
    return CompareAscending(lParam2, lParam1, lParamSort);
}

void CListCtrlEx::SortByColumn(int nColumn) {
    if (nColumn < 0) return;
    // Must come before SortItems: the callbacks see only the records, which still hold the text of
    // the previous sort, or none.
    for (int row = 0, rows = GetItemCount(); row < rows; ++row)
        if (CSortItem* record = GetSortItem(row)) record->m_strText = GetItemText(row, nColumn);
    const bool ascending = g_bNextSortAscending;
    SetSortArrow(nColumn, ascending);
    g_bNextSortAscending = !g_bNextSortAscending;
    SortItems(ascending ? &CompareAscending : &CompareDescending, reinterpret_cast<DWORD_PTR>(this));
}

void CListCtrlEx::SetSortArrow(int nColumn, bool ascending) {
    if (CHeaderCtrl* header = GetHeaderCtrl()) {
        for (int column = 0, columns = header->GetItemCount(); column < columns; ++column) {
            HDITEM item{};
            item.mask = HDI_FORMAT;
            // The format is read first so that alignment and other flags survive; only the arrow
            // bits change, and columns other than the sorted one lose theirs.
            header->GetItem(column, &item);
            item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
            if (column == nColumn) item.fmt |= ascending ? HDF_SORTUP : HDF_SORTDOWN;
            header->SetItem(column, &item);
        }
    }
    Invalidate(TRUE);
}

void CListCtrlEx::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
    SortByColumn(reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem);
    *pResult = 0;
}

BOOL CListCtrlEx::PreTranslateMessage(MSG* pMsg) {
    // The box is a child of the header, so its click notification goes there and not to the list.
    // The release is therefore caught here on its way to the box, and the new state is copied to
    // every row.
    if (pMsg->message == WM_LBUTTONUP && m_chkAll.m_hWnd && pMsg->hwnd == m_chkAll.m_hWnd) {
        m_bAllChecked = !m_bAllChecked;
        m_chkAll.SetCheck(m_bAllChecked ? BST_CHECKED : BST_UNCHECKED);
        for (int row = 0, rows = GetItemCount(); row < rows; ++row) SetCheck(row, m_bAllChecked);
    }
    return CSortItemList::PreTranslateMessage(pMsg);
}

void CListCtrlEx::OnLButtonUp(UINT nFlags, CPoint point) {
    bool allChecked = true;
    // Stops at the first unchecked row, so one clear box among five clears the header box. A list
    // without rows counts as all checked.
    for (int row = 0, rows = GetItemCount(); row < rows && allChecked; ++row)
        allChecked = GetCheck(row) != FALSE;
    m_bAllChecked = allChecked;
    if (m_chkAll.m_hWnd) m_chkAll.SetCheck(allChecked ? BST_CHECKED : BST_UNCHECKED);
    CSortItemList::OnLButtonUp(nFlags, point);
}

// ---- the device list -----------------------------------------------------------------------------

int CListViewEx::InsertSortItem(int nItem) {
    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = nItem;
    item.pszText = const_cast<LPTSTR>(L"");
    item.iImage = 0;
    // The row starts with empty text and image 0; its record passes to the list, as for the
    // check-box list.
    return InsertRow(item, new CSortItem);
}
