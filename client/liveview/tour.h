// The tours of one pane without its windows. In the tour between groups (play mode 2) the pane
// shows one of its monitor's groups at a time and moves on to the next group that takes part; in
// the tours within a group (play mode 3) a tile shows the group's members one after another. The
// pane owns one TourStepper beside its TileWall and calls OnPaneTimer / OnTileTimer when its or a
// tile's timer 5000 fires; the stepper asks for timers, tree images and layouts through
// ITourWindows and never waits.
#pragma once

#include <array>
#include <span>

#include "core/registry_references.h"
#include "live_view_host.h"
#include "tile_wall.h"
#include "wintypes.h"

namespace liveview {

inline constexpr UINT_PTR kTourTimerId = 5000;
// A dwell time below this many seconds would let a tour race through its members.
inline constexpr int kMinTourSeconds = 5;
// Group-tree item images: the group is shown by a tour, or not.
inline constexpr int kGroupImageToured = 2;
inline constexpr int kGroupImageIdle = 0;

// Step directions.
inline constexpr int kTourPrevious = 0;
inline constexpr int kTourNext = 1;
inline constexpr int kTourGiven = 2;  // a given group; for a tile, stay on the current member

// States of a tile's tour.
inline constexpr int kTileTourNone = -1;
inline constexpr int kTileTourRunning = 0;
inline constexpr int kTileTourPaused = 1;

// The group's dwell time in milliseconds, never below kMinTourSeconds.
int TourPeriodMs(const GroupInfo& group);

// What the stepper asks of the pane's windows.
class ITourWindows {
public:
    virtual ~ITourWindows() = default;
    // Timer kTourTimerId of the pane (tile -1) or of a tile: (re)started with the period, stopped.
    virtual void StartTourTimer(int tile, int periodMs) = 0;
    virtual void StopTourTimer(int tile) = 0;
    // The group-tree item of a group record (monitor * 10 + group).
    virtual void SetGroupImage(int record, int image) = 0;
    // The wall's layout count changed: lay the tiles out again and repaint.
    virtual void LayoutChanged() = 0;
};

class TourStepper {
public:
    // `groups` are the ten records of the wall's monitor, owned by the main window.
    TourStepper(ILiveViewHost& host, TileWall& wall, ITourWindows& windows,
                std::span<GroupInfo, kGroupsPerMonitor> groups);

    // Starts or stops the tour of play mode 2 or 3 on this pane. Stopping leaves live views on.
    void Start(int mode);
    void Stop(int mode);
    // Mode 2: the pane's timer (the main window keeps the paused flag); mode 3: the selected
    // tile's tour.
    void Pause(int mode);
    void Resume(int mode);
    // The pause command on a tile in mode 3: a running tour pauses, a paused one runs again.
    void TogglePauseTile(int tile);

    // Tour between groups: direction kTourPrevious, kTourNext or kTourGiven (with `group`).
    // Returns the group shown afterwards, or -1.
    int TourGroup(int direction, int group = 0);
    int CurrentGroup() const { return currentGroup_; }
    // Shows the group's members at positions 0, 1, ... after every tile let go of its device.
    void OpenGroupDevices(int group);
    // Free mode: the members without a live view go into the free tiles in member order; the
    // devices on the wall stay where they are.
    void OpenGroup(int group);

    // Tour within a group on one tile. Both return the member index shown afterwards, or -1.
    int StartTileTour(int tile, int group);
    int TourStep(int tile, int direction);
    int TileTourState(int tile) const { return tileTours_[tile].state; }
    int TileTourGroup(int tile) const { return tileTours_[tile].group; }
    int TileTourIndex(int tile) const { return tileTours_[tile].index; }

    void OnPaneTimer() { TourGroup(kTourNext); }
    void OnTileTimer(int tile) { TourStep(tile, kTourNext); }

private:
    struct TileTour {
        int state = kTileTourNone;
        int group = -1;
        int index = -1;
    };
    int Record(int group) const { return wall_.Monitor() * kGroupsPerMonitor + group; }
    bool ValidTile(int tile) const { return tile >= 0 && tile < kTileCount; }
    // The group's layout on the wall; one the pane cannot show (0 for a group never given one)
    // keeps the pane's.
    void ApplyGroupLayout(const GroupInfo& group);
    // The tile stops drawing its device and lets go of it, with the wall's sound and talk.
    void LetGo(int tile);
    void ShowOnMainStream(CIDevice* device, int tile);
    void StartGroupTour();
    void StartTileTours();

    ILiveViewHost& host_;
    TileWall& wall_;
    ITourWindows& windows_;
    std::span<GroupInfo, kGroupsPerMonitor> groups_;
    int currentGroup_ = -1;
    std::array<TileTour, kTileCount> tileTours_{};
};

// After two tiles swapped by a drag while the tour between groups is paused: the group's members
// at the two positions change places. Only in play mode 2 and only when both positions hold a
// member; members whose devices are offline or unknown keep their ids. TRUE when it changed.
bool SwapTourMembers(GroupInfo& group, int playMode, int positionA, int positionB);

}  // namespace liveview
