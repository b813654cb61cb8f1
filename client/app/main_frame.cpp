#include "main_frame.h"

#include <array>

#include "Pallox.h"
#include "av_download_dlg.h"
#include "common/helpers.h"
#include "common/language.h"
#include "common/menu_translation.h"
#include "common/skin.h"
#include "core/device_events.h"
#include "core/frame_exit.h"
#include "core/frame_timers.h"
#include "core/program_launcher.h"
#include "core/settings_init.h"
#include "haldor_app.h"
#include "haldor_view.h"
#include "log.h"
#include "login_dlg.h"
#include "main_menu.h"
#include "open_video.h"
#include "ostrel_resource.h"
#include "process.h"
#include "remote_config_dlg.h"
#include "termination_signals.h"

namespace {

constexpr int kMinTrackWidth = 960;
constexpr int kMinTrackHeight = 600;
constexpr int kToolButtonWidth = 32;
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
constexpr LayoutCommand kLayouts[] = {
    {ID_MAIN_LAYOUT_1, 1},   {ID_MAIN_LAYOUT_4, 4},   {ID_MAIN_LAYOUT_6, 6},   {ID_MAIN_LAYOUT_8, 8},
    {ID_MAIN_LAYOUT_9, 9},   {ID_MAIN_LAYOUT_16, 16}, {ID_MAIN_LAYOUT_20, 20}, {ID_MAIN_LAYOUT_25, 25},
    {ID_MAIN_LAYOUT_36, 36}, {ID_MAIN_LAYOUT_72, 72},
};
const CRect kLeftDockRect(0, 200, 200, 300);

CString AppConfigIni() { return GetAppPath() + L"Data\\config.ini"; }

}  // namespace

namespace {

constexpr int kPtzBar = 0, kDeviceBar = 1, kLogBar = 2;

}  // namespace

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

CWnd* CMainFrame::PageWindow(const PageSpec& page) {
    switch (page.command) {
        case ID_VIEW_PTZ: return m_wndPTZBar.get();
        case ID_VIEW_DEVICE_TREE: return &m_wndDeviceTreeContainer;
        case ID_VIEW_LOG_LIST: return &m_wndLogList;
        default: return nullptr;
    }
}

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
ON_COMMAND_RANGE(ID_VIEW_LOG_LIST, ID_VIEW_DEVICE_TREE, &CMainFrame::OnViewPage)
ON_COMMAND_RANGE(ID_VIEW_PTZ, ID_VIEW_PTZ, &CMainFrame::OnViewPage)
ON_UPDATE_COMMAND_UI(ID_VIEW_DEVICE_TREE, &CMainFrame::OnUpdateViewPage)
ON_UPDATE_COMMAND_UI(ID_VIEW_LOG_LIST, &CMainFrame::OnUpdateViewPage)
ON_UPDATE_COMMAND_UI(ID_VIEW_PTZ, &CMainFrame::OnUpdateViewPage)
ON_COMMAND_RANGE(ID_MAIN_LAYOUT_1, ID_MAIN_LAYOUT_72, &CMainFrame::OnLayout)
ON_COMMAND(ID_SHOW_PLAY_BARS, &CMainFrame::OnShowPlayBars)
END_MESSAGE_MAP()

CMainFrame::CMainFrame()
    : registry_(HaldorApp().DeviceMapLock, HaldorApp().m_session), m_wndGroupTree(this) {}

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
    if (pContext) document_ = pContext->m_pCurrentDoc;
    return TRUE;
}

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
    if (!EnableDocking(CBRS_ALIGN_ANY) || !CreateChildWindows() || !CreateDockBars()) return -1;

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
    SetDeviceMessageWindow(m_hWnd);
    NET_SetMessageHwnd(kDeviceNotifyBase, static_cast<uint32_t>(m_hWnd));
    registry_.SetWindows(this);
    registry_.References().SetGroupTree(&m_wndGroupTree);
    registry_.LoadDevices();
    InitLocalSettings(m_recordSettings, m_localSettings, AppConfigIni());
    m_wndDeviceTree.LoadDevices(registry_.GetDeviceMap());
    m_chRecordDrive = m_recordSettings.recordDisks.IsEmpty() ? 0 : m_recordSettings.recordDisks[0];
    PurgeOldOperLogs(m_localSettings.operLogRetentionDays, CTime::GetCurrentTime().GetTime());
    SetTimer(kTimerSaveDisplay, kSaveDisplayPeriodMs, nullptr);
    SetTimer(kTimerLoad, kLoadPeriodMs, nullptr);
    NotifyGuardian(kGuardianStarted);
    return 0;
}

BOOL CMainFrame::CreateMenuBar() {
    if (!m_wndMenuBar.Create(this) || !m_wndMenuBar.LoadMenu(IDR_MAINFRAME)) return FALSE;
    PruneMainMenu(m_wndMenuBar.m_hMenu);
    TranslateMenu(m_wndMenuBar.m_hMenu, IDR_MAINFRAME);
    m_wndMenuBar.InitItems();
    m_menuManager.m_pFrame = this;
    m_menuManager.AttachToWindow(m_hWnd);
    return TRUE;
}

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
    for (auto [list, back] :
         {std::pair{&toolHotImages_, RGB(255, 255, 0)}, std::pair{&toolImages_, RGB(0, 0, 255)}}) {
        list->Create(kToolButtonWidth, kToolButtonWidth, ILC_COLOR16 | ILC_MASK, 0, 2);
        list->SetBkColor(back);
        for (const int icon : kToolIcons) list->Add(LoadSkinIcon(icon));
    }
    control.SetHotImageList(&toolHotImages_);
    control.SetImageList(&toolImages_);
    m_wndToolBar.ModifyStyle(0, kToolBarStyles);
    UINT commands[kToolButtons];
    for (int i = 0; i < kToolButtons; ++i) commands[i] = m_wndToolBar.GetItemID(i);
    m_wndToolBar.SetButtons(commands, kToolButtons);
    for (int i = 0; i < kToolButtons; ++i) m_wndToolBar.SetButtonInfo(i, commands[i], BTNS_BUTTON, i);
    CRect button;
    m_wndToolBar.GetItemRect(0, &button);
    m_wndToolBar.SetSizes(button.Size(), CSize(kToolButtonWidth, kToolButtonWidth));
    if (HBITMAP back = LoadSkinBitmap(kSkinToolBand)) toolBandBack_.Attach(back);
    m_wndReBar.AddBar(&m_wndToolBar, nullptr, toolBandBack_.GetSafeHandle() ? &toolBandBack_ : nullptr,
                      RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);
    REBARBANDINFO band{};
    band.cbSize = sizeof(band);
    band.fMask = RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_IDEALSIZE;
    band.cxMinChild = button.Width();
    band.cyMinChild = button.Height();
    band.cx = band.cxIdeal = button.Width() * kToolBandButtons;
    m_wndReBar.GetReBarCtrl().SetBandInfo(0, &band);
}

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
    m_wndPTZBar = std::make_unique<CPTZBar>(*this, std::make_unique<liveview::PtzSender>(&NET_KEConfig));
    if (!m_wndPTZBar->Create(IDD_PTZ_BAR, this)) return FALSE;
    m_wndDeviceTreeContainer.SetTree(&m_wndDeviceTree);
    return m_wndDeviceTreeContainer.Create(IDD_DEVICE_TREE_CONTAINER, this);
}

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
        const PageSpec& page = *FindPage(command);
        const CString caption =
            page.captionId ? CString(LoadLangString(page.captionId)) : CString(page.caption);
        PageBar(page).AddPage(PageWindow(page), caption, LoadSkinIcon(page.skinIcon));
    }
    return TRUE;
}

void CMainFrame::PlaceInZOrder() {
    const bool normal = HaldorApp().m_session.HasRight(kRightWindowSize, FALSE) != FALSE;
    SetWindowPos(normal ? &CWnd::wndNoTopMost : &CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CMainFrame::RestoreLayout() {
    if (!m_pMainView) return;
    const CString caption = LoadLangString(IDS_VIDEO_MONITOR);
    for (int monitor = 0; monitor < m_paneManager.MonitorCount(); ++monitor) {
        CString title = caption;
        if (m_paneManager.MonitorCount() > 1) {
            if (monitor == 0)
                title.Format(L"%s-%d", caption.GetString(), 1);
            else
                title.Format(L"%d", monitor + 1);
        }
        CVideoPane* pane = m_paneManager.Pane(monitor);
        m_pMainView->AddPage(pane, title, -1, monitor);
        if (pane) pane->ShowWindow(monitor == 0 ? SW_SHOW : SW_HIDE);
    }
    m_pMainView->ActivatePage(m_paneManager.Pane(0));
    DockControlBar(&m_wndDockBars[kPtzBar], AFX_IDW_DOCKBAR_LEFT, &kLeftDockRect);
    RecalcLayout();
    const PageLayout layout = ReadPageLayout(AppConfigIni());
    const std::pair<BOOL, UINT> hidden[] = {{layout.ptzBar, ID_VIEW_PTZ},
                                            {layout.deviceTree, ID_VIEW_DEVICE_TREE},
                                            {layout.logList, ID_VIEW_LOG_LIST}};
    for (const auto& [shown, command] : hidden) {
        const PageSpec& page = *FindPage(command);
        if (!shown) ShowBarPage(PageBar(page), PageWindow(page), FALSE);
    }
    if (!layout.toolBar) SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
    m_paneManager.LoadDisplay(registry_.GetDeviceMap());
}

BOOL CMainFrame::BarHoldsPage(const CDockPageBar& bar, const CWnd* page) const {
    return bar.FindPage(page) >= 0 ? TRUE : FALSE;
}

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
        const CString caption =
            spec->captionId ? CString(LoadLangString(spec->captionId)) : CString(spec->caption);
        bar.AddPage(page, caption, LoadSkinIcon(spec->skinIcon));
    }
    bar.ActivatePage(page);
    if (!bar.IsWindowVisible()) ShowControlBar(&bar, TRUE, FALSE);
}

void CMainFrame::OnViewPage(UINT nID) {
    const PageSpec* page = FindPage(nID);
    if (!page) return;
    CWnd* window = PageWindow(*page);
    CDockPageBar& bar = PageBar(*page);
    const BOOL shown = window && window->IsWindowVisible() && !IsAutoHidden(window);
    ShowBarPage(bar, window, !shown);
}

void CMainFrame::OnUpdateViewPage(CCmdUI* pCmdUI) {
    const PageSpec* page = FindPage(pCmdUI->m_nID);
    CWnd* window = page ? PageWindow(*page) : nullptr;
    pCmdUI->SetCheck(window && window->IsWindowVisible() ? 1 : 0);
}

CVideoPane* CMainFrame::CurrentPane() const {
    const int monitor = CurrentMonitor();
    return m_paneManager.Pane(monitor);
}

int CMainFrame::CurrentMonitor() const {
    const int active = m_pMainView ? m_pMainView->ActivePage() : 0;
    return active >= 0 && active < m_paneManager.MonitorCount() ? active : 0;
}

void CMainFrame::OnLayout(UINT nID) {
    for (const LayoutCommand& layout : kLayouts) {
        if (layout.command != nID) continue;
        if (!HasRight(kRightLayout, true)) return;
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

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
    if (m_wndMenuBar.TranslateFrameMessage(pMsg)) return TRUE;
    return CAutoHideFrame::PreTranslateMessage(pMsg);
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent) {
    switch (nIDEvent) {
        case kTimerSaveDisplay:
            PurgeOldOperLogs(m_localSettings.operLogRetentionDays, CTime::GetCurrentTime().GetTime());
            m_paneManager.SaveDisplay(registry_.GetDeviceMap(), true);
            break;
        case kTimerLoad: {
            int cpu = 0, network = 0;
            CSysProcess& load = HaldorApp().m_sysProcess;
            if (load.GetCpuUsage(cpu) && load.GetNetUsage(network)) m_wndToolBar.SetUsage(cpu, network);
            break;
        }
        default: break;
    }
    CAutoHideFrame::OnTimer(nIDEvent);
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (events_.Handle(message, wParam, lParam)) return 0;
    const int id = static_cast<int>(wParam);
    switch (message) {
        case WM_DEVICE_STATE:
            m_wndDeviceTree.SetDeviceState(reinterpret_cast<const CIDevice*>(wParam),
                                           static_cast<int>(lParam));
            break;
        case liveview::WM_DEVICE_OPEN_VIDEO: return OnOpenVideo(id);
        case liveview::WM_DEVICE_REMOTE_CONFIG:
        case liveview::WM_DEVICE_DOWNLOAD: OpenDeviceDialogs(message, id); return 0;
        case WM_EXIT_NO_CONFIRM:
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
            if (position < 0 || position >= wall.Layout()) return;
            pane->StartView(device, wall.TileAt(position));
        }
    }
}

void CMainFrame::CloseMonitorViews() {
    const int monitor = CurrentMonitor();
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
    if (!argument.empty()) arguments.emplace_back(argument.c_str());
    LaunchProgram(kPlaybackLauncher, arguments, AppConfigIni());
}

void CMainFrame::BindPtz(CIDevice* device) {
    if (m_wndPTZBar) m_wndPTZBar->SetChannel(device);
}

void CMainFrame::SetFullScreen(int monitor, bool on) {
    if (CVideoPane* pane = m_paneManager.Pane(monitor)) pane->SetFullScreen(on);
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
}

void CMainFrame::ShowDeviceState(CIDevice* device, int image) {
    m_wndDeviceTree.SetDeviceState(device, image);
}

void CMainFrame::RestartView(CIDevice* device, BOOL view, BOOL record) {
    m_paneManager.RestartView(device, view != FALSE, record != FALSE);
}

void CMainFrame::StopRecording(CIDevice* device) { m_paneManager.SetRecord(device, false, false); }

void CMainFrame::ReleaseDevice(CIDevice* device) {
    m_paneManager.StopView(device, true);
    m_paneManager.ReleaseDevice(device);
    if (m_wndPTZBar) m_wndPTZBar->ReleaseDevice(device);
    m_wndDeviceTree.DeleteDevice(device);
}

BOOL CMainFrame::HasCurrentPane() { return CurrentPane() ? TRUE : FALSE; }

void CMainFrame::StartViewAt(CIDevice* device, int tile) {
    if (CVideoPane* pane = CurrentPane()) pane->Wall().StartViewAt(device, tile);
}

void CMainFrame::QueueAlarmEvent(int, int, CIDevice*) {}

void CMainFrame::OpenGroup(int) {}

void CMainFrame::LogOperation(const CString& type, const CString& detail) {
    const OperLogRecord record{CTime::GetCurrentTime().GetTime(), HaldorApp().m_strUser, type, detail};
    AddLogListItem(record);
    SaveOperLog(record);
}

void CMainFrame::AddLogListItem(const OperLogRecord& record) { m_wndLogList.AddRecord(record); }

void CMainFrame::SaveOperLog(const OperLogRecord& record) { StoreOperLog(record); }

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
    if (!exited_ && !ConfirmClose()) return;
    ExitSystem();
    CAutoHideFrame::OnClose();
}

void CMainFrame::ExitSystem() {
    if (exited_) return;
    exited_ = true;
    SaveOperLog(MakeExitRecord(HaldorApp().m_strUser, CTime::GetCurrentTime().GetTime()));
    m_paneManager.SaveDisplay(registry_.GetDeviceMap(), true);
    for (const auto& [id, device] : registry_.GetDeviceMap()) {
        device->Disconnect(0);
        device->Disconnect(1);
    }
    Log("System Exit");
}

void CMainFrame::OnDestroy() {
    KillTimer(kTimerSaveDisplay);
    KillTimer(kTimerLoad);
    px::StopPostingTerminationSignals();
    SetDeviceMessageWindow(0);
    NET_SetMessageHwnd(kDeviceNotifyBase, 0);
    registry_.SetWindows(nullptr);
    registry_.References().SetGroupTree(nullptr);
    delete document_;
    document_ = nullptr;
    CAutoHideFrame::OnDestroy();
}
