/*
 * Runs the add-device dialog: it fills the controls to suit the opener's mode, keeps the public
 * members in step with the choices made, and checks them before it ends. OnInitDialog turns the
 * mode into a device type, a port and the visible controls, then writes the defaults to the
 * screen. Most text and numbers travel through UpdateData, whereas the combo boxes and radio
 * buttons update their members in their own handlers. OnOK reads everything again and ends the
 * dialog only if each check passes; the first failing one keeps it open.
 */
#include "add_dev_dlg.h"

#include <utility>

#include "common/helpers.h"
#include "common/language.h"
#include "core/device_checks.h"
#include "core/device_registry.h"
#include "dialog_input.h"
#include "ostrel_resource.h"

namespace {

// The highest byte is the first part of the address, the order DDX_IPAddress uses: 0xC0 is 192 and
// 0xA8 is 168.
constexpr DWORD kDefaultAddress = 0xC0A80100;  // 192.168.1.0
constexpr int kNameChars = 31, kUserChars = 31, kPasswordChars = 63, kDomainChars = 127;
// The user the dialog proposes for a new camera: the cameras' factory login.
constexpr const wchar_t* kDefaultUser = L"admin";
constexpr const wchar_t* kDefaultPassword = L"vorlk";

}  // namespace

// The registry is kept as a reference, so it must outlive the dialog.
CAddDev::CAddDev(const CDeviceRegistry& registry, CWnd* pParent)
    : CDialog(IDD_ADD_DEVICE, pParent),
      m_dwIpAddress(kDefaultAddress),
      m_dwRelayIp(kDefaultAddress),
      registry_(registry) {}

BEGIN_MESSAGE_MAP(CAddDev, CDialog)
ON_BN_CLICKED(IDC_ADD_BY_IP, &CAddDev::OnByIp)
ON_BN_CLICKED(IDC_ADD_BY_DOMAIN, &CAddDev::OnByDomain)
ON_CBN_SELCHANGE(IDC_ADD_TYPE, &CAddDev::OnTypeChanged)
ON_CBN_SELCHANGE(IDC_ADD_CHANNELS, &CAddDev::OnChannelsChanged)
ON_CBN_SELCHANGE(IDC_ADD_TRANSPORT, &CAddDev::OnTransportChanged)
ON_CBN_SELCHANGE(IDC_ADD_WEB_MODE, &CAddDev::OnWebModeChanged)
ON_BN_CLICKED(IDC_ADD_RELAY, &CAddDev::OnRelay)
ON_BN_CLICKED(IDC_ADD_RELAY_BY_IP, &CAddDev::OnRelayByIp)
ON_BN_CLICKED(IDC_ADD_RELAY_BY_DOMAIN, &CAddDev::OnRelayByDomain)
END_MESSAGE_MAP()

void CAddDev::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ADD_TYPE, m_cbType);
    DDX_Control(pDX, IDC_ADD_CHANNELS, m_cbChannels);
    DDX_Control(pDX, IDC_ADD_TRANSPORT, m_cbTransport);
    DDX_Control(pDX, IDC_ADD_WEB_MODE, m_cbWebMode);
    DDX_Text(pDX, IDC_ADD_NAME, m_strName);
    // Each length or range check directly follows the exchange of its own field, because on
    // failure the focus goes to the control exchanged last.
    DDV_MaxChars(pDX, m_strName, kNameChars);
    DDX_Text(pDX, IDC_ADD_USER, m_strUser);
    DDV_MaxChars(pDX, m_strUser, kUserChars);
    DDX_Text(pDX, IDC_ADD_PASSWORD, m_strPassword);
    DDV_MaxChars(pDX, m_strPassword, kPasswordChars);
    DDX_Text(pDX, IDC_ADD_DOMAIN, m_strDomain);
    DDV_MaxChars(pDX, m_strDomain, kDomainChars);
    DDX_Text(pDX, IDC_ADD_RELAY_DOMAIN, m_strRelayDomain);
    DDV_MaxChars(pDX, m_strRelayDomain, kDomainChars);
    DDX_IPAddress(pDX, IDC_ADD_IP, m_dwIpAddress);
    DDX_IPAddress(pDX, IDC_ADD_RELAY_IP, m_dwRelayIp);
    DDX_Check(pDX, IDC_ADD_RELAY, m_bRelayEnabled);
    DDX_Text(pDX, IDC_ADD_GUID, m_strGuid);
    DDX_Text(pDX, IDC_ADD_RTSP_PORT, m_nRtspPort);
    // A port out of range makes UpdateData(TRUE) return FALSE, which OnOK and OnWebModeChanged
    // test for. Unlike this port, the relay port may be 0.
    DDV_MinMaxInt(pDX, m_nRtspPort, 1, 65535);
    DDX_Text(pDX, IDC_ADD_RELAY_PORT, m_nRelayPort);
    DDV_MinMaxInt(pDX, m_nRelayPort, 0, 65535);
}

BOOL CAddDev::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_ADD_DEVICE);

    if (m_nMode == 2 || m_nMode == 3) {
        SetWindowText(LoadLangString(m_nMode == 2 ? IDS_ADD_SERVER : IDS_ADD_NVR));
        GetDlgItem(IDC_ADD_CHANNELS_LABEL)->ShowWindow(SW_HIDE);
        GetDlgItem(IDC_ADD_CHANNELS)->ShowWindow(SW_HIDE);
    }
    CheckDlgButton(IDC_ADD_BY_IP, BST_CHECKED);
    GetDlgItem(IDC_ADD_DOMAIN)->EnableWindow(FALSE);
    // Modes 2 and 3 fix the device type at 4 and 5. In any other mode m_nDeviceType stays as it
    // was, 3 unless the opener changed it.
    if (m_nMode == 2) {
        m_cbType.AddString(LoadLangString(IDS_RTSP_SERVER));
        m_nDeviceType = 4;
    } else if (m_nMode == 3) {
        m_cbType.AddString(LoadLangString(IDS_NVR));
        m_nDeviceType = 5;
        // An NVR uses the same port field for HTTP, so both its value and its label change here.
        m_nRtspPort = 80;
        SetDlgItemText(IDC_ADD_PORT_LABEL, LoadLangString(IDS_HTTP_PORT));
    } else {
        m_cbType.AddString(LoadLangString(IDS_IP_CAMERA));
    }
    m_cbType.SetCurSel(0);
    const int webMode = m_nMode == 3 ? SW_SHOW : SW_HIDE;
    GetDlgItem(IDC_ADD_WEB_MODE_LABEL)->ShowWindow(webMode);
    GetDlgItem(IDC_ADD_WEB_MODE)->ShowWindow(webMode);

    // A single count is offered at first. With the default count of 1, entry 0 is selected;
    // OnTypeChanged can offer more.
    FillChannelCounts(1, m_nChannelCount - 1);
    // The order of the entries matters: the index is stored as m_nTransport, so UDP must be 0 and
    // TCP 1. The web modes below work the same way.
    m_cbTransport.AddString(L"UDP");
    m_cbTransport.AddString(L"TCP");
    m_cbTransport.SetCurSel(m_nTransport);
    m_cbWebMode.AddString(L"HTTP");
    m_cbWebMode.AddString(L"HTTPS");
    m_cbWebMode.SetCurSel(m_nWebConnectMode = 0);

    // If the last id is 7, the proposal is "Device 7". OnOK still checks that the name is free.
    m_strName.Format(L"Device %d", registry_.LastDeviceId());
    m_strUser = kDefaultUser;
    m_strPassword = kDefaultPassword;
    // The name, login and both addresses are set here, so values the opener put there before
    // running the dialog are lost.
    m_dwIpAddress = m_dwRelayIp = kDefaultAddress;
    EnableRelayControls(FALSE);
    CheckDlgButton(IDC_ADD_RELAY_BY_IP, BST_CHECKED);
    // Comes last, because it copies the members set above to the controls.
    UpdateData(FALSE);
    return TRUE;
}

void CAddDev::FillChannelCounts(int count, int selected) {
    m_cbChannels.ResetContent();
    // Entry i sits at index i - 1, which OnChannelsChanged relies on when it adds 1 to the
    // selection.
    for (int i = 1; i <= count; ++i) {
        CString entry;
        entry.Format(L"%2d", i);
        m_cbChannels.AddString(entry);
    }
    m_cbChannels.SetCurSel(selected);
}

void CAddDev::EnableRelayControls(BOOL enable) {
    for (int id : {IDC_ADD_RELAY_PORT, IDC_ADD_RELAY_IP, IDC_ADD_RELAY_DOMAIN, IDC_ADD_RELAY_BY_IP,
                   IDC_ADD_RELAY_BY_DOMAIN})
        GetDlgItem(id)->EnableWindow(enable);
}

void CAddDev::OnByIp() {
    EnableOneOf(*this, IDC_ADD_IP, IDC_ADD_DOMAIN);
    // The host type records which form of address was chosen, since both the IP address and the
    // domain have members of their own.
    m_nHostType = 1;
}

void CAddDev::OnByDomain() {
    EnableOneOf(*this, IDC_ADD_DOMAIN, IDC_ADD_IP);
    m_nHostType = 2;
}

void CAddDev::OnTypeChanged() {
    // With nothing selected this is -1, which matches no branch and changes nothing.
    const int selected = m_cbType.GetCurSel();
    if (selected == 0) {
        m_cbChannels.EnableWindow(TRUE);
        if (m_nMode == 2 || m_nMode == 3) {
            m_nDeviceType = m_nMode == 2 ? 4 : 5;
            // Offers 1 to 200 channels with the first entry selected, so the count set next is 1.
            FillChannelCounts(200, 0);
            m_nChannelCount = 1;
        } else {
            m_nDeviceType = 1;
            // Index 3 is the entry for 4, in line with the count of 4 set next.
            FillChannelCounts(4, 3);
            m_nChannelCount = 4;
        }
    } else if (selected == 1) {
        m_nDeviceType = 3;
        // This type has exactly one channel, so the list is locked on its first entry.
        m_cbChannels.SetCurSel(0);
        m_cbChannels.EnableWindow(FALSE);
        m_nChannelCount = 1;
    } else if (selected >= 2) {
        m_nDeviceType = 1;
    }
}

// Index 0 stands for one channel, index 3 for four.
void CAddDev::OnChannelsChanged() { m_nChannelCount = m_cbChannels.GetCurSel() + 1; }

void CAddDev::OnTransportChanged() { m_nTransport = m_cbTransport.GetCurSel(); }

void CAddDev::OnWebModeChanged() {
    // What has been typed is read first, because the UpdateData(FALSE) at the end writes every
    // field back and would otherwise undo it.
    if (!UpdateData(TRUE)) return;
    m_nWebConnectMode = m_cbWebMode.GetCurSel();
    // Switching the mode replaces the port, even a typed one: 443 for HTTPS, 80 for HTTP.
    m_nRtspPort = m_nWebConnectMode == 1 ? 443 : 80;
    GetDlgItem(IDOK)->EnableWindow(TRUE);
    UpdateData(FALSE);
}

// Only the controls are switched here; m_bRelayEnabled gets its value from DDX_Check at the next
// UpdateData(TRUE).
void CAddDev::OnRelay() { EnableRelayControls(IsDlgButtonChecked(IDC_ADD_RELAY) == BST_CHECKED); }

void CAddDev::OnRelayByIp() {
    EnableOneOf(*this, IDC_ADD_RELAY_IP, IDC_ADD_RELAY_DOMAIN);
    m_nRelayHostType = 1;
    GetDlgItem(IDOK)->EnableWindow(TRUE);
}

void CAddDev::OnRelayByDomain() {
    EnableOneOf(*this, IDC_ADD_RELAY_DOMAIN, IDC_ADD_RELAY_IP);
    m_nRelayHostType = 2;
    GetDlgItem(IDOK)->EnableWindow(TRUE);
}

void CAddDev::OnOK() {
    // If a length or range check fails, its message has already been shown, and the dialog stays
    // open.
    if (!UpdateData(TRUE)) return;
    // Trimming comes before the checks, so a name of spaces counts as empty and the uniqueness
    // check sees the name as the opener will get it.
    m_strName.Trim();
    CString message;
    if (m_strName.IsEmpty()) return RefuseEdit(*this, LoadLangString(IDS_EMPTY_NAME), IDC_ADD_NAME);
    // The search gives the offending character itself, which goes into the message, or zero if
    // there is none.
    if (const wchar_t bad = FindIllegalNameChar(m_strName)) {
        message.Format(LoadLangString(IDS_ILLEGAL_CHAR), bad);
        return RefuseEdit(*this, message, IDC_ADD_NAME);
    }
    // User names and passwords take A-Z a-z 0-9 / + - _ only.
    for (const auto& [text, editId] :
         {std::pair{&m_strUser, IDC_ADD_USER}, {&m_strPassword, IDC_ADD_PASSWORD}}) {
        if (const wchar_t bad = FindDisallowedAccountChar(*text)) {
            message.Format(LoadLangString(IDS_ILLEGAL_CHAR), bad);
            return RefuseEdit(*this, message, editId);
        }
    }
    if (!registry_.IsDeviceNameUnique(m_strName))
        return RefuseEdit(*this, LoadLangString(IDS_NAME_IN_USE), IDC_ADD_NAME);
    // The GUID is the host of the camera the opener makes (the only type it makes).
    const GuidProblem guid = m_nDeviceType == 3
                                 ? CheckCameraGuid(registry_.GetDeviceMap(), m_strGuid, nullptr)
                                 : GuidProblem::kNone;
    // A text id of 0 means no objection. For device types other than 3 the GUID isn't checked at
    // all.
    if (const UINT refusal = GuidRefusalText(guid))
        return RefuseEdit(*this, LoadLangString(refusal), IDC_ADD_GUID);
    UpdateData(FALSE);  // the trimmed name
    EndDialog(IDOK);
}
