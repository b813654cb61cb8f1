/*
 * Reads the memory card's status and sizes from the camera and sends the command that formats it.
 * Replies arrive in callbacks that fill the string members, and UpdateData(FALSE) copies these to
 * the controls. The format button starts disabled and is enabled only by a successful read that
 * reports status 1.
 */
#include "tf_manage_pane.h"

#include "common/language.h"
#include "ostrel_resource.h"

namespace {

// The card's states, by the camera's "status".
constexpr UINT kStateNames[] = {IDS_CARD_ABSENT,    IDS_CARD_NORMAL,    IDS_CARD_UNFORMATTED,
                                IDS_CARD_FORMATTED, IDS_CARD_READ_ONLY, IDS_CARD_FORMATTING};
constexpr int kStateNormal = 1;

// Divides by 1024, so 1536 gives "1.50GB".
CString Gigabytes(int megabytes) {
    CString text;
    text.Format(L"%.2fGB", megabytes / 1024.0);
    return text;
}

}  // namespace

CTFManagePane::CTFManagePane(IConfigHost& host) : CConfigPane(IDD_TF_MANAGE, host) {}

BEGIN_MESSAGE_MAP(CTFManagePane, CConfigPane)
ON_BN_CLICKED(IDC_TF_FORMAT, &CTFManagePane::OnFormat)
END_MESSAGE_MAP()

void CTFManagePane::DoDataExchange(CDataExchange* pDX) {
    CConfigPane::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TF_STATE, m_strState);
    DDX_Text(pDX, IDC_TF_CAPACITY, m_strCapacity);
    DDX_Text(pDX, IDC_TF_FREE_SPACE, m_strFreeSpace);
}

BOOL CTFManagePane::OnInitDialog() {
    CConfigPane::OnInitDialog();
    GetDlgItem(IDC_TF_FORMAT)->EnableWindow(FALSE);
    return TRUE;
}

void CTFManagePane::LoadFromCamera() {
    Send(ConfigCommandKind::kRead, "get_sd", 109, [this](const ConfigReply& reply) {
        Loaded(reply.Succeeded());
        if (reply.Succeeded()) {
            const int status = reply.GetInt("status");
            const bool known = status >= 0 && status < static_cast<int>(std::size(kStateNames));
            // The status indexes the table, so it is range-checked first; an unknown one keeps the
            // previous text and disables formatting.
            if (known) m_strState = LoadLangString(kStateNames[status]);
            GetDlgItem(IDC_TF_FORMAT)->EnableWindow(status == kStateNormal);
            m_strCapacity = Gigabytes(reply.GetInt("total_size"));
            m_strFreeSpace = Gigabytes(reply.GetInt("free_size"));
        }
        UpdateData(FALSE);
    });
}

void CTFManagePane::OnFormat() {
    if (AfxMessageBox(LoadLangString(IDS_FORMAT_ASK), MB_OKCANCEL) != IDOK) return;
    Send(
        ConfigCommandKind::kWrite, "set_sd", 110, [](ConfigRequest& request) { request.Number("format", 1); },
        [this](const ConfigReply& reply) {
            // After an accepted format the button stays off until a later read reports status 1
            // again; a failed one leaves it enabled for another try.
            if (reply.Succeeded()) GetDlgItem(IDC_TF_FORMAT)->EnableWindow(FALSE);
        });
}
