#include "wifi_pane.h"

#include <climits>
#include <cstdio>

#include "common/language.h"
#include "ostrel_resource.h"

namespace {

struct Encryption {
    int code;
    const wchar_t* name;  // in the network list; "" for an open network
};
constexpr Encryption kEncryptions[] = {
    {1, L""},
    {3, L"WPA TKIP"},
    {4, L"WPA AES"},
    {5, L"WPA2 TKIP"},
    {6, L"WPA2 AES"},
    {7, L"WPA PSK TKIP"},
    {8, L"WPA PSK AES"},
    {9, L"WPA2 PSK TKIP"},
    {10, L"WPA2 PSK AES"},
};
constexpr int kOpenNetwork = 1;
constexpr int kMaxNetworks = 20;
constexpr int kSsidChars = 128;     // the joined network's, in the system code page
constexpr int kScanSsidChars = 32;  // a scanned one's, in UTF-8
constexpr int kSsidBytes = 31;
constexpr int kWifiPasswordBytes = 31;

// The name of a code; nothing for a code without one.
std::optional<CString> EncryptionName(int code) {
    for (const Encryption& entry : kEncryptions)
        if (entry.code == code) return CString(entry.name);
    return std::nullopt;
}

}  // namespace

CWifiConfigPane::CWifiConfigPane(IConfigHost& host)
    : CConfigPane(IDD_WIFI_CONFIG, host, {IDC_WIFI_PASSWORD}) {}

BEGIN_MESSAGE_MAP(CWifiConfigPane, CConfigPane)
ON_NOTIFY(NM_CLICK, IDC_WIFI_NETWORKS, &CWifiConfigPane::OnNetworkClick)
END_MESSAGE_MAP()

void CWifiConfigPane::DoDataExchange(CDataExchange* pDX) {
    CConfigPane::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WIFI_NETWORKS, m_networks);
    DDX_Control(pDX, IDC_WIFI_ENCRYPTION, m_encryption);
    DDX_Text(pDX, IDC_WIFI_SSID, m_strSsid);
    DDX_Text(pDX, IDC_WIFI_PASSWORD, m_strPassword);
    DDX_Text(pDX, IDC_WIFI_STATE, m_strState);
}

BOOL CWifiConfigPane::OnInitDialog() {
    CConfigPane::OnInitDialog();
    m_networks.SetExtendedStyle(m_networks.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    const struct {
        UINT caption;
        int width;
    } columns[] = {{IDS_COLUMN_NUMBER, 80},      {IDS_COLUMN_SSID, 200},   {IDS_COLUMN_MODEL, 100},
                   {IDS_COLUMN_ENCRYPTION, 100}, {IDS_COLUMN_SIGNAL, 100}, {IDS_COLUMN_STATE, 100}};
    for (int column = 0; column < static_cast<int>(std::size(columns)); ++column)
        m_networks.InsertColumn(column, LoadLangString(columns[column].caption), LVCFMT_LEFT,
                                columns[column].width);
    for (const Encryption& entry : kEncryptions) {
        const CString text =
            entry.code == kOpenNetwork ? CString(LoadLangString(IDS_NOT_ENCRYPTED)) : CString(entry.name);
        m_encryption.SetItemData(m_encryption.AddString(text), entry.code);
    }
    m_encryption.SetCurSel(0);
    return TRUE;
}

void CWifiConfigPane::SelectEncryption(const CString& name) {
    // The open network's entry has a text of its own: an empty name stands for it.
    m_encryption.SetCurSel(name.IsEmpty() ? 0 : m_encryption.FindString(-1, name));
}

void CWifiConfigPane::LoadFromCamera() {
    m_networks.DeleteAllItems();
    Send(ConfigCommandKind::kRead, "get_wifi", 112, [this](const ConfigReply& reply) {
        Loaded(reply.Succeeded());
        if (reply.Succeeded()) ReadJoinedNetwork(reply);
        // The scan goes out whatever the first reply was.
        Send(ConfigCommandKind::kRead, "scan_wifi", 113, [this](const ConfigReply& scan) {
            if (scan.Succeeded()) ListNetworks(scan);
            UpdateData(FALSE);
        });
    });
}

void CWifiConfigPane::ReadJoinedNetwork(const ConfigReply& reply) {
    if (const std::optional<CString> ssid = reply.GetText("ssid", kSsidChars))
        m_strSsid = joinedSsid_ = *ssid;
    connected_ = reply.GetInt("connected");
    m_strState = LoadLangString(connected_ != -1 ? IDS_WIFI_JOINED : IDS_WIFI_NOT_JOINED);
    const std::optional<CString> name = EncryptionName(reply.GetInt("encryption"));
    if (name)
        SelectEncryption(*name);
    else
        m_encryption.SetCurSel(-1);
}

void CWifiConfigPane::ListNetworks(const ConfigReply& reply) {
    const int count = reply.GetInt("count");
    if (count < 1 || count > kMaxNetworks) return;
    m_networks.SetRedraw(FALSE);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "ssid[%d]", i);
        const std::optional<CString> whole = reply.GetText(name, INT_MAX);
        if (!whole || whole->IsEmpty()) continue;
        // An SSID too long for its cell still takes a row, with the cell empty.
        const CString ssid = reply.GetText(name, kScanSsidChars).value_or(CString());
        const int row = m_networks.GetItemCount();
        CString number;
        number.Format(L"%d", row + 1);
        m_networks.InsertItem(row, number);
        m_networks.SetItemText(row, 1, ssid);
        std::snprintf(name, sizeof name, "encryption[%d]", i);
        const int code = reply.GetInt(name);
        if (code > 0) m_networks.SetItemText(row, 3, EncryptionName(code).value_or(CString()));
        // An open network and a code without a name both leave the cell empty; the row keeps the code.
        m_networks.SetItemData(row, static_cast<DWORD_PTR>(code));
        std::snprintf(name, sizeof name, "signal[%d]", i);
        const int signal = reply.GetInt(name);
        if (signal >= 0 && signal <= 100) {
            CString percent;
            percent.Format(L"%d%%", signal);
            m_networks.SetItemText(row, 4, percent);
        }
    }
    m_networks.SetRedraw(TRUE);
}

void CWifiConfigPane::OnNetworkClick(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    const int row = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR)->iItem;
    if (row < 0) return;
    m_strSsid = m_networks.GetItemText(row, 1);
    m_strState =
        LoadLangString(m_strSsid == joinedSsid_ && connected_ != -1 ? IDS_WIFI_JOINED : IDS_WIFI_NOT_JOINED);
    m_strPassword.Empty();
    // A code the page has no name for selects no entry; a row without a code counts as open.
    const int code = static_cast<int>(m_networks.GetItemData(row));
    if (code > 0 && !EncryptionName(code))
        m_encryption.SetCurSel(-1);
    else
        SelectEncryption(m_networks.GetItemText(row, 3));
    UpdateData(FALSE);
    MarkChanged();
}

void CWifiConfigPane::SaveToCamera() {
    UpdateData(TRUE);
    // A network the camera could not join with what is sent is refused here: an empty or too
    // long SSID, or a password too long, would take the camera off its network.
    const std::string ssid = FieldText(m_strSsid, kSsidBytes);
    if (ssid.empty()) {
        if (!m_strSsid.IsEmpty()) AfxMessageBox(LoadLangString(IDS_SSID_TOO_LONG), MB_OK | MB_ICONWARNING);
        return;
    }
    const std::string password = FieldText(m_strPassword, kWifiPasswordBytes);
    if (password.empty() && !m_strPassword.IsEmpty()) {
        AfxMessageBox(LoadLangString(IDS_PASSWORD_TOO_LONG), MB_OK | MB_ICONWARNING);
        return;
    }
    const int selected = m_encryption.GetCurSel();
    const int encryption = selected >= 0 ? static_cast<int>(m_encryption.GetItemData(selected)) : -1;
    Send(
        ConfigCommandKind::kWrite, "set_wifi", 114,
        [&](ConfigRequest& request) {
            request.Text("ssid", ssid).Text("passwd", password).Number("encryption", encryption);
        },
        [this](const ConfigReply& reply) {
            // A refused network leaves OK enabled to try again; a joined one shows the new state.
            if (!reply.Succeeded()) return;
            Saved(true);
            Load();
        });
}
