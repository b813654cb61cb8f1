/*
 * Sends a firmware file to a camera on a worker thread while a modal dialog shows the progress.
 * The worker reports only through posted messages, and the dialog's thread answers them by moving
 * the bar or by joining the worker and ending the dialog. The flag running_ is shared by both
 * threads: the dialog clears it to request a stop, and the worker checks it between service calls.
 */
#include "upload_firmware_dlg.h"

#include <cstdio>

#include "common/language.h"
#include "ostrel_resource.h"
#include "volumes.h"
#include "winclock.h"

namespace {

constexpr int kPollMs = 500;
constexpr int kPathBytes = 259;

// Opens the file just to test it, then closes it again; an empty path counts as unreadable.
bool CanRead(const std::string& path) {
    FILE* file = path.empty() ? nullptr : std::fopen(px::NativePath(path).c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

}  // namespace

// The worker reaches the library only through this table, so other functions can be put in its
// place. The order must be start, wait, stop.
FirmwareUploadService CUploadFrmwareDlg::service = {NET_KEUploadFile, NET_KEUploadFileWait,
                                                    NET_KEUploadFileStop};

CUploadFrmwareDlg::CUploadFrmwareDlg(CIDevice* device, const CString& path, CWnd* pParent)
    : CDialogEx(IDD_UPLOAD_FIRMWARE, pParent), device_(device), path_(path) {}

CUploadFrmwareDlg::~CUploadFrmwareDlg() {
    // Destroying a thread that is still joinable would terminate the program. Clearing the flag
    // first lets the worker leave at its next check.
    running_ = false;
    if (worker_.joinable()) worker_.join();
}

BEGIN_MESSAGE_MAP(CUploadFrmwareDlg, CDialogEx)
ON_WM_CLOSE()
ON_MESSAGE(WM_UPLOAD_PROGRESS, &CUploadFrmwareDlg::OnUploadProgress)
ON_MESSAGE(WM_UPLOAD_FAILED, &CUploadFrmwareDlg::OnUploadFailed)
ON_MESSAGE(WM_UPLOAD_DONE, &CUploadFrmwareDlg::OnUploadDone)
END_MESSAGE_MAP()

void CUploadFrmwareDlg::DoDataExchange(CDataExchange* pDX) {
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_UPLOAD_PROGRESS, m_progress);
}

BOOL CUploadFrmwareDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    m_progress.SetRange(0, 100);
    m_progress.SetPos(0);
    // The worker gets copies: it never touches the device object or the dialog's members.
    std::optional<ConfigTarget> target = ResolveConfigTarget(device_);
    std::string path = FieldText(path_, kPathBytes);
    // Without a camera or a readable file there is nothing to try: it fails at once.
    if (!target || !CanRead(path)) {
        PostMessage(WM_UPLOAD_FAILED);
        return TRUE;
    }
    // Must be set before the thread starts, or the worker would take it for a stop request and
    // fail at once.
    running_ = true;
    try {
        worker_ = std::thread(&CUploadFrmwareDlg::Upload, this, m_hWnd, std::move(*target), std::move(path));
    } catch (const std::system_error&) {
        running_ = false;
    }
    return TRUE;
}

void CUploadFrmwareDlg::Upload(HWND dialog, ConfigTarget target, std::string path) {
    const auto end = [&](UINT message) {
        running_ = false;
        ::PostMessage(dialog, message, 0, 0);
    };

    NET_TRANSFER transfer = nullptr;
    for (int attempt = 0; !transfer; ++attempt) {
        if (attempt == kStartAttempts || !running_) return end(WM_UPLOAD_FAILED);
        if (attempt > 0) px::CurrentClock().Sleep(kAttemptPauseMs);
        // Checked again because a stop may arrive during the pause, which it does not cut short.
        if (!running_) return end(WM_UPLOAD_FAILED);
        transfer =
            service.start(target.uid.c_str(), target.user.c_str(), target.password.c_str(), path.c_str());
    }

    int percent = 0;
    int posted = 0;
    while (!service.wait(transfer, kPollMs, &percent)) {
        if (!running_) {
            service.stop(transfer);
            break;
        }
        if (percent > posted) {
            posted = percent;
            ::PostMessage(dialog, WM_UPLOAD_PROGRESS, percent, 0);
        }
    }
    // The percentage alone decides, so a stop that comes after 100 was reached still counts as
    // done.
    end(percent >= 100 ? WM_UPLOAD_DONE : WM_UPLOAD_FAILED);
}

void CUploadFrmwareDlg::JoinWorker() {
    if (worker_.joinable()) worker_.join();
}

LRESULT CUploadFrmwareDlg::OnUploadProgress(WPARAM wParam, LPARAM /*lParam*/) {
    m_progress.SetPos(static_cast<int>(wParam));
    return 0;
}

LRESULT CUploadFrmwareDlg::OnUploadFailed(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    JoinWorker();
    AfxMessageBox(LoadLangString(IDS_UPDATE_FAILED));
    // 0 differs from both IDOK and IDCANCEL, so the caller can tell a failure from a closed
    // dialog.
    EndDialog(0);
    return 0;
}

LRESULT CUploadFrmwareDlg::OnUploadDone(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    JoinWorker();
    EndDialog(IDOK);
    return 0;
}

void CUploadFrmwareDlg::OnClose() {
    if (!worker_.joinable()) {
        EndDialog(IDCANCEL);
        return;
    }
    if (AfxMessageBox(LoadLangString(IDS_STOP_ASK), MB_OKCANCEL) != IDOK) return;
    // The worker stops at its next poll or start attempt; its end message ends the dialog.
    running_ = false;
}

// Enter never ends the dialog: the worker still refers to it.
void CUploadFrmwareDlg::OnOK() {}

void CUploadFrmwareDlg::OnCancel() { OnClose(); }
