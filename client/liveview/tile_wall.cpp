/*
 * Keeps a tile's record, its device's stream and the view in step. tiles_ is indexed by tile
 * number and order_ maps display positions to tile numbers, so moving a picture swaps two entries
 * of order_ while windows and devices stay put. StartView first frees the device from another wall
 * and the tile from its former device, then starts the stream and attaches. Letting go has three
 * depths: StopView ends the stream, GiveUpTile leaves it running, ReleaseDevice just drops
 * pointers. WallSet is how one wall finds a device that another holds.
 */
#include "tile_wall.h"

#include <algorithm>

#include "codepage.h"
#include "live_names.h"
#include "log.h"
#include "winclock.h"

namespace liveview {

namespace {

std::string NameOf(const CIDevice* device) { return px::ToUtf8(device->GetName()); }

// A channel records under its camera's name; everything else under its own.
std::wstring RecordName(const CIDevice* device) {
    // A channel without a parent falls back to its own name.
    const CIDevice* parent = device->GetType() == kDeviceChannel ? device->GetParent() : nullptr;
    return parent ? parent->GetName() : device->GetName();
}

// Null tells TalkOn and TalkOff that there is no recorder channel to select.
CIDevice* NvrParent(const CIDevice* device) {
    CIDevice* parent = device->GetParent();
    return parent && device->GetParentType() == kDeviceNvr ? parent : nullptr;
}

}  // namespace

TileWall::TileWall(ILiveViewHost& host, IWallView& view, WallSet& walls, int monitor)
    : host_(host), view_(view), walls_(walls), monitor_(monitor) {
    // order_ starts as the identity and changes only by swaps, so it stays a permutation of 0 ..
    // 35 and PositionOf finds every valid tile.
    for (int i = 0; i < kTileCount; ++i) order_[i] = i;
    walls_.Add(this);
}

// The set holds raw pointers, so a wall has to leave it before it dies, and the set must outlive
// its walls.
TileWall::~TileWall() { walls_.Remove(this); }

int TileWall::PositionOf(int tile) const {
    const auto found = std::find(order_.begin(), order_.end(), tile);
    return found == order_.end() ? -1 : static_cast<int>(found - order_.begin());
}

int TileWall::FindTile(const CIDevice* device) const {
    if (!device) return -1;
    for (const int tile : order_)
        if (tiles_[tile].current == device) return tile;
    return -1;
}

int TileWall::FindTileByLastDevice(const CIDevice* device) const {
    if (!device) return -1;
    for (const int tile : order_)
        if (tiles_[tile].last == device) return tile;
    return -1;
}

int TileWall::FreePosition(int start) const {
    // A negative start counts as 0. The scan runs over all 36 positions, including those the
    // layout does not show.
    for (int position = std::max(start, 0); position < kTileCount; ++position)
        if (!tiles_[order_[position]].current) return position;
    return -1;
}

void TileWall::SwapTiles(int tileA, int tileB) {
    if (!ValidTile(tileA) || !ValidTile(tileB) || tileA == tileB) return;
    // With tile 2 at position 2 and tile 5 at position 5, order_[2] becomes 5 and order_[5]
    // becomes 2; tiles_ is not touched.
    std::swap(order_[PositionOf(tileA)], order_[PositionOf(tileB)]);
    view_.TilesSwapped(tileA, tileB);
}

void TileWall::Attach(int tile, CIDevice* device) {
    tiles_[tile].current = device;
    // `last` outlives `current`, which is what lets RestoreAllViews bring a stopped view back.
    if (device) tiles_[tile].last = device;
    view_.TileChanged(tile);
}

bool TileWall::StartView(CIDevice* device, int tile, int stream) {
    if (!device || !ValidTile(tile)) return false;
    const int shown = FindTile(device);
    if (shown >= 0) {
        // The two tiles trade positions, and the device keeps its tile number, window and running
        // stream. The requested stream is ignored on this path.
        SwapTiles(shown, tile);
        selected_ = tile;
        return true;
    }
    const WallSet::Place other = walls_.FindPlayer(device);
    // The other wall lets go before this one attaches; otherwise two walls would hold the device
    // as current and FindPlayer would report whichever comes first.
    if (other.wall && other.wall != this) other.wall->GiveUpTile(other.tile);
    if (CIDevice* previous = tiles_[tile].current) StopView(previous, false);

    // A failed start is only logged: the tile still takes the device and the result is still true.
    ShowInTile(device, tile, stream);
    device->SetMonitorIndex(monitor_);
    Attach(tile, device);
    return true;
}

void TileWall::TakeRunningView(CIDevice* device, int tile) {
    if (!device || !ValidTile(tile)) return;
    // The target tile is spared if it already shows the device, since GiveUpTile would switch off
    // its sound and talk. A different device in the target tile is replaced without being stopped,
    // so the tour code empties the tile first.
    for (TileWall* wall : walls_.Walls())
        if (const int shown = wall->FindTile(device); shown >= 0 && (wall != this || shown != tile))
            wall->GiveUpTile(shown);
    device->SetViewWindow(view_.PictureWindow(tile));
    device->SetMonitorIndex(monitor_);
    Attach(tile, device);
}

void TileWall::ShowInTile(CIDevice* device, int tile, int stream) {
    // With a mainStreamLayout of 4 and stream -1, layout 4 takes the main stream and layout 9 the
    // sub stream.
    const bool main = ChooseStream(stream, layout_, host_.Local().mainStreamLayout) == kMainStream;
    if (!device->StartLiveView(view_.PictureWindow(tile), main))
        Log("StartLiveView failed! device:%s", NameOf(device).c_str());
}

void TileWall::RestartTile(int tile) {
    if (!ValidTile(tile) || !tiles_[tile].current) return;
    // This bypasses StartView, which would find the device already shown and return without
    // starting anything.
    ShowInTile(tiles_[tile].current, tile, -1);
    view_.TileChanged(tile);
}

bool TileWall::StartViewAt(CIDevice* device, int position) {
    if (position == -1) return StartView(device, selected_, -1);
    if (position < 0 || position >= kTileCount) return false;
    return StartView(device, order_[position], -1);
}

void TileWall::StopView(CIDevice* device, bool clearLast) {
    if (!device) return;
    // Sound and talk go off while the tile still holds the device, so that AudioOff and TalkOff
    // can find the tile and refresh its buttons. Both do nothing unless the device is this wall's
    // sound or talk device.
    AudioOff(device);
    TalkOff(device);
    // Read before the stop; it decides only which line is logged.
    const bool recordsViewedStream =
        device->GetRecordStreamMode() == device->GetPlayStreamMode() && device->IsRecording();
    const BOOL stopped = device->StopLiveView();
    if (recordsViewedStream) {
        if (!stopped) Log("StopLiveView failed! device:%s", NameOf(device).c_str());
    } else {
        Log("断开实时预览连接\n");
    }
    const int tile = FindTile(device);
    if (tile >= 0) {
        tiles_[tile].current = nullptr;
        if (clearLast) tiles_[tile].last = nullptr;
        view_.TileChanged(tile);
    } else if (clearLast) {
        const int lastTile = FindTileByLastDevice(device);
        if (lastTile >= 0) tiles_[lastTile].last = nullptr;
    }
}

void TileWall::SwitchStream(int tile, int stream) {
    if (!ValidTile(tile)) return;
    CIDevice* device = tiles_[tile].current;
    if (!device || device->GetViewStreamIndex() == stream) return;
    // The stop clears the tile's current device. Without it StartView would take its already-shown
    // path and the stream would not change.
    StopView(device, false);
    StartView(device, tile, stream);
}

void TileWall::UpdateStreams(bool main) {
    const int stream = main ? kMainStream : kSubStream;
    for (int position = 0; position < ShownPositions(layout_); ++position)
        SwitchStream(order_[position], stream);
}

void TileWall::RestoreAllViews() {
    for (int tile = 0; tile < kTileCount; ++tile) {
        CIDevice* last = tiles_[tile].last;
        if (!last) continue;
        // A tile that still shows its last device is just selected; the others start again on the
        // stream the layout chooses.
        if (tiles_[tile].current == last)
            selected_ = tile;
        else
            StartView(last, tile, -1);
    }
}

void TileWall::ToggleRecord(CIDevice* device, bool wanted, bool automatic) {
    // WallSet::SetRecord calls this for every wall; once the device reports the wanted state, the
    // remaining walls return here.
    if (!device || static_cast<bool>(device->IsRecording()) == wanted) return;
    const int tile = FindTile(device);
    if (!wanted) {
        if (device->StopRecord())
            Log("StopRecord device:%s", NameOf(device).c_str());
        else
            Log("StopRecord failed! device:%s,error : %d", NameOf(device).c_str(),
                static_cast<int>(GetLastError()));
        device->SetManualRecord(0);
        if (tile >= 0) view_.TileButtonsChanged(tile);
        return;
    }
    if (host_.NoRecordDisk()) return;
    const int type = automatic || device->IsScheduleRecording() ? 1 : 9;
    SYSTEMTIME now;
    GetLocalTime(&now);
    const std::wstring path =
        MakeRecordPath(host_.RecordDrive(), type, RecordName(device), device->GetHost(), now);
    if (path.empty()) return;
    // The duration setting is passed on times 60, so 30 becomes 1800.
    if (device->StartRecord(path.c_str(), host_.Soft().recordDuration * 60)) {
        device->SetManualRecord(1);
        if (tile >= 0) view_.TileButtonsChanged(tile);
        Log("StartRecord device:%s", NameOf(device).c_str());
    } else {
        Log("StartRecord failed! ,device:%s,error : %d", NameOf(device).c_str(),
            static_cast<int>(GetLastError()));
    }
}

bool TileWall::Snapshot(CIDevice* device) {
    if (!device) return false;
    SYSTEMTIME now;
    GetLocalTime(&now);
    const std::wstring captureFolder(host_.Soft().captureDir.GetString());
    const std::wstring path = MakeSnapshotPath(captureFolder, device->GetName(), now, GetTickCount());
    if (path.empty() || !device->Snapshot(path.c_str(), 0)) return false;
    const std::wstring dayFolder = SnapshotDayFolder(captureFolder, now);
    // Reached only after a successful snapshot, so a failed one opens no folder.
    if (dayFolder != lastSnapshotFolder_) {
        lastSnapshotFolder_ = dayFolder.substr(0, 255);
        host_.OpenFolder(dayFolder);
    }
    return true;
}

bool TileWall::AudioOn(CIDevice* device) {
    if (!device) return false;
    if (sound_ == device) return true;
    // A wall has one sound device, so the former one is switched off first.
    if (sound_) AudioOff(sound_);
    if (!device->EnableAudio(1)) return false;
    sound_ = device;
    if (const int tile = FindTile(device); tile >= 0) view_.TileButtonsChanged(tile);
    return true;
}

bool TileWall::AudioOff(CIDevice* device) {
    // If the device refuses, sound_ keeps pointing at it and the call can be repeated.
    if (!device || device != sound_ || !device->EnableAudio(0)) return false;
    sound_ = nullptr;
    if (const int tile = FindTile(device); tile >= 0) view_.TileButtonsChanged(tile);
    return true;
}

bool TileWall::TalkOn(CIDevice* device) {
    if (!device) return false;
    // There is no shortcut for the device already talking: asking again switches it off and on.
    if (talk_) TalkOff(talk_);
    CIDevice* nvr = NvrParent(device);
    const int channel = device->GetChannelNum();
    // A recorder's channel is selected before talk is enabled and deselected again if enabling
    // fails; TalkOff goes the opposite way, talk first and then the channel.
    if (nvr && (!nvr->CanTalkOnChannel(channel) || !nvr->SelectTalkChannel(channel, 1))) return false;
    if (!device->EnableTalk(1)) {
        if (nvr) nvr->SelectTalkChannel(channel, 0);
        return false;
    }
    talk_ = device;
    if (const int tile = FindTile(device); tile >= 0) view_.TileButtonsChanged(tile);
    return true;
}

bool TileWall::TalkOff(CIDevice* device) {
    if (!device || device != talk_ || !device->EnableTalk(0)) return false;
    talk_ = nullptr;
    if (CIDevice* nvr = NvrParent(device)) nvr->SelectTalkChannel(device->GetChannelNum(), 0);
    if (const int tile = FindTile(device); tile >= 0) view_.TileButtonsChanged(tile);
    return true;
}

void TileWall::GiveUpTile(int tile) {
    if (!ValidTile(tile)) return;
    CIDevice* device = tiles_[tile].current;
    if (!device) return;
    AudioOff(device);
    TalkOff(device);
    // `last` is kept, so the tile still remembers the device.
    tiles_[tile].current = nullptr;
    view_.TileChanged(tile);
}

void TileWall::ReleaseDevice(const CIDevice* device) {
    if (!device) return;
    if (sound_ == device) sound_ = nullptr;
    if (talk_ == device) talk_ = nullptr;
    for (int tile = 0; tile < kTileCount; ++tile) {
        Tile& slot = tiles_[tile];
        const bool shown = slot.current == device;
        if (shown) slot.current = nullptr;
        if (slot.last == device) slot.last = nullptr;
        // The view is told after both pointers are cleared, so whatever it reads back from this
        // tile no longer leads to the departing device.
        if (shown) view_.TileChanged(tile);
    }
}

void WallSet::Remove(TileWall* wall) { std::erase(walls_, wall); }

WallSet::Place WallSet::FindPlayer(const CIDevice* device) const {
    for (TileWall* wall : walls_)
        if (const int tile = wall->FindTile(device); tile >= 0) return {wall, tile};
    return {};
}

void WallSet::StopView(CIDevice* device, bool clearLast) {
    for (TileWall* wall : walls_) wall->StopView(device, clearLast);
}

void WallSet::SetRecord(CIDevice* device, bool wanted, bool automatic) {
    for (TileWall* wall : walls_) wall->ToggleRecord(device, wanted, automatic);
}

void WallSet::ReleaseDevice(const CIDevice* device) {
    for (TileWall* wall : walls_) wall->ReleaseDevice(device);
}

void WallSet::UpdateStreams(int mainStreamLayout) {
    // With a limit of 4, a wall on layout 4 goes to the main stream and one on layout 9 to the sub
    // stream.
    for (TileWall* wall : walls_) wall->UpdateStreams(wall->Layout() <= mainStreamLayout);
}

void WallSet::RestartView(CIDevice* device, bool view, bool record) {
    if (!device || walls_.empty()) return;
    // Both states are read before the Disconnect calls below, which may change them.
    const bool restartView = view && device->HasViewStream();
    const bool restartRecord = record && device->IsRecording();
    if (!restartView && !restartRecord) return;
    const Place place = FindPlayer(device);
    // A device may record without being shown. The first wall then stands in, since ToggleRecord
    // needs a wall but no tile.
    TileWall& wall = place.wall ? *place.wall : *walls_.front();
    wall.AudioOff(device);
    wall.TalkOff(device);
    device->Disconnect(kMainStream);
    device->Disconnect(kSubStream);
    if (restartView && place.wall) wall.RestartTile(place.tile);
    // ToggleRecord does nothing if the device still reports that it records, so this has to follow
    // the disconnects.
    if (restartRecord) wall.ToggleRecord(device, true, false);
}

}  // namespace liveview
