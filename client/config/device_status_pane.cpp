/*
 * Shows what the camera reports about itself and starts its maintenance. LoadFromCamera sends the
 * read and fills the three texts from the reply handler; the reset and the firmware upload each
 * ask the operator first, and close the host window once they succeed.
 */
#include "device_status_pane.h"

#include "common/language.h"
#include "ostrel_resource.h"
#include "upload_firmware_dlg.h"

namespace {

// The field size passed for each text, counting the terminator, so up to 127 characters fit.
constexpr int kStatusTextChars = 128;
constexpr int kMaxFirmwarePath = 64;

}  // namespace

CDeviceStatusPane::CDeviceStatusPane(IConfigHost& host) : CConfigPane(IDD_DEVICE_STATUS, host) {}

BEGIN_MESSAGE_MAP(CDeviceStatusPane, CConfigPane)
ON_BN_CLICKED(IDC_STATUS_RESET_CLEAR_WIFI, &CDeviceStatusPane::OnResetClearingWifi)
ON_BN_CLICKED(IDC_STATUS_RESET_KEEP_WIFI, &CDeviceStatusPane::OnResetKeepingWifi)
ON_BN_CLICKED(IDC_STATUS_UPLOAD, &CDeviceStatusPane::OnUploadFirmware)
ON_BN_CLICKED(IDC_STATUS_REBOOT, &CDeviceStatusPane::OnReboot)
END_MESSAGE_MAP()

void CDeviceStatusPane::DoDataExchange(CDataExchange* pDX) {
    CConfigPane::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_STATUS_IDENTIFIER, m_strIdentifier);
    DDX_Text(pDX, IDC_STATUS_MODEL, m_strModel);
    DDX_Text(pDX, IDC_STATUS_FIRMWARE, m_strFirmware);
}

void CDeviceStatusPane::LoadFromCamera() {
    Send(ConfigCommandKind::kRead, "get_parms", 101, [this](const ConfigReply& reply) {
        Loaded(reply.Succeeded());
        if (reply.Succeeded()) {
            // Each text is replaced only if the reply holds it; a missing one leaves the earlier
            // text standing.
            if (auto text = reply.GetText("p2pid", kStatusTextChars)) m_strIdentifier = *text;
            if (auto text = reply.GetText("hardware", kStatusTextChars)) m_strModel = *text;
            if (auto text = reply.GetText("firmware", kStatusTextChars)) m_strFirmware = *text;
        }
        // Runs after a failed read too, so the controls then show whatever the members held
        // before.
        UpdateData(FALSE);
    });
}

void CDeviceStatusPane::OnResetClearingWifi() { Reset(true); }

void CDeviceStatusPane::OnResetKeepingWifi() { Reset(false); }

// Both reset buttons end here and differ only in the reset_wifi value sent, 1 to clear and 0 to
// keep.
void CDeviceStatusPane::Reset(bool clearWifi) {
    // A reset cannot be taken back: the operator confirms it first.
    if (AfxMessageBox(LoadLangString(IDS_RESET_ASK), MB_OKCANCEL) != IDOK) return;
    Send(
        ConfigCommandKind::kWrite, "reset", 131,
        [clearWifi](ConfigRequest& request) { request.Number("reset_wifi", clearWifi ? 1 : 0); },
        [this](const ConfigReply& reply) {
            // A failed reset leaves the window open, so the operator can try again.
            if (!reply.Succeeded()) return;
            EnableHostButton(IDOK, false);
            Host().CloseHost();
        });
}

void CDeviceStatusPane::OnUploadFirmware() {
    CFileDialog chooser(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER,
                        L"(*.bin)|*.bin|All Files (*.*)|*.*||", this);
    if (chooser.DoModal() != IDOK) return;
    const CString path = chooser.GetPathName();
    // The limit applies to the whole path, folders included: 64 characters pass, 65 are refused
    // before the upload dialog is made.
    if (path.GetLength() > kMaxFirmwarePath) {
        AfxMessageBox(LoadLangString(IDS_FILE_NAME_TOO_LONG));
        return;
    }
    CUploadFrmwareDlg upload(m_pDevice, path);
    // Any other result, such as a cancelled upload, keeps the window open.
    if (upload.DoModal() == IDOK) Host().CloseHost();
}
