/*
 * Lists the days and files recorded on a device's card and downloads the ticked files to a local
 * folder. Two background workers serve the dialog: queries_ runs the list requests and worker_
 * runs one download batch, and both report through window messages, so the controls and state_
 * change only on the dialog's thread. A batch moves state_ from kIdle to kRunning, through
 * kStopping if it is stopped or a file fails, and back to kIdle only in OnDownloadEnd. running_ is
 * the flag by which the dialog tells the batch to stop. Closing during a batch is put off until
 * that end message arrives.
 */
#include "av_download_dlg.h"

#include <cstdio>

#include "common/helpers.h"
#include "common/language.h"
#include "core/device.h"
#include "fileapi.h"
#include "ostrel_resource.h"
#include "process.h"
#include "profile.h"
#include "shlobj_folders.h"

namespace {

// The command worker's results: wParam the request number.
constexpr UINT WM_DOWNLOAD_QUERY_DONE = WM_APP + 0x352;
constexpr UINT_PTR kRearmTimer = 1;

constexpr int kRecordDateCommand = 115;
constexpr int kMaxDays = 254;
constexpr int kMaxFiles = 65534;
constexpr int kReplyTextChars = 1024;  // a day or a name, with its terminator
constexpr int kOutPathChars = 1023;
constexpr int kRequestTextBytes = 4096;

constexpr wchar_t kIniSection[] = L"Pimbury";
constexpr wchar_t kIniKey[] = L"OutPath";
constexpr wchar_t kDefaultFolder[] = L"d:\\SDRecord";

// The values are the list's column indexes, so they must keep the order in which OnInitDialog
// inserts the columns.
enum Column { kNumberColumn, kNameColumn, kStateColumn };

CString DownloaderConfigIni() { return GetAppPath() + L"config.ini"; }

// "<day> HH:MM:SS" of the picker's time of day.
std::string TimeText(const CString& day, const COleDateTime& time) {
    // The leading space separates the day from the clock: 8:05:09 becomes " 08:05:09".
    char clock[16];
    std::snprintf(clock, sizeof clock, " %02d:%02d:%02d", time.GetHour(), time.GetMinute(), time.GetSecond());
    return FieldText(day, kRequestTextBytes) + clock;
}

// Creates the folder itself (one level); true when it exists afterwards.
bool MakeFolder(const CString& folder) {
    if (::CreateDirectoryW(folder, nullptr)) return true;
    // CreateDirectoryW also fails when the name exists, so the attributes decide: an existing
    // folder counts as success, a plain file of that name does not.
    const DWORD attributes = ::GetFileAttributesW(folder);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// The batch makes its download calls through this table, which every dialog shares.
SdDownloadService CAVDownloadDlg::service = {NET_KEDownloadAVFile, NET_KEDownloadAVFileWait,
                                             NET_KEDownloadAVFileStop};

// Only the time of day of these two values is used, the date comes from the day list; the defaults
// span the whole day, 00:00:00 to 23:59:59.
CAVDownloadDlg::CAVDownloadDlg(CIDevice* device, CWnd* pParent)
    : CDialog(IDD_AV_DOWNLOAD, pParent),
      device_(device),
      m_startTime(2000, 1, 1, 0, 0, 0),
      m_endTime(2000, 1, 1, 23, 59, 59) {}

CAVDownloadDlg::~CAVDownloadDlg() {
    // The flag is cleared before the join so that the batch is told to stop. The join itself is
    // needed because the thread uses running_, and destroying a joinable std::thread terminates
    // the program.
    running_ = false;
    if (worker_.joinable()) worker_.join();
}

BEGIN_MESSAGE_MAP(CAVDownloadDlg, CDialog)
ON_BN_CLICKED(IDC_DOWNLOAD_SEARCH, &CAVDownloadDlg::OnSearch)
ON_BN_CLICKED(IDC_DOWNLOAD_START_STOP, &CAVDownloadDlg::OnDownload)
ON_BN_CLICKED(IDC_DOWNLOAD_BROWSE, &CAVDownloadDlg::OnBrowse)
ON_BN_CLICKED(IDC_DOWNLOAD_OPEN_FOLDER, &CAVDownloadDlg::OnOpenFolder)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_SETCURSOR()
ON_NOTIFY(NM_CLICK, IDC_DOWNLOAD_FILES, &CAVDownloadDlg::OnFilesClick)
ON_NOTIFY(LVN_ITEMCHANGING, IDC_DOWNLOAD_FILES, &CAVDownloadDlg::OnFilesItemChanging)
ON_MESSAGE(WM_DOWNLOAD_QUERY_DONE, &CAVDownloadDlg::OnQueryDone)
ON_MESSAGE(WM_DOWNLOAD_PROGRESS, &CAVDownloadDlg::OnDownloadProgress)
ON_MESSAGE(WM_DOWNLOAD_FAILED, &CAVDownloadDlg::OnDownloadFailed)
ON_MESSAGE(WM_DOWNLOAD_END, &CAVDownloadDlg::OnDownloadEnd)
END_MESSAGE_MAP()

void CAVDownloadDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DOWNLOAD_DAYS, m_days);
    DDX_Control(pDX, IDC_DOWNLOAD_FILES, m_files);
    DDX_DateTimeCtrl(pDX, IDC_DOWNLOAD_START, m_startTime);
    DDX_DateTimeCtrl(pDX, IDC_DOWNLOAD_END, m_endTime);
    DDX_Text(pDX, IDC_DOWNLOAD_FOLDER, m_outputFolder);
}

BOOL CAVDownloadDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_AV_DOWNLOAD);

    m_files.CreateHeaderCheckBox();
    // Column 0 leaves room for the header's check-all box.
    m_files.InsertColumn(kNumberColumn, CString(L"     ") + LoadLangString(IDS_COLUMN_NUMBER), LVCFMT_LEFT,
                         100);
    m_files.InsertColumn(kNameColumn, LoadLangString(IDS_COLUMN_FILE_NAME), LVCFMT_LEFT, 400);
    m_files.InsertColumn(kStateColumn, L"", LVCFMT_LEFT, 100);

    if (device_) {
        CString caption;
        GetWindowText(caption);
        SetWindowText(caption + L"(" + device_->GetName() + L")");
    }

    // Must come before UpdateData(FALSE) below, which copies the resolved folder into the edit
    // box.
    ResolveOutputFolder();
    queries_ = std::make_unique<ConfigWorker>(m_hWnd, WM_DOWNLOAD_QUERY_DONE);
    target_ = ResolveConfigTarget(device_);
    // The answer is handled on this same thread after the function returns, so dayQuery_ already
    // holds the number when OnQueryDone compares it. Without a target no query is made, and
    // OnSearch does nothing either.
    if (target_) dayQuery_ = QueueQuery(ConfigRequest("get_record_date", kRecordDateCommand, *target_));
    UpdateData(FALSE);
    MakeFolder(m_outputFolder);
    return TRUE;
}

// Needs queries_ and target_ to be set, since both are used unchecked. The number stays in
// pendingQueries_ until its result is taken, which keeps the search button off and the wait cursor
// on.
int CAVDownloadDlg::QueueQuery(const ConfigRequest& request) {
    const int number = queries_->Queue({*target_, request.Print(), ReplySizeOf(request.Command())});
    pendingQueries_.insert(number);
    UpdateWaiting();
    return number;
}

void CAVDownloadDlg::WaitForQueries() {
    if (queries_) queries_->WaitIdle();
}

LRESULT CAVDownloadDlg::OnQueryDone(WPARAM wParam, LPARAM /*lParam*/) {
    const int number = static_cast<int>(wParam);
    const std::optional<ConfigResult> result = queries_ ? queries_->Take(number) : std::nullopt;
    // A number no longer pending is ignored, so a result is shown at most once.
    if (!result || !pendingQueries_.erase(number)) return 0;
    UpdateWaiting();
    const ConfigReply reply =
        result->sent ? ConfigReply(result->reply.data(), result->reply.size()) : ConfigReply();
    // Only the latest number of each kind is shown; the reply to a superseded search cannot mix
    // its rows into the new list.
    if (number == dayQuery_) ShowDays(reply);
    if (number == fileQuery_) ShowFiles(reply);
    return 0;
}

void CAVDownloadDlg::ShowDays(const ConfigReply& reply) {
    const int count = reply.GetInt("count");
    // A count out of range drops the whole reply instead of cutting it: 254 days are listed, 255
    // leave the list as it was.
    if (!reply.Succeeded() || count < 1 || count > kMaxDays) return;
    char member[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(member, sizeof member, "date[%d]", i);
        if (const std::optional<CString> day = reply.GetText(member, kReplyTextChars)) m_days.AddString(*day);
    }
    m_days.SetCurSel(0);
}

void CAVDownloadDlg::OnSearch() {
    if (!target_ || !UpdateData(TRUE)) return;
    CString day;
    if (m_days.GetCurSel() >= 0) m_days.GetLBText(m_days.GetCurSel(), day);
    ConfigRequest request("get_record_file_list", kRecordListCommand, *target_);
    request.Text("start_time", TimeText(day, m_startTime)).Text("end_time", TimeText(day, m_endTime));
    // The remembered row goes with the rows, since its index would otherwise point into the next
    // result.
    currentRow_ = -1;
    m_files.DeleteAllSortItems();
    fileQuery_ = QueueQuery(request);
}

void CAVDownloadDlg::ShowFiles(const ConfigReply& reply) {
    const int count = reply.GetInt("count");
    if (!reply.Succeeded() || count < 1 || count > kMaxFiles) return;
    m_files.SetRedraw(FALSE);
    char member[32];
    wchar_t number[16];
    for (int i = 0; i < count; ++i) {
        std::snprintf(member, sizeof member, "name[%d]", i);
        std::swprintf(number, std::size(number), L"%d", i + 1);
        const int row = m_files.InsertSortItem(i, number);
        // Leaves only the loop, so that redrawing is still switched on again below.
        if (row < 0) break;
        // The row keeps its number as its id, so the worker's reports find it after a sort.
        m_files.GetSortItem(row)->m_dwData = static_cast<DWORD_PTR>(i + 1);
        m_files.SetItemText(row, kNameColumn, reply.GetText(member, kReplyTextChars).value_or(L""));
    }
    m_files.SetRedraw(TRUE);
}

// Has to be called after each change of pendingQueries_ or state_ that should show. Searching is
// barred during a batch because it would delete the rows that the worker's reports refer to.
void CAVDownloadDlg::UpdateWaiting() {
    if (CWnd* search = GetDlgItem(IDC_DOWNLOAD_SEARCH))
        search->EnableWindow(pendingQueries_.empty() && state_ == BatchState::kIdle);
    if (!pendingQueries_.empty()) ::SetCursor(::LoadCursor(0, IDC_WAIT));
}

BOOL CAVDownloadDlg::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    // Windows asks for the cursor again as the mouse moves; returning TRUE keeps the default
    // handling from replacing the wait cursor.
    if (!pendingQueries_.empty()) {
        ::SetCursor(::LoadCursor(0, IDC_WAIT));
        return TRUE;
    }
    return CDialog::OnSetCursor(pWnd, nHitTest, message);
}

// ---- the output folder ----

void CAVDownloadDlg::ResolveOutputFolder() {
    // The buffer holds 1025 characters, so a cut value reports 1024. A stored path of 1023
    // characters is therefore accepted, and one of 1024 or more gives the default folder.
    wchar_t stored[kOutPathChars + 2] = {};
    const DWORD length = ::GetPrivateProfileStringW(
        kIniSection, kIniKey, L"", stored, static_cast<DWORD>(std::size(stored)), DownloaderConfigIni());
    // A longer value would be cut: it is taken as no value.
    m_outputFolder = length > kOutPathChars || length == 0 ? CString(kDefaultFolder) : CString(stored);
    // If a tree cannot be made below the folder, for instance because its drive is absent, the
    // first drive present is used instead.
    if (CreateDirectoryTree(m_outputFolder + L"\\test\\")) return;
    const DWORD drives = ::GetLogicalDrives();
    for (int letter = 0; letter < 26; ++letter) {
        // Bit 0 stands for A: a mask of 0x0C has bits 2 and 3 set, so the loop stops at 2 and
        // gives "C:\SDRecord".
        if (drives & (1u << letter)) {
            m_outputFolder.Format(L"%c:\\SDRecord", L'A' + letter);
            return;
        }
    }
}

void CAVDownloadDlg::SaveOutputFolder() const {
    ::WritePrivateProfileStringW(kIniSection, kIniKey, m_outputFolder, DownloaderConfigIni());
}

void CAVDownloadDlg::OnBrowse() {
    wchar_t name[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = m_hWnd;
    info.pszDisplayName = name;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    const PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (!chosen) return;
    wchar_t folder[MAX_PATH] = {};
    const BOOL named = SHGetPathFromIDList(chosen, folder);
    // The shell hands ownership of the item list to the caller; it is freed before the check so
    // that both outcomes release it.
    CoTaskMemFree(chosen);
    if (!named) return;
    CString path = folder;
    // A drive root already ends in a backslash: "D:\" gives "D:\SDRecord", and "D:\Video" gives
    // "D:\Video\SDRecord".
    path += path.Right(1) == L"\\" ? L"SDRecord" : L"\\SDRecord";
    m_outputFolder = path;
    MakeFolder(m_outputFolder);
    SaveOutputFolder();
    // Sets this one control, because UpdateData(FALSE) would also reset the time pickers to the
    // values last read from them.
    SetDlgItemText(IDC_DOWNLOAD_FOLDER, m_outputFolder);
}

void CAVDownloadDlg::OnOpenFolder() {
    UpdateData(TRUE);
    const CString folder = m_outputFolder + L"\\";
    // Unlike MakeFolder this also creates missing parent folders, and it reports an existing
    // folder as ERROR_ALREADY_EXISTS, which is fine here.
    const int made = ::SHCreateDirectoryExW(m_hWnd, folder, nullptr);
    if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS) return;
    ::ShellExecuteW(m_hWnd, L"open", folder, nullptr, nullptr, SW_SHOWNORMAL);
}

// ---- the batch ----

DownloadJob CAVDownloadDlg::TakeJob() {
    // Gathers all the batch needs on the dialog's thread, so the worker has no reason to read the
    // controls. Files are taken in the order the list shows them.
    DownloadJob job;
    if (target_) {
        job.uid = target_->uid;
        job.user = target_->user;
        job.password = target_->password;
    }
    for (int row = 0, rows = m_files.GetItemCount(); row < rows; ++row) {
        m_files.SetItemText(row, kStateColumn, L"");
        if (!m_files.GetCheck(row)) continue;
        const CListCtrlEx::CSortItem* item = m_files.GetSortItem(row);
        const CString name = m_files.GetItemText(row, kNameColumn);
        const std::optional<std::string> local = DownloadLocalPath(m_outputFolder, name);
        // A name that gives no local path is marked in its row and left out; the other ticked
        // files still go into the job.
        if (!item || !local) {
            m_files.SetItemText(row, kStateColumn, LoadLangString(IDS_CARD_ABSENT));
            continue;
        }
        job.files.push_back(
            {static_cast<LPARAM>(item->m_dwData), FieldText(name, kRequestTextBytes), *local});
    }
    return job;
}

void CAVDownloadDlg::OnDownload() {
    // The same button starts and stops. While a stop is under way neither branch applies and the
    // click is ignored.
    if (state_ == BatchState::kRunning) {
        if (!ConfirmStop()) return;
        GetDlgItem(IDC_DOWNLOAD_START_STOP)->SetWindowText(savedCaption_);
        return;
    }
    if (state_ != BatchState::kIdle || !UpdateData(TRUE)) return;
    DownloadJob job = TakeJob();
    // Set before the thread starts, or the batch could find the flag false and end at once.
    running_ = true;
    try {
        // The window handle is copied and the job moved into the thread, while running_ is reached
        // through the dialog, which must therefore outlive the thread. worker_ can be assigned
        // because state_ is kIdle only once the last thread has been joined.
        worker_ = std::thread([this, dialog = m_hWnd, job = std::move(job)] {
            RunDownloadBatch(dialog, job, service, running_);
        });
    } catch (const std::system_error&) {
        running_ = false;
        return;
    }
    // Safe after the start: a quick batch's end message waits until this handler returns, so kIdle
    // cannot be overwritten by kRunning.
    state_ = BatchState::kRunning;
    UpdateWaiting();
    CWnd* button = GetDlgItem(IDC_DOWNLOAD_START_STOP);
    button->GetWindowText(savedCaption_);
    button->SetWindowText(LoadLangString(IDS_DOWNLOAD_STOP));
}

bool CAVDownloadDlg::ConfirmStop() {
    if (AfxMessageBox(LoadLangString(IDS_STOP_ASK), MB_OKCANCEL) != IDOK) return false;
    // The operator may have waited on the question while the batch ended by itself.
    if (state_ == BatchState::kRunning) EndBatchSoon();
    return true;
}

// The worker starts no further file and stops the one under way; WM_DOWNLOAD_END follows.
void CAVDownloadDlg::EndBatchSoon() {
    running_ = false;
    state_ = BatchState::kStopping;
    // The button stays off until the timer that OnDownloadEnd sets has run out, so a stop cannot
    // be asked for twice.
    GetDlgItem(IDC_DOWNLOAD_START_STOP)->EnableWindow(FALSE);
}

// Finds the row by the id stored with it, since sorting moves rows; -1 when no row has it.
int CAVDownloadDlg::RowOf(LPARAM rowId) const {
    for (int row = 0, rows = m_files.GetItemCount(); row < rows; ++row) {
        const CListCtrlEx::CSortItem* item = m_files.GetSortItem(row);
        if (item && static_cast<LPARAM>(item->m_dwData) == rowId) return row;
    }
    return -1;
}

LRESULT CAVDownloadDlg::OnDownloadProgress(WPARAM wParam, LPARAM lParam) {
    const int row = RowOf(lParam);
    if (row < 0) return 0;
    CString text;
    // The percentage arrives in wParam: 42 is shown as "42%".
    text.Format(L"%d%%", static_cast<int>(wParam));
    m_files.SetItemText(row, kStateColumn, text);
    return 0;
}

LRESULT CAVDownloadDlg::OnDownloadFailed(WPARAM /*wParam*/, LPARAM lParam) {
    const int row = RowOf(lParam);
    if (row >= 0) m_files.SetItemText(row, kStateColumn, LoadLangString(IDS_CARD_ABSENT));
    // One failed file ends the whole batch. If it is already stopping, only the row is marked.
    if (state_ == BatchState::kRunning) {
        GetDlgItem(IDC_DOWNLOAD_START_STOP)->SetWindowText(savedCaption_);
        EndBatchSoon();
    }
    return 0;
}

LRESULT CAVDownloadDlg::OnDownloadEnd(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    // The worker must post this message, not send it: a sender would wait for this handler while
    // the join waits for the sender. The join also frees worker_ for the next start.
    if (worker_.joinable()) worker_.join();
    running_ = false;
    state_ = BatchState::kIdle;
    UpdateWaiting();
    CWnd* button = GetDlgItem(IDC_DOWNLOAD_START_STOP);
    button->SetWindowText(savedCaption_);
    button->EnableWindow(FALSE);
    // The start button comes back only when this timer fires, kRearmMs after the end.
    SetTimer(kRearmTimer, kRearmMs, nullptr);
    if (closeAfterBatch_) {
        SaveOutputFolder();
        EndDialog(IDCANCEL);
    }
    return 0;
}

void CAVDownloadDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kRearmTimer) return CDialog::OnTimer(nIDEvent);
    // Window timers repeat, so it is stopped at its first tick.
    KillTimer(kRearmTimer);
    GetDlgItem(IDC_DOWNLOAD_START_STOP)->EnableWindow(TRUE);
}

// ---- the list ----

void CAVDownloadDlg::OnFilesClick(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    const int row = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR)->iItem;
    // A click on empty space has item -1 and keeps the earlier row as the current one.
    if (row >= 0) currentRow_ = row;
    if (state_ != BatchState::kIdle || currentRow_ < 0 || currentRow_ >= m_files.GetItemCount()) return;
    // If the row is ticked, all ticks stay. Otherwise the others are cleared: with rows 1 and 3
    // ticked, a click that leaves row 5 unticked clears both.
    if (m_files.GetCheck(currentRow_)) return;
    for (int other = 0, rows = m_files.GetItemCount(); other < rows; ++other)
        if (other != currentRow_ && m_files.GetCheck(other)) m_files.SetCheck(other, FALSE);
}

// The ticks are the batch's: they stay as they are while it runs.
void CAVDownloadDlg::OnFilesItemChanging(NMHDR* pNMHDR, LRESULT* pResult) {
    const auto* change = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    // The tick is kept in the state-image bits: 0x1000 is unticked and 0x2000 ticked, so a change
    // between them leaves 0x3000 after the XOR. A mere selection change leaves zero there and
    // passes, while a nonzero result refuses the change.
    const bool tickChange =
        (change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK);
    *pResult = tickChange && state_ != BatchState::kIdle;
}

// ---- closing ----

void CAVDownloadDlg::OnClose() {
    // If the batch ends by itself while the question is open, ConfirmStop still returns true with
    // state_ at kIdle, and the dialog closes at once below.
    if (state_ == BatchState::kRunning && !ConfirmStop()) return;
    if (state_ != BatchState::kIdle) {
        // Ends on the worker's WM_DOWNLOAD_END.
        closeAfterBatch_ = true;
        return;
    }
    SaveOutputFolder();
    EndDialog(IDCANCEL);
}

// Enter ends nothing while a worker refers to the dialog.
void CAVDownloadDlg::OnOK() {
    if (state_ == BatchState::kIdle) CDialog::OnOK();
}

// Esc takes the same path as the close box, so it cannot end the dialog during a batch either.
void CAVDownloadDlg::OnCancel() { OnClose(); }

void CAVDownloadDlg::OnDestroy() {
    // Released while the window still exists, since the worker reports to its handle; OnQueryDone
    // and WaitForQueries check for the null that remains.
    queries_.reset();
    pendingQueries_.clear();
    CDialog::OnDestroy();
}
