// The video panes of the monitors and what the main window asks of them all: one pane per
// monitor (at most two; the second monitor's pane fills a borderless holder over that monitor),
// the live-view operations across the panes, the language switch and the display state in
// Data\config.ini (each pane's layout, which device shows in which tile).
#pragma once

#include <memory>
#include <string>

#include "core/registry_references.h"
#include "monitor_record.h"
#include "tile_wall.h"
#include "video_pane.h"
#include "video_pane_container.h"

class CVideoPaneManager {
public:
    using MonitorRecord = liveview::MonitorRecord;

    explicit CVideoPaneManager(liveview::ILiveViewHost& host);
    virtual ~CVideoPaneManager();
    CVideoPaneManager(const CVideoPaneManager&) = delete;
    CVideoPaneManager& operator=(const CVideoPaneManager&) = delete;

    // Sets up the panes of `count` (1 or 2) monitors from their records: the first monitor's
    // pane is made (hidden) on `parent`, which hosts it; the second's fills a holder moved over
    // that monitor's rectangle, both shown. Refused (FALSE, nothing changes) while more than one
    // monitor is set up (DestroyExtraMonitors first) and for other counts. A window that cannot
    // be made ends it with FALSE, the monitors set up so far counted. Writes [MONITOR]
    // "ShowMonitors" on success.
    BOOL SetMonitors(int count, const MonitorRecord* records, CWnd* parent);
    void DestroyAll();
    void DestroyExtraMonitors();
    int MonitorCount() const { return count_; }
    CVideoPane* Pane(int monitor) const;
    const MonitorRecord& Record(int monitor) const { return records_[monitor]; }
    // The holder of the second monitor's pane, null while there is none.
    CVideoPaneContainer* Container() const { return container_.get(); }
    // Monitor `monitor`'s pane (from the second on) goes back into its holder, fills it and is
    // shown: the main view had borrowed it.
    void AttachPane(int monitor);
    liveview::WallSet& Walls() { return walls_; }

    // Every pane's texts from the language file.
    void ApplyLanguage();

    // Live view across the panes, in monitor order.
    void StopView(CIDevice* device, bool clearLast);
    void SetRecord(CIDevice* device, bool wanted, bool automatic);
    // The operator's record switch for a device (action 0 starts, 1 and 2 stop): the tile showing
    // it presses its record button when that does what the action asks, else the first pane acts.
    void SwitchRecord(int action, CIDevice* device);
    void RestartView(CIDevice* device, bool view, bool record);
    // The first tile (pane by pane, in display order) showing the device, else null.
    CVideoPlayer* FindPlayer(const CIDevice* device) const;
    // After a rename: every tile showing the device shows the new name.
    void UpdateTitle(CIDevice* device);
    // A stream event of the device: its tile's caption follows the stream's state.
    void UpdateStreamTitle(CIDevice* device);
    void UpdateStreams();
    // The device is being deleted: no tile, sound or talk of any pane keeps it.
    void ReleaseDevice(const CIDevice* device);

    // Tours on every pane: play mode 2 or 3 starts or stops; pausing and resuming act in the
    // host's play mode (mode 3: each pane's selected tile).
    void StartTour(int mode);
    void StopTour(int mode);
    void PauseTour();
    void ResumeTour();

    // The display state in Data\config.ini of the program folder (or `iniPath`).
    BOOL SaveDisplay(const DeviceMap& devices, bool saveRecord);
    void LoadDisplay(const DeviceMap& devices);
    BOOL SaveDisplay(const std::wstring& iniPath, const DeviceMap& devices, bool saveRecord);
    void LoadDisplay(const std::wstring& iniPath, const DeviceMap& devices);

protected:
    // The second monitor's holder, its window still to be made (a test makes one that fails).
    virtual std::unique_ptr<CVideoPaneContainer> MakeContainer() {
        return std::make_unique<CVideoPaneContainer>();
    }

private:
    bool SetUpMonitor(int monitor, CWnd* parent);
    // Pane `monitor` in its holder at (0, 0), the monitor's size, shown.
    void FitIntoContainer(int monitor);

    liveview::ILiveViewHost& host_;
    liveview::WallSet walls_;
    int count_ = 0;
    std::unique_ptr<CVideoPane> panes_[2];
    MonitorRecord records_[2]{};
    std::unique_ptr<CVideoPaneContainer> container_;
};
