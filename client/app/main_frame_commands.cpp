// The main window's settings commands: the local settings dialog and what follows its OK, the
// language switch with every text of the window reloaded, and the launchers of the suite's
// other programs.
#include "common/language.h"
#include "common/menu_translation.h"
#include "common/skin.h"
#include "core/login_rules.h"
#include "core/program_launcher.h"
#include "core/settings_accept.h"
#include "haldor_app.h"
#include "haldor_view.h"
#include "log.h"
#include "main_frame.h"
#include "main_menu.h"
#include "ostrel_resource.h"
#include "system_config_dlg.h"

namespace {

struct LanguageCommand {
    UINT command;
    LANGID language;
};
constexpr LanguageCommand kLanguages[] = {
    {ID_LANG_ENGLISH, kLangEnglish}, {ID_LANG_CHINESE, kLangChinese},       {ID_LANG_RUSSIAN, kLangRussian},
    {ID_LANG_SPANISH, kLangSpanish}, {ID_LANG_PORTUGUESE, kLangPortuguese}, {ID_LANG_FRENCH, kLangFrench},
};

LANGID LanguageOf(UINT command) {
    for (const LanguageCommand& entry : kLanguages)
        if (entry.command == command) return entry.language;
    return 0;
}

// The language whose texts show: the built-in texts are Simplified Chinese.
LANGID ShownLanguage() {
    const LANGID language = GetLanguageId();
    return language ? language : kLangChinese;
}

// The launchers of the menus, and whether the program is told that Ostrel started it.
struct LauncherCommand {
    UINT command;
    const LauncherNames* names;
    bool soft;
};
const LauncherCommand kLaunchers[] = {
    {ID_PLAYBACK, &kPlaybackLauncher, true},        {ID_PLAYBACK_SECOND, &kPlaybackV2Launcher, true},
    {ID_CONVERSION_TOOL, &kQuilletLauncher, false}, {ID_LAUNCH_TARROW, &kTarrowLauncher, true},
    {ID_LAUNCH_MOSSEL, &kMosselLauncher, true},     {ID_LAUNCH_CLAVERING, &kClaveringLauncher, false},
    {ID_LAUNCH_PIMBURY, &kPimburyLauncher, false},  {ID_LAUNCH_GRENNICK, &kGrennickLauncher, false},
    {ID_LAUNCH_FENNICK, &kFennickLauncher, true},
};

constexpr UINT kTextNetwork = 344;
constexpr LPCWSTR kPtzSection = L"250";
constexpr LPCWSTR kDeviceTreeSection = L"305";

}  // namespace

// What the rest of the program does when the operator accepts new local settings.
class CMainFrame::SettingsFollower final : public IAcceptedSettings {
public:
    explicit SettingsFollower(CMainFrame& frame) : frame_(frame) {}

    void AddLogListItem(const OperLogRecord& record) override { frame_.AddLogListItem(record); }
    void SetLockMinutes(int minutes) override { frame_.idleLock_.SetLockMinutes(minutes); }
    void StartGuardian() override { ::StartGuardian(); }
    void StopGuardian() override { frame_.StopGuardian(); }
    void UpdateStreams() override { frame_.m_paneManager.UpdateStreams(); }
    // The disk check reads the retention from the settings at each of its runs.
    void RetentionChanged() override { frame_.CheckRecordDisk(); }
    void MoveRecordDrive(wchar_t drive) override {
        frame_.m_chRecordDrive = drive;
        frame_.RestartAllRecordings();
    }

private:
    CMainFrame& frame_;
};

void CMainFrame::OnLocalSettings() {
    if (!HasRight(kRightLocalSettings, true)) return;
    SoftConfig soft = m_recordSettings;
    LocalSettings local = m_localSettings;
    CSystemConfig dialog(soft, local, this);
    if (dialog.DoModal() != IDOK) return;
    SettingsFollower follower(*this);
    AcceptLocalSettings(m_recordSettings, m_localSettings, soft, local, m_chRecordDrive,
                        HaldorApp().m_strUser, CTime::GetCurrentTime().GetTime(), follower);
}

void CMainFrame::OnLanguage(UINT nID) {
    const LANGID language = LanguageOf(nID);
    if (!language || language == ShownLanguage()) return;
    if (!SetLanguage(language)) {
        Log("Language %u not selected: no valid language file", language);
        return;
    }
    SetSkinID(GetLanguageId());
    ApplyLanguage();
}

void CMainFrame::OnUpdateLanguage(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(LanguageOf(pCmdUI->m_nID) == ShownLanguage() ? 1 : 0);
}

void CMainFrame::ApplyLanguage() {
    // Made anew: the built-in texts come back by position in the whole menu, which pruning
    // has changed.
    LoadMainMenu();
    m_wndMenuBar.RefreshBar();
    if (IsLanguageFileSelected()) {
        const std::pair<CWnd*, LPCWSTR> panels[] = {{m_wndPTZBar.get(), kPtzSection},
                                                    {&m_wndDeviceTreeContainer, kDeviceTreeSection}};
        for (const auto& [panel, section] : panels)
            if (panel && panel->m_hWnd)
                EnumChildWindows(panel->m_hWnd, TranslateChildWindow, reinterpret_cast<LPARAM>(section));
    }
    m_wndToolBar.m_wndLoad.m_strNetLabel = LoadLangString(kTextNetwork);
    if (m_wndToolBar.m_wndLoad.m_hWnd) m_wndToolBar.m_wndLoad.Invalidate();
    // A page that its bar does not hold now is titled when it is added again.
    for (const UINT command : {ID_VIEW_PTZ, ID_VIEW_DEVICE_TREE, ID_VIEW_LOG_LIST}) {
        const PageSpec& page = *FindPage(command);
        PageBar(page).SetPageTitle(PageWindow(page), PageCaption(page));
    }
    m_wndDeviceTree.UpdateRootTexts();
    m_wndLogList.ApplyLanguage();
    // The view's pages by their windows: a monitor's page keeps its title wherever it stands.
    if (m_pMainView) {
        CGuiTabWnd& tabs = m_pMainView->Tabs();
        const int monitors = m_paneManager.MonitorCount();
        for (int index = 0; index < tabs.GetCount(); ++index) {
            // Monitor 2's page is the holder that borrows its pane.
            const CWnd* window = tabs.GetTab(index)->pWnd;
            const int monitor = !window                                         ? -1
                                : window == m_paneManager.Pane(0)               ? 0
                                : window == &m_wndPaneContainer && monitors > 1 ? 1
                                                                                : -1;
            if (monitor >= 0) m_pMainView->SetPageTitle(index, MonitorCaption(monitor, monitors));
        }
    }
    if (m_wndPopPane.m_hWnd && m_wndPopPane.Page())
        m_wndPopPane.SetWindowText(LoadLangString(IDS_VIDEO_MONITOR));
    m_paneManager.ApplyLanguage();
    int monitor = 0;
    for (HTREEITEM item = m_wndGroupTree.GetRootItem(); item; item = m_wndGroupTree.GetNextSiblingItem(item))
        m_wndGroupTree.SetItemText(item, MonitorCaption(monitor++, m_paneManager.MonitorCount()));
}

BOOL CMainFrame::LoadMainMenu() {
    if (!m_wndMenuBar.LoadMenu(IDR_MAINFRAME)) return FALSE;
    PruneMainMenu(m_wndMenuBar.m_hMenu);
    TranslateMenu(m_wndMenuBar.m_hMenu, IDR_MAINFRAME);
    m_wndMenuBar.InitItems();
    return TRUE;
}

CString CMainFrame::PageCaption(const PageSpec& page) {
    return page.captionId ? CString(LoadLangString(page.captionId)) : CString(page.caption);
}

void CMainFrame::OnLauncher(UINT nID) {
    for (const LauncherCommand& launcher : kLaunchers) {
        if (launcher.command != nID) continue;
        std::vector<CString> arguments;
        if (launcher.soft) arguments.emplace_back(kSoftArgument);
        LaunchProgram(*launcher.names, arguments, ProgramConfigIni());
    }
}
