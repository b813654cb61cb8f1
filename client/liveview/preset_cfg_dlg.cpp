#include "preset_cfg_dlg.h"

#include <algorithm>
#include <cwchar>
#include <memory>

#include "common/language.h"
#include "core/channel_tables.h"
#include "ostrel_resource.h"

namespace {

constexpr int kColumnWidth = 100;
// A name is shown when it takes at most this many UTF-16 characters; a longer one is left empty.
constexpr int kMaxShownName = 126;

}  // namespace

CPresetCfgDlg::CPresetCfgDlg(CIDevice* channel, liveview::IPtzHost& host)
    : CDialog(IDD_PRESET_CONFIG), m_pChannel(channel), host_(host) {}

BEGIN_MESSAGE_MAP(CPresetCfgDlg, CDialog)
ON_BN_CLICKED(IDC_PRESET_ADD, &CPresetCfgDlg::OnAdd)
ON_BN_CLICKED(IDC_PRESET_MODIFY, &CPresetCfgDlg::OnModify)
ON_BN_CLICKED(IDC_PRESET_DELETE, &CPresetCfgDlg::OnDelete)
ON_BN_CLICKED(IDC_PRESET_SELECT_ALL, &CPresetCfgDlg::OnSelectAll)
ON_NOTIFY(NM_CLICK, IDC_PRESET_LIST, &CPresetCfgDlg::OnListClick)
END_MESSAGE_MAP()

void CPresetCfgDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PRESET_LIST, m_list);
    DDX_Text(pDX, IDC_PRESET_NAME, m_strName);
    DDX_Check(pDX, IDC_PRESET_SELECT_ALL, m_bSelectAll);
}

BOOL CPresetCfgDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_PRESET_CONFIG);
    m_list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    const CString numberHeading = LoadLangString(IDS_COLUMN_NUMBER);
    m_list.InsertColumn(0, numberHeading, LVCFMT_LEFT, kColumnWidth);
    const CString nameHeading = LoadLangString(IDS_PRESET_NAME_COLUMN);
    m_list.InsertColumn(1, nameHeading, LVCFMT_LEFT, kColumnWidth);

    CIDevice* parent = m_pChannel ? m_pChannel->GetParent() : nullptr;
    if (!parent) return FALSE;
    const auto table = std::make_unique<NvrPresetTable>();
    if (parent->GetNvrPresets(m_pChannel->GetChannelNum(), *table, 0)) {
        const int count = std::clamp(table->count, 0, kNvrPresetEntries);
        for (int i = 0; i < count; ++i) {
            // Up to the first NUL within the field: a name filling all 128 bytes stops there.
            CString name = FixedFieldText(table->entries[i].name);
            if (name.GetLength() > kMaxShownName) name.Empty();
            AppendRow(table->entries[i].number, name);
        }
    } else {
        host_.ShowErrorBox(LoadLangString(IDS_PRESETS_READ_FAILED));
    }
    UpdateData(FALSE);
    return TRUE;
}

void CPresetCfgDlg::AppendRow(int number, const CString& name) {
    CString text;
    text.Format(L"%d", number);
    const int row = m_list.InsertItem(m_list.GetItemCount(), text);
    m_list.SetItemText(row, 1, name);
}

void CPresetCfgDlg::OnAdd() {
    UpdateData(TRUE);
    CIDevice* parent = m_pChannel->GetParent();
    if (!parent) return;
    int number = 0;
    if (parent->SetNvrPreset(m_pChannel->GetChannelNum(), number, m_strName, 0))
        AppendRow(number, m_strName);
    else
        AfxMessageBox(LoadLangString(IDS_PRESET_ADD_FAILED));
}

void CPresetCfgDlg::OnModify() {
    UpdateData(TRUE);
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    int number = static_cast<int>(std::wcstol(m_list.GetItemText(row, 0), nullptr, 10));
    CIDevice* parent = m_pChannel->GetParent();
    if (!parent) return;
    if (parent->SetNvrPreset(m_pChannel->GetChannelNum(), number, m_strName, 0))
        m_list.SetItemText(row, 1, m_strName);
    else
        AfxMessageBox(LoadLangString(IDS_PRESET_RENAME_FAILED));
}

// One pass from the top: each checked row is tried once; a deleted row's successor takes its
// index, a failed one stays checked and is passed.
void CPresetCfgDlg::OnDelete() {
    for (int row = 0; row < m_list.GetItemCount();) {
        if (!m_list.GetCheck(row)) {
            ++row;
            continue;
        }
        CIDevice* parent = m_pChannel->GetParent();
        if (!parent) return;
        const int number = static_cast<int>(std::wcstol(m_list.GetItemText(row, 0), nullptr, 10));
        if (parent->DeleteNvrPreset(m_pChannel->GetChannelNum(), number, 0)) {
            m_list.DeleteItem(row);
        } else {
            host_.ShowErrorBox(LoadLangString(IDS_PRESET_DELETE_FAILED));
            ++row;
        }
    }
}

void CPresetCfgDlg::OnSelectAll() {
    UpdateData(TRUE);
    for (int row = 0; row < m_list.GetItemCount(); ++row) m_list.SetCheck(row, m_bSelectAll);
}

void CPresetCfgDlg::OnListClick(NMHDR* pNMHDR, LRESULT* pResult) {
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    if (click->iItem >= 0) {
        m_strName = m_list.GetItemText(click->iItem, 1);
        UpdateData(FALSE);
    }
    *pResult = 0;
}
