/*
 * Edits a vector of schedules owned elsewhere through a list, a name box and a week grid. A click
 * on a row copies that schedule into the grid, where edits stay in the copy until Save writes them
 * back or Add stores them as a new schedule. List rows and vector elements are kept in the same
 * order, so current_ is the index into both, and whatever is inserted or removed in one must be in
 * the other. SetSchedules has to run first, because the list is filled just once, in OnInitDialog.
 */
#include "schedule_config_dlg.h"

#include <algorithm>

#include "common/language.h"
#include "ostrel_resource.h"
#include "winclock.h"

namespace {

constexpr int kNameChars = 31;
constexpr int kColumnWidth = 150;
// The grid fills the client area from here, short of the right and bottom edges by these.
constexpr int kGridLeft = 200, kGridTop = 50, kGridRightMargin = 10, kGridBottomMargin = 20;

}  // namespace

int NewScheduleId(const std::vector<ScheduleTable>& schedules, DWORD tick) {
    // A tick above 2147483647 becomes a negative id, which is accepted like another as long as it
    // is not in use.
    const auto id = static_cast<int>(tick);
    const bool used = std::any_of(schedules.begin(), schedules.end(),
                                  [id](const ScheduleTable& schedule) { return schedule.id == id; });
    if (id != 0 && !used) return id;
    // Starting from 0 keeps the result at 1 or more even when all ids in use are negative. With
    // ids 5000 and 7 and tick 5000, the result is 5001.
    int largest = 0;
    for (const ScheduleTable& schedule : schedules) largest = std::max(largest, schedule.id);
    return largest + 1;
}

CScheduleConfig::CScheduleConfig(CWnd* pParent) : CDialog(IDD_SCHEDULE_CONFIG, pParent) {}

void CScheduleConfig::SetSchedules(std::vector<ScheduleTable>* schedules, CCriticalSection* lock) {
    schedules_ = schedules;
    lock_ = lock;
}

BEGIN_MESSAGE_MAP(CScheduleConfig, CDialog)
ON_BN_CLICKED(IDC_SCHEDULE_ADD, &CScheduleConfig::OnAdd)
ON_BN_CLICKED(IDC_SCHEDULE_SAVE, &CScheduleConfig::OnSave)
ON_BN_CLICKED(IDC_SCHEDULE_DELETE, &CScheduleConfig::OnDelete)
ON_NOTIFY(NM_CLICK, IDC_SCHEDULE_LIST, &CScheduleConfig::OnListClick)
END_MESSAGE_MAP()

void CScheduleConfig::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SCHEDULE_LIST, m_list);
}

BOOL CScheduleConfig::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_SCHEDULE_CONFIG);
    CRect client;
    GetClientRect(&client);
    // Init measures the client area, so the grid window must already exist at its final size.
    m_grid.Create(
        CRect(kGridLeft, kGridTop, client.right - kGridRightMargin, client.bottom - kGridBottomMargin), this,
        IDC_SCHEDULE_GRID);
    m_grid.Init();
    EnableEditing(false);
    SendDlgItemMessage(IDC_SCHEDULE_NAME, EM_LIMITTEXT, kNameChars);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    m_list.InsertColumn(0, LoadLangString(IDS_SCHEDULE_NAME), LVCFMT_CENTER, kColumnWidth);
    if (schedules_)
        for (const ScheduleTable& schedule : *schedules_)
            m_list.InsertItem(m_list.GetItemCount(), schedule.name);
    return TRUE;
}

// Enter in the name edit ends nothing: the dialog has no OK.
void CScheduleConfig::OnOK() {}

CString CScheduleConfig::TrimmedName() {
    CString name;
    GetDlgItemText(IDC_SCHEDULE_NAME, name);
    name.Trim();
    return name;
}

// Reads schedules_ without a null test, so callers check it first. OnAdd passes -1 to compare with
// all schedules; OnSave passes current_, so that a schedule can keep its own name.
bool CScheduleConfig::NameTaken(const CString& name, int except) const {
    for (int i = 0; i < static_cast<int>(schedules_->size()); ++i)
        if (i != except && (*schedules_)[static_cast<size_t>(i)].name == name) return true;
    return false;
}

bool CScheduleConfig::CurrentInside() const {
    return schedules_ && current_ >= 0 && current_ < static_cast<int>(schedules_->size());
}

void CScheduleConfig::EnableEditing(bool enable) {
    GetDlgItem(IDC_SCHEDULE_SAVE)->EnableWindow(enable);
    GetDlgItem(IDC_SCHEDULE_DELETE)->EnableWindow(enable);
}

void CScheduleConfig::ClearGrid() {
    m_grid.ClearTable();
    m_grid.Invalidate();
}

void CScheduleConfig::OnAdd() {
    if (!schedules_) return;
    const CString name = TrimmedName();
    if (name.IsEmpty()) {
        AfxMessageBox(LoadLangString(IDS_SCHEDULE_NAME_EMPTY));
        return;
    }
    if (NameTaken(name, -1)) {
        AfxMessageBox(LoadLangString(IDS_SCHEDULE_NAME_EXISTS));
        return;
    }
    // The new schedule starts as a copy of what the grid shows. That copy can carry the name and
    // id of the schedule last clicked, so both are replaced before it is stored.
    ScheduleTable schedule = m_grid.m_table;
    schedule.name = name;
    schedule.id = NewScheduleId(*schedules_, ::GetTickCount());
    current_ = m_list.InsertItem(m_list.GetItemCount(), name);
    m_list.SetItemState(current_, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    {
        // push_back may move all elements to new memory, which would leave a reader on another
        // thread with a dangling reference.
        CSingleLock lock(lock_, TRUE);
        schedules_->push_back(schedule);
    }
    SetWindowText(LoadLangString(IDS_SCHEDULE_ADDED));
}

void CScheduleConfig::OnSave() {
    if (!CurrentInside()) return;
    const CString name = TrimmedName();
    if (name.IsEmpty()) {
        AfxMessageBox(LoadLangString(IDS_SCHEDULE_NAME_EMPTY));
        return;
    }
    if (NameTaken(name, current_)) {
        AfxMessageBox(LoadLangString(IDS_SCHEDULE_NAME_EXISTS));
        return;
    }
    m_list.SetItemText(current_, 0, name);
    {
        CSingleLock lock(lock_, TRUE);
        ScheduleTable& schedule = (*schedules_)[static_cast<size_t>(current_)];
        std::copy(std::begin(m_grid.m_table.dayMarkers), std::end(m_grid.m_table.dayMarkers),
                  std::begin(schedule.dayMarkers));
        // The slots lie in one block, so a single flat copy covers all days. The id is not copied,
        // so whatever refers to this schedule by id still finds it.
        std::copy(&m_grid.m_table.slots[0][0],
                  &m_grid.m_table.slots[0][0] + sizeof schedule.slots / sizeof(int), &schedule.slots[0][0]);
        schedule.name = name;
    }
    SetWindowText(LoadLangString(IDS_CONFIG_SAVED));
}

void CScheduleConfig::OnDelete() {
    if (!CurrentInside()) return;
    if (AfxMessageBox(LoadLangString(IDS_SCHEDULE_DELETE_ASK), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    // The devices drop the id while the schedule is still there.
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_SCHEDULE_DELETED,
                          static_cast<WPARAM>((*schedules_)[static_cast<size_t>(current_)].id));
    {
        CSingleLock lock(lock_, TRUE);
        schedules_->erase(schedules_->begin() + current_);
    }
    // Rows and elements behind the deleted one both move up by one: deleting index 1 of 3 makes
    // the old index 2 the new index 1 in each.
    m_list.DeleteItem(current_);
    ClearGrid();
    SetDlgItemText(IDC_SCHEDULE_NAME, L"");
    current_ = -1;
    EnableEditing(false);
    SetWindowText(LoadLangString(IDS_SCHEDULE_DELETED));
}

void CScheduleConfig::OnListClick(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    EnableEditing(false);
    // A click beside the rows gives -1, which CurrentInside turns down, so the grid and the name
    // are cleared and the buttons stay disabled.
    current_ = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR)->iItem;
    if (CurrentInside()) {
        const ScheduleTable& schedule = (*schedules_)[static_cast<size_t>(current_)];
        m_grid.m_table = schedule;
        m_grid.m_dragDay = -1;
        m_grid.Invalidate();
        SetDlgItemText(IDC_SCHEDULE_NAME, schedule.name);
        EnableEditing(true);
    } else {
        ClearGrid();
        SetDlgItemText(IDC_SCHEDULE_NAME, L"");
    }
}
