/*
 * Hosts the device tree and a video pane in one window and plays the main window's part towards
 * both. Messages go first to the device event handler and then to WindowProc's own cases, which
 * act on the tree, the walls or the pop-up players, or write a request down as text. Calls through
 * the host interfaces end in the same places. The pane is reached through IFramePane: a pane
 * manager may stand behind it, or it may have neither manager nor wall, so the methods check for
 * what they need. Create must succeed before the pane is used.
 */
#include "ostrel_liveview_testing/live_view_test_frame.h"

#include "codepage.h"
#include "common/language.h"
#include "core/device_events.h"
#include "open_video.h"
#include "ostrel_resource.h"
#include "video_pane_manager.h"

namespace liveview::testing {

namespace {

// The wall's background where the pane is still to come.
class CPlaceholderPane : public CWnd, public IFramePane {
public:
    CWnd& Window() override { return *this; }
    TileWall* Wall() override { return nullptr; }
    void UpdateTitle(CIDevice*) override {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Paints the whole client area and returns 1, which tells Windows that the background is
        // done and keeps the default erase from running.
        if (message == WM_ERASEBKGND) {
            CRect client;
            GetClientRect(&client);
            CDC::FromHandle(static_cast<HDC>(wParam))->FillSolidRect(client, RGB(64, 64, 96));
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The empty rectangle is enough, since LayOut sizes the pane at the end of Create. A null result
// makes Create fail.
std::unique_ptr<IFramePane> MakePlaceholder(CWnd& frame, ILiveViewHost&) {
    auto pane = std::make_unique<CPlaceholderPane>();
    if (!pane->CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &frame, 1)) return nullptr;
    return pane;
}

// The first monitor's pane of a pane manager, shown in the frame's pane place.
class CVideoWallPane : public IFramePane {
public:
    explicit CVideoWallPane(ILiveViewHost& host) : manager_(host) {}

    // Has to succeed before Window or Wall is called, as both dereference the manager's pane 0.
    bool Create(CWnd& frame) {
        const CVideoPaneManager::MonitorRecord monitor{1, RECT{}};
        if (!manager_.SetMonitors(1, &monitor, &frame)) return false;
        manager_.Pane(0)->ShowWindow(SW_SHOW);
        return true;
    }

    CWnd& Window() override { return *manager_.Pane(0); }
    TileWall* Wall() override { return &manager_.Pane(0)->Wall(); }
    void UpdateTitle(CIDevice* device) override { manager_.UpdateStreamTitle(device); }
    CVideoPaneManager* Panes() override { return &manager_; }

private:
    CVideoPaneManager manager_;
};

}  // namespace

PaneFactory VideoWallPane() {
    return [](CWnd& frame, ILiveViewHost& host) -> std::unique_ptr<IFramePane> {
        auto pane = std::make_unique<CVideoWallPane>(host);
        // A half-made pane is destroyed here and reported as null, so the frame never holds one
        // whose Pane(0) is missing.
        if (!pane->Create(frame)) return nullptr;
        return pane;
    };
}

CLiveViewTestFrame::CLiveViewTestFrame(const DeviceMap& devices) : devices_(devices) {}

CLiveViewTestFrame::~CLiveViewTestFrame() {
    // The window goes while the frame's members still exist, because messages sent during its
    // destruction come through WindowProc and use them.
    if (m_hWnd) DestroyWindow();
    // Keeps the application from holding a pointer to a destroyed frame; another main window set
    // since then is left alone.
    if (AfxGetApp() && AfxGetApp()->m_pMainWnd == this) AfxGetApp()->m_pMainWnd = nullptr;
}

// Builds from the outside in: the frame window, the tree, the panel around it, the pane, then the
// pop-out and the pop-up players. A failing step returns FALSE and leaves the earlier windows in
// place for the destructor to take down.
BOOL CLiveViewTestFrame::Create(const CRect& rect, bool visible, const PaneFactory& pane) {
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0);
    if (!CreateEx(0, nullptr, L"liveview", style, rect.left, rect.top, rect.Width(), rect.Height(), 0, 0))
        return FALSE;
    if (CWinApp* app = AfxGetApp()) app->m_pMainWnd = this;
    if (!tree_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
                          TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                      CRect(0, 0, 0, 0), this, 20002))
        return FALSE;
    tree_.SetHost(this);
    // The panel is given the tree before its own window is created, and the tree already has its
    // host by then.
    panel_.SetTree(&tree_);
    if (!panel_.Create(IDD_DEVICE_TREE_CONTAINER, this)) return FALSE;
    panel_.ShowWindow(SW_SHOW);
    pane_ = pane ? pane(*this, *this) : MakePlaceholder(*this, *this);
    if (!pane_ || !popOut_.Create(this) || !popPlayers_.Create(this)) return FALSE;
    LayOut();
    return TRUE;
}

void CLiveViewTestFrame::LayOut() {
    // WM_SIZE can arrive while Create is still at work, before the panel has a window or the pane
    // exists; Create calls LayOut again once both do.
    if (!panel_.m_hWnd || !pane_) return;
    CRect client;
    GetClientRect(&client);
    // The tree gives way only when the frame is narrower than it: a client width of 1000 leaves
    // the pane 760, and one of 200 gives the tree 200 and the pane 0.
    const int treeWidth = std::min(kTreeWidth, client.Width());
    panel_.MoveWindow(0, 0, treeWidth, client.Height());
    pane_->Window().MoveWindow(treeWidth, 0, client.Width() - treeWidth, client.Height());
}

CIDevice* CLiveViewTestFrame::FindDevice(int id) const {
    const auto found = devices_.find(id);
    return found == devices_.end() ? nullptr : found->second;
}

// Stored before the callback runs, so onRequest already finds the entry in Requests().
void CLiveViewTestFrame::Request(const std::string& request) const {
    requests_.push_back(request);
    if (onRequest) onRequest(request);
}

// A null device is written as id 0, so a message naming an unknown id still leaves a trace, such
// as "config 0".
void CLiveViewTestFrame::RequestAbout(const char* what, const CIDevice* device) const {
    Request(std::string(what) + " " + std::to_string(device ? device->GetID() : 0));
}

BOOL CLiveViewTestFrame::SetMonitors(int count, const MonitorRecord* records) {
    CVideoPaneManager* manager = PaneManager();
    if (!manager) return FALSE;
    // The extra monitors go before the new records are tried, so when those are refused the old
    // extra panes are already gone.
    manager->DestroyExtraMonitors();
    return manager->SetMonitors(count, records, this);
}

// Built anew at each call, so it follows changes of monitors. With the placeholder the set is
// empty, and callers use it without asking whether there is a pane.
WallSet CLiveViewTestFrame::Walls() const {
    if (CVideoPaneManager* manager = PaneManager()) return manager->Walls();
    WallSet walls;
    if (pane_ && pane_->Wall()) walls.Add(pane_->Wall());
    return walls;
}

LRESULT CLiveViewTestFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The shared device event handling comes first; what it handles never reaches the cases below.
    if (events_.Handle(message, wParam, lParam)) return 0;
    // Meaningful only for messages that carry a device id. WM_DEVICE_STATE brings a device pointer
    // in wParam and WM_PANE_RETURNED a window handle, so those cases read wParam themselves.
    const int id = static_cast<int>(wParam);
    switch (message) {
        case WM_SIZE: LayOut(); break;
        case WM_DEVICE_STATE:
            tree_.SetDeviceState(reinterpret_cast<const CIDevice*>(wParam), static_cast<int>(lParam));
            return 0;
        case WM_DEVICE_OPEN_VIDEO: return OnOpenVideo(id);
        case WM_PANE_RETURNED: OnPaneReturned(static_cast<HWND>(wParam)); return 0;
        case WM_ALARM_POPUP_VIDEO: popPlayers_.ShowDevice(id, true); return 0;
        case WM_DEVICE_CONFIG: RequestAbout("config", FindDevice(id)); return 0;
        case WM_DEVICE_REMOTE_CONFIG: OpenRemoteConfig(FindDevice(id)); return 0;
        case WM_DEVICE_NVR_CONFIG: RequestAbout("nvr config", FindDevice(id)); return 0;
        case WM_DEVICE_DOWNLOAD: OpenSdDownload(FindDevice(id)); return 0;
        case WM_NVR_CHANNELS_RESYNC: RequestAbout("resync", FindDevice(id)); return 0;
        case WM_COMMAND:
            // A zero lParam means a menu item or an accelerator; notifications from controls carry
            // their window there and are not written down. Either way the message goes on to CWnd.
            if (lParam == 0) Request("command " + std::to_string(LOWORD(wParam)));
            break;
        default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// Answers 1 only when the video was opened. An unknown id, a pane without a wall and a play mode
// other than free all give 0.
LRESULT CLiveViewTestFrame::OnOpenVideo(int deviceId) {
    CIDevice* device = FindDevice(deviceId);
    TileWall* wall = pane_ ? pane_->Wall() : nullptr;
    if (!device || !wall || playMode != kPlayFree) return 0;
    return OpenDeviceVideo(*wall, device) ? 1 : 0;
}

bool CLiveViewTestFrame::HasRight(UserRights right, bool showMessage) const {
    if (RightsAllow(rights, right)) return true;
    // Only a refusal that should be shown is written down; a silent check leaves no request.
    if (showMessage) Request("no right " + std::to_string(right));
    return false;
}

void CLiveViewTestFrame::ShowMessage(UINT stringId) { Request("message " + std::to_string(stringId)); }

void CLiveViewTestFrame::StopAllLiveView() {
    for (const auto& [id, device] : devices_)
        if (device && device->HasViewStream()) Walls().StopView(device, false);
}

void CLiveViewTestFrame::LaunchPlayback(const std::wstring& argument) {
    Request("playback " + px::ToUtf8(argument));
}
void CLiveViewTestFrame::BindPtz(CIDevice* device) { RequestAbout("ptz", device); }
void CLiveViewTestFrame::SetFullScreen(int monitor, bool on) {
    // Written down before the pane is looked up, so the request appears even with the placeholder
    // or for a monitor that has no pane.
    Request("full screen " + std::to_string(monitor) + (on ? " 1" : " 0"));
    CVideoPaneManager* panes = pane_ ? pane_->Panes() : nullptr;
    CVideoPane* pane = panes ? panes->Pane(monitor) : nullptr;
    if (!pane) return;
    if (!on) {
        popOut_.ExitFullScreen();
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        return;
    }
    // As the main window does when the pane's page leaves its tab window.
    popOut_.AttachPane(pane);
    // The pop-out takes the pane first, then gets its title and is shown, and only then goes full
    // screen.
    popOut_.SetWindowText(LoadLangString(IDS_VIDEO_MONITOR));
    popOut_.ShowWindow(SW_SHOW);
    popOut_.EnterFullScreen();
}

void CLiveViewTestFrame::OnPaneReturned(HWND page) {
    // Only the frame's own pane is taken back; a page of any other window is ignored. The pane
    // becomes a child of the frame again, and LayOut restores the size it had beside the tree.
    if (!pane_ || page != pane_->Window().m_hWnd) return;
    pane_->Window().SetParent(this);
    pane_->Window().ShowWindow(SW_SHOW);
    LayOut();
}

void CLiveViewTestFrame::SetTourPaused(bool paused) {
    // The flag changes before the manager is told, so code that asks TourPaused() during the call
    // gets the new answer. Without a manager the flag is all that changes.
    tourPaused = paused;
    if (CVideoPaneManager* panes = pane_ ? pane_->Panes() : nullptr) {
        if (paused)
            panes->PauseTour();
        else
            panes->ResumeTour();
    }
}

void CLiveViewTestFrame::StepGroupTour(int direction) {
    CVideoPaneManager* panes = pane_ ? pane_->Panes() : nullptr;
    CVideoPane* first = panes ? panes->Pane(0) : nullptr;
    if (!first) return;
    // Holds back painting while the group's tiles change, so that the step appears at once. The
    // lock must be released on every path, which is why the check for a pane comes before it.
    LockWindowUpdate();
    first->Tours().TourGroup(direction);
    UnlockWindowUpdate();
}
void CLiveViewTestFrame::OpenRemoteConfig(CIDevice* device) { RequestAbout("remote", device); }
void CLiveViewTestFrame::OpenSdDownload(CIDevice* device) { RequestAbout("download", device); }
void CLiveViewTestFrame::OpenFolder(const std::wstring& folder) { Request("folder " + px::ToUtf8(folder)); }

void CLiveViewTestFrame::SetDeviceTreeRedraw(BOOL on) { tree_.SetRedraw(on); }
void CLiveViewTestFrame::ShowAddedDevice(CIDevice* device) { tree_.AddDevice(device); }
void CLiveViewTestFrame::ShowSyncedChannel(CIDevice* channel) { tree_.InsertDevice(channel); }

void CLiveViewTestFrame::ShowDeviceName(CIDevice* device) {
    tree_.UpdateDeviceName(device);
    if (pane_) pane_->UpdateTitle(device);
}

void CLiveViewTestFrame::ShowDeviceState(CIDevice* device, int image) { tree_.SetDeviceState(device, image); }

void CLiveViewTestFrame::RestartView(CIDevice* device, BOOL view, BOOL record) {
    Walls().RestartView(device, view != FALSE, record != FALSE);
}

void CLiveViewTestFrame::StopRecording(CIDevice* device) { Walls().SetRecord(device, false, false); }

// The views stop before the walls let go of the device, then the pop-up players and the tree drop
// it. The device must stay valid throughout, as its id is read after the walls are done.
void CLiveViewTestFrame::ReleaseDevice(CIDevice* device) {
    WallSet walls = Walls();
    walls.StopView(device, true);
    walls.ReleaseDevice(device);
    popPlayers_.ReleaseDevice(device->GetID());
    tree_.DeleteDevice(device);
}

void CLiveViewTestFrame::StartViewAt(CIDevice* device, int tile) {
    // The current monitor's pane, as the registry's reassignment asks.
    if (CVideoPaneManager* manager = PaneManager()) {
        // A current monitor past the manager's count starts nothing; it does not fall back to the
        // first pane. Only a pane without a manager uses its single wall.
        CVideoPane* pane = currentMonitor < manager->MonitorCount() ? manager->Pane(currentMonitor) : nullptr;
        if (pane) pane->Wall().StartViewAt(device, tile);
        return;
    }
    if (TileWall* wall = pane_ ? pane_->Wall() : nullptr) wall->StartViewAt(device, tile);
}

void CLiveViewTestFrame::AddLogListItem(const OperLogRecord& record) {
    Request("log " + px::ToUtf8(record.detail.GetString()));
}

void CLiveViewTestFrame::ShowErrorBox(LPCWSTR text) { Request("error " + px::ToUtf8(text)); }

void CLiveViewTestFrame::StopLiveView(CIDevice* device) { Walls().StopView(device, false); }
void CLiveViewTestFrame::StartRecording(CIDevice* device) { Walls().SetRecord(device, true, false); }

void CLiveViewTestFrame::UpdateTileTitle(CIDevice* device) {
    if (pane_) pane_->UpdateTitle(device);
}

// Written as type, value and device id: type 3 with value 1 on device 7 gives "alarm 3 1 7", and a
// null device gives 0 as the id.
void CLiveViewTestFrame::QueueAlarmEvent(int alarmType, int value, CIDevice* device) {
    Request("alarm " + std::to_string(alarmType) + " " + std::to_string(value) + " " +
            std::to_string(device ? device->GetID() : 0));
}

}  // namespace liveview::testing
