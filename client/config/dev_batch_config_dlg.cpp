/*
 * Applies one linkage, schedule or performance value to the checked devices of a list.
 * OnInitDialog fills the combos and lists the devices that fit m_nMode, so the mode must be set
 * before DoModal. Selecting a row loads that device's values into the controls, while the row's
 * checkbox decides whether a Save reaches it. A change in a control enables the matching Save
 * button, and OnCommand reads the value once and passes it to SaveToChecked, which changes each
 * checked device and hands it to the registry.
 */
#include "dev_batch_config_dlg.h"

#include "common/language.h"
#include "core/device_kinds.h"
#include "core/device_registry.h"
#include "dialog_input.h"
#include "ostrel_resource.h"

namespace {

// Ruler positions 0 to 40 stand for performance values 0 to 2000 in steps of 50.
constexpr int kRulerTicks = 40;
constexpr int kPerformanceStep = 50;

// Without a selection there is no row to ask for data, so the result is 0.
int SelectedData(const CComboBox& combo) {
    const int selected = combo.GetCurSel();
    return selected < 0 ? 0 : static_cast<int>(combo.GetItemData(selected));
}

}  // namespace

CDevBatchConfig::CDevBatchConfig(CDeviceRegistry& registry, const UserSession& session, CWnd* pParent)
    : CDialog(IDD_BATCH_CONFIG, pParent), registry_(registry), session_(session) {}

BEGIN_MESSAGE_MAP(CDevBatchConfig, CDialog)
ON_BN_CLICKED(IDC_BATCH_SELECT_ALL, &CDevBatchConfig::OnSelectAll)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_BATCH_LIST, &CDevBatchConfig::OnItemChanged)
ON_BN_CLICKED(IDC_BATCH_DEFAULT_PERFORMANCE, &CDevBatchConfig::OnDefaultPerformance)
ON_MESSAGE(WM_RULE_POSCHANGE, &CDevBatchConfig::OnRulePosChange)
END_MESSAGE_MAP()

void CDevBatchConfig::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BATCH_LIST, m_list);
    DDX_Control(pDX, IDC_BATCH_MOTION, m_cbMotion);
    DDX_Control(pDX, IDC_BATCH_INPUT, m_cbInput);
    DDX_Control(pDX, IDC_BATCH_SCHEDULE, m_cbSchedule);
    DDX_Control(pDX, IDC_BATCH_RULER, m_ruler);
}

BOOL CDevBatchConfig::PreTranslateMessage(MSG* pMsg) {
    return IsEnterOutsideButton(*pMsg) || CDialog::PreTranslateMessage(pMsg);
}

BOOL CDevBatchConfig::OnInitDialog() {
    // The base call runs DoDataExchange, which binds the list, combos and ruler to their windows;
    // they cannot be used before it.
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_BATCH_CONFIG);

    const CRegistryReferences& references = registry_.References();
    FillScheduleCombo(m_cbSchedule, references);
    for (CComboBox* combo : {&m_cbMotion, &m_cbInput}) {
        FillLinkageCombo(*combo, references);
        combo->SetCurSel(0);
    }
    m_cbSchedule.SetCurSel(0);
    // A disabled combo sends no selection change, so without the recording right OnCommand does
    // not enable the schedule's Save.
    if (!session_.HasRight(kRightRecording, FALSE)) m_cbSchedule.EnableWindow(FALSE);
    m_ruler.SetRange(0, kRulerTicks);
    // The box starts checked and the ruler hidden; later code keeps the two opposite.
    CheckDlgButton(IDC_BATCH_DEFAULT_PERFORMANCE, BST_CHECKED);
    ShowRuler(FALSE);

    m_list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    m_list.InsertColumn(0, LoadLangString(IDS_DEVICE_COLUMN), LVCFMT_LEFT, 220);
    for (const auto& [id, device] : registry_.GetDeviceMap()) {
        if (!ListsDevice(device)) continue;
        const int row = m_list.InsertItem(m_list.GetItemCount(), device->GetName());
        // The row keeps a bare pointer that row selection and saving read back, so the device must
        // stay alive while the dialog is open.
        m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(device));
    }
    return TRUE;
}

// Modes 2 and 3 list the channels of a server or NVR, not the parent itself. The default lists IP
// cameras themselves and the channels of a DVS; channels of an IP camera appear in no mode.
bool CDevBatchConfig::ListsDevice(const CIDevice* device) const {
    const CIDevice* parent = device->GetType() == kDeviceChannel ? device->GetParent() : nullptr;
    const int parentType = parent ? parent->GetType() : 0;
    switch (m_nMode) {
        case 2: return parentType == kDeviceRtspServer;
        case 3: return parentType == kDeviceNvr;
        default: return device->GetType() == kDeviceIpCamera || parentType == kDeviceDvs;
    }
}

void CDevBatchConfig::ShowRuler(BOOL show) {
    for (int id : {IDC_BATCH_RULER, IDC_BATCH_LEAST_DELAY, IDC_BATCH_BEST_FLUENCY})
        GetDlgItem(id)->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CDevBatchConfig::ShowPerformance(int performance) {
    // -1 means the default. Other values are divided down to a tick: 370 shows at tick 7, and
    // saving that tick stores 350.
    const bool byDefault = performance == -1;
    CheckDlgButton(IDC_BATCH_DEFAULT_PERFORMANCE, byDefault ? BST_CHECKED : BST_UNCHECKED);
    // CheckDlgButton sends no click, so OnDefaultPerformance does not run and the ruler is
    // switched here.
    ShowRuler(!byDefault);
    if (!byDefault) m_ruler.SetPos(performance / kPerformanceStep);
}

void CDevBatchConfig::OnSelectAll() {
    // The flag decides, not the rows' own ticks: the first press checks every row, including those
    // already checked, and the next unchecks them.
    allChecked_ = !allChecked_;
    for (int row = 0; row < m_list.GetItemCount(); ++row) m_list.SetCheck(row, allChecked_);
}

void CDevBatchConfig::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    // Ticking a checkbox also arrives as a state change. Requiring the selected bit to go from off
    // to on keeps such a tick from reloading the controls.
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // A row newly selected, by mouse or keys, shows its device's values.
    if (!(change->uChanged & LVIF_STATE) || !(change->uNewState & LVIS_SELECTED) ||
        (change->uOldState & LVIS_SELECTED))
        return;
    const auto* device = reinterpret_cast<const CIDevice*>(m_list.GetItemData(change->iItem));
    if (!device) return;
    SelectByData(m_cbSchedule, device->GetRecordScheduleID());
    SelectByData(m_cbInput, device->GetAlarmLinkage(1));
    SelectByData(m_cbMotion, device->GetAlarmLinkage(0));
    ShowPerformance(device->GetPerformance());
}

void CDevBatchConfig::OnDefaultPerformance() {
    ShowRuler(IsDlgButtonChecked(IDC_BATCH_DEFAULT_PERFORMANCE) != BST_CHECKED);
    GetDlgItem(IDC_BATCH_SAVE_PERFORMANCE)->EnableWindow(TRUE);
}

LRESULT CDevBatchConfig::OnRulePosChange(WPARAM wParam, LPARAM) {
    // The ruler must hold the new position, because saving reads it back with GetPos.
    m_ruler.SetPos(static_cast<int>(wParam));
    GetDlgItem(IDC_BATCH_SAVE_PERFORMANCE)->EnableWindow(TRUE);
    return 0;
}

template <typename Apply>
void CDevBatchConfig::SaveToChecked(int button, Apply apply) {
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
        auto* device = reinterpret_cast<CIDevice*>(m_list.GetItemData(row));
        if (!device || !m_list.GetCheck(row)) continue;
        // Bits left from earlier changes are cleared before the value is set, so they do not reach
        // the registry with this one.
        device->changeBits = 0;
        apply(device);
        registry_.ModifyDevice(device);
    }
    // The button goes off even when no row was checked; a new change of the value enables it
    // again.
    GetDlgItem(button)->EnableWindow(FALSE);
}

BOOL CDevBatchConfig::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // Selection changes end here, whichever combo sent them, and do not reach the base class.
    if (HIWORD(wParam) == CBN_SELCHANGE) {
        // A new choice enables its Save.
        const int save = id == IDC_BATCH_MOTION     ? IDC_BATCH_SAVE_MOTION
                         : id == IDC_BATCH_INPUT    ? IDC_BATCH_SAVE_INPUT
                         : id == IDC_BATCH_SCHEDULE ? IDC_BATCH_SAVE_SCHEDULE
                                                    : 0;
        if (save) GetDlgItem(save)->EnableWindow(TRUE);
        return TRUE;
    }
    if (id == IDC_BATCH_SAVE_SCHEDULE || id == IDC_BATCH_SAVE_MOTION || id == IDC_BATCH_SAVE_INPUT ||
        id == IDC_BATCH_SAVE_PERFORMANCE) {
        if (!IsClickOf(*this, id, wParam, lParam)) return TRUE;  // Enter is no click
        switch (id) {
            case IDC_BATCH_SAVE_MOTION: {
                // Read before the loop and captured by value, so every checked device gets the
                // same rule.
                const int rule = SelectedData(m_cbMotion);
                SaveToChecked(id, [rule](CIDevice* device) { device->SetAlarmLinkage(0, rule); });
                break;
            }
            case IDC_BATCH_SAVE_INPUT: {
                const int rule = SelectedData(m_cbInput);
                SaveToChecked(id, [rule](CIDevice* device) { device->SetAlarmLinkage(1, rule); });
                break;
            }
            case IDC_BATCH_SAVE_SCHEDULE: {
                const int schedule = SelectedData(m_cbSchedule);
                SaveToChecked(id, [schedule](CIDevice* device) { device->SetRecordScheduleID(schedule); });
                break;
            }
            // The outer test admits four ids, so only the performance Save is left. A checked
            // default box saves -1; otherwise tick 12 saves 600.
            default: {
                const int performance = IsDlgButtonChecked(IDC_BATCH_DEFAULT_PERFORMANCE) == BST_CHECKED
                                            ? -1
                                            : m_ruler.GetPos() * kPerformanceStep;
                SaveToChecked(id, [performance](CIDevice* device) { device->SetPerformance(performance); });
            }
        }
        return TRUE;
    }
    // Other clicks, such as Select all and the default box, reach their message-map handlers
    // through the base class.
    return CDialog::OnCommand(wParam, lParam);
}
