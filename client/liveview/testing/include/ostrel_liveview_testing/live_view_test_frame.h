// A stand-in for Ostrel's main window around the live view, for tests and tools/liveview-demo:
// the device tree panel on the left, a video pane on the right, and the main window's side of
// what they ask: the live-view host, the registry's windows, the device events (WM_DEVICE_NOTIFY
// through the core's DeviceEventEffects: connection states and tree images from the pool, the
// tile's caption on each stream state, a given-up stream's view and recording stopped, the next
// record file) and the tree's messages. What would open a dialog or start a program is written down as
// a request instead.
//
// The pane is whatever the factory makes; without one the frame holds a placeholder that shows
// the wall's background and no devices.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "afxwin.h"
#include "core/device_event_effects.h"
#include "core/device_registry.h"
#include "device_tree.h"
#include "device_tree_container.h"
#include "live_view_host.h"
#include "monitor_record.h"
#include "pop_player.h"
#include "pop_wnd_pane.h"
#include "tile_wall.h"

class CVideoPaneManager;

namespace liveview::testing {

// The frame's side of the video pane in its slot.
class IFramePane {
public:
    virtual ~IFramePane() = default;
    virtual CWnd& Window() = 0;
    // The devices the pane shows; null for a pane that shows none.
    virtual TileWall* Wall() = 0;
    // A stream event of the device: the tile showing it refreshes its caption.
    virtual void UpdateTitle(CIDevice* device) = 0;
    // The pane manager behind the pane (tours, full screen); null for a pane without one.
    virtual CVideoPaneManager* Panes() { return nullptr; }
};

// Makes the pane as a child of the frame, once the frame's window exists.
using PaneFactory = std::function<std::unique_ptr<IFramePane>(CWnd& frame, ILiveViewHost& host)>;

// The program's own wall: the first monitor's video pane made by the pane manager, as the main
// window makes it; further monitors through CLiveViewTestFrame::SetMonitors.
PaneFactory VideoWallPane();

class CLiveViewTestFrame : public CWnd,
                           public ILiveViewHost,
                           public IDeviceWindows,
                           public IDeviceEventWindows {
public:
    // The tree panel's width at the left edge.
    static constexpr int kTreeWidth = 240;

    // The frame reads the devices from `devices` (a registry's map or the test's own), which
    // outlives it.
    explicit CLiveViewTestFrame(const DeviceMap& devices);
    ~CLiveViewTestFrame() override;

    // A top-level window (shown with `visible`) holding the tree panel and the pane; the
    // application's main window from then on.
    BOOL Create(const CRect& rect, bool visible, const PaneFactory& pane = {});
    // Fills the tree from the map, once, after the devices are loaded (as the main window does
    // once the registry has read the store).
    void LoadDevices() { tree_.LoadDevices(devices_); }

    // The monitor command's set-up: back to one monitor, then `count` from the records (the
    // second monitor's pane in its holder). FALSE without the program's wall or when refused.
    BOOL SetMonitors(int count, const MonitorRecord* records);

    CDragTreeCtrl& Tree() { return tree_; }
    CDeviceTreeContainer& TreePanel() { return panel_; }
    IFramePane& Pane() { return *pane_; }
    // The pop-out window that holds the pane in full screen, and the pop-up players
    // (WM_ALARM_POPUP_VIDEO with a device id shows one).
    CPopWndPane& PopOut() { return popOut_; }
    PopPlayerSet& PopPlayers() { return popPlayers_; }

    // What the main window would have opened or started, in order: "config <id>",
    // "remote <id>", "nvr config <id>", "download <id>", "resync <id>", "command <id>",
    // "playback <argument>", "folder <path>", "message <string id>", "no right <mask>", "ptz <id>",
    // "full screen <monitor> <0|1>", "log <detail>", "error <text>", "alarm <type> <value> <id>",
    // "group members <record>" (UTF-8). Also handed to
    // `onRequest` when it is set.
    const std::vector<std::string>& Requests() const { return requests_; }
    void ClearRequests() { requests_.clear(); }
    std::function<void(const std::string&)> onRequest;

    // The host's answers, set by the test.
    UserRights rights = kSuperAdministrator;
    int playMode = kPlayFree;
    bool tourPaused = false;
    SoftConfig soft;
    LocalSettings local;
    wchar_t recordDrive = L'D';
    bool noRecordDisk = false;
    // The group records of both monitors, and the group-tree image each record was given last.
    std::array<GroupInfo, kGroupRecords> groups{};
    std::map<int, int> groupImages;
    int currentMonitor = 0;  // the monitor whose pane the operator looks at

    // ILiveViewHost
    const DeviceMap& Devices() const override { return devices_; }
    CIDevice* FindDevice(int id) const override;
    int PlayMode() const override { return playMode; }
    bool TourPaused() const override { return tourPaused; }
    const SoftConfig& Soft() const override { return soft; }
    const LocalSettings& Local() const override { return local; }
    wchar_t RecordDrive() const override { return recordDrive; }
    bool NoRecordDisk() const override { return noRecordDisk; }
    bool HasRight(UserRights right, bool showMessage) const override;
    void ShowMessage(UINT stringId) override;
    int CurrentMonitor() const override { return currentMonitor; }
    void StopAllLiveView() override;
    void LaunchPlayback(const std::wstring& argument) override;
    void BindPtz(CIDevice* device) override;
    void SetFullScreen(int monitor, bool on) override;
    void OpenRemoteConfig(CIDevice* device) override;
    void OpenSdDownload(CIDevice* device) override;
    void OpenFolder(const std::wstring& folder) override;
    std::span<GroupInfo, kGroupsPerMonitor> Groups(int monitor) override {
        return MonitorGroups(groups, monitor);
    }
    void SetGroupImage(int record, int image) override { groupImages[record] = image; }
    void GroupMembersChanged(int record) override { Request("group members " + std::to_string(record)); }
    void SetTourPaused(bool paused) override;
    void StepGroupTour(int direction) override;

    // IDeviceWindows (ShowDeviceState and StopRecording also for IDeviceEventWindows)
    void SetDeviceTreeRedraw(BOOL on) override;
    void ShowAddedDevice(CIDevice* device) override;
    void ShowSyncedChannel(CIDevice* channel) override;
    void ShowDeviceName(CIDevice* device) override;
    void ShowDeviceHost(CIDevice*) override {}
    void ShowDeviceState(CIDevice* device, int image) override;
    void RestartView(CIDevice* device, BOOL view, BOOL record) override;
    void StopRecording(CIDevice* device) override;
    void ReleaseDevice(CIDevice* device) override;
    BOOL HasCurrentPane() override { return pane_ && pane_->Wall() ? TRUE : FALSE; }
    void StartViewAt(CIDevice* device, int tile) override;
    BOOL IsTouring() override { return playMode != kPlayFree; }
    void AddLogListItem(const OperLogRecord& record) override;
    void ShowErrorBox(LPCWSTR text) override;

    // IDeviceEventWindows
    void StopLiveView(CIDevice* device) override;
    void StartRecording(CIDevice* device) override;
    void UpdateTileTitle(CIDevice* device) override;
    void QueueAlarmEvent(int alarmType, int value, CIDevice* device) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT OnOpenVideo(int deviceId);
    void OnPaneReturned(HWND page);
    void LayOut();
    // Written down also from the host's const answers (a refused right).
    void Request(const std::string& request) const;
    void RequestAbout(const char* what, const CIDevice* device) const;
    WallSet Walls() const;
    CVideoPaneManager* PaneManager() const { return pane_ ? pane_->Panes() : nullptr; }

    const DeviceMap& devices_;
    DeviceEventEffects events_{devices_, *this};
    CDragTreeCtrl tree_;
    CDeviceTreeContainer panel_;
    std::unique_ptr<IFramePane> pane_;
    CPopWndPane popOut_;
    PopPlayerSet popPlayers_{*this};
    mutable std::vector<std::string> requests_;
};

}  // namespace liveview::testing
