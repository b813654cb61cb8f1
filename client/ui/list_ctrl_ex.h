// Report lists whose rows carry sort records owned by the list.
//
// CListCtrlEx is the check-box list of the configuration dialogs: a check box per row, one in
// the header that checks or clears them all, and columns that sort when their header is
// clicked, numerically when both texts are digit strings, by address when both are dotted
// IPv4 addresses and as text otherwise, ascending and descending in turn (one turn for every
// such list of the process) with an arrow in the sorted column's header. CListViewEx is the
// main frame's device list, whose records hold a device.
//
// A record is freed when its row goes: deleted singly, all at once or with the window. What
// hangs on a record (m_dwData, m_pDevice) stays its owner's.
#pragma once

#include <unordered_set>

#include "afxwin.h"

class CIDevice;

// The part the two lists share: rows' records, each the row's item data.
class CSortItemList : public CListCtrl {
public:
    class CSortItemBase {
    public:
        virtual ~CSortItemBase() = default;
        CString m_strText;  // the row's text in the column being sorted
    };
    ~CSortItemList() override;

protected:
    // Inserts the row (lParam is set to the new record) and takes the record; -1, the record
    // freed, when the row cannot be inserted.
    int InsertRow(LVITEM& item, CSortItemBase* record);
    // The row's record, null when the row has none of this list's.
    CSortItemBase* RecordOf(int nItem) const;
    BOOL Owns(LPARAM lParam) const { return records_.count(reinterpret_cast<CSortItemBase*>(lParam)) != 0; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Free(LPARAM lParam);
    void FreeAll();

    std::unordered_set<CSortItemBase*> records_;
};

// The next column sort is ascending while true; every sort of every CListCtrlEx flips it.
extern bool g_bNextSortAscending;

// The header check box's control id.
constexpr UINT IDC_LIST_CHECK_ALL = 1330;

class CListCtrlEx : public CSortItemList {
public:
    class CSortItem : public CSortItemBase {
    public:
        DWORD_PTR m_dwData = 0;  // the owner's, never used in sorting
    };

    // Puts the check-all box into the header (4, 2, 18 x 18) and gives the list check boxes,
    // grid lines and full-row selection (exactly). Call once before adding columns.
    void CreateHeaderCheckBox();
    // A row with the text and no image, with a new record: its index, -1 on failure.
    int InsertSortItem(int nItem, LPCTSTR lpszText);
    // Every row with its record.
    void DeleteAllSortItems();
    // The row's record, null when it has none.
    CSortItem* GetSortItem(int nItem) const { return static_cast<CSortItem*>(RecordOf(nItem)); }
    // Sorts the rows by the column's texts in this turn's direction and shows the arrow; a
    // negative column does nothing.
    void SortByColumn(int nColumn);
    // Negative, 0 or positive as a sorts before, with or after b (ascending).
    static int CompareTexts(LPCWSTR a, LPCWSTR b);

    CButton m_chkAll;
    bool m_bAllChecked = false;

protected:
    BOOL PreTranslateMessage(MSG* pMsg) override;
    afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void SetSortArrow(int nColumn, bool ascending);
    static int CompareAscending(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
    static int CompareDescending(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
};

class CListViewEx : public CSortItemList {
public:
    class CSortItem : public CSortItemBase {
    public:
        CIDevice* m_pDevice = nullptr;  // not owned
    };

    // An empty row with image 0 and a new record: its index, -1 on failure.
    int InsertSortItem(int nItem);
    CSortItem* GetSortItem(int nItem) const { return static_cast<CSortItem*>(RecordOf(nItem)); }
};
