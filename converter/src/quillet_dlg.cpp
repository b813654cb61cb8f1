/*
 * Runs the listed files through the job slots. The timer gives the next row to a free slot,
 * StartRow starts the library on it, and posted reports come back to OnClipStatus, which writes
 * the row's status and frees the slot when the job ends. nextRow_ and each slot's row are list
 * indexes, so whatever adds or removes rows must keep them in step. The list, the handles and the
 * flags are used on the dialog's thread; the library's callback writes only a slot's atomic
 * members.
 */
#include "quillet_dlg.h"

#include <string>

#include "common/helpers.h"
#include "common/language.h"
#include "file_choosers.h"
#include "fileapi.h"
#include "output_name.h"
#include "process.h"
#include "profile.h"
#include "quillet_resource.h"
#include "shlobj.h"
#include "status_text.h"

namespace {

constexpr UINT_PTR kStartTimer = 1;
constexpr UINT kStartPeriodMs = 1000;
// The longest path the tool hands to the library, in bytes of the system code page.
constexpr int kMaxPathBytes = 258;
constexpr int kClipModeAvi = 1;

CString ConfigIni() { return GetAppPath() + L"data\\config.ini"; }

// A path for the library: the system code page, empty when longer than the library takes (a
// character may take up to four bytes).
std::string LibraryPath(const CString& path) {
    // One byte more than the limit leaves room for the closing NUL.
    std::string bytes(kMaxPathBytes + 1, '\0');
    if (!WideToAnsi(bytes.data(), static_cast<int>(bytes.size()), path)) return std::string();
    bytes.resize(std::char_traits<char>::length(bytes.c_str()));
    return bytes;
}

CString Today() { return CTime::GetCurrentTime().Format(L"%Y-%m-%d"); }

}  // namespace

CQuilletDlg::CQuilletDlg(CWnd* pParent, const ClipLibrary& library)
    : CDialog(IDD_QUILLET_DIALOG, pParent), library_(library) {
    // The callback sends this index back in lParam, so it must match the slot's place in the
    // array.
    for (int i = 0; i < kJobSlots; ++i) slots_[static_cast<size_t>(i)].index = i;
}

CQuilletDlg::~CQuilletDlg() {
    // The library's threads hold the slots' addresses until their jobs are stopped.
    StopAllJobs();
}

BEGIN_MESSAGE_MAP(CQuilletDlg, CDialog)
ON_BN_CLICKED(IDC_ADD, &CQuilletDlg::OnAdd)
ON_BN_CLICKED(IDC_CHOOSE_FOLDER, &CQuilletDlg::OnChooseFolder)
ON_BN_CLICKED(IDC_START, &CQuilletDlg::OnStartStop)
ON_BN_CLICKED(IDC_DELETE, &CQuilletDlg::OnDelete)
ON_BN_CLICKED(IDC_OPEN, &CQuilletDlg::OnOpen)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(WM_CLIP_STATUS, &CQuilletDlg::OnClipStatus)
END_MESSAGE_MAP()

void CQuilletDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FILE_LIST, files_);
    DDX_Control(pDX, IDC_FORMAT, format_);
    DDX_Text(pDX, IDC_OUTPUT_FOLDER, m_outPath);
}

BOOL CQuilletDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The program's icon in the caption and the task switcher (a shared icon: nothing to free).
    const HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
    TranslateDialog(m_hWnd, IDD_QUILLET_DIALOG);

    wchar_t text[MAX_PATH] = {};
    GetPrivateProfileStringW(L"Quillo", L"window text", L"", text, MAX_PATH, ConfigIni());
    SetWindowText(*text ? text : L"Quillo");

    // Every output is AVI: the MP4 entry goes and AVI is the choice.
    format_.DeleteString(0);
    format_.SetCurSel(0);

    files_.SetExtendedStyle(files_.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    files_.InsertColumn(0, LoadLangString(IDS_FILE_NAME), LVCFMT_LEFT, 700);
    files_.InsertColumn(1, LoadLangString(IDS_STATUS), LVCFMT_LEFT, 80);

    GetPrivateProfileStringW(L"Quillet", L"OutPath", L"", text, MAX_PATH, ConfigIni());
    m_outPath = text;
    // Without a saved folder the user's documents folder is offered; if that call fails too, the
    // field stays empty.
    if (m_outPath.IsEmpty() && SHGetFolderPathW(m_hWnd, CSIDL_PERSONAL, 0, SHGFP_TYPE_CURRENT, text) == S_OK)
        m_outPath = text;
    UpdateData(FALSE);

    // Reports can be posted only from here on, when the list is ready to take them.
    SetClipStatusWindow(m_hWnd);
    return TRUE;
}

CString CQuilletDlg::OutputFolder() const {
    CString folder;
    GetDlgItemText(IDC_OUTPUT_FOLDER, folder);
    return folder;
}

int CQuilletDlg::RunningJobs() const {
    int running = 0;
    for (const JobSlot& slot : slots_) running += slot.handle != nullptr;
    return running;
}

BOOL CQuilletDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN) {
        switch (pMsg->wParam) {
            case VK_RETURN:
            case VK_ESCAPE: return TRUE;  // the dialog closes only by its close box
            case VK_DELETE:
                // The output folder's edit keeps its own Delete key.
                if (pMsg->hwnd == ::GetDlgItem(m_hWnd, IDC_OUTPUT_FOLDER)) break;
                OnDelete();
                return TRUE;
            default: break;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CQuilletDlg::AddFiles(const std::vector<CString>& paths) {
    // New rows go behind the existing ones, so nextRow_ and the slots' rows stay valid.
    const int insertAt = files_.GetItemCount();
    for (const CString& path : paths) {
        bool listed = false;
        // The count is read afresh each time, so a path given twice in one call is also caught.
        for (int row = 0; row < files_.GetItemCount() && !listed; ++row)
            listed = files_.GetItemText(row, 0) == path;
        if (!listed) files_.InsertItem(insertAt, path);
    }
}

void CQuilletDlg::OnAdd() { AddFiles(ChooseRecordFiles(m_hWnd)); }

void CQuilletDlg::OnChooseFolder() {
    CString folder;
    if (!ChooseOutputFolder(m_hWnd, folder)) return;
    m_outPath = folder;
    SetDlgItemText(IDC_OUTPUT_FOLDER, folder);
}

void CQuilletDlg::OnStartStop() {
    if (running_) {
        Pause();
        return;
    }
    // TargetFor works from m_outPath, so a folder typed into the field must be taken over before
    // the timer starts a row.
    m_outPath = OutputFolder();
    Resume();
}

// Jobs keep their handles and slots while paused, and with the timer gone no new row starts.
// Resume therefore carries on with the same jobs and the same nextRow_.
void CQuilletDlg::Pause() {
    for (JobSlot& slot : slots_)
        if (slot.handle) library_.pause(slot.handle);
    running_ = false;
    SetDlgItemText(IDC_START, LoadLangString(IDS_START));
    KillTimer(kStartTimer);
}

void CQuilletDlg::Resume() {
    for (JobSlot& slot : slots_)
        if (slot.handle) library_.resume(slot.handle, "", 0, 0);
    running_ = true;
    SetDlgItemText(IDC_START, LoadLangString(IDS_STOP));
    SetTimer(kStartTimer, kStartPeriodMs);
}

// Starts at most one row a tick. With eight files and no job ending, rows 0 to 5 start on six
// ticks and row 6 waits for a slot. The run ends when no row is left and no slot holds a job;
// nextRow_ stays where it is, so the next start takes only files added afterwards.
void CQuilletDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kStartTimer) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    JobSlot* freeSlot = nullptr;
    for (JobSlot& slot : slots_)
        if (!slot.handle && !freeSlot) freeSlot = &slot;
    if (nextRow_ < files_.GetItemCount()) {
        // The row counts as taken even if it cannot start, so a failed file is not tried again.
        if (freeSlot) StartRow(*freeSlot, nextRow_++);
    } else if (RunningJobs() == 0) {
        running_ = false;
        SetDlgItemText(IDC_START, LoadLangString(IDS_START));
        KillTimer(kStartTimer);
    }
}

CString CQuilletDlg::TargetFor(const CString& source) const {
    return UniqueTarget(DayFolder(m_outPath, Today()), OutputBaseName(source), [this](const CString& path) {
        if (PathExists(path)) return true;
        // A running job's AVI may not be on disk yet, so its target counts as taken too.
        for (const JobSlot& slot : slots_)
            if (slot.handle && slot.target.CompareNoCase(path) == 0) return true;
        return false;
    });
}

void CQuilletDlg::StartRow(JobSlot& slot, int row) {
    const CString source = files_.GetItemText(row, 0);
    const CString target = TargetFor(source);
    const std::string sourceBytes = LibraryPath(source);
    const std::string targetBytes = target.IsEmpty() ? std::string() : LibraryPath(target);
    // Cleared before the start, because the library's threads may report into the slot before the
    // call returns. pendingMessages is left alone: messages of an earlier job may still be queued
    // and are counted there.
    slot.value.store(0);
    slot.finishStatus.store(0);
    NET_CLIP handle = library_.start(sourceBytes.c_str(), targetBytes.c_str(), 0, -1,
                                     reinterpret_cast<uintptr_t>(&slot), kClipModeAvi);
    if (!handle) {
        SetStatusText(row, LoadLangString(IDS_FAILED));
        return;
    }
    slot.handle = handle;
    slot.row = row;
    slot.target = target;
}

// Clearing the handle frees the slot and makes a second call do nothing. The row is kept, because
// OnClipStatus still writes the result to it.
void CQuilletDlg::StopJob(JobSlot& slot) {
    if (!slot.handle) return;
    library_.stop(slot.handle);
    slot.handle = nullptr;
    slot.target.Empty();
}

void CQuilletDlg::StopAllJobs() {
    for (JobSlot& slot : slots_) StopJob(slot);
}

void CQuilletDlg::SetStatusText(int row, const CString& text) {
    if (row >= 0 && row < files_.GetItemCount()) files_.SetItemText(row, 1, text);
}

LRESULT CQuilletDlg::OnClipStatus(WPARAM wParam, LPARAM lParam) {
    if (lParam < 0 || lParam >= kJobSlots) return 0;
    JobSlot& slot = slots_[static_cast<size_t>(lParam)];
    if (!TakeClipStatusMessage(slot)) return 0;
    const int status = static_cast<int>(wParam);
    CString text;
    if (status == kClipProgress) {
        // A stopped job's last progress is no longer news.
        if (slot.handle && ClipStatusText(status, slot.value.load(), text)) SetStatusText(slot.row, text);
        return 0;
    }
    if (!IsFinalClipStatus(status)) return 0;
    if (slot.handle) {
        // The library finishes the AVI when the job stops; a failure there is the job's result.
        StopJob(slot);
        // The callback stores an error in the slot before posting it, so a failure reported during
        // the stop is visible here without waiting for its message.
        const int finished = slot.finishStatus.load();
        if (status == kClipDone && finished != 0) {
            ClipStatusText(finished, 0, text);
            SetStatusText(slot.row, text);
            return 0;
        }
    } else if (status == kClipDone) {
        return 0;  // a stopped job's "done" that came too late to mean its file is complete
    }
    ClipStatusText(status, 0, text);
    SetStatusText(slot.row, text);
    return 0;
}

void CQuilletDlg::OnDelete() {
    for (;;) {
        // The search begins again from the top each time, since deleting a row shifts the ones
        // below it.
        const int row = files_.GetNextItem(-1, LVNI_SELECTED);
        if (row < 0) break;
        // With nextRow_ at 3, deleting row 1 moves the waiting row 3 to 2, and nextRow_ follows; a
        // slot on row 4 goes to 3 in the loop below.
        if (row < nextRow_) --nextRow_;
        for (JobSlot& slot : slots_) {
            if (slot.row == row) {
                StopJob(slot);
                // Late reports for the deleted file then write nothing, as SetStatusText ignores
                // -1.
                slot.row = -1;
            } else if (slot.row > row) {
                --slot.row;
            }
        }
        files_.DeleteItem(row);
    }
}

void CQuilletDlg::OnOpen() {
    m_outPath = OutputFolder();
    CString folder = DayFolder(m_outPath, Today());
    folder += SeparatorFor(folder);
    const int result = SHCreateDirectoryExW(m_hWnd, folder, nullptr);
    // The tool has one error text for Open: it also stands for a folder that cannot be shown
    // (no file manager on the desktop), which would otherwise fail without a word.
    if ((result != ERROR_SUCCESS && result != ERROR_ALREADY_EXISTS) ||
        ShellExecuteW(m_hWnd, L"open", folder, nullptr, nullptr, SW_SHOWNORMAL) <= 32)
        ::MessageBox(m_hWnd, LoadLangString(IDS_CREATE_FOLDER_FAILED), nullptr, MB_OK);
}

void CQuilletDlg::OnClose() {
    StopAllJobs();
    // Read while the edit still exists, and saved for OnInitDialog to load next time.
    m_outPath = OutputFolder();
    WritePrivateProfileStringW(L"Quillet", L"OutPath", m_outPath, ConfigIni());
    CDialog::OnClose();
}

void CQuilletDlg::OnDestroy() {
    // The callback must stop posting before the window handle becomes invalid.
    SetClipStatusWindow(0);
    CDialog::OnDestroy();
}
