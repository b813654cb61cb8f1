// The frame's side of the live view: the pop-out window and full screen, monitor 2's page in the
// view, the monitor set-up, the play modes with their tours, groups opened from the group tree,
// and the pop-up players.
#include "common/helpers.h"
#include "common/language.h"
#include "haldor_view.h"
#include "main_frame.h"
#include "monitor_config.h"
#include "ostrel_resource.h"
#include "profile.h"

using liveview::kPlayFree;
using liveview::kPlayTourGroups;
using liveview::kPlayTourInGroup;

namespace {

// The play mode each command chooses, and the value [PLAY] "patrol" keeps of it.
struct PlayModeCommand {
    UINT command;
    int mode;
    LPCWSTR patrol;
};
constexpr PlayModeCommand kPlayModes[] = {
    {ID_FREE_MODE, kPlayFree, L"0"},
    {ID_TOUR_IN_GROUP, kPlayTourInGroup, L"1"},
    {ID_TOUR_GROUPS, kPlayTourGroups, L"2"},
};

const PlayModeCommand* FindPlayMode(UINT command) {
    for (const PlayModeCommand& entry : kPlayModes)
        if (entry.command == command) return &entry;
    return nullptr;
}

}  // namespace

CString CMainFrame::MonitorCaption(int monitor, int count) {
    const CString caption = LoadLangString(IDS_VIDEO_MONITOR);
    if (count <= 1) return caption;
    CString title;
    if (monitor == 0)
        title.Format(L"%s-%d", caption.GetString(), 1);
    else
        title.Format(L"%d", monitor + 1);
    return title;
}

BOOL CMainFrame::CreateViewWindows() {
    return m_wndPopPane.Create(this) && m_popPlayers.Create(this) && m_wndPaneContainer.Create(this);
}

// The pane's full-screen command: its page leaves the view for the pop-out window, which fills
// the primary screen; leaving full screen gives the page back (WM_PANE_RETURNED, sent).
void CMainFrame::SetFullScreen(int monitor, bool on) {
    CVideoPane* pane = m_paneManager.Pane(monitor);
    if (!pane) return;
    if (!on) {
        m_wndPopPane.ExitFullScreen();
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        return;
    }
    if (m_pMainView && m_pMainView->Tabs().HasTab(pane->m_hWnd)) m_pMainView->Tabs().DeleteTab(pane);
    if (m_wndPopPane.Page() == pane->m_hWnd)
        m_wndPopPane.EnterFullScreen();
    else
        pane->SetFullScreen(false);  // no page to take out (another monitor's pane)
}

LRESULT CMainFrame::OnTabRemoved(WPARAM wParam, LPARAM) {
    auto* page = reinterpret_cast<CWnd*>(wParam);
    CVideoPane* first = m_paneManager.Pane(0);
    if (!page || page != first) return 0;
    m_wndPopPane.AttachPane(page);
    m_wndPopPane.SetWindowText(LoadLangString(IDS_VIDEO_MONITOR));
    m_wndPopPane.ShowWindow(SW_SHOW);
    return 0;
}

LRESULT CMainFrame::OnPaneReturned(WPARAM wParam, LPARAM) {
    const auto page = static_cast<HWND>(wParam);
    CVideoPane* first = m_paneManager.Pane(0);
    if (!m_pMainView || !first || page != first->m_hWnd || m_pMainView->Tabs().HasTab(page)) return 0;
    m_pMainView->AddPage(first, MonitorCaption(0, m_paneManager.MonitorCount()), -1, 0);
    m_pMainView->ActivatePage(first);
    return 0;
}

// Monitor 2's pane lives on its monitor; while its page is selected the view borrows it.
LRESULT CMainFrame::OnTabSelChange(WPARAM wParam, LPARAM lParam) {
    const int count = m_paneManager.MonitorCount();
    const auto extra = [count](LPARAM index) { return index >= 1 && index < count; };
    if (!m_pMainView || count < 2) return 0;
    if (extra(static_cast<LPARAM>(wParam))) m_paneManager.AttachPane(static_cast<int>(wParam));
    if (extra(lParam)) {
        CVideoPane* pane = m_paneManager.Pane(static_cast<int>(lParam));
        if (!pane) return 0;
        CRect client;
        m_wndPaneContainer.GetClientRect(&client);
        pane->SetParent(&m_wndPaneContainer);
        pane->MoveWindow(&client);
        pane->ShowWindow(SW_SHOW);
    }
    return 0;
}

BOOL CMainFrame::IsAnyDeviceViewing() const {
    for (const auto& [id, device] : registry_.GetDeviceMap())
        if (device && device->HasViewStream()) return TRUE;
    return FALSE;
}

void CMainFrame::StopMonitorViews(int monitor) {
    CVideoPane* pane = m_paneManager.Pane(monitor);
    if (!pane) return;
    for (const auto& [id, device] : registry_.GetDeviceMap())
        if (device && device->HasViewStream() && device->GetMonitorIndex() == monitor)
            pane->Wall().StopView(device, false);
}

bool CMainFrame::ConfirmStopViews() {
    return !IsAnyDeviceViewing() ||
           ::MessageBox(m_hWnd, LoadLangString(IDS_SWITCH_MODE_STOPS_ALL), LoadLangString(IDS_WARNING),
                        MB_OKCANCEL | MB_ICONWARNING) == IDOK;
}

BOOL CMainFrame::SwitchPlayMode(int mode) {
    if (mode == m_nPlayMode) return TRUE;
    if (!ConfirmStopViews()) return FALSE;
    // Leaving free mode keeps where the devices were, for the return to it.
    if (m_nPlayMode == kPlayFree)
        m_paneManager.SaveDisplay(registry_.GetDeviceMap(), false);
    else
        m_paneManager.StopTour(m_nPlayMode);
    {
        CWaitCursor wait;
        StopAllLiveView();
    }
    // The tours read the play mode while they start.
    m_nPlayMode = mode;
    if (mode == kPlayFree) {
        m_paneManager.LoadDisplay(registry_.GetDeviceMap());
    } else {
        m_bTourPaused = FALSE;
        m_paneManager.StartTour(mode);
    }
    for (const PlayModeCommand& entry : kPlayModes)
        if (entry.mode == mode)
            WritePrivateProfileStringW(L"PLAY", L"patrol", entry.patrol, GetAppPath() + L"Data\\config.ini");
    return TRUE;
}

void CMainFrame::OnPlayMode(UINT nID) {
    if (const PlayModeCommand* entry = FindPlayMode(nID)) SwitchPlayMode(entry->mode);
}

void CMainFrame::OnUpdatePlayMode(CCmdUI* pCmdUI) {
    const PlayModeCommand* entry = FindPlayMode(pCmdUI->m_nID);
    pCmdUI->SetCheck(entry && entry->mode == m_nPlayMode ? 1 : 0);
}

void CMainFrame::OnMonitors() {
    liveview::MonitorRecord records[2]{};
    CMonitorConfig dialog(records, true, this);
    if (dialog.DoModal() != IDOK || dialog.MonitorCount() == m_paneManager.MonitorCount()) return;
    if (m_nPlayMode == kPlayFree) {
        if (!ConfirmStopViews()) return;
        CWaitCursor wait;
        StopAllLiveView();
    } else if (!SwitchPlayMode(kPlayFree)) {
        return;
    }
    CWaitCursor wait;
    SetUpMonitors(dialog.MonitorCount(), records);
}

BOOL CMainFrame::SetUpMonitors(int count, const liveview::MonitorRecord* records) {
    if (!m_pMainView) return FALSE;
    CGuiTabWnd& tabs = m_pMainView->Tabs();
    // Monitor 2's page goes, and its pane with it.
    if (tabs.HasTab(m_wndPaneContainer.m_hWnd)) {
        tabs.DeleteTab(&m_wndPaneContainer);
        m_wndPaneContainer.ShowWindow(SW_HIDE);
    }
    CVideoPane* first = m_paneManager.Pane(0);
    m_pMainView->ActivatePage(first);
    m_wndGroupTree.DeleteAllItems();
    m_paneManager.DestroyExtraMonitors();
    const BOOL done = m_paneManager.SetMonitors(count, records, this);
    const int monitors = m_paneManager.MonitorCount();
    if (first && tabs.HasTab(first->m_hWnd))
        for (int i = 0; i < tabs.GetCount(); ++i)
            if (tabs.GetTab(i)->pWnd == first) m_pMainView->SetPageTitle(i, MonitorCaption(0, monitors));
    if (monitors > 1) {
        // The page holds the borrowed pane; as a page it is a child window of the view.
        m_wndPaneContainer.ModifyStyle(WS_POPUP, WS_CHILD);
        m_pMainView->AddPage(&m_wndPaneContainer, MonitorCaption(1, monitors), -1, 1);
    }
    m_wndGroupTree.Rebuild();
    return done;
}

void CMainFrame::OpenGroup(int record) {
    const int monitor = record / kGroupsPerMonitor;
    CWaitCursor wait;
    StopMonitorViews(monitor);
    if (monitor >= m_paneManager.MonitorCount()) return;
    if (CVideoPane* pane = m_paneManager.Pane(monitor)) pane->Tours().OpenGroup(record % kGroupsPerMonitor);
}

void CMainFrame::TourToGroup(int record) { OpenGroupOnPane(m_nPlayMode, record); }

int CMainFrame::OpenGroupOnPane(int playMode, int record) {
    const int monitor = record / kGroupsPerMonitor;
    CWaitCursor wait;
    CVideoPane* pane = monitor < m_paneManager.MonitorCount() ? m_paneManager.Pane(monitor) : nullptr;
    if (pane && playMode == kPlayTourGroups)
        pane->Tours().TourGroup(liveview::kTourGiven, record % kGroupsPerMonitor);
    return -1;
}

CPopPlayer& CMainFrame::ShowAlarmVideo(int deviceId, bool show) {
    return m_popPlayers.ShowDevice(deviceId, show);
}

LRESULT CMainFrame::OnAlarmPopupVideo(WPARAM wParam, LPARAM) {
    ShowAlarmVideo(static_cast<int>(wParam), true);
    return 0;
}

// Back from the task bar: the pop-out window and the players in use show again.
BOOL CMainFrame::OnQueryOpen() {
    if (m_wndPopPane.Page()) m_wndPopPane.ShowWindow(SW_SHOW);
    for (int i = 0; i < liveview::PopPlayerSet::kPlayers; ++i)
        if (m_popPlayers.Player(i).InUse()) m_popPlayers.Player(i).ShowWindow(SW_SHOW);
    return CAutoHideFrame::OnQueryOpen();
}
