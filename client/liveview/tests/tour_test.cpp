/*
 * Runs the tour stepper on a real TileWall with fake devices, host and timers, and checks which
 * member is shown when. In one mode the whole pane moves from group to group; in the other, single
 * tiles each step through the members of one group. Both move on when FakeTourWindows::Advance
 * fires a timer on virtual time, so long dwells pass at once and due times are exact. The call log
 * tells whether a device was started, stopped or just had its picture moved.
 */
#include "tour.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "wall_fixture.h"

namespace liveview {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr int kUnknownId = 999;

// A device that also records where its picture is drawn.
class TourDevice : public test::FakeDevice {
public:
    TourDevice(int id, const wchar_t* name, std::vector<std::string>* calls)
        : FakeDevice(id, name, calls), calls_(calls) {}
    // Logs picture moves apart from stream starts, so a test can tell that a running stream was
    // merely redrawn or, with a null window, hidden.
    BOOL SetViewWindow(HWND window) override {
        calls_->push_back(std::to_string(GetID()) + (window ? " draw" : " hide"));
        viewWindow = window;
        return 1;
    }

private:
    std::vector<std::string>* calls_;
};

// The pane's timers on virtual time: periodic like window timers, restarted when set again.
class FakeTourWindows : public ITourWindows {
public:
    // Setting a timer again overwrites its entry, so the dwell counts afresh from now. Due times
    // therefore reveal whether the stepper restarted a timer or left it alone.
    void StartTourTimer(int tile, int periodMs) override { timers[tile] = {periodMs, now + periodMs}; }
    void StopTourTimer(int tile) override { timers.erase(tile); }
    void SetGroupImage(int record, int image) override { images[record] = image; }
    void LayoutChanged() override { ++layoutChanges; }

    // Fires every timer that falls due within `ms`, in time order.
    void Advance(TourStepper& stepper, long long ms) {
        const long long end = now + ms;
        for (;;) {
            auto next = timers.end();
            // Finds the earliest timer due by the end, anew after each callback because that may
            // add or remove timers. The strict comparison leaves ties to the lower key, so the
            // pane's timer, -1, fires before a tile's.
            for (auto it = timers.begin(); it != timers.end(); ++it)
                if (it->second.due <= end && (next == timers.end() || it->second.due < next->second.due))
                    next = it;
            if (next == timers.end()) break;
            const int tile = next->first;
            // The clock moves to the tick itself, so a timer restarted in the callback counts from
            // there and not from the end of the jump.
            now = next->second.due;
            // Has to come before the callback, which may stop the timer and so invalidate the
            // iterator. Periods must be above 0, or the entry could stay due and the loop would
            // not end.
            next->second.due += next->second.period;
            if (tile < 0)
                stepper.OnPaneTimer();
            else
                stepper.OnTileTimer(tile);
        }
        now = end;
    }

    struct Timer {
        int period;
        long long due;
    };
    long long now = 0;
    std::map<int, Timer> timers;
    std::map<int, int> images;
    int layoutChanges = 0;
};

class TourTest : public testing::Test {
protected:
    TourDevice* AddDevice(int id, ConnectState state = kOnline) {
        devices_.push_back(std::make_unique<TourDevice>(id, L"Cam", &calls_));
        devices_.back()->SetConnectState(state);
        host_.devices[id] = devices_.back().get();
        return devices_.back().get();
    }
    // Returns the group so that a test can set further fields in the same statement. The stepper
    // sees such changes although it was built earlier, because it works on this very array.
    GroupInfo& Group(int group, std::vector<int> members, int delay = 10) {
        groups_[group].members = std::move(members);
        groups_[group].PatrolDelay = delay;
        return groups_[group];
    }
    // The id each of the first positions shows (0 for none).
    std::vector<int> Shown(int positions) const {
        // Goes through TileAt, because a tile's number and its position differ once tiles have
        // been swapped.
        std::vector<int> ids;
        for (int position = 0; position < positions; ++position) {
            const CIDevice* device = wall_.Current(wall_.TileAt(position));
            ids.push_back(device ? device->GetID() : 0);
        }
        return ids;
    }
    int ShownIn(int tile) const { return wall_.Current(tile) ? wall_.Current(tile)->GetID() : 0; }

    std::vector<std::string> calls_;
    std::vector<std::unique_ptr<TourDevice>> devices_;
    test::FakeHost host_;
    test::FakeView view_;
    WallSet walls_;
    // The wall has index 1, so the image of group g is expected at record 10 + g.
    TileWall wall_{host_, view_, walls_, 1};
    std::array<GroupInfo, kGroupsPerMonitor> groups_{};
    FakeTourWindows windows_;
    TourStepper stepper_{host_, wall_, windows_, groups_};
};

TEST_F(TourTest, TheDwellTimeIsNeverBelowFiveSeconds) {
    // Delays are seconds and the result is milliseconds, with 5 seconds as the lower bound: 4
    // gives 5000, 12 gives 12000.
    const std::pair<int, int> cases[] = {{0, 5000}, {-3, 5000}, {4, 5000}, {5, 5000}, {12, 12000}};
    for (const auto& [delay, period] : cases) {
        GroupInfo group;
        group.PatrolDelay = delay;
        EXPECT_EQ(TourPeriodMs(group), period) << delay;
    }
}

TEST_F(TourTest, TheTourBetweenGroupsWrapsOverTheGroupsThatTakePart) {
    Group(3, {}, 12).Is_Patrol = 1;
    Group(7, {}, 3).Is_Patrol = 1;
    stepper_.Start(kPlayTourGroups);
    EXPECT_EQ(stepper_.CurrentGroup(), 3);
    EXPECT_EQ(windows_.timers.at(-1).period, 12000);
    EXPECT_EQ(windows_.images[13], kGroupImageToured);

    struct Step {
        int direction, group, result, period;
    };
    // With 3 and 7 taking part, both directions wrap: next gives 7 and 3, previous gives 7 and 3
    // again. Group 5 is not in the tour, 10 is out of range and 5 is no direction; these return -1
    // and leave group 7 and its period in place.
    const Step steps[] = {{kTourNext, 0, 7, 5000},      {kTourNext, 0, 3, 12000}, {kTourPrevious, 0, 7, 5000},
                          {kTourPrevious, 0, 3, 12000}, {kTourGiven, 7, 7, 5000}, {kTourGiven, 5, -1, 5000},
                          {kTourGiven, 10, -1, 5000},   {5, 0, -1, 5000}};
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.direction << " " << step.group);
        EXPECT_EQ(stepper_.TourGroup(step.direction, step.group), step.result);
        EXPECT_EQ(windows_.timers.at(-1).period, step.period);
        const int shown = stepper_.CurrentGroup();
        EXPECT_EQ(windows_.images[10 + shown], kGroupImageToured);
        EXPECT_EQ(windows_.images[10 + (shown == 3 ? 7 : 3)], kGroupImageIdle);
    }

    stepper_.Stop(kPlayTourGroups);
    EXPECT_THAT(windows_.timers, IsEmpty());
    EXPECT_EQ(windows_.images[17], kGroupImageIdle);
}

TEST_F(TourTest, ASingleGroupKeepsItsRhythmAndNoGroupStartsNothing) {
    stepper_.Start(kPlayTourGroups);
    EXPECT_EQ(stepper_.CurrentGroup(), -1);
    EXPECT_THAT(windows_.timers, IsEmpty());
    EXPECT_EQ(stepper_.TourGroup(kTourNext), -1);

    Group(4, {}, 10).Is_Patrol = 1;
    stepper_.Start(kPlayTourGroups);
    windows_.Advance(stepper_, 4000);
    EXPECT_EQ(stepper_.TourGroup(kTourNext), 4);
    EXPECT_EQ(stepper_.TourGroup(kTourPrevious), 4);
    // Both steps at 4000 ms lead back to group 4 and leave the timer due at 10000; a restart would
    // have moved it to 14000.
    EXPECT_EQ(windows_.timers.at(-1).due, 10000);
}

TEST_F(TourTest, EachTickShowsTheNextGroupsOnlineMembersInPlace) {
    TourDevice* a = AddDevice(1);
    AddDevice(2, kConnecting);
    AddDevice(3);
    AddDevice(4);
    GroupInfo& first = Group(3, {1, 2, 3}, 10);
    first.Is_Patrol = 1;
    first.Layout = 4;
    // A delay of 2 is raised to 5 seconds. Members keep the position of their index, so the
    // unknown id leaves position 1 empty and device 1 moves to position 2.
    Group(7, {4, kUnknownId, 1}, 2).Is_Patrol = 1;

    stepper_.Start(kPlayTourGroups);
    EXPECT_EQ(wall_.Layout(), 4);
    EXPECT_THAT(Shown(4), ElementsAre(1, 0, 3, 0));

    calls_.clear();
    windows_.Advance(stepper_, 10000);
    EXPECT_EQ(stepper_.CurrentGroup(), 7);
    EXPECT_EQ(wall_.Layout(), 4);  // the group's layout 0 keeps the pane's
    EXPECT_THAT(Shown(4), ElementsAre(4, 0, 1, 0));
    // The devices let go keep their streams; one already viewed only moves its picture.
    EXPECT_THAT(calls_, ElementsAre("1 hide", "3 hide", "4 start main", "1 draw"));
    EXPECT_EQ(a->viewWindow, view_.PictureWindow(wall_.TileAt(2)));

    // The second dwell runs from 10000 to 15000: at 14999 the group still stands, and one
    // millisecond later the tour wraps to group 3.
    windows_.Advance(stepper_, 4999);
    EXPECT_EQ(stepper_.CurrentGroup(), 7);
    windows_.Advance(stepper_, 1);
    EXPECT_EQ(stepper_.CurrentGroup(), 3);
    EXPECT_THAT(Shown(4), ElementsAre(1, 0, 3, 0));
}

TEST_F(TourTest, AGroupLayoutIsTakenOnlyWhenThePaneOffersIt) {
    const std::pair<int, int> cases[] = {{0, 9}, {7, 9},   {-4, 9}, {100, 9},
                                         {9, 9}, {16, 16}, {1, 1},  {72, 72}};
    for (const auto& [layout, expected] : cases) {
        SCOPED_TRACE(layout);
        // Reset in each pass, so that a final 9 means the layout stayed. A group layout of 9 is no
        // change and is not reported.
        wall_.SetLayoutCount(9);
        windows_.layoutChanges = 0;
        Group(0, {}).Layout = layout;
        stepper_.OpenGroupDevices(0);
        EXPECT_EQ(wall_.Layout(), expected);
        EXPECT_EQ(windows_.layoutChanges, expected == 9 ? 0 : 1);
    }
}

TEST_F(TourTest, OpeningAGroupInFreeModeFillsFreeTilesAndKeepsTheWall) {
    for (const int id : {1, 2, 3, 4, 5}) AddDevice(id);
    wall_.StartView(host_.devices[2], wall_.TileAt(1), -1);
    wall_.StartView(host_.devices[5], wall_.TileAt(3), -1);
    Group(4, {1, 2, kUnknownId, 3, 4}).Layout = 16;
    // Device 1 takes position 0, 2 stays at position 1, the unknown id uses up no tile, 3 takes
    // position 2, and 4 passes the occupied position 3 to reach position 4.
    stepper_.OpenGroup(4);
    EXPECT_EQ(wall_.Layout(), 16);
    EXPECT_THAT(Shown(6), ElementsAre(1, 2, 3, 5, 4, 0)) << "2 and 5 stay; the others take the free tiles";

    // Members already live are not opened twice; a group of unknown ids opens nothing.
    stepper_.OpenGroup(4);
    Group(5, {kUnknownId}).Layout = 0;
    stepper_.OpenGroup(5);
    stepper_.OpenGroup(kGroupsPerMonitor);
    EXPECT_THAT(Shown(6), ElementsAre(1, 2, 3, 5, 4, 0));
    EXPECT_EQ(wall_.Layout(), 16);
}

TEST_F(TourTest, PausingTheTourBetweenGroupsHoldsTheGroupUntilResumed) {
    Group(1, {}, 8).Is_Patrol = 1;
    Group(2, {}, 6).Is_Patrol = 1;
    stepper_.Start(kPlayTourGroups);
    windows_.Advance(stepper_, 3000);
    stepper_.Pause(kPlayTourGroups);
    // The test keeps the host's flag in line with Pause and Resume by hand.
    host_.tourPaused = true;
    windows_.Advance(stepper_, 60000);
    EXPECT_EQ(stepper_.CurrentGroup(), 1);

    // Stepping by hand while paused starts no timer.
    EXPECT_EQ(stepper_.TourGroup(kTourNext), 2);
    EXPECT_THAT(windows_.timers, IsEmpty());

    host_.tourPaused = false;
    stepper_.Resume(kPlayTourGroups);
    // Resuming gives group 2 its full 6 seconds, not what was left of an earlier dwell.
    windows_.Advance(stepper_, 5999);
    EXPECT_EQ(stepper_.CurrentGroup(), 2);
    windows_.Advance(stepper_, 1);
    EXPECT_EQ(stepper_.CurrentGroup(), 1);
}

TEST_F(TourTest, ATileTourStepsPastUnknownAndOfflineMembers) {
    AddDevice(1);
    AddDevice(2, kLoginFailed);
    AddDevice(3);
    Group(0, {1, kUnknownId, 2, 3}, 0).Field6 = 1;
    stepper_.Start(kPlayTourInGroup);
    const int tile = wall_.TileAt(0);
    EXPECT_EQ(stepper_.TileTourGroup(tile), 0);
    EXPECT_EQ(stepper_.TileTourState(tile), kTileTourRunning);

    struct Tick {
        int index, shown;
    };
    // Ticks move one member at a time and skip none: the unknown id and the device with the failed
    // login each leave the tile empty for a full 5 seconds. After index 3 the tour returns to 0.
    const Tick ticks[] = {{0, 1}, {1, 0}, {2, 0}, {3, 3}, {0, 1}, {1, 0}};
    for (const Tick& tick : ticks) {
        SCOPED_TRACE(windows_.now);
        EXPECT_EQ(stepper_.TileTourIndex(tile), tick.index);
        EXPECT_EQ(ShownIn(tile), tick.shown);
        EXPECT_EQ(windows_.timers.at(tile).period, 5000);
        windows_.Advance(stepper_, 5000);
    }
}

TEST_F(TourTest, ATileTourShowsItsMembersOnTheMainStream) {
    TourDevice* sub = AddDevice(1);
    TourDevice* main = AddDevice(2);
    AddDevice(3);
    wall_.SetLayoutCount(16);  // a new view would take the sub stream
    // Both devices already stream, but without a window. The first must stop and start again to
    // reach the main stream; the second, started with 1, is on it and just gets drawn.
    sub->StartLiveView(0, 0);
    main->StartLiveView(0, 1);
    Group(0, {1, 2, 3});
    const int tile = wall_.TileAt(5);
    calls_.clear();

    stepper_.StartTileTour(tile, 0);
    stepper_.TourStep(tile, kTourNext);
    stepper_.TourStep(tile, kTourNext);
    EXPECT_THAT(calls_, ElementsAre("1 stop", "1 start main", "1 hide", "2 draw", "2 hide", "3 start main"));
    EXPECT_EQ(ShownIn(tile), 3);
    // The step past device 2 took its window away but sent no stop, so its stream runs on.
    EXPECT_EQ(main->viewWindow, HWND{0});
}

TEST_F(TourTest, ADeviceLetGoByAStepLosesThePanesSoundAndTalk) {
    TourDevice* first = AddDevice(1);
    AddDevice(2);
    Group(0, {1, 2});
    const int tile = wall_.TileAt(0);
    stepper_.StartTileTour(tile, 0);
    wall_.AudioOn(first);
    wall_.TalkOn(first);
    calls_.clear();
    // One tick falls in this span. The device loses its window, then sound and talk, and after
    // that the next member starts.
    windows_.Advance(stepper_, 10000);
    EXPECT_THAT(calls_, ElementsAre("1 hide", "1 audio off", "1 talk off", "2 start main"));
    EXPECT_EQ(wall_.SoundDevice(), nullptr);
    EXPECT_EQ(wall_.TalkDevice(), nullptr);
}

TEST_F(TourTest, TileStepsWrapBothWaysAndBackwardFirstGoesToTheLast) {
    Group(0, {});
    const int tile = wall_.TileAt(0);
    // An empty group gives -1, yet the tile stays assigned to group 0, so the steps below work
    // without another start. From there a step back goes to the last member, index 2.
    EXPECT_EQ(stepper_.StartTileTour(tile, 0), -1);  // nothing to show yet
    Group(0, {1, 2, 3});
    for (int id : {1, 2, 3}) AddDevice(id);

    struct Step {
        int direction, index;
    };
    const Step steps[] = {{kTourPrevious, 2}, {kTourPrevious, 1}, {kTourNext, 2},
                          {kTourNext, 0},     {kTourPrevious, 2}, {kTourGiven, 2}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.direction);
        EXPECT_EQ(stepper_.TourStep(tile, step.direction), step.index);
        EXPECT_EQ(ShownIn(tile), step.index + 1);
    }
    calls_.clear();
    // The tile already shows this member, so asking for it again reaches no device.
    stepper_.TourStep(tile, kTourGiven);
    EXPECT_THAT(calls_, IsEmpty());
    EXPECT_EQ(stepper_.TourStep(tile, 3), -1);
    EXPECT_EQ(stepper_.TourStep(wall_.TileAt(1), kTourNext), -1);  // a tile without a tour
}

TEST_F(TourTest, EachGroupTourTakesItsOwnEmptyTile) {
    AddDevice(1);
    AddDevice(2, kConnecting);
    AddDevice(3);
    AddDevice(5);
    AddDevice(9);
    // The device added last, 9, holds position 2, so the third tour has to move on to position 3.
    wall_.StartViewAt(devices_.back().get(), 2);  // position 2 is taken before the tour
    Group(0, {1}).Field6 = 1;
    Group(1, {2, 1}).Field6 = 1;  // offline first member: its tile stays empty but is still its
    Group(3, {3}).Field6 = 1;
    Group(6, {5}).Field6 = 1;
    Group(8, {3});
    stepper_.Start(kPlayTourInGroup);

    const std::pair<int, int> placed[] = {{0, 0}, {1, 1}, {3, 3}, {4, 6}};
    for (const auto& [position, group] : placed) {
        SCOPED_TRACE(position);
        EXPECT_EQ(stepper_.TileTourGroup(wall_.TileAt(position)), group);
        EXPECT_EQ(windows_.images[10 + group], kGroupImageToured);
    }
    EXPECT_EQ(stepper_.TileTourState(wall_.TileAt(2)), kTileTourNone);
    // Group 8 does not have Field6 set, so it gets no tile and its image is never written.
    EXPECT_EQ(windows_.images.count(18), 0u);
    EXPECT_THAT(Shown(5), ElementsAre(1, 0, 9, 3, 5));

    stepper_.Stop(kPlayTourInGroup);
    EXPECT_THAT(windows_.timers, IsEmpty());
    for (int tile = 0; tile < kTileCount; ++tile) {
        EXPECT_EQ(stepper_.TileTourState(tile), kTileTourNone);
        EXPECT_EQ(stepper_.TileTourIndex(tile), -1);
    }
    for (int group = 0; group < kGroupsPerMonitor; ++group)
        EXPECT_EQ(windows_.images[10 + group], kGroupImageIdle);
    EXPECT_THAT(Shown(5), ElementsAre(1, 0, 9, 3, 5));  // stopping leaves the views on
}

TEST_F(TourTest, PausingATileTourActsOnThatTileAlone) {
    for (int id : {1, 2}) AddDevice(id);
    Group(0, {1, 2}).Field6 = 1;
    Group(1, {2, 1}).Field6 = 1;
    stepper_.Start(kPlayTourInGroup);
    const int first = wall_.TileAt(0);
    const int second = wall_.TileAt(1);
    // Pause and Resume take no tile in this mode; they act on the selected one.
    wall_.Select(first);
    stepper_.Pause(kPlayTourInGroup);
    EXPECT_EQ(stepper_.TileTourState(first), kTileTourPaused);
    windows_.Advance(stepper_, 10000);
    EXPECT_EQ(stepper_.TileTourIndex(first), 0);
    EXPECT_EQ(stepper_.TileTourIndex(second), 1);

    stepper_.TourStep(first, kTourNext);  // a step by hand while paused keeps it paused
    EXPECT_EQ(windows_.timers.count(first), 0u);
    stepper_.Resume(kPlayTourInGroup);
    EXPECT_EQ(stepper_.TileTourState(first), kTileTourRunning);
    // Resuming starts a full dwell of 10 seconds from the present moment.
    EXPECT_EQ(windows_.timers.at(first).due, windows_.now + 10000);

    stepper_.TogglePauseTile(wall_.TileAt(7));  // no tour there: nothing happens
    EXPECT_EQ(stepper_.TileTourState(wall_.TileAt(7)), kTileTourNone);
    EXPECT_EQ(windows_.timers.count(wall_.TileAt(7)), 0u);
}

TEST(SwapTourMembersTest, OnlyTheTwoSwappedMembersChangePlacesInTheTourBetweenGroups) {
    struct Case {
        int mode, a, b;
        std::vector<int> members;
        bool changed;
    };
    // Both indices must lie in 0 to 2 and differ, and the mode must be the tour between groups.
    // Otherwise the members stay as they are and the result is false.
    const Case cases[] = {
        {kPlayTourGroups, 0, 2, {30, 20, 10}, true},   {kPlayTourGroups, 2, 1, {10, 30, 20}, true},
        {kPlayTourGroups, 1, 3, {10, 20, 30}, false},  {kPlayTourGroups, 5, 0, {10, 20, 30}, false},
        {kPlayTourGroups, -1, 0, {10, 20, 30}, false}, {kPlayTourGroups, 1, 1, {10, 20, 30}, false},
        {kPlayTourInGroup, 0, 2, {10, 20, 30}, false}, {kPlayFree, 0, 2, {10, 20, 30}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.a << " " << c.b);
        GroupInfo group;
        group.members = {10, 20, 30};
        EXPECT_EQ(SwapTourMembers(group, c.mode, c.a, c.b), c.changed);
        EXPECT_EQ(group.members, c.members);
    }
}

}  // namespace
}  // namespace liveview
