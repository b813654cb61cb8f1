/*
 * Shows operation-log records as rows of a report list and drops the oldest when the list is full.
 * CreatePane has to run first, because it makes the columns that AddRecord fills and stores the
 * session that OnClearLog asks. The column table is shared with ApplyLanguage, so the titles keep
 * their order.
 */
#include "log_list_ctrl.h"

#include "ostrel_resource.h"
#include "report_list.h"
#include "skin_images.h"

namespace {

constexpr int kLogPopup = 2;
constexpr std::initializer_list<ListColumn> kColumns = {{IDS_COLUMN_DATE, 150},
                                                        {IDS_COLUMN_TIME, 150},
                                                        {IDS_COLUMN_USER, 100},
                                                        {IDS_COLUMN_OPERATION, 200},
                                                        {IDS_COLUMN_DETAIL, 300}};

}  // namespace

BEGIN_MESSAGE_MAP(CLogListCtrl, CListCtrl)
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_CLEAR_LOG, &CLogListCtrl::OnClearLog)
END_MESSAGE_MAP()

BOOL CLogListCtrl::CreatePane(CWnd* parent, const UserSession& session, UINT id) {
    // Only the address is kept, so the session has to outlive the pane.
    session_ = &session;
    if (!CreateReportList(*this, parent, id)) return FALSE;
    AddListColumns(*this, kColumns);
    UseSkinIcon(*this, icons_, kSkinLogListIcon);
    return TRUE;
}

void CLogListCtrl::AddRecord(const OperLogRecord& record) {
    // Removing row 0 before the insertion keeps the count at kMaxRows: the 301st record pushes out
    // the first.
    if (GetItemCount() >= kMaxRows) DeleteItem(0);
    const CTime time(static_cast<time_t>(record.time));
    const int row = InsertItem(GetItemCount(), time.Format(L"%Y-%m-%d"), 0);
    SetItemText(row, 1, time.Format(L"%H:%M:%S"));
    SetItemText(row, 2, record.user);
    SetItemText(row, 3, record.type);
    SetItemText(row, 4, record.detail);
}

void CLogListCtrl::ApplyLanguage() { RetitleListColumns(*this, kColumns); }

void CLogListCtrl::OnContextMenu(CWnd*, CPoint point) {
    ShowContextMenu(*this, IDR_CONTEXT_MENU, kLogPopup, point);
}

void CLogListCtrl::OnClearLog() {
    // Without a session, that is before CreatePane, nothing is cleared.
    if (session_ && session_->HasRight(kRightClearLog, TRUE)) DeleteAllItems();
}
