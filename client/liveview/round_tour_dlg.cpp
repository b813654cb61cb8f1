/*
 * Edits a working list of preset numbers, m_tour, that is shown row by row in the list control.
 * Opening the dialog fills both from the device; adding and deleting change both together and
 * enable the OK button, and OK writes the list and the interval to the device. m_nPreset holds the
 * last acceptable number from the edit, so unusable text never replaces it. Without a device the
 * dialog opens empty and stores nothing.
 */
#include "round_tour_dlg.h"

#include <algorithm>
#include <climits>
#include <cwchar>

#include "common/language.h"
#include "number_edit.h"
#include "ostrel_resource.h"

namespace {

constexpr size_t kMaxTourEntries = 128;
constexpr int kIntervalStep = 5;  // item i stands for (i + 1) x 5 seconds
// The items run from 5 to 60 seconds. A stored 17 selects item 17 / 5 - 1 = 2, which OnOK turns
// back into 2 x 5 + 5 = 15.
constexpr int kIntervalItems = 12;
constexpr int kColumnWidth = 130;

}  // namespace

CRoundTourDlg::CRoundTourDlg(liveview::IPtzHost& host) : CDialog(IDD_ROUND_TOUR), host_(host) {}

BEGIN_MESSAGE_MAP(CRoundTourDlg, CDialog)
ON_BN_CLICKED(IDC_TOUR_ADD, &CRoundTourDlg::OnAdd)
ON_BN_CLICKED(IDC_TOUR_DELETE, &CRoundTourDlg::OnDelete)
ON_EN_CHANGE(IDC_TOUR_PRESET, &CRoundTourDlg::OnPresetChange)
END_MESSAGE_MAP()

void CRoundTourDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TOUR_INTERVAL, m_cbInterval);
    DDX_Control(pDX, IDC_TOUR_LIST, m_list);
    // Read without the framework's prompt, which an emptied edit would raise at every keystroke.
    if (pDX->m_bSaveAndValidate) {
        if (const auto preset = ReadPreset()) m_nPreset = *preset;
    } else {
        liveview::ShowEditNumber(*this, IDC_TOUR_PRESET, m_nPreset);
    }
}

BOOL CRoundTourDlg::OnInitDialog() {
    // The base class runs DoDataExchange, which binds m_cbInterval and m_list to their windows;
    // they can't be used before this call.
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_ROUND_TOUR);
    for (int item = 1; item <= kIntervalItems; ++item) {
        CString text;
        text.Format(L"%d", item * kIntervalStep);
        m_cbInterval.AddString(text);
    }
    EnableSave(FALSE);
    m_list.DeleteAllItems();
    m_tour.clear();
    if (m_pDevice) {
        // A time that is not a multiple of 5 selects the item below it; one outside 5..64 none.
        m_cbInterval.SetCurSel(m_pDevice->GetPTZPollInterval() / kIntervalStep - 1);
        m_pDevice->CopyPTZPresets(m_tour);
    }
    for (const int number : m_tour) AppendRow(number);
    UpdateData(FALSE);
    m_list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    const CString heading = LoadLangString(IDS_PTZ_PRESET);
    m_list.InsertColumn(0, heading, LVCFMT_LEFT, kColumnWidth);
    return TRUE;
}

void CRoundTourDlg::AppendRow(int number) {
    CString text;
    text.Format(L"%d", number);
    // Inserting at the current count appends the row, in step with push_back on m_tour.
    m_list.InsertItem(m_list.GetItemCount(), text);
}

void CRoundTourDlg::EnableSave(BOOL on) {
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(on);
}

std::optional<int> CRoundTourDlg::ReadPreset() const {
    const auto number = liveview::ReadEditNumber(*this, IDC_TOUR_PRESET);
    // The range is checked on the wide number before the cast: 2147483648 yields nothing instead
    // of wrapping to a negative preset.
    if (!number || *number <= 0 || *number > INT_MAX) return std::nullopt;
    return static_cast<int>(*number);
}

void CRoundTourDlg::OnAdd() {
    UpdateData(TRUE);
    // A full tour, like a number already in it, is passed over silently and leaves the OK button
    // as it was.
    if (!m_pDevice || m_tour.size() >= kMaxTourEntries) return;
    if (std::find(m_tour.begin(), m_tour.end(), m_nPreset) != m_tour.end()) return;
    m_tour.push_back(m_nPreset);
    AppendRow(m_nPreset);
    EnableSave(TRUE);
}

void CRoundTourDlg::OnDelete() {
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    // The row's text gives the number to remove, and the entry is looked up by value. The row goes
    // only when m_tour has the number, so a failed lookup changes neither.
    const int number = static_cast<int>(std::wcstol(m_list.GetItemText(row, 0), nullptr, 10));
    const auto found = std::find(m_tour.begin(), m_tour.end(), number);
    if (found == m_tour.end()) return;
    m_tour.erase(found);
    m_list.DeleteItem(row);
    EnableSave(TRUE);
}

// Stores at once: nothing else edits a device's tour meanwhile, so there is no gate to wait for.
void CRoundTourDlg::OnOK() {
    UpdateData(TRUE);
    if (!m_pDevice) return;
    m_pDevice->SetPTZPresets(&m_tour);
    // Without a chosen dwell time the device keeps its own.
    if (const int item = m_cbInterval.GetCurSel(); item >= 0)
        m_pDevice->SetPTZPollInterval(item * kIntervalStep + kIntervalStep);
    host_.ModifyDevice(m_pDevice);
    // Cleared after ModifyDevice returns, so the host still gets the device with its bits as they
    // stood.
    m_pDevice->changeBits = 0;
    EnableSave(FALSE);
}

void CRoundTourDlg::OnPresetChange() {
    // While the number is still being typed the edit is left alone. Otherwise a usable number is
    // taken over, and the exchange below passes m_nPreset back to the edit, in place of text that
    // ReadPreset turned down.
    if (liveview::EditIsBeingTyped(*this, IDC_TOUR_PRESET)) return;
    if (const auto preset = ReadPreset()) m_nPreset = *preset;
    UpdateData(FALSE);
}
