/*
 * Builds the main window and routes what reaches it to the parts it owns. OnCreate makes the bars,
 * page windows and view in a fixed order, loads the devices into registry_ and only then starts
 * timers and input hooks. Menu commands arrive through the message map, messages from devices and
 * other windows through WindowProc, which asks events_ first; from there they go to m_paneManager
 * for video, registry_ for devices, or a modal dialog. The side pages are described once, in
 * FindPage, and shown through dock bars. ExitSystem does its work once, and OnDestroy undoes what
 * OnCreate registered.
 */
#include "main_frame.h"

#include <array>

#include "Pallox.h"
#include "alarm_linkage_dlg.h"
#include "av_download_dlg.h"
#include "common/helpers.h"
#include "common/language.h"
#include "common/menu_translation.h"
#include "common/skin.h"
#include "config_export_dlg.h"
#include "core/device_events.h"
#include "core/frame_exit.h"
#include "core/frame_timers.h"
#include "core/program_launcher.h"
#include "core/settings_init.h"
#include "dev_config_dlg.h"
#include "haldor_app.h"
#include "haldor_view.h"
#include "lock_dlg.h"
#include "log.h"
#include "log_manage_dlg.h"
#include "login_dlg.h"
#include "main_menu.h"
#include "open_video.h"
#include "ostrel_resource.h"
#include "process.h"
#include "remote_config_dlg.h"
#include "schedule_config_dlg.h"
#include "search_device_dlg.h"
#include "termination_signals.h"
#include "user_manage_dlg.h"

namespace {

constexpr int kMinTrackWidth = 960;
constexpr int kMinTrackHeight = 600;
constexpr int kToolButtonWidth = 32;
// The rebar band asks for the width of ten buttons, although kToolIcons lists fifteen;
// RebuildToolBar multiplies this by the measured button width.
constexpr int kToolBandButtons = 10;
// Flat buttons (0x0812); the window layer's tool bar does not paint its parent's background
// through a transparent bar, so the band's picture shows around the bar only.
constexpr DWORD kToolBarStyles = 0x0812;
constexpr DWORD kPageBarStyle = 0x50002800;
constexpr int kSkinBigIcon = 96;
constexpr int kSkinToolBand = 51;
// The tool bar's skin icons, button by button.
constexpr std::array<int, CMainFrame::kToolButtons> kToolIcons = {89, 94, 91, 78, 79, 80, 81, 82,
                                                                  83, 84, 85, 86, 93, 99, 87};
// The layout commands and their tile counts.
struct LayoutCommand {
    UINT command;
    int tiles;
};
// OnLayout searches this table because the tile count cannot be computed from the command id. A
// new layout needs a row here and a range in the message map; with the range alone, its command
// would be taken and do nothing.
constexpr LayoutCommand kLayouts[] = {
    {ID_MAIN_LAYOUT_1, 1},   {ID_MAIN_LAYOUT_4, 4},   {ID_MAIN_LAYOUT_6, 6},   {ID_MAIN_LAYOUT_8, 8},
    {ID_MAIN_LAYOUT_9, 9},   {ID_MAIN_LAYOUT_16, 16}, {ID_MAIN_LAYOUT_20, 20}, {ID_MAIN_LAYOUT_25, 25},
    {ID_MAIN_LAYOUT_36, 36}, {ID_MAIN_LAYOUT_72, 72},
};
// Left 0, top 200, right 200, bottom 300, so 200 wide and 100 high. The PTZ bar and the device bar
// are both docked with it.
const CRect kLeftDockRect(0, 200, 200, 300);

// No separator is put between the two parts, so GetAppPath has to end with one.
CString AppConfigIni() { return GetAppPath() + L"Data\\config.ini"; }

}  // namespace

namespace {

// Indexes into m_wndDockBars, and also into the ids and sizes arrays of CreateDockBars, so the
// order must be the same in all three.
constexpr int kPtzBar = 0, kDeviceBar = 1, kLogBar = 2;

}  // namespace

// The single table of side pages: command, bar index, caption as a string id or as fixed text, and
// skin icon. Callers that pass one of the three view commands dereference the result at once, so
// those rows must stay; callers with an id from outside check for null.
const CMainFrame::PageSpec* CMainFrame::FindPage(UINT command) {
    static const PageSpec kPages[] = {
        {ID_VIEW_PTZ, kPtzBar, 0, L"PTZ", 72},
        {ID_VIEW_DEVICE_TREE, kDeviceBar, IDS_DEVICE_BROWSE, nullptr, 60},
        {ID_VIEW_LOG_LIST, kLogBar, IDS_LOG_LIST, nullptr, 69},
    };
    for (const PageSpec& page : kPages)
        if (page.command == command) return &page;
    return nullptr;
}

// The PTZ window is null until CreateChildWindows has made it, while the other two are members
// whose addresses always exist, even before their windows do.
CWnd* CMainFrame::PageWindow(const PageSpec& page) {
    switch (page.command) {
        case ID_VIEW_PTZ: return m_wndPTZBar.get();
        case ID_VIEW_DEVICE_TREE: return &m_wndDeviceTreeContainer;
        case ID_VIEW_LOG_LIST: return &m_wndLogList;
        default: return nullptr;
    }
}

// Reverse lookup, from a window to its row. The const_cast is needed only because PageWindow is
// not const. A null window is refused explicitly, since otherwise it would equal the PTZ page
// while m_wndPTZBar is still empty.
const CMainFrame::PageSpec* CMainFrame::PageOf(const CWnd* window) const {
    auto* self = const_cast<CMainFrame*>(this);
    for (const UINT command : {ID_VIEW_PTZ, ID_VIEW_DEVICE_TREE, ID_VIEW_LOG_LIST}) {
        const PageSpec* page = FindPage(command);
        if (window && self->PageWindow(*page) == window) return page;
    }
    return nullptr;
}

IMPLEMENT_DYNCREATE(CMainFrame, CAutoHideFrame)

BEGIN_MESSAGE_MAP(CMainFrame, CAutoHideFrame)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_TIMER()
ON_WM_GETMINMAXINFO()
// Before the layout range, which spans the play-mode and monitor commands.
ON_MESSAGE(WM_TAB_REMOVED, &CMainFrame::OnTabRemoved)
ON_MESSAGE(liveview::WM_PANE_RETURNED, &CMainFrame::OnPaneReturned)
ON_MESSAGE(WM_TAB_SELCHANGE, &CMainFrame::OnTabSelChange)
ON_MESSAGE(liveview::WM_ALARM_POPUP_VIDEO, &CMainFrame::OnAlarmPopupVideo)
ON_COMMAND_RANGE(ID_FREE_MODE, ID_FREE_MODE, &CMainFrame::OnPlayMode)
ON_COMMAND_RANGE(ID_TOUR_GROUPS, ID_TOUR_GROUPS, &CMainFrame::OnPlayMode)
ON_COMMAND_RANGE(ID_TOUR_IN_GROUP, ID_TOUR_IN_GROUP, &CMainFrame::OnPlayMode)
ON_UPDATE_COMMAND_UI(ID_FREE_MODE, &CMainFrame::OnUpdatePlayMode)
ON_UPDATE_COMMAND_UI(ID_TOUR_GROUPS, &CMainFrame::OnUpdatePlayMode)
ON_UPDATE_COMMAND_UI(ID_TOUR_IN_GROUP, &CMainFrame::OnUpdatePlayMode)
ON_COMMAND(ID_MONITORS, &CMainFrame::OnMonitors)
ON_WM_QUERYOPEN()
ON_COMMAND_RANGE(ID_VIEW_LOG_LIST, ID_VIEW_DEVICE_TREE, &CMainFrame::OnViewPage)
ON_COMMAND_RANGE(ID_VIEW_PTZ, ID_VIEW_PTZ, &CMainFrame::OnViewPage)
ON_UPDATE_COMMAND_UI(ID_VIEW_DEVICE_TREE, &CMainFrame::OnUpdateViewPage)
ON_UPDATE_COMMAND_UI(ID_VIEW_LOG_LIST, &CMainFrame::OnUpdateViewPage)
ON_UPDATE_COMMAND_UI(ID_VIEW_PTZ, &CMainFrame::OnUpdateViewPage)
// The layout ids are not contiguous: one range would take every command between them.
ON_COMMAND_RANGE(ID_MAIN_LAYOUT_1, ID_MAIN_LAYOUT_4, &CMainFrame::OnLayout)
ON_COMMAND_RANGE(ID_MAIN_LAYOUT_6, ID_MAIN_LAYOUT_16, &CMainFrame::OnLayout)
ON_COMMAND_RANGE(ID_MAIN_LAYOUT_20, ID_MAIN_LAYOUT_25, &CMainFrame::OnLayout)
ON_COMMAND_RANGE(ID_MAIN_LAYOUT_36, ID_MAIN_LAYOUT_36, &CMainFrame::OnLayout)
ON_COMMAND_RANGE(ID_MAIN_LAYOUT_72, ID_MAIN_LAYOUT_72, &CMainFrame::OnLayout)
ON_COMMAND(ID_SHOW_PLAY_BARS, &CMainFrame::OnShowPlayBars)
ON_COMMAND(ID_DEVICE_CONFIG, &CMainFrame::OnDeviceConfig)
ON_COMMAND(ID_NVR_CONFIG, &CMainFrame::OnNvrConfig)
ON_COMMAND(ID_SERVER_CONFIG, &CMainFrame::OnServerConfig)
ON_COMMAND(ID_REMOTE_CONFIG, &CMainFrame::OnRemoteConfigCommand)
ON_COMMAND(ID_USERS, &CMainFrame::OnUsers)
ON_COMMAND(ID_LOGS, &CMainFrame::OnLogs)
ON_COMMAND(ID_SEARCH_DEVICE, &CMainFrame::OnSearchDevice)
ON_COMMAND(ID_RELOGIN, &CMainFrame::OnRelogin)
ON_COMMAND(ID_LOCK, &CMainFrame::OnLock)
ON_COMMAND(ID_SCHEDULES, &CMainFrame::OnSchedules)
ON_COMMAND(ID_ALARM_LINKAGE, &CMainFrame::OnAlarmLinkage)
ON_COMMAND(ID_CONFIG_EXPORT, &CMainFrame::OnConfigExport)
ON_COMMAND_RANGE(ID_PLAYBACK, ID_PLAYBACK, &CMainFrame::OnLauncher)
ON_COMMAND_RANGE(ID_CONVERSION_TOOL, ID_CONVERSION_TOOL, &CMainFrame::OnLauncher)
ON_COMMAND_RANGE(ID_LAUNCH_MOSSEL, ID_LAUNCH_TARROW, &CMainFrame::OnLauncher)
ON_COMMAND_RANGE(ID_PLAYBACK_SECOND, ID_PLAYBACK_SECOND, &CMainFrame::OnLauncher)
ON_COMMAND_RANGE(ID_LAUNCH_GRENNICK, ID_LAUNCH_GRENNICK, &CMainFrame::OnLauncher)
ON_COMMAND_RANGE(ID_LAUNCH_PIMBURY, ID_LAUNCH_PIMBURY, &CMainFrame::OnLauncher)
ON_COMMAND_RANGE(ID_LAUNCH_CLAVERING, ID_LAUNCH_CLAVERING, &CMainFrame::OnLauncher)
ON_COMMAND_RANGE(ID_LAUNCH_FENNICK, ID_LAUNCH_FENNICK, &CMainFrame::OnLauncher)
ON_COMMAND(ID_LOCAL_CONFIG, &CMainFrame::OnLocalSettings)
ON_COMMAND_RANGE(ID_LANG_ENGLISH, ID_LANG_CHINESE, &CMainFrame::OnLanguage)
ON_COMMAND_RANGE(ID_LANG_SPANISH, ID_LANG_FRENCH, &CMainFrame::OnLanguage)
ON_COMMAND_RANGE(ID_LANG_RUSSIAN, ID_LANG_RUSSIAN, &CMainFrame::OnLanguage)
ON_UPDATE_COMMAND_UI(ID_LANG_ENGLISH, &CMainFrame::OnUpdateLanguage)
ON_UPDATE_COMMAND_UI(ID_LANG_CHINESE, &CMainFrame::OnUpdateLanguage)
ON_UPDATE_COMMAND_UI(ID_LANG_SPANISH, &CMainFrame::OnUpdateLanguage)
ON_UPDATE_COMMAND_UI(ID_LANG_PORTUGUESE, &CMainFrame::OnUpdateLanguage)
ON_UPDATE_COMMAND_UI(ID_LANG_FRENCH, &CMainFrame::OnUpdateLanguage)
ON_UPDATE_COMMAND_UI(ID_LANG_RUSSIAN, &CMainFrame::OnUpdateLanguage)
ON_MESSAGE(CMainFrame::kDiskCheckDone, &CMainFrame::OnDiskCheckDone)
END_MESSAGE_MAP()

namespace {

// Messages of the main window that other windows of the program send.
constexpr UINT WM_ALARM_RECORD = 0x043E;
constexpr UINT WM_ADD_DEVICES = 0x04C8;
constexpr UINT WM_MAIL_FAILED = 0x04CB;
constexpr UINT WM_SWITCH_RECORD = 0x0590;
constexpr UINT WM_ADD_DEVICE = 0x05F4;
constexpr UINT kTextMailFailed = 349;

// The frame whose idle time the hooks reset: the one main window.
CMainFrame* g_idleFrame = nullptr;

}  // namespace

// The registry shares the application's device map lock and session instead of having its own.
CMainFrame::CMainFrame()
    : registry_(HaldorApp().DeviceMapLock, HaldorApp().m_session), m_wndGroupTree(this) {}

// The panes are destroyed first, because they work with the device objects that DeleteAllDevices
// then removes.
CMainFrame::~CMainFrame() {
    m_paneManager.DestroyAll();
    registry_.DeleteAllDevices();
}

// The title is the application's name alone, as the application sets it.
BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style &= ~FWS_ADDTOTITLE;
    return CAutoHideFrame::PreCreateWindow(cs);
}

// The document the template made: the frame shows it through its own view and ends it.
BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    // The base class calls this from within its own OnCreate, before any bar exists. No view is
    // made here; OnCreate does that later, and OnDestroy deletes the document kept here.
    if (pContext) document_ = pContext->m_pCurrentDoc;
    return TRUE;
}

// Returning -1 at any step makes window creation fail. The steps depend on each other: bars before
// docking, page windows before the dock bars that hold them, settings before the timers and the
// lock that use them.
int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CAutoHideFrame::OnCreate(lpCreateStruct) == -1) return -1;
    const CVideoPaneManager::MonitorRecord monitor{1, RECT{}};
    m_paneManager.SetMonitors(1, &monitor, this);
    PlaceInZOrder();
    HICON icon = LoadSkinIcon(kSkinBigIcon);
    SetIcon(icon ? icon : AfxGetApp()->LoadIcon(IDR_MAINFRAME), TRUE);
    if (!CreateMenuBar()) {
        Log("Failed to create menubar\n");
        return -1;
    }
    if (!CreateToolBar()) {
        Log("未能创建工具栏\n");
        return -1;
    }
    // The chain runs from left to right and stops at the first failure. Docking must be enabled
    // before DockControlBar can find a place for a bar, and CreateDockBars needs the page windows
    // that CreateChildWindows makes.
    if (!EnableDocking(CBRS_ALIGN_ANY) || !CreateChildWindows() || !CreateViewWindows() || !CreateDockBars())
        return -1;

    // The id AFX_IDW_PANE_FIRST makes the frame's layout give the view the space left between the
    // bars. No create context is passed, so MFC does not attach the view to the document.
    auto* view = static_cast<C_HaldorView*>(RUNTIME_CLASS(C_HaldorView)->CreateObject());
    if (!view ||
        !view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, AFX_IDW_PANE_FIRST))
        return -1;  // a view deletes itself with its window
    m_pMainView = view;
    SetActiveView(view);

    // From other processes only the exit request; Ctrl-C and SIGTERM arrive as the same.
    ChangeWindowMessageFilterEx(m_hWnd, WM_EXIT_NO_CONFIRM, MSGFLT_ALLOW, nullptr);
    ChangeWindowMessageFilterEx(m_hWnd, WM_CLOSE, MSGFLT_DISALLOW, nullptr);
    ChangeWindowMessageFilterEx(m_hWnd, WM_COPYDATA, MSGFLT_DISALLOW, nullptr);
    px::PostTerminationSignals(m_hWnd, WM_EXIT_NO_CONFIRM);
    // The targets for device messages, the registry's window and the group tree are all set before
    // LoadDevices, so whatever loading reports already has somewhere to go.
    SetDeviceMessageWindow(m_hWnd);
    NET_SetMessageHwnd(kDeviceNotifyBase, static_cast<uint32_t>(m_hWnd));
    registry_.SetWindows(this);
    registry_.References().SetGroupTree(&m_wndGroupTree);
    registry_.LoadDevices();
    // Must come before the log purge and SetLockMinutes below, which read m_localSettings. The
    // tree on the next line is filled from the map that LoadDevices has just built.
    InitLocalSettings(m_recordSettings, m_localSettings, AppConfigIni());
    m_wndDeviceTree.LoadDevices(registry_.GetDeviceMap());
    StartStorage();
    PurgeOldOperLogs(m_localSettings.operLogRetentionDays, CTime::GetCurrentTime().GetTime());
    SetTimer(kTimerSaveDisplay, kSaveDisplayPeriodMs, nullptr);
    SetTimer(kTimerSchedule, kSchedulePeriodMs, nullptr);
    SetTimer(kTimerLoad, kLoadPeriodMs, nullptr);
    idleLock_.SetLockMinutes(m_localSettings.lockMinutes);
    SetTimer(kTimerAutoLock, kAutoLockPeriodMs, nullptr);
    // The hook procedures are static and reach the frame only through this pointer, so it is set
    // before they are installed. Both hooks are bound to the current thread, so input to other
    // programs does not count as activity here.
    g_idleFrame = this;
    mouseHook_ = SetWindowsHookEx(WH_MOUSE, &IdleMouseHook, 0, GetCurrentThreadId());
    keyboardHook_ = SetWindowsHookEx(WH_KEYBOARD, &IdleKeyboardHook, 0, GetCurrentThreadId());
    NotifyGuardian(kGuardianStarted);
    return 0;
}

BOOL CMainFrame::CreateMenuBar() {
    if (!m_wndMenuBar.Create(this) || !LoadMainMenu()) return FALSE;
    m_menuManager.m_pFrame = this;
    m_menuManager.AttachToWindow(m_hWnd);
    return TRUE;
}

// LoadToolBar has to succeed before RebuildToolBar runs, because the rebuild reads the command ids
// back from the loaded buttons.
BOOL CMainFrame::CreateToolBar() {
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(0, 0, 0, 0),
                               AFX_IDW_TOOLBAR) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return FALSE;
    m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    RebuildToolBar();
    return TRUE;
}

// The tool bar in a rebar band, with the skin's icons; without the rebar it stays as loaded.
void CMainFrame::RebuildToolBar() {
    if (!m_wndReBar.Create(this, RBS_BANDBORDERS,
                           WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
                           AFX_IDW_REBAR))
        return;
    CToolBarCtrl& control = m_wndToolBar.GetToolBarCtrl();
    control.SetButtonWidth(kToolButtonWidth, kToolButtonWidth);
    // Both lists receive the same icons in the same order and differ only in background: yellow
    // for the hot list, blue for the normal one. An icon's position in kToolIcons thus becomes its
    // image index. The lists are members because the tool bar control uses them without owning
    // them.
    for (auto [list, back] :
         {std::pair{&toolHotImages_, RGB(255, 255, 0)}, std::pair{&toolImages_, RGB(0, 0, 255)}}) {
        list->Create(kToolButtonWidth, kToolButtonWidth, ILC_COLOR16 | ILC_MASK, 0, 2);
        list->SetBkColor(back);
        for (const int icon : kToolIcons) list->Add(LoadSkinIcon(icon));
    }
    control.SetHotImageList(&toolHotImages_);
    control.SetImageList(&toolImages_);
    m_wndToolBar.ModifyStyle(0, kToolBarStyles);
    // The ids are saved first, because SetButtons replaces the existing buttons. Each button is
    // then set as a plain push button whose image index equals its position, so button 3 shows the
    // fourth entry of kToolIcons.
    UINT commands[kToolButtons];
    for (int i = 0; i < kToolButtons; ++i) commands[i] = m_wndToolBar.GetItemID(i);
    m_wndToolBar.SetButtons(commands, kToolButtons);
    for (int i = 0; i < kToolButtons; ++i) m_wndToolBar.SetButtonInfo(i, commands[i], BTNS_BUTTON, i);
    // Measured only now, after image lists, styles and buttons are in place, since these determine
    // the real size. The bar and the band below both use this measurement.
    CRect button;
    m_wndToolBar.GetItemRect(0, &button);
    m_wndToolBar.SetSizes(button.Size(), CSize(kToolButtonWidth, kToolButtonWidth));
    if (HBITMAP back = LoadSkinBitmap(kSkinToolBand)) toolBandBack_.Attach(back);
    // Without the skin's bitmap the band is added with no background picture. Band 0 exists only
    // after this call, so its sizes are set afterwards.
    m_wndReBar.AddBar(&m_wndToolBar, nullptr, toolBandBack_.GetSafeHandle() ? &toolBandBack_ : nullptr,
                      RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);
    REBARBANDINFO band{};
    band.cbSize = sizeof(band);
    band.fMask = RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_IDEALSIZE;
    band.cxMinChild = button.Width();
    band.cyMinChild = button.Height();
    // A measured button width of 40 gives an ideal band width of 400, while the minimum above
    // stays at 40, so a narrow window can squeeze the band down to one button.
    band.cx = band.cxIdeal = button.Width() * kToolBandButtons;
    m_wndReBar.GetReBarCtrl().SetBandInfo(0, &band);
}

// All page windows start with the frame as parent, because the dock bars do not exist yet. The
// group tree is created without WS_VISIBLE and has no row in FindPage, so no dock bar shows it.
BOOL CMainFrame::CreateChildWindows() {
    const CRect none(0, 0, 0, 0);
    constexpr DWORD kTreeStyle =
        WS_CHILD | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
    if (!m_wndDeviceTree.Create(kTreeStyle | WS_VISIBLE | WS_TABSTOP | TVS_TRACKSELECT, none, this,
                                kDeviceTreeId) ||
        !m_wndGroupTree.Create(kTreeStyle, none, this, kGroupTreeId) ||
        !m_wndLogList.CreatePane(this, HaldorApp().m_session))
        return FALSE;
    m_wndDeviceTree.SetHost(this);
    // The bar sends its commands through a PtzSender built on NET_KEConfig. The pointer is set
    // before Create, so it is non-null from here on, even if the dialog's window could not be
    // made.
    m_wndPTZBar = std::make_unique<CPTZBar>(*this, std::make_unique<liveview::PtzSender>(&NET_KEConfig));
    if (!m_wndPTZBar->Create(IDD_PTZ_BAR, this)) return FALSE;
    // The container receives the tree before its own window is created, so the tree's window must
    // already exist at this point.
    m_wndDeviceTreeContainer.SetTree(&m_wndDeviceTree);
    return m_wndDeviceTreeContainer.Create(IDD_DEVICE_TREE_CONTAINER, this);
}

// Creates and docks three bars, then gives each its page. Every bar starts shown with its page
// inside, and RestoreLayout relies on this when it only removes pages.
BOOL CMainFrame::CreateDockBars() {
    const UINT ids[] = {kPtzBarId, kDeviceBarId, kLogBarId};
    const CSize sizes[] = {CSize(260, 100), CSize(260, 100), CSize(100, 200)};
    for (int i = 0; i < 3; ++i) {
        CDockPageBar& bar = m_wndDockBars[i];
        if (!bar.Create(L"", this, sizes[i], TRUE, ids[i], kPageBarStyle)) return FALSE;
        bar.SetBarStyle(bar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
        bar.EnableDocking(CBRS_ALIGN_ANY);
    }
    DockControlBar(&m_wndDockBars[kPtzBar], AFX_IDW_DOCKBAR_LEFT, &kLeftDockRect);
    DockControlBar(&m_wndDockBars[kDeviceBar], AFX_IDW_DOCKBAR_LEFT, &kLeftDockRect);
    DockControlBar(&m_wndDockBars[kLogBar], AFX_IDW_DOCKBAR_BOTTOM);
    for (CDockPageBar& bar : m_wndDockBars) ShowControlBar(&bar, TRUE, FALSE);
    for (const UINT command : {ID_VIEW_PTZ, ID_VIEW_DEVICE_TREE, ID_VIEW_LOG_LIST}) {
        // Dereferenced without a check, since the three commands of this loop all have a row in
        // FindPage.
        const PageSpec& page = *FindPage(command);
        PageBar(page).AddPage(PageWindow(page), PageCaption(page), LoadSkinIcon(page.skinIcon));
    }
    return TRUE;
}

// An operator without the window-size right gets a topmost main window, and one who has it gets a
// normal window. OnRelogin calls this again because the new operator's rights may differ. Position
// and size are left as they are.
void CMainFrame::PlaceInZOrder() {
    const bool normal = HaldorApp().m_session.HasRight(kRightWindowSize, FALSE) != FALSE;
    SetWindowPos(normal ? &CWnd::wndNoTopMost : &CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Brings back the saved state once the view exists. The order matters: panes become tabs, the bars
// are laid out, pages and tool bar are hidden as saved, and the video comes last, when the panes
// have their place.
void CMainFrame::RestoreLayout() {
    if (!m_pMainView) return;
    for (int monitor = 0; monitor < m_paneManager.MonitorCount(); ++monitor) {
        CVideoPane* pane = m_paneManager.Pane(monitor);
        // Each pane is inserted at its monitor's number, so the index of the active tab can serve
        // directly as the monitor number in CurrentMonitor.
        m_pMainView->AddPage(pane, MonitorCaption(monitor, m_paneManager.MonitorCount()), -1, monitor);
        if (pane) pane->ShowWindow(monitor == 0 ? SW_SHOW : SW_HIDE);
    }
    m_pMainView->ActivatePage(m_paneManager.Pane(0));
    DockControlBar(&m_wndDockBars[kPtzBar], AFX_IDW_DOCKBAR_LEFT, &kLeftDockRect);
    RecalcLayout();
    const PageLayout layout = ReadPageLayout(AppConfigIni());
    const std::pair<BOOL, UINT> hidden[] = {{layout.ptzBar, ID_VIEW_PTZ},
                                            {layout.deviceTree, ID_VIEW_DEVICE_TREE},
                                            {layout.logList, ID_VIEW_LOG_LIST}};
    // The flag in each pair says that the page was shown. CreateDockBars has shown all three, so
    // only a page whose flag is off needs work.
    for (const auto& [shown, command] : hidden) {
        const PageSpec& page = *FindPage(command);
        if (!shown) ShowBarPage(PageBar(page), PageWindow(page), FALSE);
    }
    // The standard frame command toggles the bar. It is visible when created, so sending the
    // command once hides it; sending it again would bring it back.
    if (!layout.toolBar) SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
    m_paneManager.LoadDisplay(registry_.GetDeviceMap());
}

BOOL CMainFrame::BarHoldsPage(const CDockPageBar& bar, const CWnd* page) const {
    return bar.FindPage(page) >= 0 ? TRUE : FALSE;
}

// Hiding removes the page from its bar, and showing puts it back. An auto-hidden page is restored
// by ShowAutoHiddenPane and not added a second time, and a page the bar already holds is only
// activated. Null, or a window that is none of the three pages, is ignored.
void CMainFrame::ShowBarPage(CDockPageBar& bar, CWnd* page, BOOL show) {
    const PageSpec* spec = PageOf(page);
    if (!spec) return;
    const BOOL held = BarHoldsPage(bar, page);
    if (!show) {
        if (held) bar.RemovePage(page);
        return;
    }
    if (IsAutoHidden(page)) {
        ShowAutoHiddenPane(page);
    } else if (!held) {
        bar.AddPage(page, PageCaption(*spec), LoadSkinIcon(spec->skinIcon));
    }
    bar.ActivatePage(page);
    if (!bar.IsWindowVisible()) ShowControlBar(&bar, TRUE, FALSE);
}

void CMainFrame::OnViewPage(UINT nID) {
    const PageSpec* page = FindPage(nID);
    if (!page) return;
    CWnd* window = PageWindow(*page);
    CDockPageBar& bar = PageBar(*page);
    // A page lying behind another tab, or auto-hidden at an edge, counts as not shown, even when
    // the auto-hidden one has slid out. The command then brings it to the front or docks it, and
    // only a page in plain view is removed.
    const BOOL shown = window && window->IsWindowVisible() && !IsAutoHidden(window);
    ShowBarPage(bar, window, !shown);
}

void CMainFrame::OnUpdateViewPage(CCmdUI* pCmdUI) {
    const PageSpec* page = FindPage(pCmdUI->m_nID);
    CWnd* window = page ? PageWindow(*page) : nullptr;
    // The check mark follows visibility alone, so an auto-hidden page that has slid out is ticked
    // although OnViewPage would treat it as not shown.
    pCmdUI->SetCheck(window && window->IsWindowVisible() ? 1 : 0);
}

CVideoPane* CMainFrame::CurrentPane() const {
    const int monitor = CurrentMonitor();
    return m_paneManager.Pane(monitor);
}

// The result is a usable monitor number as long as there is a monitor. No view, no active tab (-1)
// or a tab after the monitors all give 0: with one monitor, tab 1 is not a video pane and yields
// monitor 0.
int CMainFrame::CurrentMonitor() const {
    const int active = m_pMainView ? m_pMainView->ActivePage() : 0;
    return active >= 0 && active < m_paneManager.MonitorCount() ? active : 0;
}

void CMainFrame::OnLayout(UINT nID) {
    for (const LayoutCommand& layout : kLayouts) {
        if (layout.command != nID) continue;
        if (!HasRight(kRightLayout, true)) return;
        // When the active tab is not a monitor, CurrentPane would still return pane 0, but behind
        // that other tab. Activating its tab first lets the operator see the new layout.
        if (m_pMainView && m_pMainView->ActivePage() >= m_paneManager.MonitorCount())
            m_pMainView->ActivatePage(m_paneManager.Pane(0));
        if (CVideoPane* pane = CurrentPane()) pane->SetLayout(layout.tiles);
        return;
    }
}

void CMainFrame::OnShowPlayBars() {
    if (CVideoPane* pane = CurrentPane()) pane->ShowPlayBar(!pane->PlayBarShown());
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
    lpMMI->ptMinTrackSize = CPoint(kMinTrackWidth, kMinTrackHeight);
    CAutoHideFrame::OnGetMinMaxInfo(lpMMI);
}

// The menu bar sees each message before normal dispatch; TRUE means it has used the message up.
BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
    if (m_wndMenuBar.TranslateFrameMessage(pMsg)) return TRUE;
    return CAutoHideFrame::PreTranslateMessage(pMsg);
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent) {
    switch (nIDEvent) {
        case kTimerSaveDisplay:
            // OnCreate purges once at startup; repeating it here keeps the log within its
            // retention days in a program that runs without a restart.
            PurgeOldOperLogs(m_localSettings.operLogRetentionDays, CTime::GetCurrentTime().GetTime());
            m_paneManager.SaveDisplay(registry_.GetDeviceMap(), true);
            break;
        case kTimerSchedule: {
            SYSTEMTIME now{};
            GetLocalTime(&now);
            ScheduleTick(registry_.GetDeviceMap(), registry_.References().m_schedules, now, *this);
            break;
        }
        case kTimerAutoLock:
            // The modal lock dialog runs its own message loop, so this and the other timers keep
            // firing while it is open.
            if (idleLock_.Tick()) ShowLockDialog();
            break;
        case kTimerDiskCheck:
        case kTimerGuardian: OnStorageTimer(nIDEvent); break;
        case kTimerLoad: {
            // The usage figures appear only on the tool bar, so they are not read while the pop-up
            // pane is full screen. If either reading fails, the bar keeps its last figures.
            if (m_wndPopPane.FullScreen()) break;
            int cpu = 0, network = 0;
            CSysProcess& load = HaldorApp().m_sysProcess;
            if (load.GetCpuUsage(cpu) && load.GetNetUsage(network)) m_wndToolBar.SetUsage(cpu, network);
            break;
        }
        default: break;
    }
    CAutoHideFrame::OnTimer(nIDEvent);
}

// Runs ahead of the message map. A message taken by events_ goes no further, a case that returns
// ends it here, and a case that breaks passes it on to the base class and the map. For the device
// messages wParam holds a device id; WM_DEVICE_STATE carries a pointer instead.
LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (events_.Handle(message, wParam, lParam)) return 0;
    const int id = static_cast<int>(wParam);
    switch (message) {
        case WM_NCLBUTTONDBLCLK:
            if (!WindowSizeAllowed()) return 0;
            break;
        case WM_SYSCOMMAND:
            // Windows uses the low four bits of the command itself, so they are masked off: 0xF122
            // becomes 0xF120, SC_RESTORE. The right is tested last, so its message can appear only
            // for these two commands.
            if (((wParam & 0xFFF0) == SC_MINIMIZE || (wParam & 0xFFF0) == SC_RESTORE) && !WindowSizeAllowed())
                return 0;
            break;
        case liveview::WM_DEVICE_CONFIG:
            if (CIDevice* device = FindDevice(id)) OpenDeviceConfig(device, 1);
            return 0;
        // An unknown id is not filtered out here: the dialog then opens with no device
        // preselected, just as it does from OnNvrConfig.
        case liveview::WM_DEVICE_NVR_CONFIG: OpenDeviceConfig(FindDevice(id), 3); return 0;
        case liveview::WM_NVR_CHANNELS_RESYNC:
            if (CIDevice* device = FindDevice(id)) {
                CWaitCursor wait;
                registry_.SyncNvrChannels(device, TRUE);
            }
            return 0;
        case WM_SWITCH_RECORD:
            if (CIDevice* device = FindDevice(id))
                m_paneManager.SwitchRecord(static_cast<int>(lParam), device);
            return 0;
        case WM_ALARM_RECORD: {
            // Only motion (0) and alarm input (1) have a record type of their own.
            const int type = LOWORD(lParam);
            CIDevice* device = FindDevice(id);
            if (device && (type == kAlarmTypeMotion || type == kAlarmTypeInput))
                m_paneManager.SetRecord(device, true, true);
            return 0;
        }
        case WM_ADD_DEVICE:
            registry_.AddDeviceFromMessage(static_cast<UINT>(wParam), static_cast<UINT>(lParam));
            return 0;
        case WM_ADD_DEVICES:
            registry_.AddDevicesFromMessage(static_cast<UINT>(wParam), static_cast<UINT>(lParam));
            return 0;
        case WM_MAIL_FAILED: ShowErrorBox(LoadLangString(kTextMailFailed)); return 0;
        case WM_DEVICE_STATE:
            // Here wParam is the device's address and must not be narrowed to an int as id is. The
            // message then continues to the base class.
            m_wndDeviceTree.SetDeviceState(reinterpret_cast<const CIDevice*>(wParam),
                                           static_cast<int>(lParam));
            break;
        case liveview::WM_DEVICE_OPEN_VIDEO: return OnOpenVideo(id);
        case liveview::WM_DEVICE_REMOTE_CONFIG:
        case liveview::WM_DEVICE_DOWNLOAD: OpenDeviceDialogs(message, id); return 0;
        case WM_EXIT_NO_CONFIRM:
            // ExitSystem sets exited_, so the WM_CLOSE that follows asks no question and goes
            // straight to closing. If an exit is already running, ExitSystem returns at once,
            // OnClose ignores the message, and the exit in progress finishes the job.
            ExitSystem();
            SendMessage(WM_CLOSE);
            return 0;
        case WM_TAB_OPENALL: {
            CWaitCursor wait;
            OpenAllTreeDevices();
            break;
        }
        case WM_TAB_CLOSEALL: {
            CWaitCursor wait;
            CloseMonitorViews();
            break;
        }
        default: break;
    }
    return CAutoHideFrame::WindowProc(message, wParam, lParam);
}

LRESULT CMainFrame::OnOpenVideo(int deviceId) {
    CIDevice* device = FindDevice(deviceId);
    CVideoPane* pane = CurrentPane();
    // Single videos are opened only in free mode. The sender gets 1 when a tile was opened and 0
    // for a refusal, an unknown device or a missing pane.
    if (!device || !pane || m_nPlayMode != liveview::kPlayFree) return 0;
    return liveview::OpenDeviceVideo(pane->Wall(), device) ? 1 : 0;
}

void CMainFrame::OpenDeviceDialogs(UINT message, int deviceId) {
    CIDevice* device = FindDevice(deviceId);
    if (!device) return;
    if (message == liveview::WM_DEVICE_REMOTE_CONFIG)
        OpenRemoteConfig(device);
    else
        OpenSdDownload(device);
}

// Walks two levels of the tree and opens the children that are IP cameras or channels on the
// current pane. Devices already on the wall are passed over, so repeating the command only fills
// in what is missing.
void CMainFrame::OpenAllTreeDevices() {
    CVideoPane* pane = CurrentPane();
    if (!pane) return;
    liveview::TileWall& wall = pane->Wall();
    // The cameras under the IP camera root, and the channels of every other device.
    for (HTREEITEM top = m_wndDeviceTree.GetRootItem(); top; top = m_wndDeviceTree.GetNextSiblingItem(top)) {
        for (HTREEITEM item = m_wndDeviceTree.GetChildItem(top); item;
             item = m_wndDeviceTree.GetNextSiblingItem(item)) {
            CIDevice* device = m_wndDeviceTree.ItemDevice(item);
            if (!device || (device->GetType() != kDeviceIpCamera && device->GetType() != kDeviceChannel))
                continue;
            if (wall.FindTile(device) >= 0) continue;
            const int position = wall.FreePosition();
            // Ends the whole walk, not just this branch, once no visible position is left. In a
            // layout of 4 the usable positions are 0 to 3, so a free position of 4 lies outside
            // the picture and stops here.
            if (position < 0 || position >= wall.Layout()) return;
            pane->StartView(device, wall.TileAt(position));
        }
    }
}

void CMainFrame::CloseMonitorViews() {
    const int monitor = CurrentMonitor();
    // StopView runs while the device map is being walked, so it must not add or remove devices.
    // Streams on other monitors go on.
    for (const auto& [id, device] : registry_.GetDeviceMap())
        if (device && device->HasViewStream() && device->GetMonitorIndex() == monitor)
            m_paneManager.StopView(device, false);
}

void CMainFrame::StopAllLiveView() {
    for (const auto& [id, device] : registry_.GetDeviceMap())
        if (device && device->HasViewStream()) m_paneManager.StopView(device, false);
}

bool CMainFrame::HasRight(UserRights right, bool showMessage) const {
    return HaldorApp().HasRight(right, showMessage ? TRUE : FALSE) != FALSE;
}

void CMainFrame::ShowMessage(UINT stringId) {
    ::MessageBox(m_hWnd, LoadLangString(stringId), AfxGetAppName(), MB_OK);
}

void CMainFrame::LaunchPlayback(const std::wstring& argument) {
    std::vector<CString> arguments;
    // An empty argument is left out entirely, so the playback program receives no parameter rather
    // than an empty one.
    if (!argument.empty()) arguments.emplace_back(argument.c_str());
    LaunchProgram(kPlaybackLauncher, arguments, AppConfigIni());
}

void CMainFrame::BindPtz(CIDevice* device) {
    if (m_wndPTZBar) m_wndPTZBar->SetChannel(device);
}

void CMainFrame::OpenRemoteConfig(CIDevice* device) {
    CRemoteConfigDlg dialog(device, this);
    dialog.DoModal();
}

void CMainFrame::OpenSdDownload(CIDevice* device) {
    CAVDownloadDlg dialog(device, this);
    dialog.DoModal();
}

void CMainFrame::OpenFolder(const std::wstring& folder) {
    ShellExecute(m_hWnd, L"open", folder.c_str(), nullptr, nullptr, SW_SHOW);
}

CIDevice* CMainFrame::SelectedDevice() {
    return liveview::SelectedTileDevice(m_paneManager.Walls(), CurrentMonitor());
}

void CMainFrame::ShowErrorBox(LPCWSTR text) { HaldorApp().ShowErrorBox(text); }

void CMainFrame::ShowDeviceName(CIDevice* device) {
    m_wndDeviceTree.UpdateDeviceName(device);
    m_paneManager.UpdateTitle(device);
    m_popPlayers.Rename(device->GetID(), device->GetName());
}

void CMainFrame::ShowDeviceState(CIDevice* device, int image) {
    m_wndDeviceTree.SetDeviceState(device, image);
}

void CMainFrame::RestartView(CIDevice* device, BOOL view, BOOL record) {
    m_paneManager.RestartView(device, view != FALSE, record != FALSE);
}

void CMainFrame::StopRecording(CIDevice* device) { m_paneManager.SetRecord(device, false, false); }

// Makes every part of the window let go of the device: streams first, then the panes, pop-up
// players, PTZ bar and tree entry. The device is used up to the last call and is not deleted here,
// so the caller must keep it alive until this returns.
void CMainFrame::ReleaseDevice(CIDevice* device) {
    m_paneManager.StopView(device, true);
    m_paneManager.ReleaseDevice(device);
    m_popPlayers.ReleaseDevice(device->GetID());
    if (m_wndPTZBar) m_wndPTZBar->ReleaseDevice(device);
    m_wndDeviceTree.DeleteDevice(device);
}

BOOL CMainFrame::HasCurrentPane() { return CurrentPane() ? TRUE : FALSE; }

void CMainFrame::StartViewAt(CIDevice* device, int tile) {
    if (CVideoPane* pane = CurrentPane()) pane->Wall().StartViewAt(device, tile);
}

void CMainFrame::QueueAlarmEvent(int, int, CIDevice*) {}

void CMainFrame::GroupMembersChanged(int record) {
    m_wndGroupTree.UpdateGroupItem(record);
    registry_.References().SaveGroupInfo(record, FALSE);
}

void CMainFrame::SetTourPaused(bool paused) {
    m_bTourPaused = paused ? TRUE : FALSE;
    if (paused)
        m_paneManager.PauseTour();
    else
        m_paneManager.ResumeTour();
}

void CMainFrame::StepGroupTour(int direction) {
    CVideoPane* first = m_paneManager.Pane(0);
    if (!first) return;
    // Holds back drawing so that the change of group appears in one step. Windows allows only one
    // locked window at a time, so the unlock below must be reached on every path. Only the first
    // monitor's pane is stepped.
    LockWindowUpdate();
    first->Tours().TourGroup(direction);
    UnlockWindowUpdate();
}

void CMainFrame::LogOperation(const CString& type, const CString& detail) {
    // One record serves both the list and the store, so the two show the same time and operator.
    const OperLogRecord record{CTime::GetCurrentTime().GetTime(), HaldorApp().m_strUser, type, detail};
    AddLogListItem(record);
    SaveOperLog(record);
}

void CMainFrame::AddLogListItem(const OperLogRecord& record) { m_wndLogList.AddRecord(record); }

void CMainFrame::SaveOperLog(const OperLogRecord& record) { StoreOperLog(record); }

// The exit right is checked first. With m_bAutoLogout set, the login dialog replaces the OK/Cancel
// question, and closing needs a successful verification.
bool CMainFrame::ConfirmClose() {
    C_HaldorApp& app = HaldorApp();
    if (!app.HasRight(kRightExit, TRUE)) return false;
    if (app.m_bAutoLogout) {
        CLogin login(this, kLoginVerifyUser, app.m_session);
        return login.DoModal() == IDOK;
    }
    return ::MessageBox(m_hWnd, LoadLangString(IDS_CONFIRM_EXIT), AfxGetAppName(),
                        MB_OKCANCEL | MB_ICONWARNING) == IDOK;
}

void CMainFrame::OnClose() {
    // A close met while the exit waits for the watchdog is that exit's: it closes the window.
    if (exitRunning_) return;
    // After an exit request exited_ is already set, so the operator is not asked.
    if (!exited_ && !ConfirmClose()) return;
    ExitSystem();
    CAutoHideFrame::OnClose();
}

// Runs the exit sequence at most once. Both flags are set before it starts, because messages can
// arrive while it waits: exited_ turns away a second call, and exitRunning_ makes OnClose ignore a
// close until the sequence is over.
void CMainFrame::ExitSystem() {
    if (exited_) return;
    exited_ = true;
    exitRunning_ = true;
    RunExitSequence(*this, HaldorApp().m_strUser, CTime::GetCurrentTime().GetTime(), AppConfigIni());
    exitRunning_ = false;
}

// Can run more than once, and also covers timers that were never started, since KillTimer then
// merely fails. A new timer of this window has to be added to the list.
void CMainFrame::StopTimers() {
    for (const UINT_PTR timer :
         {kTimerSaveDisplay, kTimerDiskCheck, kTimerSchedule, kTimerGuardian, kTimerLoad, kTimerAutoLock})
        KillTimer(timer);
}

void CMainFrame::RemoveInputHooks() {
    // Works on the addresses of the members so that both handles are cleared; a second call then
    // finds nothing to unhook.
    for (HHOOK* hook : {&mouseHook_, &keyboardHook_}) {
        if (*hook) UnhookWindowsHookEx(*hook);
        *hook = 0;
    }
    if (g_idleFrame == this) g_idleFrame = nullptr;
}

void CMainFrame::DisconnectAll() {
    for (const auto& [id, device] : registry_.GetDeviceMap()) {
        device->Disconnect(0);
        device->Disconnect(1);
    }
}

// A page shows when its window does, or when its bar shows and holds it without hiding it at
// an edge.
PageLayout CMainFrame::CurrentPageLayout() {
    const auto shown = [this](UINT command) -> BOOL {
        const PageSpec& page = *FindPage(command);
        CWnd* window = PageWindow(page);
        CDockPageBar& bar = PageBar(page);
        if (window && window->IsWindowVisible()) return TRUE;
        // This catches a page behind another tab of a visible bar: its window is hidden, yet it
        // should come back at the next start.
        return window && !IsAutoHidden(window) && bar.IsWindowVisible() && BarHoldsPage(bar, window);
    };
    PageLayout layout;
    layout.ptzBar = shown(ID_VIEW_PTZ);
    layout.deviceTree = shown(ID_VIEW_DEVICE_TREE);
    layout.logList = shown(ID_VIEW_LOG_LIST);
    layout.groupTree = m_wndGroupTree.IsWindowVisible();
    layout.alarmList = FALSE;
    // RestoreLayout applies this flag and the three page flags from the saved layout.
    layout.toolBar = m_wndToolBar.IsWindowVisible();
    return layout;
}

// The leading colons select the free function; without them the method would call itself.
void CMainFrame::StopGuardian() { ::StopGuardian(); }

LRESULT CMainFrame::IdleMouseHook(int code, WPARAM wParam, LPARAM lParam) {
    // Only pressing the left button counts as activity, inside a window or on its frame; moving
    // the mouse does not. A negative code must be passed on without being handled.
    if (code >= 0 && g_idleFrame && (wParam == WM_LBUTTONDOWN || wParam == WM_NCLBUTTONDOWN))
        g_idleFrame->idleLock_.ResetIdle();
    return CallNextHookEx(0, code, wParam, lParam);
}

LRESULT CMainFrame::IdleKeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
    // Every key message resets the idle time, releases as well as presses.
    if (code >= 0 && g_idleFrame) g_idleFrame->idleLock_.ResetIdle();
    return CallNextHookEx(0, code, wParam, lParam);
}

void CMainFrame::ShowLockDialog() {
    CLockDlg lock(this);
    lock.m_strExpectedUser = HaldorApp().m_strUser;
    lock.m_strExpectedPassword = HaldorApp().m_strPassword;
    // Kept in a local because the frame object itself may be gone when DoModal returns. Only if
    // the window still exists may idleLock_, a member, be touched.
    const HWND window = m_hWnd;
    lock.DoModal();
    // The exit request (0x1789, SIGTERM) may have closed the program meanwhile.
    if (::IsWindow(window)) idleLock_.EndLock();
}

void CMainFrame::OnLock() {
    if (idleLock_.BeginLock()) ShowLockDialog();
}

bool CMainFrame::WindowSizeAllowed() { return HaldorApp().HasRight(kRightWindowSize, TRUE) != FALSE; }

// Mode 1 comes from OnDeviceConfig, 2 from OnServerConfig and 3 from OnNvrConfig; the menu
// commands pass no device, so nothing is preselected. m_bConfigDialogOpen is TRUE just while the
// modal dialog runs.
void CMainFrame::OpenDeviceConfig(CIDevice* device, int mode) {
    C_HaldorApp& app = HaldorApp();
    app.m_nDevConfigMode = mode;
    if (!app.HasRight(kRightDeviceConfig, TRUE)) return;
    app.m_bConfigDialogOpen = TRUE;
    CDevConfigPane dialog(registry_, app.m_session, this);
    dialog.m_pPreselected = device;
    dialog.m_nMode = mode;
    dialog.DoModal();
    app.m_bConfigDialogOpen = FALSE;
}

void CMainFrame::OnDeviceConfig() { OpenDeviceConfig(nullptr, 1); }
void CMainFrame::OnNvrConfig() { OpenDeviceConfig(nullptr, 3); }
void CMainFrame::OnServerConfig() { OpenDeviceConfig(nullptr, 2); }

// The menu command names no device, so the dialog starts with a null one.
void CMainFrame::OnRemoteConfigCommand() { OpenRemoteConfig(nullptr); }

void CMainFrame::OnUsers() {
    if (!HaldorApp().HasRight(kRightUserManagement, TRUE)) return;
    CUserManage dialog(HaldorApp().m_session, this);
    dialog.DoModal();
}

void CMainFrame::OnLogs() {
    if (!HaldorApp().HasRight(kRightLogManagement, TRUE)) return;
    CLogManage dialog(this);
    dialog.DoModal();
}

void CMainFrame::OnSearchDevice() {
    CSearchDeviceDlg dialog(&registry_, this);
    dialog.DoModal();
}

void CMainFrame::OnSchedules() {
    CScheduleConfig dialog(this);
    // The dialog works on the live list that the schedule timer also reads, so the list's lock is
    // handed over with it.
    dialog.SetSchedules(&registry_.References().m_schedules, &HaldorApp().m_csSchedules);
    dialog.DoModal();
}

void CMainFrame::OnAlarmLinkage() {
    CAlarmLinkage dialog(this);
    // Besides the live rules and their lock, the dialog gets the address of the next-id counter,
    // so numbering can carry on after it closes.
    dialog.SetRules(&registry_.References().m_linkageRules, &HaldorApp().m_csLinkage,
                    &HaldorApp().m_nNextLinkageId);
    dialog.DoModal();
}

void CMainFrame::OnConfigExport() {
    CConfigExport dialog(this);
    dialog.DoModal();
}

// The new operator's name and rights; Cancel changes nothing.
void CMainFrame::OnRelogin() {
    C_HaldorApp& app = HaldorApp();
    CLogin login(this, kLoginAgain, app.m_session);
    if (login.DoModal() != IDOK) return;
    app.m_strUser = login.m_strUser;
    app.m_strPassword = login.m_strPassword;
    app.m_nUserAuth = login.m_nUserAuth;
    // The session takes over the new operator before the log entry and the window placement.
    // LogOperation stamps the entry with the new name, and PlaceInZOrder needs the new rights.
    app.m_session.LogIn(login.m_strUser, login.m_strPassword, login.m_nStoredRights);
    const CString type = LoadLangString(IDS_LOG_LOGIN);
    LogOperation(type, app.m_strUser + L" " + type);
    PlaceInZOrder();
}

// Takes back what OnCreate set up, while the window handle is still valid. Timers and hooks stop
// first, then the message targets are cleared so that nothing more is sent to a window that is
// going away. The exit sequence may already have done part of this; repeating it does no harm.
void CMainFrame::OnDestroy() {
    StopTimers();
    RemoveInputHooks();
    px::StopPostingTerminationSignals();
    SetDeviceMessageWindow(0);
    NET_SetMessageHwnd(kDeviceNotifyBase, 0);
    registry_.SetWindows(nullptr);
    registry_.References().SetGroupTree(nullptr);
    // The view is not attached to the document, so closing the view does not delete it and the
    // frame must. Deleting null is allowed, for a frame that was given no document.
    delete document_;
    document_ = nullptr;
    CAutoHideFrame::OnDestroy();
}
