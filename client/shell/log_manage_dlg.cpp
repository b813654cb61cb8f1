/*
 * Reads a start and an end from four date and time controls, checks the range and lists the stored
 * records that fall into it. OnInitDialog presets the range to the whole of today, but no query
 * runs until the button is pressed. OnQuery validates the input and hands the same four values to
 * FillResults, which replaces the earlier rows.
 */
#include "log_manage_dlg.h"

#include <vector>

#include "common/language.h"
#include "core/oper_log.h"
#include "ostrel_resource.h"
#include "report_list.h"

namespace {

// The longest user, type and detail texts the list shows.
constexpr int kUserChars = 32;
constexpr int kTypeChars = 128;
constexpr int kDetailChars = 256;

// Starts from the current date because a time control takes a complete SYSTEMTIME: with month and
// day zero the value would be invalid and the control would refuse it.
SYSTEMTIME TimeOfDay(WORD hour, WORD minute, WORD second) {
    SYSTEMTIME time{};
    GetLocalTime(&time);
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    time.wMilliseconds = 0;
    return time;
}

}  // namespace

CLogManage::CLogManage(CWnd* pParent) : CDialog(IDD_LOG_MANAGE, pParent) {}

BEGIN_MESSAGE_MAP(CLogManage, CDialog)
ON_BN_CLICKED(IDC_LOG_QUERY, &CLogManage::OnQuery)
END_MESSAGE_MAP()

void CLogManage::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LOG_RESULTS, results_);
    DDX_Control(pDX, IDC_LOG_KIND, kind_);
    DDX_Control(pDX, IDC_LOG_TYPE, type_);
    DDX_Control(pDX, IDC_LOG_START_DATE, startDate_);
    DDX_Control(pDX, IDC_LOG_END_DATE, endDate_);
    DDX_Control(pDX, IDC_LOG_START_TIME, startTime_);
    DDX_Control(pDX, IDC_LOG_END_TIME, endTime_);
}

BOOL CLogManage::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_LOG_MANAGE);
    // The kind and type boxes get one entry each, and the query doesn't read them.
    kind_.AddString(LoadLangString(IDS_OPERATION_LOG));
    kind_.SetCurSel(0);
    type_.AddString(LoadLangString(IDS_ALL_TYPES));
    type_.SetCurSel(0);
    SetDlgItemText(IDC_LOG_TYPE_LABEL, LoadLangString(IDS_COLUMN_OPERATION));

    SYSTEMTIME today{};
    GetLocalTime(&today);
    startDate_.SetTime(&today);
    endDate_.SetTime(&today);
    // From 00:00:00 to 23:59:59, so the unchanged controls cover the full day.
    SYSTEMTIME midnight = TimeOfDay(0, 0, 0), lastSecond = TimeOfDay(23, 59, 59);
    startTime_.SetTime(&midnight);
    endTime_.SetTime(&lastSecond);

    results_.SetExtendedStyle(results_.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    AddListColumns(results_, {{IDS_COLUMN_NUMBER, 50},
                              {IDS_COLUMN_DATE, 100},
                              {IDS_COLUMN_TIME, 100},
                              {IDS_COLUMN_USER, 100},
                              {IDS_COLUMN_OPERATION, 130},
                              {IDS_COLUMN_DETAIL, 180}});
    return TRUE;
}

void CLogManage::OnQuery() {
    SYSTEMTIME startDate{}, endDate{}, startTime{}, endTime{};
    startDate_.GetTime(&startDate);
    endDate_.GetTime(&endDate);
    startTime_.GetTime(&startTime);
    endTime_.GetTime(&endTime);
    // Zero means the range is accepted. Another value is the string id of the message to show, and
    // the rows of the last query then stay in the list.
    if (const UINT message = CheckLogQueryRange(startDate, startTime, endDate, endTime)) {
        ::MessageBox(m_hWnd, LoadLangString(message), L"Tip", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CWnd* query = GetDlgItem(IDC_LOG_QUERY);
    query->EnableWindow(FALSE);
    FillResults(startDate, startTime, endDate, endTime);
    query->EnableWindow(TRUE);
}

void CLogManage::FillResults(const SYSTEMTIME& startDate, const SYSTEMTIME& startTime,
                             const SYSTEMTIME& endDate, const SYSTEMTIME& endTime) {
    // Drawing is off while the rows are replaced, so a long result doesn't flicker. It has to be
    // turned on again at the end, so an early return between the two calls would leave the list
    // frozen.
    results_.SetRedraw(FALSE);
    results_.DeleteAllItems();
    std::vector<OperLogEntry> entries;
    // When no entry comes back the list stays empty, since the old rows are already gone.
    QueryOperLogs(startDate, startTime, endDate, endTime, entries);
    for (size_t i = 0; i < entries.size(); ++i) {
        const OperLogEntry& entry = entries[i];
        CString number;
        // The numbers count from 1 within this result: the entry at index 0 is shown as 1. They
        // are not taken from the stored record.
        number.Format(L"%d", static_cast<int>(i + 1));
        const int row = results_.InsertItem(static_cast<int>(i), number);
        results_.SetItemText(row, 1, FormatLogDate(entry.date));
        results_.SetItemText(row, 2, FormatLogTime(entry.time));
        // The column indexes here follow the order of the titles added in OnInitDialog. A column
        // inserted there shifts these numbers as well.
        results_.SetItemText(row, 3, entry.user.Left(kUserChars));
        results_.SetItemText(row, 4, entry.type.Left(kTypeChars));
        results_.SetItemText(row, 5, entry.detail.Left(kDetailChars));
    }
    results_.SetRedraw(TRUE);
}
