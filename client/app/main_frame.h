// Ostrel's main window (CMainFrame): the menu bar, the tool bar in its rebar, three docking page
// bars (PTZ panel; device tree panel; operation-log list), the view with the monitors' video
// panes, and everything that lives as long as the program: the device registry, the pane
// manager, the settings block, the play mode. It is the live view's host, the registry's windows
// and the device events' windows, and takes the library's pool events (WM_DEVICE_NOTIFY).
#pragma once

#include <memory>

#include "afx_bars.h"
#include "afxwin.h"
#include "auto_hide_frame.h"
#include "cool_menu_manager.h"
#include "core/device_event_effects.h"
#include "core/device_registry.h"
#include "core/frame_exit.h"
#include "core/frame_timers.h"
#include "core/oper_log.h"
#include "core/record_disk.h"
#include "core/settings.h"
#include "device_tree.h"
#include "device_tree_container.h"
#include "dock_page_bar.h"
#include "emap_list.h"
#include "group_tree.h"
#include "live_view_host.h"
#include "log_list_ctrl.h"
#include "menu_bar.h"
#include "pop_player.h"
#include "pop_wnd_pane.h"
#include "ptz_bar.h"
#include "ptz_host.h"
#include "toolbar_ex.h"
#include "video_pane_manager.h"

class C_HaldorView;

// Closes the program without asking (another program's request, SIGTERM, SIGINT).
constexpr UINT WM_EXIT_NO_CONFIRM = 0x1789;

class CMainFrame : public CAutoHideFrame,
                   public liveview::ILiveViewHost,
                   public liveview::IPtzHost,
                   public IDeviceWindows,
                   public IDeviceEventWindows,
                   public liveview::IGroupHost,
                   public liveview::IEMapHost,
                   private IExitSteps,
                   private IScheduleRecorder {
    DECLARE_DYNCREATE(CMainFrame)

public:
    // Ids of the docking page bars: PTZ panel, device tree panel, log list.
    static constexpr UINT kPtzBarId = 50000;
    static constexpr UINT kDeviceBarId = 50001;
    static constexpr UINT kLogBarId = 50002;
    static constexpr UINT kDeviceTreeId = 20002;
    static constexpr UINT kGroupTreeId = 20003;
    static constexpr int kToolButtons = 15;

    CMainFrame();
    ~CMainFrame() override;

    // An operation-log record into the log pane, and into the store.
    void AddLogListItem(const OperLogRecord& record) override;
    void SaveOperLog(const OperLogRecord& record);

    // After the window shows: the monitors' panes become the view's pages.
    void RestoreLayout();
    // The view's page toggle of a docking bar.
    void ShowBarPage(CDockPageBar& bar, CWnd* page, BOOL show);
    BOOL BarHoldsPage(const CDockPageBar& bar, const CWnd* page) const;
    // Opens the tree's cameras and channels into the free tiles of the current monitor's pane.
    void OpenAllTreeDevices();
    void CloseMonitorViews();

    CDeviceRegistry& Registry() { return registry_; }
    CVideoPaneManager& PaneManager() { return m_paneManager; }
    CMenuBar& MenuBar() { return m_wndMenuBar; }
    CToolbarEx& ToolBar() { return m_wndToolBar; }
    CPTZBar* PtzPanel() { return m_wndPTZBar.get(); }

    CLogListCtrl m_wndLogList;
    CDragTreeCtrl m_wndDeviceTree;
    CDeviceTreeContainer m_wndDeviceTreeContainer;
    liveview::CGroupTree m_wndGroupTree;
    CDockPageBar m_wndDockBars[3];
    C_HaldorView* m_pMainView = nullptr;
    SoftConfig m_recordSettings;
    LocalSettings m_localSettings;
    int m_nPlayMode = liveview::kPlayFree;
    BOOL m_bTourPaused = FALSE;
    wchar_t m_chRecordDrive = 0;
    BOOL m_bNoRecordDisk = FALSE;

    // ILiveViewHost
    const DeviceMap& Devices() const override { return registry_.GetDeviceMap(); }
    CIDevice* FindDevice(int id) const override { return registry_.FindDevice(id); }
    int PlayMode() const override { return m_nPlayMode; }
    bool TourPaused() const override { return m_bTourPaused != FALSE; }
    const SoftConfig& Soft() const override { return m_recordSettings; }
    const LocalSettings& Local() const override { return m_localSettings; }
    wchar_t RecordDrive() const override { return m_chRecordDrive; }
    bool NoRecordDisk() const override { return m_bNoRecordDisk != FALSE; }
    bool HasRight(UserRights right, bool showMessage) const override;
    void ShowMessage(UINT stringId) override;
    int CurrentMonitor() const override;
    void StopAllLiveView() override;
    void LaunchPlayback(const std::wstring& argument) override;
    void BindPtz(CIDevice* device) override;
    void SetFullScreen(int monitor, bool on) override;
    void OpenRemoteConfig(CIDevice* device) override;
    void OpenSdDownload(CIDevice* device) override;
    void OpenFolder(const std::wstring& folder) override;
    std::span<GroupInfo, kGroupsPerMonitor> Groups(int monitor) override {
        return liveview::MonitorGroups(registry_.References().m_groups, monitor);
    }
    // The group tree stays hidden in this program (its page is not offered): no image to show.
    void SetGroupImage(int, int) override {}
    void GroupMembersChanged(int record) override;
    void SetTourPaused(bool paused) override;
    void StepGroupTour(int direction) override;

    // IPtzHost
    CIDevice* SelectedDevice() override;
    void ModifyDevice(CIDevice* device) override { registry_.ModifyDevice(device); }
    void ShowErrorBox(LPCWSTR text) override;

    // IDeviceWindows (ShowDeviceState and StopRecording also for IDeviceEventWindows)
    void SetDeviceTreeRedraw(BOOL on) override { m_wndDeviceTree.SetRedraw(on); }
    void ShowAddedDevice(CIDevice* device) override { m_wndDeviceTree.AddDevice(device); }
    void ShowSyncedChannel(CIDevice* channel) override { m_wndDeviceTree.InsertDevice(channel); }
    void ShowDeviceName(CIDevice* device) override;
    void ShowDeviceHost(CIDevice*) override {}
    void ShowDeviceState(CIDevice* device, int image) override;
    void RestartView(CIDevice* device, BOOL view, BOOL record) override;
    void StopRecording(CIDevice* device) override;
    void ReleaseDevice(CIDevice* device) override;
    BOOL HasCurrentPane() override;
    void StartViewAt(CIDevice* device, int tile) override;
    BOOL IsTouring() override { return m_nPlayMode != liveview::kPlayFree; }

    // IDeviceEventWindows
    void StopLiveView(CIDevice* device) override { m_paneManager.StopView(device, false); }
    void StartRecording(CIDevice* device) override { m_paneManager.SetRecord(device, true, false); }
    void UpdateTileTitle(CIDevice* device) override { m_paneManager.UpdateStreamTitle(device); }
    void QueueAlarmEvent(int alarmType, int value, CIDevice* device) override;

    // IGroupHost and IEMapHost
    CRegistryReferences& References() override { return registry_.References(); }
    int MonitorCount() const override { return m_paneManager.MonitorCount(); }
    void OpenGroup(int record) override;
    void TourToGroup(int record) override;
    void LogOperation(const CString& type, const CString& detail) override;

    // Views: the pop-out window, the pop-up players, monitor 2's page, the monitor set-up and the
    // play modes (main_frame_views.cpp).
    CPopWndPane m_wndPopPane;
    liveview::PopPlayerSet m_popPlayers{*this};
    // Monitor 2's page in the view: its pane is borrowed into it while the page is selected.
    CVideoPaneContainer m_wndPaneContainer;
    // The play-mode switch (free, tour between groups, tour within a group): asks first when
    // views run, leaves the old mode, stops every view, enters the new one. FALSE on Cancel.
    BOOL SwitchPlayMode(int mode);
    // The monitors after the monitor dialog: the extra panes go, `count` are set up, each with
    // its page in the view.
    BOOL SetUpMonitors(int count, const liveview::MonitorRecord* records);
    void StopMonitorViews(int monitor);
    BOOL IsAnyDeviceViewing() const;
    // While views run, the warning that they all stop: true on OK (or with nothing running).
    bool ConfirmStopViews();
    // The pop-up player showing the device (an alarm's video).
    CPopPlayer& ShowAlarmVideo(int deviceId, bool show);
    // The play mode's tour on the monitor's pane goes to the group (monitor * 10 + group).
    int OpenGroupOnPane(int playMode, int record);
    BOOL CreateViewWindows();
    // A monitor page's caption: string 153 alone for one monitor, else "<153>-1", "2".
    static CString MonitorCaption(int monitor, int count);

protected:
    afx_msg LRESULT OnTabRemoved(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPaneReturned(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTabSelChange(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnAlarmPopupVideo(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPlayMode(UINT nID);
    afx_msg void OnUpdatePlayMode(CCmdUI* pCmdUI);
    afx_msg void OnMonitors();
    afx_msg BOOL OnQueryOpen();

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnViewPage(UINT nID);
    afx_msg void OnUpdateViewPage(CCmdUI* pCmdUI);
    afx_msg void OnLayout(UINT nID);
    afx_msg void OnShowPlayBars();
    afx_msg void OnDeviceConfig();
    afx_msg void OnNvrConfig();
    afx_msg void OnServerConfig();
    afx_msg void OnRemoteConfigCommand();
    afx_msg void OnUsers();
    afx_msg void OnLogs();
    afx_msg void OnSearchDevice();
    afx_msg void OnRelogin();
    afx_msg void OnLock();
    afx_msg void OnSchedules();
    afx_msg void OnAlarmLinkage();
    afx_msg void OnConfigExport();
    afx_msg void OnLauncher(UINT nID);
    DECLARE_MESSAGE_MAP()

private:
    // A docking page the View menu toggles: its command, its bar, its caption and skin icon.
    struct PageSpec {
        UINT command;
        int barIndex;
        UINT captionId;  // 0: the caption is `caption`
        LPCWSTR caption;
        int skinIcon;
    };
    static const PageSpec* FindPage(UINT command);
    CWnd* PageWindow(const PageSpec& page);
    CDockPageBar& PageBar(const PageSpec& page) { return m_wndDockBars[page.barIndex]; }
    const PageSpec* PageOf(const CWnd* window) const;

    BOOL CreateMenuBar();
    BOOL CreateToolBar();
    void RebuildToolBar();
    BOOL CreateChildWindows();
    BOOL CreateDockBars();
    // Topmost for an operator without the right to size the window.
    void PlaceInZOrder();
    CVideoPane* CurrentPane() const;
    LRESULT OnOpenVideo(int deviceId);
    void OpenDeviceDialogs(UINT message, int deviceId);
    // The device configuration dialog on the UI thread (mode 1 device, 2 server, 3 NVR).
    void OpenDeviceConfig(CIDevice* device, int mode);
    // The sizing commands and the caption's double click need right 0x4000.
    bool WindowSizeAllowed();
    void ShowLockDialog();
    // Whether the operator may close the program now: rights, then the login or the question.
    bool ConfirmClose();
    void ExitSystem();

    // The input hooks of the idle time (UI thread).
    static LRESULT IdleMouseHook(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT IdleKeyboardHook(int code, WPARAM wParam, LPARAM lParam);

    // IExitSteps
    void StopTimers() override;
    void RemoveInputHooks() override;
    void SaveDisplay() override { m_paneManager.SaveDisplay(registry_.GetDeviceMap(), true); }
    void RequestWorkersStop() override;
    void DisconnectAll() override;
    void JoinWorkers() override;
    void FreeAlarmEvents() override {}
    PageLayout CurrentPageLayout() override;
    void StopGuardian() override;

    // Local settings, language, launchers (main_frame_commands.cpp).
    afx_msg void OnLocalSettings();
    afx_msg void OnLanguage(UINT nID);
    afx_msg void OnUpdateLanguage(CCmdUI* pCmdUI);
    // Every text of the window from the language in force, after a switch.
    void ApplyLanguage();
    static CString PageCaption(const PageSpec& page);
    // Menu 128 pruned and in the language in force, in the menu bar.
    BOOL LoadMainMenu();
    class SettingsFollower;

    // IScheduleRecorder
    void StartScheduledRecording(CIDevice* device) override { m_paneManager.SetRecord(device, true, true); }

    CReBar m_wndReBar;
    CToolbarEx m_wndToolBar;
    CMenuBar m_wndMenuBar;
    CCoolMenuManager m_menuManager;
    CImageList toolImages_;
    CImageList toolHotImages_;
    CBitmap toolBandBack_;
    CDeviceRegistry registry_;
    DeviceEventEffects events_{registry_.GetDeviceMap(), *this};
    CVideoPaneManager m_paneManager{*this};
    std::unique_ptr<CPTZBar> m_wndPTZBar;
    liveview::CEMapList emaps_{this};
    // The document this frame shows beside its own view: it ends with the frame.
    CDocument* document_ = nullptr;
    bool exited_ = false;
    IdleLock idleLock_;
    HHOOK mouseHook_ = 0;
    HHOOK keyboardHook_ = 0;

    // Record disks and watchdog (main_frame_storage.cpp): the disk clean-up's threads, the disk
    // check on timer 5002 with the record drive switch, the watchdog's start, heartbeat (timer
    // 5004) and stop.
public:
    // Stops and starts every running recording on the same stream, so that new files go to the
    // current record drive.
    void RestartAllRecordings();
    void StopAllRecording();
    // Asks the clean-up for a disk check now (also timer 5002).
    void CheckRecordDisk();

    // Posted by the clean-up's sort thread when a disk check has finished (below the device
    // events' range, which begins at 0x2B10).
    static constexpr UINT kDiskCheckDone = WM_USER + 0x320;

private:
    // The clean-up's view of the frame.
    class DiskHost final : public RecordDiskHost {
    public:
        explicit DiskHost(CMainFrame& frame) : frame_(frame) {}
        // The window the threads post to, fixed before they start.
        void SetWindow(HWND window) { window_ = window; }
        SoftConfig RecordSettings() const override;
        wchar_t RecordDrive() const override;
        void SetRecordDrive(wchar_t drive) override;
        void SetNoRecordDisk(BOOL noRecordDisk) override;
        void RestartAllRecordings() override;
        void StopAllRecording() override;
        void ShowErrorBox(LPCWSTR text) override;
        std::vector<CString> RecordingFiles() const override;
        void DiskCheckDone() override;

    private:
        CMainFrame& frame_;
        HWND window_ = 0;
    };
    void StartStorage();
    void OnStorageTimer(UINT_PTR timer);
    afx_msg LRESULT OnDiskCheckDone(WPARAM, LPARAM);
    DiskHost diskHost_{*this};
    std::unique_ptr<RecordDiskCleanup> diskCleanup_;
    // The exit sequence runs: a close met while it waits for the watchdog waits for it too.
    bool exitRunning_ = false;
};
