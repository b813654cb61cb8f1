/*
 * Runs the part of a device page that its derived pages share: it fills the choices once, shows a
 * device's values, tracks edits and writes them back. CreatePage comes first, since it creates the
 * controls that LoadShared selects in; the derived page then adds its own values and calls
 * LoadDone. Edits stay in the controls and in a private copy of the presets until OnSave, which
 * the derived page supplies and which ends in WriteSharedAndApply. The Save button doubles as the
 * changed flag: edits enable it, loading and saving disable it.
 */
#include "device_page.h"

#include <algorithm>
#include <cwchar>

#include "common/helpers.h"
#include "common/language.h"
#include "core/device_checks.h"
#include "core/device_registry.h"
#include "dev_config_dlg.h"
#include "dialog_input.h"
#include "ostrel_resource.h"

namespace {

constexpr int kRulerTicks = 40;  // performance = tick * 50
constexpr int kPerformanceStep = 50;
constexpr size_t kMaxPresets = 128;

// Adds the numbers in rising order, both ends included. Loading and saving compute a value from
// its index, so each entry must stand where it was added.
void AddNumbers(CComboBox& combo, int first, int last, int step) {
    for (int value = first; value <= last; value += step) {
        CString entry;
        entry.Format(L"%d", value);
        combo.AddString(entry);
    }
}

}  // namespace

CDevicePage::CDevicePage(UINT templateId, ChoiceIds choices, CDeviceRegistry& registry,
                         const UserSession& session)
    : CDialog(templateId),
      registry_(registry),
      session_(session),
      templateId_(templateId),
      choices_(choices) {}

// The first entry that matches handles a notification: the preset number's own rule comes before
// "every edit and every choice enables Save".
BEGIN_MESSAGE_MAP(CDevicePage, CDialog)
ON_EN_CHANGE(IDC_PAGE_PRESET_NUMBER, &CDevicePage::OnPresetNumberChanged)
ON_CONTROL_RANGE(EN_CHANGE, 0, 0xFFFF, &CDevicePage::OnChanged)
ON_CONTROL_RANGE(CBN_SELCHANGE, 0, 0xFFFF, &CDevicePage::OnChanged)
ON_CONTROL_RANGE(BN_CLICKED, IDC_PAGE_POLL, IDC_PAGE_POLL, &CDevicePage::OnChanged)
ON_BN_CLICKED(IDC_PAGE_DEFAULT_PERFORMANCE, &CDevicePage::OnDefaultPerformance)
ON_BN_CLICKED(IDC_PAGE_PRESET_ADD, &CDevicePage::OnAddPreset)
ON_BN_CLICKED(IDC_PAGE_PRESET_DELETE, &CDevicePage::OnDeletePreset)
ON_MESSAGE(WM_RULE_POSCHANGE, &CDevicePage::OnRulePosChange)
END_MESSAGE_MAP()

BOOL CDevicePage::CreatePage(CDevConfigPane* owner) {
    // Set before Create, which runs OnInitDialog before it returns; a later save goes through this
    // pointer.
    owner_ = owner;
    return Create(templateId_, owner);
}

void CDevicePage::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, choices_.motion, m_cbMotion);
    DDX_Control(pDX, choices_.input, m_cbInput);
    DDX_Control(pDX, choices_.schedule, m_cbSchedule);
    DDX_Control(pDX, IDC_PAGE_PLAY_STREAM, m_cbPlayStream);
    DDX_Control(pDX, IDC_PAGE_RECORD_STREAM, m_cbRecordStream);
    DDX_Control(pDX, IDC_PAGE_POLL_INTERVAL, m_cbPollInterval);
    DDX_Control(pDX, IDC_PAGE_SPEED, m_cbSpeed);
    DDX_Control(pDX, IDC_PAGE_RULER, m_ruler);
    DDX_Control(pDX, IDC_PAGE_PRESETS, m_lstPresets);
    DDX_Check(pDX, IDC_PAGE_DEFAULT_PERFORMANCE, m_bDefaultPerformance);
    DDX_Check(pDX, IDC_PAGE_POLL, m_bAutoPoll);
}

BOOL CDevicePage::PreTranslateMessage(MSG* pMsg) {
    return IsEnterOutsideButton(*pMsg) || CDialog::PreTranslateMessage(pMsg);
}

// Fills the choices before any device is loaded, because LoadShared can only select entries that
// already exist.
BOOL CDevicePage::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, templateId_);
    EnableSave(FALSE);

    const CRegistryReferences& references = registry_.References();
    FillScheduleCombo(m_cbSchedule, references);
    FillLinkageCombo(m_cbMotion, references);
    FillLinkageCombo(m_cbInput, references);
    // Without the recording right the schedule stays visible but fixed; a save then writes back
    // the entry that loading selected.
    if (!session_.HasRight(kRightRecording, FALSE)) m_cbSchedule.EnableWindow(FALSE);

    for (CComboBox* streams : {&m_cbPlayStream, &m_cbRecordStream}) {
        streams->AddString(LoadLangString(IDS_MAIN_STREAM));
        streams->AddString(LoadLangString(IDS_SUB_STREAM));
    }
    // Entry i holds (i + 1) * 5, so 5 to 60 gives twelve entries, and an interval of 30 stands at
    // index 5.
    AddNumbers(m_cbPollInterval, 5, 60, 5);
    AddNumbers(m_cbSpeed, 1, 32, 1);
    m_lstPresets.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    m_lstPresets.InsertColumn(0, LoadLangString(IDS_PTZ_PRESET), LVCFMT_LEFT, 130);
    m_ruler.SetRange(0, kRulerTicks);
    SetDlgItemInt(IDC_PAGE_PRESET_NUMBER, presetNumber_, FALSE);
    return TRUE;
}

void CDevicePage::LoadShared(CIDevice* device) {
    device_ = device;
    device->changeBits = 0;

    // Selecting from code sends no CBN_SELCHANGE, so filling the combo boxes does not count as an
    // edit.
    SelectByData(m_cbMotion, device->GetAlarmLinkage(0));
    SelectByData(m_cbInput, device->GetAlarmLinkage(1));
    SelectByData(m_cbSchedule, device->GetRecordScheduleID());
    if (m_cbSchedule.GetCurSel() < 0) {
        // Its schedule was deleted.
        device->SetRecordScheduleID(0);
        m_cbSchedule.SetCurSel(0);
    }
    m_cbPlayStream.SetCurSel(device->GetPlayStreamMode());
    m_cbRecordStream.SetCurSel(device->GetRecordStreamMode());

    m_ruler.SetRange(0, kRulerTicks);
    const int performance = device->GetPerformance();
    // A stored -1 means the default performance; the ruler is then hidden and has no position to
    // show.
    m_bDefaultPerformance = performance == -1;
    ShowPerformanceRuler(!m_bDefaultPerformance);
    // Integer division drops what lies between two ticks: 620 shows as tick 12, and a save would
    // write 600.
    if (!m_bDefaultPerformance) m_ruler.SetPos(performance / kPerformanceStep);

    m_bAutoPoll = device->GetPTZEnableAutoPoll() ? TRUE : FALSE;
    m_cbSpeed.SetCurSel(device->GetPTZSpeed() - 1);
    // The reverse of the calculation in WriteSharedAndApply: an interval of 30 gives 30 / 5 - 1 =
    // 5.
    m_cbPollInterval.SetCurSel(device->GetPTZPollInterval() / 5 - 1);

    // The page edits its own list, so adding or deleting a preset leaves the device alone until
    // Save.
    device->CopyPTZPresets(presets_);
    m_lstPresets.DeleteAllItems();
    for (int preset : presets_) {
        CString text;
        text.Format(L"%d", preset);
        m_lstPresets.InsertItem(m_lstPresets.GetItemCount(), text);
    }
}

void CDevicePage::LoadDone() {
    // Writing a new text into an edit raises EN_CHANGE, which enables Save; it must therefore be
    // disabled after this call, not before.
    UpdateData(FALSE);
    EnableSave(FALSE);
}

// The checks run in a fixed order and stop at the first refusal, so the operator sees one message
// at a time. On false the caller must not go on to write the device.
bool CDevicePage::AcceptName(CString& name, const CIDevice& device, int editId) {
    name.Trim();
    if (name.IsEmpty()) {
        RefuseEdit(*this, LoadLangString(IDS_EMPTY_NAME), editId);
        return false;
    }
    // A name loaded from the store is not checked again.
    if (name == device.GetName()) return true;
    if (!registry_.IsDeviceNameUnique(name)) {
        RefuseEdit(*this, LoadLangString(IDS_NAME_IN_USE), editId);
        return false;
    }
    // A zero character means that nothing illegal was found; otherwise the character itself goes
    // into the message.
    if (const wchar_t bad = FindIllegalNameChar(name)) {
        CString message;
        message.Format(LoadLangString(IDS_ILLEGAL_CHAR), bad);
        RefuseEdit(*this, message, editId);
        return false;
    }
    return true;
}

// Needs UpdateData(TRUE) to have run, since the two check boxes are read from their members while
// the combo boxes and the ruler are read directly. All values are set before the window is told,
// because it applies and stores the device as it then stands.
void CDevicePage::WriteSharedAndApply(CIDevice* device) {
    device->SetAlarmLinkage(0, static_cast<int>(m_cbMotion.GetItemData(m_cbMotion.GetCurSel())));
    device->SetAlarmLinkage(1, static_cast<int>(m_cbInput.GetItemData(m_cbInput.GetCurSel())));
    device->SetRecordScheduleID(static_cast<int>(m_cbSchedule.GetItemData(m_cbSchedule.GetCurSel())));
    // The entries are the modes: 0 the main stream, 1 the sub stream. A device whose mode no
    // entry shows keeps it until the operator chooses one.
    if (m_cbPlayStream.GetCurSel() >= 0) device->SetPlayStreamMode(m_cbPlayStream.GetCurSel());
    if (m_cbRecordStream.GetCurSel() >= 0) device->SetRecordStreamMode(m_cbRecordStream.GetCurSel());
    // The ruler's 0 to 40 ticks give 0 to 2000 in steps of 50; tick 12 is written as 600.
    device->SetPerformance(m_bDefaultPerformance ? -1 : m_ruler.GetPos() * kPerformanceStep);
    device->SetPTZPresets(&presets_);
    device->SetPTZPollInterval((m_cbPollInterval.GetCurSel() + 1) * 5);
    device->SetPTZEnableAutoPoll(m_bAutoPoll);
    device->SetPTZSpeed(m_cbSpeed.GetCurSel() + 1);
    owner_->UpdateDeviceItem(device);
    UpdateData(FALSE);  // the trimmed name
    EnableSave(FALSE);
}

void CDevicePage::EnableSave(BOOL enable) { GetDlgItem(IDOK)->EnableWindow(enable); }

void CDevicePage::ShowPerformanceRuler(BOOL show) {
    for (int id : {IDC_PAGE_RULER, IDC_PAGE_LEAST_DELAY, IDC_PAGE_BEST_FLUENCY})
        GetDlgItem(id)->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// IDOK and IDCANCEL end here, so they never reach the base class, whose handling could end the
// dialog. Everything else goes on to the message map.
BOOL CDevicePage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (id == IDOK) {
        // The click counts only while the button is enabled, so OnSave does not run when there is
        // no change to save.
        if (IsClickOf(*this, IDOK, wParam, lParam)) OnSave();
        return TRUE;
    }
    if (id == IDCANCEL) return TRUE;
    return CDialog::OnCommand(wParam, lParam);
}

void CDevicePage::OnChanged(UINT) { EnableSave(TRUE); }

void CDevicePage::OnDefaultPerformance() {
    // Asks the button itself, because m_bDefaultPerformance follows it only at the next
    // UpdateData(TRUE).
    ShowPerformanceRuler(IsDlgButtonChecked(IDC_PAGE_DEFAULT_PERFORMANCE) != BST_CHECKED);
    EnableSave(TRUE);
}

LRESULT CDevicePage::OnRulePosChange(WPARAM wParam, LPARAM) {
    m_ruler.SetPos(static_cast<int>(wParam));
    EnableSave(TRUE);
    return 0;
}

// Keeps the last valid number for Add. An empty edit is left alone so that the operator can go on
// typing, while 0, or a number too large for an int, is replaced by the last valid one. That
// replacement raises this notification again, but with a value of at least 1, so it ends there.
// The number is no device setting and does not enable Save.
void CDevicePage::OnPresetNumberChanged() {
    BOOL number = FALSE;
    const int value = static_cast<int>(GetDlgItemInt(IDC_PAGE_PRESET_NUMBER, &number, FALSE));
    if (number && value >= 1)
        presetNumber_ = value;
    else if (number)
        SetDlgItemInt(IDC_PAGE_PRESET_NUMBER, presetNumber_, FALSE);
}

void CDevicePage::OnAddPreset() {
    // The 129th preset is ignored without a message, as is a number already in the list.
    if (!device_ || presets_.size() >= kMaxPresets) return;
    if (std::find(presets_.begin(), presets_.end(), presetNumber_) != presets_.end()) return;
    presets_.push_back(presetNumber_);
    CString text;
    text.Format(L"%d", presetNumber_);
    m_lstPresets.InsertItem(m_lstPresets.GetItemCount(), text);
    EnableSave(TRUE);
}

void CDevicePage::OnDeletePreset() {
    const int row = m_lstPresets.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    // The preset is found by the number shown in the row, not by the row's index, so the right one
    // goes even if the two lists differ in order.
    const int preset = static_cast<int>(std::wcstol(m_lstPresets.GetItemText(row, 0), nullptr, 10));
    const auto found = std::find(presets_.begin(), presets_.end(), preset);
    if (found != presets_.end()) presets_.erase(found);
    m_lstPresets.DeleteItem(row);
    EnableSave(TRUE);
}
