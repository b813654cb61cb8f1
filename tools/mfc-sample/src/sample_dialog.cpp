/*
 * Scanning and converting run as a chain of messages on the dialog's thread. OnScan starts a
 * worker that posts file indexes and a closing -1; OnFileFound turns the indexes into rows and, at
 * -1, joins the worker. OnStart arms a timer whose ticks move the bar until Finish marks the rows.
 * The button states follow scanning_, running_ and filesFound. With autoRun set, one stage starts
 * the next, and Finish closes the dialog.
 */
#include "sample_dialog.h"

#include "codepage.h"
#include "mfc_sample_resource.h"
#include "win_display.h"

namespace {

constexpr UINT_PTR kProgressTimer = 1;
constexpr int kFiles = 3;

// The worker knows the dialog by its handle only and posts indexes, never objects.
UINT ScanFolder(LPVOID param) {
    // OnScan passed the handle's value itself as the pointer, so there is nothing here to
    // dereference or free.
    const auto dialog = static_cast<HWND>(reinterpret_cast<UINT_PTR>(param));
    for (int i = 0; i < kFiles; ++i) ::PostMessage(dialog, WM_SAMPLE_FILE, static_cast<WPARAM>(i), 0);
    ::PostMessage(dialog, WM_SAMPLE_FILE, static_cast<WPARAM>(-1), 0);
    return 0;
}

CString Loaded(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
}

}  // namespace

CSampleDlg::CSampleDlg() : CDialog(IDD_SAMPLE) {}

CSampleDlg::~CSampleDlg() {
    // Closed while scanning: the worker's last posts went nowhere; it still has to end.
    if (scanner_) {
        ::WaitForSingleObject(scanner_->m_hThread, INFINITE);
        delete scanner_;
    }
}

BEGIN_MESSAGE_MAP(CSampleDlg, CDialog)
ON_BN_CLICKED(IDC_SCAN, &CSampleDlg::OnScan)
ON_BN_CLICKED(IDC_START, &CSampleDlg::OnStart)
ON_CBN_SELCHANGE(IDC_FORMAT, &CSampleDlg::OnFormatChange)
ON_EN_CHANGE(IDC_FOLDER, &CSampleDlg::OnFolderChange)
ON_NOTIFY(NM_CLICK, IDC_FILES, &CSampleDlg::OnFileClick)
ON_WM_TIMER()
ON_MESSAGE(WM_SAMPLE_FILE, &CSampleDlg::OnFileFound)
ON_MESSAGE(WM_KICKIDLE, &CSampleDlg::OnKickIdle)
ON_UPDATE_COMMAND_UI(IDC_SCAN, &CSampleDlg::OnUpdateScan)
ON_UPDATE_COMMAND_UI(IDC_START, &CSampleDlg::OnUpdateStart)
END_MESSAGE_MAP()

void CSampleDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // The first exchange attaches these members to their controls, so they can be used only after
    // CDialog::OnInitDialog has run.
    DDX_Control(pDX, IDC_FILES, files_);
    DDX_Control(pDX, IDC_FORMAT, format_);
    DDX_Control(pDX, IDC_PROGRESS, progress_);
    DDX_Control(pDX, IDC_PICTURE, picture_);
    DDX_Control(pDX, IDC_STATUS, status_);
    DDX_Control(pDX, IDC_ICON, icon_);
    DDX_Text(pDX, IDC_FOLDER, m_folder);
    // A DDV check must directly follow the DDX of its own field, because a refusal puts the focus
    // on the control exchanged last.
    DDV_MaxChars(pDX, m_folder, 64);
    DDX_Text(pDX, IDC_INTERVAL, m_interval);
    // A refusal leaves the exchange by an exception, so the format and loop lines below are not
    // reached. For 99 the user gets the prompt and UpdateData returns FALSE.
    DDV_MinMaxInt(pDX, m_interval, 1, 50);
    DDX_CBIndex(pDX, IDC_FORMAT, m_format);
    DDX_Check(pDX, IDC_LOOP, m_loop);
}

BOOL CSampleDlg::OnInitDialog() {
    CDialog::OnInitDialog();  // the template's formats, then the members into the controls

    icon_.SetIcon(AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : 0);
    // Images are 16 pixels wide with magenta as the transparent colour. Image 0 marks a new row,
    // image 1 a finished one.
    images_.Create(IDB_FILES, 16, 1, RGB(255, 0, 255));
    files_.SetImageList(&images_, LVSIL_SMALL);
    files_.SetExtendedStyle(files_.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    files_.InsertColumn(0, Loaded(IDS_FILE_NAME), LVCFMT_LEFT, 300);
    files_.InsertColumn(1, Loaded(IDS_STATUS), LVCFMT_LEFT, 110);
    HDITEM column;
    column.mask = HDI_FORMAT;
    // The present format is read first, so that adding the sort arrow keeps the column's alignment
    // and text bits.
    files_.GetHeaderCtrl()->GetItem(0, &column);
    column.fmt |= HDF_SORTUP;
    files_.GetHeaderCtrl()->SetItem(0, &column);

    progress_.SetRange(0, 100);
    picture_.LoadBitmaps(IDB_PICTURE_UP, IDB_PICTURE_DOWN, IDB_PICTURE_FOCUS, IDB_PICTURE_DISABLED);
    picture_.SizeToContent();

    // Posted rather than called, so the scan starts from the message loop after this method has
    // returned. The high word of wParam is 0, which is BN_CLICKED, so the message map takes it for
    // a click.
    if (autoRun) PostMessage(WM_COMMAND, IDC_SCAN);
    return TRUE;
}

void CSampleDlg::OnScan() {
    // A second worker would overwrite scanner_ and mix its rows with those of the first.
    if (scanning_ || running_) return;
    scanning_ = true;
    files_.DeleteAllItems();
    filesFound = 0;
    status_.SetWindowText(L"Scanning...");
    scanner_ = AfxBeginThread(&ScanFolder, reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(m_hWnd)),
                              THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!scanner_) {
        scanning_ = false;
        status_.SetWindowText(L"The scan could not start.");
        return;
    }
    // The thread is created suspended so that this is set before it can end. Otherwise it could
    // delete its own object while scanner_ still points to it.
    scanner_->m_bAutoDelete = FALSE;
    scanner_->ResumeThread();
}

LRESULT CSampleDlg::OnFileFound(WPARAM wParam, LPARAM) {
    // The closing -1 travels as a WPARAM with all bits set and becomes -1 again as an int, while 0
    // to 2 pass through unchanged.
    const auto index = static_cast<int>(wParam);
    if (index >= 0) {
        CString name;
        // The name is made from the folder and the index without reading the disk: index 0 gives
        // record1.h265.
        name.Format(L"%s\\record%d.h265", m_folder.GetString(), index + 1);
        const int row = files_.InsertItem(files_.GetItemCount(), name, 0);
        files_.SetItemText(row, 1, Loaded(IDS_WAITING));
        files_.SetItemData(row, static_cast<DWORD_PTR>(index));
        ++filesFound;
        return 0;
    }
    // The closing post is the worker's last act before it returns, so the wait below is short. The
    // object is deleted only after the thread has ended, and clearing scanner_ keeps the
    // destructor from deleting it again.
    scanning_ = false;
    ::WaitForSingleObject(scanner_->m_hThread, INFINITE);
    delete scanner_;
    scanner_ = nullptr;
    CString text;
    text.Format(L"%d files found", filesFound);
    status_.SetWindowText(text);
    if (autoRun) PostMessage(WM_COMMAND, IDC_START);
    return 0;
}

void CSampleDlg::OnStart() {
    // While running, the same button stops. The bar and the rows keep their last percentage until
    // the next start sets the bar back to 0.
    if (running_) {
        KillTimer(kProgressTimer);
        running_ = false;
        return;
    }
    if (!UpdateData(TRUE)) return;  // the framework has prompted and shown the field
    running_ = true;
    progress_.SetPos(0);
    // Ten ticks fill the bar, so an interval of 2 means 200 ms a tick and about 2 seconds in all.
    SetTimer(kProgressTimer, static_cast<UINT>(m_interval) * 100);
}

void CSampleDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kProgressTimer) return;
    // The bar itself holds the progress; there is no separate counter.
    const int position = progress_.GetPos() + 10;
    progress_.SetPos(position);
    CString percent;
    percent.Format(L"%d%%", position);
    for (int row = 0; row < files_.GetItemCount(); ++row) files_.SetItemText(row, 1, percent);
    CString startText;
    GetDlgItemText(IDC_START, startText);
    // OnUpdateStart changes the button's text at idle, so a tick reads what was really shown. Once
    // true, the flag stays true.
    sawStopText = sawStopText || startText == Loaded(IDS_STOP);
    if (position >= 100) Finish();
}

void CSampleDlg::Finish() {
    // The timer goes first, so that no new tick is due once the work counts as finished.
    KillTimer(kProgressTimer);
    running_ = false;
    for (int row = 0; row < files_.GetItemCount(); ++row) {
        files_.SetItemText(row, 1, L"OK");
        LVITEM item;
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        item.iImage = 1;
        files_.SetItem(&item);
    }
    filesDone = files_.GetItemCount();
    status_.SetWindowText(L"Done");
    if (!autoRun) return;
    // The picture is taken before OnOK, while the dialog is still on screen.
    if (!picturePath.IsEmpty()) SavePicture();
    OnOK();
}

void CSampleDlg::SavePicture() {
    // Painting is forced at once, so that the picture shows the OK rows and the Done text set just
    // before.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    px::win::FlushDisplay();
    if (!px::win::SaveWindowPng(m_hWnd, px::ToUtf8(picturePath.GetString())))
        status_.SetWindowText(L"The picture could not be saved.");
}

void CSampleDlg::OnFormatChange() {
    CString format;
    // The choice is read from the combo because m_format changes only when UpdateData runs.
    format_.GetLBText(format_.GetCurSel(), format);
    status_.SetWindowText(L"Format: " + format);
}

void CSampleDlg::OnFolderChange() { status_.SetWindowText(L"Folder changed"); }

void CSampleDlg::OnFileClick(NMHDR* pNMHDR, LRESULT* pResult) {
    // A list view sends NM_CLICK with an NMITEMACTIVATE, which begins with the NMHDR, so the cast
    // holds. Rows count from 0: the first is shown as Row 1.
    const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    CString text;
    text.Format(L"Row %d", item->iItem + 1);
    status_.SetWindowText(text);
    *pResult = 0;
}

LRESULT CSampleDlg::OnKickIdle(WPARAM, LPARAM) {
    // The modal loop sends WM_KICKIDLE when its queue is empty, and this call then runs the two
    // update handlers. FALSE leaves controls without such a handler enabled.
    UpdateDialogControls(this, FALSE);
    return 0;
}

void CSampleDlg::OnUpdateScan(CCmdUI* pCmdUI) { pCmdUI->Enable(!scanning_ && !running_); }

void CSampleDlg::OnUpdateStart(CCmdUI* pCmdUI) {
    pCmdUI->SetText(Loaded(running_ ? IDS_STOP : IDS_START));
    // The button stays enabled while running, since it is then the way to stop.
    pCmdUI->Enable(filesFound > 0 && !scanning_);
}
