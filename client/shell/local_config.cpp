/*
 * Carries settings between the caller's objects and the controls of a property page. OnInitDialog
 * fills the controls from the settings, and SaveSettings writes choices back through the same
 * references. Nothing changes in those objects until SaveSettings runs, which needs the page's
 * window to exist.
 */
#include "local_config.h"

#include "common/language.h"
#include "ostrel_resource.h"
#include "settings_boxes.h"

namespace {

// The reconnect box's first entry stands for -1 (reconnect without end).
constexpr int kReconnectForever = -1;

}  // namespace

// Both references are kept and written through later, so the caller's objects must outlive the
// page.
CLocalConfig::CLocalConfig(LocalSettings& settings, BOOL& resend)
    : CPropertyPage(IDD_LOCAL_CONFIG, IDS_SOFTWARE_PAGE), settings_(settings), resend_(resend) {}

BEGIN_MESSAGE_MAP(CLocalConfig, CPropertyPage)
ON_BN_CLICKED(IDC_SUB_STREAM_ONLY, &CLocalConfig::OnStreamChoice)
ON_BN_CLICKED(IDC_MAIN_AND_SUB_STREAM, &CLocalConfig::OnStreamChoice)
END_MESSAGE_MAP()

void CLocalConfig::DoDataExchange(CDataExchange* pDX) {
    // Only binds the combo boxes to their members; the values travel in OnInitDialog and
    // SaveSettings.
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RECONNECT_COUNT, reconnect_);
    DDX_Control(pDX, IDC_ALARM_LOG_DAYS, alarmLogDays_);
    DDX_Control(pDX, IDC_OPER_LOG_DAYS, operLogDays_);
    DDX_Control(pDX, IDC_WINDOW_COUNT, windowCount_);
    DDX_Control(pDX, IDC_LOCK_MINUTES, lockMinutes_);
    DDX_Control(pDX, IDC_MAIN_STREAM_LAYOUT, mainStreamLayout_);
}

BOOL CLocalConfig::OnInitDialog() {
    // The base call runs DoDataExchange, so the boxes are attached before SelectNumber uses them.
    CPropertyPage::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_LOCAL_CONFIG);
    // A count without a matching entry also falls back to entry 0, so saving then stores -1.
    if (settings_.videoReconnectCount == kReconnectForever ||
        !SelectNumber(reconnect_, settings_.videoReconnectCount))
        reconnect_.SetCurSel(0);
    SelectNumber(alarmLogDays_, settings_.alarmLogRetentionDays);
    SelectNumber(operLogDays_, settings_.operLogRetentionDays);
    SelectNumber(windowCount_, settings_.defaultWindowCount);
    SelectNumber(lockMinutes_, settings_.lockMinutes);
    SelectNumber(mainStreamLayout_, settings_.mainStreamLayout);
    CheckDlgButton(IDC_START_WITH_SYSTEM, settings_.startWithSystem ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_WATCHDOG, settings_.watchdogOn ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_RESEND, resend_ ? BST_CHECKED : BST_UNCHECKED);
    // Clears every button in the id range before checking one, so the two ids must enclose no
    // other radio button.
    CheckRadioButton(IDC_SUB_STREAM_ONLY, IDC_MAIN_AND_SUB_STREAM,
                     settings_.mainAndSubStream ? IDC_MAIN_AND_SUB_STREAM : IDC_SUB_STREAM_ONLY);
    // Checking a button by program sends no click, so the layout box is set here as well.
    EnableMainStreamLayout(settings_.mainAndSubStream ? TRUE : FALSE);
    return TRUE;
}

// Serves both radio buttons: reading the state of just one tells which choice holds.
void CLocalConfig::OnStreamChoice() { EnableMainStreamLayout(IsDlgButtonChecked(IDC_MAIN_AND_SUB_STREAM)); }

void CLocalConfig::EnableMainStreamLayout(BOOL enable) {
    GetDlgItem(IDC_MAIN_STREAM_LAYOUT)->EnableWindow(enable);
    GetDlgItem(IDC_MAIN_STREAM_LAYOUT_LABEL)->EnableWindow(enable);
}

// A box left without a selection (a stored value no entry matches) keeps its field as it is.
BOOL CLocalConfig::SaveSettings() {
    SelectedNumber(alarmLogDays_, settings_.alarmLogRetentionDays);
    SelectedNumber(operLogDays_, settings_.operLogRetentionDays);
    // Entry 0 is recognised by position, so its text is never read as a number and it must stay
    // first in the list.
    if (reconnect_.GetCurSel() == 0)
        settings_.videoReconnectCount = kReconnectForever;
    else
        SelectedNumber(reconnect_, settings_.videoReconnectCount);
    SelectedNumber(windowCount_, settings_.defaultWindowCount);
    SelectedNumber(lockMinutes_, settings_.lockMinutes);
    settings_.startWithSystem = IsDlgButtonChecked(IDC_START_WITH_SYSTEM) ? 1 : 0;
    settings_.watchdogOn = IsDlgButtonChecked(IDC_WATCHDOG) ? 1 : 0;
    settings_.mainAndSubStream = IsDlgButtonChecked(IDC_MAIN_AND_SUB_STREAM) ? 1 : 0;
    resend_ = IsDlgButtonChecked(IDC_RESEND) ? TRUE : FALSE;
    return TRUE;
}
