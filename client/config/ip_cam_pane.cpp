#include "ip_cam_pane.h"

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <memory>
#include <string>
#include <thread>

#include "common/helpers.h"
#include "common/language.h"
#include "core/device_checks.h"
#include "core/device_registry.h"
#include "dev_config_dlg.h"
#include "dialog_input.h"
#include "ostrel_resource.h"

namespace {

constexpr int kNameChars = 31, kUserChars = 31, kPasswordChars = 63, kTextChars = 127;
constexpr int kRulerTicks = 40;  // performance = tick * 50
constexpr int kPerformanceStep = 50;
constexpr size_t kMaxPresets = 128;
}  // namespace

CIPCamProperty::CIPCamProperty(CDeviceRegistry& registry, const UserSession& session)
    : CDialog(IDD_CAMERA_PAGE), registry_(registry), session_(session), hostCheck_(&IsHostResolvable) {}

BEGIN_MESSAGE_MAP(CIPCamProperty, CDialog)
ON_CONTROL_RANGE(EN_CHANGE, IDC_CAM_DOMAIN, IDC_CAM_RELAY_DOMAIN, &CIPCamProperty::OnChanged)
ON_CONTROL_RANGE(CBN_SELCHANGE, IDC_CAM_MOTION, IDC_CAM_POLL_INTERVAL, &CIPCamProperty::OnChanged)
ON_CONTROL_RANGE(BN_CLICKED, IDC_CAM_POLL, IDC_CAM_POLL, &CIPCamProperty::OnChanged)
ON_BN_CLICKED(IDC_CAM_BY_IP, &CIPCamProperty::OnByIp)
ON_BN_CLICKED(IDC_CAM_BY_DOMAIN, &CIPCamProperty::OnByDomain)
ON_BN_CLICKED(IDC_CAM_RELAY, &CIPCamProperty::OnRelay)
ON_BN_CLICKED(IDC_CAM_RELAY_BY_IP, &CIPCamProperty::OnRelayByIp)
ON_BN_CLICKED(IDC_CAM_RELAY_BY_DOMAIN, &CIPCamProperty::OnRelayByDomain)
ON_BN_CLICKED(IDC_CAM_DEFAULT_PERFORMANCE, &CIPCamProperty::OnDefaultPerformance)
ON_BN_CLICKED(IDC_CAM_PRESET_ADD, &CIPCamProperty::OnAddPreset)
ON_BN_CLICKED(IDC_CAM_PRESET_DELETE, &CIPCamProperty::OnDeletePreset)
ON_EN_CHANGE(IDC_CAM_PRESET_NUMBER, &CIPCamProperty::OnPresetNumberChanged)
ON_MESSAGE(WM_RULE_POSCHANGE, &CIPCamProperty::OnRulePosChange)
END_MESSAGE_MAP()

BOOL CIPCamProperty::CreatePage(CDevConfigPane* owner) {
    owner_ = owner;
    return Create(IDD_CAMERA_PAGE, owner);
}

void CIPCamProperty::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CAM_TRANSPORT, m_cbTransport);
    DDX_Control(pDX, IDC_CAM_MOTION, m_cbMotion);
    DDX_Control(pDX, IDC_CAM_INPUT, m_cbInput);
    DDX_Control(pDX, IDC_CAM_SCHEDULE, m_cbSchedule);
    DDX_Control(pDX, IDC_CAM_PLAY_STREAM, m_cbPlayStream);
    DDX_Control(pDX, IDC_CAM_RECORD_STREAM, m_cbRecordStream);
    DDX_Control(pDX, IDC_CAM_POLL_INTERVAL, m_cbPollInterval);
    DDX_Control(pDX, IDC_CAM_SPEED, m_cbSpeed);
    DDX_Control(pDX, IDC_CAM_RULER, m_ruler);
    DDX_Control(pDX, IDC_CAM_PRESETS, m_lstPresets);
    DDX_Text(pDX, IDC_CAM_NAME, m_strName);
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
    DDX_Check(pDX, IDC_CAM_DEFAULT_PERFORMANCE, m_bDefaultPerformance);
    DDX_Check(pDX, IDC_CAM_POLL, m_bAutoPoll);
    DDX_Text(pDX, IDC_CAM_RTSP_PORT, m_nRtspPort);
    DDV_MinMaxInt(pDX, m_nRtspPort, 1, 65535);
    DDX_Text(pDX, IDC_CAM_RELAY_PORT, m_nRelayPort);
    DDV_MinMaxInt(pDX, m_nRelayPort, 0, 65535);
}

BOOL CIPCamProperty::PreTranslateMessage(MSG* pMsg) {
    return IsEnterOutsideButton(*pMsg) || CDialog::PreTranslateMessage(pMsg);
}

BOOL CIPCamProperty::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_CAMERA_PAGE);
    EnableSave(FALSE);

    const CRegistryReferences& references = registry_.References();
    FillScheduleCombo(m_cbSchedule, references);
    FillLinkageCombo(m_cbMotion, references);
    FillLinkageCombo(m_cbInput, references);
    if (!session_.HasRight(kRightRecording, FALSE)) m_cbSchedule.EnableWindow(FALSE);

    m_cbTransport.AddString(L"RTSP-UDP");
    m_cbTransport.AddString(L"RTSP-TCP");
    for (int seconds = 5; seconds <= 60; seconds += 5) {
        CString entry;
        entry.Format(L"%d", seconds);
        m_cbPollInterval.AddString(entry);
    }
    for (int speed = 1; speed <= 32; ++speed) {
        CString entry;
        entry.Format(L"%d", speed);
        m_cbSpeed.AddString(entry);
    }
    m_lstPresets.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    m_lstPresets.InsertColumn(0, LoadLangString(IDS_PTZ_PRESET), LVCFMT_LEFT, 130);
    m_ruler.SetRange(0, kRulerTicks);
    SetDlgItemInt(IDC_CAM_PRESET_NUMBER, presetNumber_, FALSE);
    return TRUE;
}

void CIPCamProperty::SetDevice(CIDevice* device) {
    if (!device) return;
    device_ = device;
    device->changeBits = 0;

    SelectByData(m_cbMotion, device->GetAlarmLinkage(0));
    SelectByData(m_cbInput, device->GetAlarmLinkage(1));
    SelectByData(m_cbSchedule, device->GetRecordScheduleID());
    if (m_cbSchedule.GetCurSel() < 0) {
        // Its schedule was deleted.
        device->SetRecordScheduleID(0);
        m_cbSchedule.SetCurSel(0);
    }
    m_cbPlayStream.SetCurSel(device->GetPlayStreamMode());
    m_cbTransport.SetCurSel(device->GetTransport());
    m_cbRecordStream.SetCurSel(device->GetRecordStreamMode());
    m_strName = device->GetName();
    m_strUser = device->GetUser();
    m_strPassword = device->GetPassword();
    m_strDescription = device->GetDescription();
    m_nHostType = device->GetHostType();
    m_nRelayHostType = device->GetTransSvrHostType();
    m_nRelayPort = device->GetTransSvrPort();
    m_bRelayEnabled = device->GetTransType();
    m_strGuid = device->GetHost();

    for (int id : {IDC_CAM_IP, IDC_CAM_DOMAIN, IDC_CAM_RTSP_PORT, IDC_CAM_RELAY_IP})
        GetDlgItem(id)->EnableWindow(FALSE);
    CheckDlgButton(IDC_CAM_BY_IP, BST_UNCHECKED);
    CheckDlgButton(IDC_CAM_BY_DOMAIN, BST_UNCHECKED);
    const bool relayByDomain = m_nRelayHostType == 2;
    CheckDlgButton(IDC_CAM_RELAY_BY_DOMAIN, relayByDomain ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CAM_RELAY_BY_IP, relayByDomain ? BST_UNCHECKED : BST_CHECKED);
    m_strRelayDomain = relayByDomain ? CString(device->GetTransSvrHost()) : CString();
    m_dwRelayIp = relayByDomain ? 0 : StringToIp(device->GetTransSvrHost());

    m_nRtspPort = device->GetRtspPort();
    m_ruler.SetRange(0, kRulerTicks);
    const int performance = device->GetPerformance();
    m_bDefaultPerformance = performance == -1;
    ShowPerformanceRuler(!m_bDefaultPerformance);
    if (!m_bDefaultPerformance) m_ruler.SetPos(performance / kPerformanceStep);

    m_bAutoPoll = device->GetPTZEnableAutoPoll() ? TRUE : FALSE;
    m_cbSpeed.SetCurSel(device->GetPTZSpeed() - 1);
    m_cbPollInterval.SetCurSel(device->GetPTZPollInterval() / 5 - 1);

    device->CopyPTZPresets(presets_);
    m_lstPresets.DeleteAllItems();
    for (int preset : presets_) {
        CString text;
        text.Format(L"%d", preset);
        m_lstPresets.InsertItem(m_lstPresets.GetItemCount(), text);
    }
    UpdateData(FALSE);
    // After the values: the relay controls follow the relay switch (the exchange would not
    // enable them again).
    EnableRelayControls(m_bRelayEnabled);
    if (m_bRelayEnabled) {
        GetDlgItem(IDC_CAM_RELAY_IP)->EnableWindow(!relayByDomain);
        GetDlgItem(IDC_CAM_RELAY_DOMAIN)->EnableWindow(relayByDomain);
    }
    EnableSave(FALSE);
}

void CIPCamProperty::EnableSave(BOOL enable) { GetDlgItem(IDOK)->EnableWindow(enable); }

void CIPCamProperty::EnableRelayControls(BOOL enable) {
    for (int id : {IDC_CAM_RELAY_IP, IDC_CAM_RELAY_PORT, IDC_CAM_RELAY_DOMAIN, IDC_CAM_RELAY_BY_IP,
                   IDC_CAM_RELAY_BY_DOMAIN})
        GetDlgItem(id)->EnableWindow(enable);
}

void CIPCamProperty::ShowPerformanceRuler(BOOL show) {
    for (int id : {IDC_CAM_RULER, IDC_CAM_LEAST_DELAY, IDC_CAM_BEST_FLUENCY})
        GetDlgItem(id)->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

BOOL CIPCamProperty::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (id == IDOK) {
        if (IsClickOf(*this, IDOK, wParam, lParam)) OnSave();
        return TRUE;
    }
    if (id == IDCANCEL) return TRUE;
    return CDialog::OnCommand(wParam, lParam);
}

void CIPCamProperty::OnChanged(UINT) { EnableSave(TRUE); }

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

void CIPCamProperty::OnDefaultPerformance() {
    ShowPerformanceRuler(IsDlgButtonChecked(IDC_CAM_DEFAULT_PERFORMANCE) != BST_CHECKED);
    EnableSave(TRUE);
}

LRESULT CIPCamProperty::OnRulePosChange(WPARAM wParam, LPARAM) {
    m_ruler.SetPos(static_cast<int>(wParam));
    EnableSave(TRUE);
    return 0;
}

void CIPCamProperty::OnPresetNumberChanged() {
    BOOL number = FALSE;
    const int value = static_cast<int>(GetDlgItemInt(IDC_CAM_PRESET_NUMBER, &number, FALSE));
    if (number && value >= 1)
        presetNumber_ = value;
    else if (number)
        SetDlgItemInt(IDC_CAM_PRESET_NUMBER, presetNumber_, FALSE);
}

void CIPCamProperty::OnAddPreset() {
    if (!device_ || presets_.size() >= kMaxPresets) return;
    if (std::find(presets_.begin(), presets_.end(), presetNumber_) != presets_.end()) return;
    presets_.push_back(presetNumber_);
    CString text;
    text.Format(L"%d", presetNumber_);
    m_lstPresets.InsertItem(m_lstPresets.GetItemCount(), text);
    EnableSave(TRUE);
}

void CIPCamProperty::OnDeletePreset() {
    const int row = m_lstPresets.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    const int preset = static_cast<int>(std::wcstol(m_lstPresets.GetItemText(row, 0), nullptr, 10));
    const auto found = std::find(presets_.begin(), presets_.end(), preset);
    if (found != presets_.end()) presets_.erase(found);
    m_lstPresets.DeleteItem(row);
    EnableSave(TRUE);
}

BOOL CIPCamProperty::ResolvesWhileWaiting(const CString& host) {
    struct Answer {
        std::atomic<bool> done{false};
        std::atomic<bool> resolves{false};
    };
    auto answer = std::make_shared<Answer>();
    const HWND page = m_hWnd;
    std::thread([answer, check = hostCheck_, name = std::wstring(host.GetString()), page] {
        answer->resolves = check(name.c_str()) != FALSE;
        answer->done = true;
        ::PostMessage(page, WM_NULL, 0, 0);  // wakes the wait below
    }).detach();

    CWaitCursor wait;
    EnableWindow(FALSE);  // no second Save meanwhile
    MSG msg;
    while (!answer->done && ::IsWindow(page)) {
        if (!::GetMessage(&msg, 0, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    if (!::IsWindow(page)) return FALSE;
    EnableWindow(TRUE);
    return answer->done && answer->resolves;
}

void CIPCamProperty::OnSave() {
    if (!device_ || !UpdateData(TRUE)) return;
    CIDevice* device = device_;
    m_strName.Trim();
    if (m_strName.IsEmpty()) return RefuseEdit(*this, LoadLangString(IDS_EMPTY_NAME), IDC_CAM_NAME);
    if (m_strName != device->GetName()) {
        if (!registry_.IsDeviceNameUnique(m_strName))
            return RefuseEdit(*this, LoadLangString(IDS_NAME_IN_USE), IDC_CAM_NAME);
        if (const wchar_t bad = FindIllegalNameChar(m_strName)) {
            CString message;
            message.Format(LoadLangString(IDS_ILLEGAL_CHAR), bad);
            return RefuseEdit(*this, message, IDC_CAM_NAME);
        }
    }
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
            return RefuseEdit(*this, text ? text : relayHost.GetString(), IDC_CAM_RELAY_DOMAIN);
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
    device->SetHttpPort(m_nRtspPort);
    device->SetHost(m_strGuid);
    device->SetTransSvrHost(relayHost);
    device->SetAlarmLinkage(0, static_cast<int>(m_cbMotion.GetItemData(m_cbMotion.GetCurSel())));
    device->SetAlarmLinkage(1, static_cast<int>(m_cbInput.GetItemData(m_cbInput.GetCurSel())));
    device->SetRecordScheduleID(static_cast<int>(m_cbSchedule.GetItemData(m_cbSchedule.GetCurSel())));
    device->SetTransport(m_cbTransport.GetCurSel());
    device->SetTransType(m_bRelayEnabled);
    device->SetTransSvrPort(m_nRelayPort);
    device->SetPerformance(m_bDefaultPerformance ? -1 : m_ruler.GetPos() * kPerformanceStep);
    device->SetPTZPresets(&presets_);
    device->SetPTZPollInterval((m_cbPollInterval.GetCurSel() + 1) * 5);
    device->SetPTZEnableAutoPoll(m_bAutoPoll);
    device->SetPTZSpeed(m_cbSpeed.GetCurSel() + 1);
    owner_->UpdateDeviceItem(device);
    UpdateData(FALSE);  // the trimmed name
    EnableSave(FALSE);
}
