/*
 * Runs two kinds of timed tour over the monitor's groups: one that refills the whole pane group by
 * group, and separate ones that step through a group's members inside single tiles. TourGroup and
 * TourStep do the advancing and restart the period themselves, while currentGroup_ and tileTours_
 * hold where each tour stands. Timer -1 belongs to the group tour, and a tile's number to its own
 * tour. Devices leave a tile through LetGo with their stream running, so the next tile can take it
 * over without reconnecting.
 */
#include "tour.h"

#include <algorithm>
#include <utility>

#include "tile_geometry.h"

namespace liveview {

namespace {

bool IsOfferedLayout(int count) {
    return std::find(kOfferedLayouts.begin(), kOfferedLayouts.end(), count) != kOfferedLayouts.end();
}

bool IsOnline(const CIDevice* device) { return device && device->GetConnectState() == kOnline; }

}  // namespace

// A delay below kMinTourSeconds is raised to it before the conversion to milliseconds.
int TourPeriodMs(const GroupInfo& group) { return std::max(group.PatrolDelay, kMinTourSeconds) * 1000; }

TourStepper::TourStepper(ILiveViewHost& host, TileWall& wall, ITourWindows& windows,
                         std::span<GroupInfo, kGroupsPerMonitor> groups)
    : host_(host), wall_(wall), windows_(windows), groups_(groups) {}

void TourStepper::Start(int mode) {
    if (mode == kPlayTourGroups) StartGroupTour();
    if (mode == kPlayTourInGroup) StartTileTours();
}

void TourStepper::StartGroupTour() {
    const auto first =
        std::find_if(groups_.begin(), groups_.end(), [](const GroupInfo& g) { return g.Is_Patrol; });
    // Without a group marked for the tour, neither the pane nor the timer is touched.
    if (first == groups_.end()) return;
    currentGroup_ = static_cast<int>(first - groups_.begin());
    windows_.SetGroupImage(Record(currentGroup_), kGroupImageToured);
    OpenGroupDevices(currentGroup_);
    windows_.StartTourTimer(-1, TourPeriodMs(*first));
}

void TourStepper::StartTileTours() {
    // The cursor moves past each chosen tile, so a tour whose first member is offline (its tile
    // stays empty) still keeps its tile from the next group.
    int cursor = 0;
    for (int group = 0; group < kGroupsPerMonitor; ++group) {
        if (!groups_[group].Field6) continue;
        const int position = wall_.FreePosition(cursor);
        // Groups left over when no free position remains get no tour.
        if (position < 0) break;
        cursor = position + 1;
        StartTileTour(wall_.TileAt(position), group);
        windows_.SetGroupImage(Record(group), kGroupImageToured);
    }
}

void TourStepper::Stop(int mode) {
    if (mode == kPlayTourGroups) {
        windows_.StopTourTimer(-1);
        // currentGroup_ is kept, so a later step with TourGroup goes on from this group.
        if (currentGroup_ >= 0) windows_.SetGroupImage(Record(currentGroup_), kGroupImageIdle);
        return;
    }
    if (mode != kPlayTourInGroup) return;
    for (int tile = 0; tile < kTileCount; ++tile) {
        if (tileTours_[tile].state == kTileTourNone) continue;
        windows_.StopTourTimer(tile);
        // Resetting the record also forgets group and index, so TourStep does nothing for this
        // tile until a new tour starts. The tile keeps the device it shows.
        tileTours_[tile] = TileTour{};
    }
    for (int group = 0; group < kGroupsPerMonitor; ++group)
        windows_.SetGroupImage(Record(group), kGroupImageIdle);
}

void TourStepper::Pause(int mode) {
    if (mode == kPlayTourGroups) windows_.StopTourTimer(-1);
    // In this mode pausing concerns the selected tile alone; the other tiles' tours run on.
    if (mode == kPlayTourInGroup && TileTourState(wall_.Selected()) == kTileTourRunning)
        TogglePauseTile(wall_.Selected());
}

void TourStepper::Resume(int mode) {
    // The group gets a full period again, not the rest of the interrupted one.
    if (mode == kPlayTourGroups && currentGroup_ >= 0 && currentGroup_ < kGroupsPerMonitor)
        windows_.StartTourTimer(-1, TourPeriodMs(groups_[currentGroup_]));
    if (mode == kPlayTourInGroup && TileTourState(wall_.Selected()) == kTileTourPaused)
        TogglePauseTile(wall_.Selected());
}

void TourStepper::TogglePauseTile(int tile) {
    if (!ValidTile(tile)) return;
    TileTour& tour = tileTours_[tile];
    if (tour.state == kTileTourRunning) {
        windows_.StopTourTimer(tile);
        tour.state = kTileTourPaused;
    } else if (tour.state == kTileTourPaused) {
        // The group index needs no check: a state other than none is set only by StartTileTour,
        // which has checked it.
        windows_.StartTourTimer(tile, TourPeriodMs(groups_[tour.group]));
        tour.state = kTileTourRunning;
    }
}

int TourStepper::TourGroup(int direction, int group) {
    int next = -1;
    if (direction == kTourGiven) {
        if (group < 0 || group >= kGroupsPerMonitor || !groups_[group].Is_Patrol) return -1;
        next = group;
    } else if (direction == kTourNext || direction == kTourPrevious) {
        // Adding kGroupsPerMonitor - 1 modulo kGroupsPerMonitor is one step back without a
        // negative operand. With 8 groups, for example, going back from 0 gives (0 + 7) % 8 = 7.
        const int step = direction == kTourNext ? 1 : kGroupsPerMonitor - 1;
        // Before any group is current, the start value is chosen so that the first step lands on
        // group 0 going forward and on the last group going backward.
        int candidate =
            currentGroup_ >= 0 ? currentGroup_ : (direction == kTourNext ? kGroupsPerMonitor - 1 : 0);
        // The last try comes back to the starting group, so a sole toured group finds itself and
        // the check below leaves its pictures alone.
        for (int tries = 0; tries < kGroupsPerMonitor && next < 0; ++tries) {
            candidate = (candidate + step) % kGroupsPerMonitor;
            if (groups_[candidate].Is_Patrol) next = candidate;
        }
    }
    if (next < 0) return -1;
    if (next == currentGroup_) return currentGroup_;

    OpenGroupDevices(next);
    // While the tour is paused, a step by hand opens the group but leaves the timer stopped.
    if (!host_.TourPaused()) windows_.StartTourTimer(-1, TourPeriodMs(groups_[next]));
    if (currentGroup_ >= 0) windows_.SetGroupImage(Record(currentGroup_), kGroupImageIdle);
    windows_.SetGroupImage(Record(next), kGroupImageToured);
    // Set last, because the image of the group being left is still needed above.
    currentGroup_ = next;
    return next;
}

void TourStepper::OpenGroupDevices(int group) {
    if (group < 0 || group >= kGroupsPerMonitor) return;
    const GroupInfo& info = groups_[group];
    // The layout comes first because StartView with stream -1 chooses the stream by the wall's
    // layout.
    ApplyGroupLayout(info);
    // All tiles are emptied before any is filled, so a device that is in both groups can move to
    // its new tile with its stream running.
    for (int tile = 0; tile < kTileCount; ++tile) LetGo(tile);
    const int shown = std::min(static_cast<int>(info.members.size()), kTileCount);
    for (int position = 0; position < shown; ++position) {
        CIDevice* device = host_.FindDevice(info.members[position]);
        // Position and member index stay paired: if member 1 is offline, position 1 stays empty
        // and member 2 still goes to position 2.
        if (!IsOnline(device)) continue;
        const int tile = wall_.TileAt(position);
        if (device->HasViewStream())
            wall_.TakeRunningView(device, tile);
        else
            wall_.StartView(device, tile, -1);
    }
}

void TourStepper::ApplyGroupLayout(const GroupInfo& group) {
    // SetLayoutCount stores any number unchecked, so a group with a count that is not offered
    // keeps the present layout.
    if (!IsOfferedLayout(group.Layout) || group.Layout == wall_.Layout()) return;
    wall_.SetLayoutCount(group.Layout);
    windows_.LayoutChanged();
}

void TourStepper::OpenGroup(int group) {
    if (group < 0 || group >= kGroupsPerMonitor) return;
    const GroupInfo& info = groups_[group];
    ApplyGroupLayout(info);
    // Each member looks for a free tile from the one the member before it took on.
    int position = 0;
    for (const int id : info.members) {
        CIDevice* device = host_.FindDevice(id);
        // Unlike OpenGroupDevices, this adds to what the pane shows: running views stay where they
        // are and are not opened twice.
        if (!device || device->HasViewStream()) continue;
        position = wall_.FreePosition(position);
        if (position < 0) return;
        wall_.StartView(device, wall_.TileAt(position), -1);
    }
}

int TourStepper::StartTileTour(int tile, int group) {
    if (!ValidTile(tile) || group < 0 || group >= kGroupsPerMonitor) return -1;
    TileTour& tour = tileTours_[tile];
    tour = TileTour{kTileTourPaused, group, -1};  // not yet running: the step starts no timer
    const int index = TourStep(tile, kTourNext);
    // Started here even if the step found no member to show, so a group that is empty now is tried
    // again later.
    windows_.StartTourTimer(tile, TourPeriodMs(groups_[group]));
    tour.state = kTileTourRunning;
    return index;
}

int TourStepper::TourStep(int tile, int direction) {
    if (!ValidTile(tile) || direction < kTourPrevious || direction > kTourGiven) return -1;
    TileTour& tour = tileTours_[tile];
    if (tour.group < 0) return -1;
    const GroupInfo& info = groups_[tour.group];
    const int count = static_cast<int>(info.members.size());
    if (count == 0) return -1;
    // Members may have been removed since the last step.
    const int current = tour.index < count ? tour.index : -1;
    int next = current;
    // With three members, index 2 goes on to 0. If the index was 4 before members were removed,
    // `current` is -1 and the tour also goes on with 0.
    if (direction == kTourNext) next = (current + 1) % count;
    // Backward before the first step goes to the last member.
    if (direction == kTourPrevious) next = current <= 0 ? count - 1 : current - 1;
    // A group with one member comes back to the same index; its picture stays and the timer is not
    // started again.
    if (next == tour.index) return next;

    LetGo(tile);
    // An unknown member leaves the tile empty for one period like an offline one, so the tour
    // moves on instead of stalling on it.
    CIDevice* device = host_.FindDevice(info.members[next]);
    if (IsOnline(device)) ShowOnMainStream(device, tile);
    // A paused tour steps by hand without starting its timer.
    if (tour.state == kTileTourRunning) windows_.StartTourTimer(tile, TourPeriodMs(info));
    tour.index = next;
    return next;
}

void TourStepper::ShowOnMainStream(CIDevice* device, int tile) {
    // A running main stream is only pointed at this tile, which avoids a reconnection.
    if (device->HasViewStream() && device->GetViewStreamIndex() == kMainStream) {
        wall_.TakeRunningView(device, tile);
        return;
    }
    // A sub stream has to be stopped first; if this wall showed the device, StartView would
    // otherwise just swap tiles and keep the sub stream.
    if (device->HasViewStream()) wall_.StopView(device, false);
    wall_.StartView(device, tile, kMainStream);
}

void TourStepper::LetGo(int tile) {
    CIDevice* device = wall_.Current(tile);
    if (!device) return;
    // The device is detached from the picture window first, as GiveUpTile makes the tile forget
    // it.
    device->SetViewWindow(0);
    wall_.GiveUpTile(tile);
}

bool SwapTourMembers(GroupInfo& group, int playMode, int positionA, int positionB) {
    const int count = static_cast<int>(group.members.size());
    const auto isMember = [count](int position) { return position >= 0 && position < count; };
    // Positions serve directly as member indices, which matches how OpenGroupDevices fills the
    // pane. An empty position beyond the last member cannot take part in a swap.
    if (playMode != kPlayTourGroups || positionA == positionB || !isMember(positionA) || !isMember(positionB))
        return false;
    std::swap(group.members[positionA], group.members[positionB]);
    return true;
}

}  // namespace liveview
