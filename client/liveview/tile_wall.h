// The devices of one video pane without its windows: which device each of the 36 tiles shows
// (current) and last showed (last), the display order, the selection, the layout count, the
// pane's sound and talk devices, and the live-view operations that move devices between tiles
// and drive their streams. The pane window owns one TileWall and draws what it reports through
// IWallView; WallSet joins the walls of all monitors for what crosses panes.
//
// Rights: the operator's handlers (tool strip, tile menu) check them, with a message, before
// calling here; these operations never check, so deletion, give-up events and restarts act
// without a box.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/device.h"
#include "live_view_host.h"
#include "tile_geometry.h"
#include "wintypes.h"

namespace liveview {

// What the pane's windows show of the wall's changes.
class IWallView {
public:
    virtual ~IWallView() = default;
    // The window a tile's picture is drawn into.
    virtual HWND PictureWindow(int tile) = 0;
    // The tile's device changed (caption, buttons, picture).
    virtual void TileChanged(int tile) = 0;
    // The tile's record, sound and talk buttons follow its device.
    virtual void TileButtonsChanged(int tile) = 0;
    // Two tiles exchanged their display positions.
    virtual void TilesSwapped(int tileA, int tileB) = 0;
};

class WallSet;

class TileWall {
public:
    TileWall(ILiveViewHost& host, IWallView& view, WallSet& walls, int monitor);
    ~TileWall();
    TileWall(const TileWall&) = delete;
    TileWall& operator=(const TileWall&) = delete;

    int Monitor() const { return monitor_; }
    int Layout() const { return layout_; }
    void SetLayoutCount(int count) { layout_ = count; }
    // The tile shown at a display position (0 .. 35).
    int TileAt(int position) const { return order_[position]; }
    int PositionOf(int tile) const;
    int Selected() const { return selected_; }
    void Select(int tile) { selected_ = tile; }
    CIDevice* Current(int tile) const { return tiles_[tile].current; }
    CIDevice* Last(int tile) const { return tiles_[tile].last; }
    CIDevice* SoundDevice() const { return sound_; }
    CIDevice* TalkDevice() const { return talk_; }

    // The first tile in display order whose current (last) device is the device, else -1.
    int FindTile(const CIDevice* device) const;
    int FindTileByLastDevice(const CIDevice* device) const;
    // The first display position from `start` on whose tile shows nothing, else -1.
    int FreePosition(int start = 0) const;

    // Exchanges the display positions of two tiles (nothing for equal or invalid tiles).
    void SwapTiles(int tileA, int tileB);

    // Shows the device in the tile; stream -1 chooses by layout. A device this wall already shows
    // moves to the tile without reconnecting; one another wall shows leaves it (with that wall's
    // sound and talk). FALSE for a null device or an invalid tile.
    bool StartView(CIDevice* device, int tile, int stream);
    // Position -1: the selected tile.
    bool StartViewAt(CIDevice* device, int position);
    // Stops the device's live view in this wall; the tiles keep it as last device unless
    // `clearLast`.
    void StopView(CIDevice* device, bool clearLast);
    void SwitchStream(int tile, int stream);
    // Restarts the views at positions below the layout's shown count on the main or sub stream.
    void UpdateStreams(bool main);
    void RestoreAllViews();

    // Recording on or off (nothing when it already is). Type 1 when `automatic` or the device
    // records by schedule, else 9.
    void ToggleRecord(CIDevice* device, bool wanted, bool automatic);
    // Snapshot into the capture folder; the day folder opens once per wall and day. FALSE on
    // failure (the caller shows the message).
    bool Snapshot(CIDevice* device);

    bool AudioOn(CIDevice* device);
    bool AudioOff(CIDevice* device);
    bool TalkOn(CIDevice* device);
    bool TalkOff(CIDevice* device);

    // The device is going away: no tile keeps it as current or last device, and it is no longer
    // this wall's sound or talk device. Nothing is sent to the device.
    void ReleaseDevice(const CIDevice* device);

    // Points a device whose live view runs at the tile's picture and makes it the tile's current
    // device, without restarting its stream; a tile of any wall that showed it lets go of it.
    void TakeRunningView(CIDevice* device, int tile);
    // Lets go of the device shown in the tile without stopping its stream (another wall takes it).
    void GiveUpTile(int tile);
    // Starts the live view of the tile's device again in place (after a reconnection).
    void RestartTile(int tile);

private:
    struct Tile {
        CIDevice* current = nullptr;
        CIDevice* last = nullptr;
    };
    bool ValidTile(int tile) const { return tile >= 0 && tile < kTileCount; }
    void Attach(int tile, CIDevice* device);
    void ShowInTile(CIDevice* device, int tile, int stream);

    ILiveViewHost& host_;
    IWallView& view_;
    WallSet& walls_;
    int monitor_;
    int layout_ = kDefaultLayout;
    std::array<Tile, kTileCount> tiles_{};
    std::array<int, kTileCount> order_{};
    int selected_ = 0;
    CIDevice* sound_ = nullptr;
    CIDevice* talk_ = nullptr;
    std::wstring lastSnapshotFolder_;
};

// The walls of every monitor in monitor order: the pane manager's operations across them.
class WallSet {
public:
    void Add(TileWall* wall) { walls_.push_back(wall); }
    void Remove(TileWall* wall);
    const std::vector<TileWall*>& Walls() const { return walls_; }

    // The first wall and tile (monitor order, display order) showing the device.
    struct Place {
        TileWall* wall = nullptr;
        int tile = -1;
    };
    Place FindPlayer(const CIDevice* device) const;
    void StopView(CIDevice* device, bool clearLast);
    void SetRecord(CIDevice* device, bool wanted, bool automatic);
    void ReleaseDevice(const CIDevice* device);
    // Each wall restarts its views on the stream its layout asks for.
    void UpdateStreams(int mainStreamLayout);
    // After the device's connection settings changed: in the wall that shows it, its live view
    // and/or recording start again, each only when it ran.
    void RestartView(CIDevice* device, bool view, bool record);

private:
    std::vector<TileWall*> walls_;
};

}  // namespace liveview
