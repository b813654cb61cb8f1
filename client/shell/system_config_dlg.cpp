/*
 * Hosts two property pages as child windows of a dialog, under a tab control that only switches
 * which one is visible. Both pages are created at start-up and stay alive, so edits on the hidden
 * page survive a switch and OK saves both.
 */
#include "system_config_dlg.h"

#include "common/language.h"
#include "core/device_events.h"
#include "core/login_rules.h"
#include "ostrel_resource.h"
#include "profile.h"

namespace {

// The tab control's distance from the client edges, and the room left below it for the buttons.
constexpr int kTabMargin = 5;
constexpr int kButtonsMargin = 40;
// The pages' distance below the tab headers.
constexpr int kPageGap = 2;

}  // namespace

// Members are initialised in declaration order, so m_localPage is built before resend_ has its
// value; its constructor must not read it.
CSystemConfig::CSystemConfig(SoftConfig& record, LocalSettings& local, CWnd* pParent, DriveProbe probe)
    : CDialog(IDD_SYSTEM_CONFIG, pParent),
      m_localPage(local, resend_),
      m_recordPage(record, std::move(probe)),
      resend_(GetClientResendFlag()) {}

BEGIN_MESSAGE_MAP(CSystemConfig, CDialog)
ON_NOTIFY(TCN_SELCHANGE, IDC_SYSTEM_CONFIG_TABS, &CSystemConfig::OnTabChanged)
END_MESSAGE_MAP()

BOOL CSystemConfig::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_SYSTEM_CONFIG);
    SetDlgItemText(IDOK, LoadLangString(IDS_OK));
    SetDlgItemText(IDCANCEL, LoadLangString(IDS_CANCEL));
    tabs_.SubclassDlgItem(IDC_SYSTEM_CONFIG_TABS, this);
    tabs_.InsertItem(0, LoadLangString(IDS_SOFTWARE_PAGE));
    tabs_.InsertItem(1, LoadLangString(IDS_RECORD_PAGE));

    CRect client;
    GetClientRect(&client);
    CRect area(client.left + kTabMargin, client.top + kTabMargin, client.right - kTabMargin,
               client.bottom - kButtonsMargin);
    tabs_.MoveWindow(&area);
    // The pages sit in the tab control's display area, just below the headers, in dialog
    // coordinates.
    CRect display(0, 0, area.Width(), area.Height());
    // AdjustRect takes off the tab headers and borders, so the tabs must already be inserted.
    tabs_.AdjustRect(FALSE, &display);
    display.OffsetRect(area.left, area.top + kPageGap);
    for (CPropertyPage* page :
         {static_cast<CPropertyPage*>(&m_localPage), static_cast<CPropertyPage*>(&m_recordPage)}) {
        // m_nIDHelp serves as the page's template id, which lets one loop create both pages.
        page->Create(page->m_nIDHelp, this);
        // The top has moved down by kPageGap, so the height shrinks by as much and the bottom edge
        // stays put.
        page->SetWindowPos(&wndTop, display.left, display.top, display.Width(), display.Height() - kPageGap,
                           SWP_NOACTIVATE);
    }
    ShowPage(0);
    return TRUE;
}

void CSystemConfig::ShowPage(int index) {
    m_localPage.ShowWindow(index == 0 ? SW_SHOW : SW_HIDE);
    m_recordPage.ShowWindow(index == 1 ? SW_SHOW : SW_HIDE);
}

void CSystemConfig::OnTabChanged(NMHDR*, LRESULT* pResult) {
    ShowPage(tabs_.GetCurSel());
    *pResult = 0;
}

void CSystemConfig::OnOK() {
    if (m_localPage.m_hWnd) m_localPage.SaveSettings();
    // On a refusal the local page has already been saved, but the resend flag is not yet touched;
    // the next OK saves the local page again.
    if (m_recordPage.m_hWnd && !m_recordPage.SaveSettings()) return;
    SetClientResendFlag(resend_);
    WritePrivateProfileString(L"client", L"Resend", resend_ ? L"1" : L"0", ProgramConfigIni());
    EndDialog(IDOK);
}
