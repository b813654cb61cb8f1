/*
 * Fills the page from one camera and, on Save, checks the typed values and writes them back.
 * SetDevice copies the device into the members and sets the buttons; the click handlers record the
 * host types, which the data exchange does not carry. OnSave pulls the controls in through
 * DoDataExchange, runs the name, GUID and relay checks, and writes to the device once they have
 * passed. A relay domain is resolved on another thread while messages are still dispatched, so the
 * window and device_ are checked again after that wait.
 */
#include "ip_cam_pane.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "common/helpers.h"
#include "common/language.h"
#include "core/device_checks.h"
#include "core/device_registry.h"
#include "dialog_input.h"
#include "ostrel_resource.h"

namespace {

constexpr int kNameChars = 31, kUserChars = 31, kPasswordChars = 63, kTextChars = 127;
// The message of a relay domain that does not resolve, when the language files have none.
constexpr wchar_t kBuiltInUnresolvedDomain[] = L"域名无法解析";

}  // namespace

CIPCamProperty::CIPCamProperty(CDeviceRegistry& registry, const UserSession& session)
    : CDevicePage(IDD_CAMERA_PAGE, {IDC_CAM_MOTION, IDC_CAM_INPUT, IDC_CAM_SCHEDULE}, registry, session),
      hostCheck_(&IsHostResolvable) {}

BEGIN_MESSAGE_MAP(CIPCamProperty, CDevicePage)
ON_BN_CLICKED(IDC_CAM_BY_IP, &CIPCamProperty::OnByIp)
ON_BN_CLICKED(IDC_CAM_BY_DOMAIN, &CIPCamProperty::OnByDomain)
ON_BN_CLICKED(IDC_CAM_RELAY, &CIPCamProperty::OnRelay)
ON_BN_CLICKED(IDC_CAM_RELAY_BY_IP, &CIPCamProperty::OnRelayByIp)
ON_BN_CLICKED(IDC_CAM_RELAY_BY_DOMAIN, &CIPCamProperty::OnRelayByDomain)
END_MESSAGE_MAP()

void CIPCamProperty::DoDataExchange(CDataExchange* pDX) {
    CDevicePage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CAM_TRANSPORT, m_cbTransport);
    DDX_Text(pDX, IDC_CAM_NAME, m_strName);
    // A DDV call must directly follow the DDX call of its control: when it fails, MFC puts the
    // focus on the control exchanged last.
    DDV_MaxChars(pDX, m_strName, kNameChars);
    DDX_Text(pDX, IDC_CAM_USER, m_strUser);
    DDV_MaxChars(pDX, m_strUser, kUserChars);
    DDX_Text(pDX, IDC_CAM_PASSWORD, m_strPassword);
    DDV_MaxChars(pDX, m_strPassword, kPasswordChars);
    DDX_Text(pDX, IDC_CAM_DESCRIPTION, m_strDescription);
    DDV_MaxChars(pDX, m_strDescription, kTextChars);
    DDX_Text(pDX, IDC_CAM_RELAY_DOMAIN, m_strRelayDomain);
    DDV_MaxChars(pDX, m_strRelayDomain, kTextChars);
    DDX_Text(pDX, IDC_CAM_GUID, m_strGuid);
    DDX_IPAddress(pDX, IDC_CAM_RELAY_IP, m_dwRelayIp);
    DDX_Check(pDX, IDC_CAM_RELAY, m_bRelayEnabled);
    DDX_Text(pDX, IDC_CAM_RTSP_PORT, m_nRtspPort);
    DDV_MinMaxInt(pDX, m_nRtspPort, 1, 65535);
    DDX_Text(pDX, IDC_CAM_RELAY_PORT, m_nRelayPort);
    DDV_MinMaxInt(pDX, m_nRelayPort, 0, 65535);
}

BOOL CIPCamProperty::OnInitDialog() {
    CDevicePage::OnInitDialog();
    // SetDevice and OnSave pass the list index through as the device's transport value, so the
    // order of these entries is part of what is stored.
    m_cbTransport.AddString(L"RTSP-UDP");
    m_cbTransport.AddString(L"RTSP-TCP");
    return TRUE;
}

void CIPCamProperty::SetDevice(CIDevice* device) {
    if (!device) return;
    LoadShared(device);
    m_cbTransport.SetCurSel(device->GetTransport());
    m_strName = device->GetName();
    m_strUser = device->GetUser();
    m_strPassword = device->GetPassword();
    m_strDescription = device->GetDescription();
    m_nHostType = device->GetHostType();
    m_nRelayHostType = device->GetTransSvrHostType();
    m_nRelayPort = device->GetTransSvrPort();
    m_bRelayEnabled = device->GetTransType();
    // The device keeps the GUID as its host; OnSave writes it back with SetHost.
    m_strGuid = device->GetHost();

    for (int id : {IDC_CAM_IP, IDC_CAM_DOMAIN, IDC_CAM_RTSP_PORT, IDC_CAM_RELAY_IP})
        GetDlgItem(id)->EnableWindow(FALSE);
    // Neither address button is shown as chosen. m_nHostType keeps the device's value, so a Save
    // without a click on them writes the same type back.
    CheckDlgButton(IDC_CAM_BY_IP, BST_UNCHECKED);
    CheckDlgButton(IDC_CAM_BY_DOMAIN, BST_UNCHECKED);
    // Type 2 is a domain and any other value counts as an IP; OnSave makes the same split.
    const bool relayByDomain = m_nRelayHostType == 2;
    CheckDlgButton(IDC_CAM_RELAY_BY_DOMAIN, relayByDomain ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CAM_RELAY_BY_IP, relayByDomain ? BST_UNCHECKED : BST_CHECKED);
    m_strRelayDomain = relayByDomain ? CString(device->GetTransSvrHost()) : CString();
    m_dwRelayIp = relayByDomain ? 0 : StringToIp(device->GetTransSvrHost());
    m_nRtspPort = device->GetRtspPort();
    LoadDone();
    // After the values: the relay controls follow the relay switch (the exchange would not
    // enable them again).
    EnableRelayControls(m_bRelayEnabled);
    // EnableRelayControls has just enabled both address fields, so the one that does not fit the
    // host type is switched off again.
    if (m_bRelayEnabled) {
        GetDlgItem(IDC_CAM_RELAY_IP)->EnableWindow(!relayByDomain);
        GetDlgItem(IDC_CAM_RELAY_DOMAIN)->EnableWindow(relayByDomain);
    }
}

void CIPCamProperty::EnableRelayControls(BOOL enable) {
    for (int id : {IDC_CAM_RELAY_IP, IDC_CAM_RELAY_PORT, IDC_CAM_RELAY_DOMAIN, IDC_CAM_RELAY_BY_IP,
                   IDC_CAM_RELAY_BY_DOMAIN})
        GetDlgItem(id)->EnableWindow(enable);
}

void CIPCamProperty::OnByIp() {
    EnableOneOf(*this, IDC_CAM_IP, IDC_CAM_DOMAIN);
    m_nHostType = 1;
    EnableSave(TRUE);
}

void CIPCamProperty::OnByDomain() {
    EnableOneOf(*this, IDC_CAM_DOMAIN, IDC_CAM_IP);
    m_nHostType = 2;
    EnableSave(TRUE);
}

void CIPCamProperty::OnRelay() {
    EnableSave(TRUE);
    // Reads the check box itself, because m_bRelayEnabled still holds the value of the last
    // exchange.
    EnableRelayControls(IsDlgButtonChecked(IDC_CAM_RELAY) == BST_CHECKED);
}

void CIPCamProperty::OnRelayByIp() {
    EnableOneOf(*this, IDC_CAM_RELAY_IP, IDC_CAM_RELAY_DOMAIN);
    m_nRelayHostType = 1;
    EnableSave(TRUE);
}

void CIPCamProperty::OnRelayByDomain() {
    EnableOneOf(*this, IDC_CAM_RELAY_DOMAIN, IDC_CAM_RELAY_IP);
    m_nRelayHostType = 2;
    EnableSave(TRUE);
}

BOOL CIPCamProperty::ResolvesWhileWaiting(const CString& host) {
    struct Answer {
        std::atomic<bool> done{false};
        std::atomic<bool> resolves{false};
    };
    // Shared with the thread, which is detached and may still be running when this function has
    // returned.
    auto answer = std::make_shared<Answer>();
    const HWND page = m_hWnd;
    // The thread gets copies and not `this`, because the page may be destroyed before the check
    // ends.
    std::thread([answer, check = hostCheck_, name = std::wstring(host.GetString()), page] {
        answer->resolves = check(name.c_str()) != FALSE;
        // Set after resolves, so a loop that sees done also sees the final answer.
        answer->done = true;
        ::PostMessage(page, WM_NULL, 0, 0);  // wakes the wait below
    }).detach();

    CWaitCursor wait;
    EnableWindow(FALSE);  // no second Save meanwhile
    MSG msg;
    // GetMessage blocks until something arrives; without the posted WM_NULL a finished check would
    // go unnoticed until the next message.
    while (!answer->done && ::IsWindow(page)) {
        // A zero return is WM_QUIT, which the outer message loop needs too, so it is posted again
        // before leaving.
        if (!::GetMessage(&msg, 0, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    // The page object may be gone by now, so the local handle is tested before a member is used.
    if (!::IsWindow(page)) return FALSE;
    EnableWindow(TRUE);
    return answer->done && answer->resolves;
}

void CIPCamProperty::OnSave() {
    if (!device_ || !UpdateData(TRUE)) return;
    CIDevice* device = device_;
    if (!AcceptName(m_strName, *device, IDC_CAM_NAME)) return;
    if (const UINT refusal = GuidRefusalText(CheckCameraGuid(registry_.GetDeviceMap(), m_strGuid, device)))
        return RefuseEdit(*this, LoadLangString(refusal), IDC_CAM_GUID);
    CString relayHost = IpToString(m_dwRelayIp);
    if (m_nRelayHostType == 2) {
        relayHost = m_strRelayDomain;
        const HWND page = m_hWnd;
        const BOOL resolves = ResolvesWhileWaiting(relayHost);
        if (!::IsWindow(page)) return;  // the window closed meanwhile
        if (!resolves) {
            const LPCWSTR text = GetPublicString();
            return RefuseEdit(*this, text ? text : kBuiltInUnresolvedDomain, IDC_CAM_RELAY_DOMAIN);
        }
        // The window may have let go of the device while the page waited.
        if (device_ != device) return;
    }

    // Everything checked: the writes.
    device->SetName(m_strName);
    device->SetUser(m_strUser);
    device->SetPassword(m_strPassword);
    device->SetDescription(m_strDescription);
    device->SetHostType(m_nHostType);
    device->SetTransSvrHostType(m_nRelayHostType);
    device->SetRtspPort(m_nRtspPort);
    // The page has one port field, and its value goes to both ports.
    device->SetHttpPort(m_nRtspPort);
    device->SetHost(m_strGuid);
    device->SetTransSvrHost(relayHost);
    device->SetTransport(m_cbTransport.GetCurSel());
    device->SetTransType(m_bRelayEnabled);
    device->SetTransSvrPort(m_nRelayPort);
    WriteSharedAndApply(device);
}
