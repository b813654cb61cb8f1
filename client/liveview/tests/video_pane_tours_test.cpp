// The tours on the pane's windows (headless backend, virtual clock): timer 5000 of the pane and
// of a touring tile step the tours, the tile menu's tour commands, and tile drags while a tour
// is paused (refused outside the shown group, the group's members following the swap).
#include <gtest/gtest.h>

#include "ostrel_resource.h"
#include "pane_window_fixture.h"
#include "winclock.h"

namespace liveview::test {
namespace {

class PaneToursTest : public PaneWindowTest {
public:
    void SetUp() override {
        PaneWindowTest::SetUp();
        for (int id = 1; id <= 4; ++id) {
            devices_.push_back(std::make_unique<FakeDevice>(id, L"Cam", nullptr));
            host_.devices[id] = devices_.back().get();
        }
    }

    GroupInfo& Group(int group, std::vector<int> members, int delay = 5) {
        GroupInfo& info = host_.groups[group];
        info.members = std::move(members);
        info.PatrolDelay = delay;
        return info;
    }
    // Virtual time passes in steps of a second, the due timers firing on the way.
    void Wait(int ms) {
        for (int passed = 0; passed < ms; passed += 1000) {
            clock_.Advance(1000);
            Pump();
        }
    }
    int ShownAt(int position) {
        const CIDevice* device = pane_.Wall().Current(pane_.Wall().TileAt(position));
        return device ? device->GetID() : 0;
    }
    std::vector<int> Shown(int positions) {
        std::vector<int> ids;
        for (int position = 0; position < positions; ++position) ids.push_back(ShownAt(position));
        return ids;
    }
    void Drag(int from, int to) {
        for (const auto& [position, message] :
             {std::pair{from, WM_LBUTTONDOWN}, std::pair{to, WM_MOUSEMOVE}, std::pair{to, WM_LBUTTONUP}}) {
            const CPoint point = TileRect(position).CenterPoint();
            px::win::InjectMouse(pane_.m_hWnd, point.x, point.y, message);
            Pump();
        }
    }
    void Command(UINT id) { pane_.SendMessage(WM_COMMAND, id, 0); }
    // Stopping a tour leaves its live views on, as the main window's mode switch stops them.
    void ClearWall() {
        for (auto& device : devices_) pane_.Wall().StopView(device.get(), true);
    }

    px::VirtualClock clock_{1000};
    px::ScopedClock clockScope_{clock_};
    std::vector<std::unique_ptr<FakeDevice>> devices_;
};

TEST_F(PaneToursTest, ThePanesTimerStepsTheTourBetweenGroupsWithTheGroupsPeriod) {
    Group(3, {1, 2}, 5).Is_Patrol = 1;
    Group(7, {3}, 8).Is_Patrol = 1;
    host_.playMode = kPlayTourGroups;
    pane_.Tours().Start(kPlayTourGroups);
    EXPECT_EQ(pane_.Tours().CurrentGroup(), 3);
    EXPECT_EQ(Shown(2), (std::vector<int>{1, 2}));
    EXPECT_EQ(host_.groupImages[3], 2);

    Wait(4000);
    EXPECT_EQ(pane_.Tours().CurrentGroup(), 3);
    Wait(1000);
    EXPECT_EQ(pane_.Tours().CurrentGroup(), 7);
    EXPECT_EQ(Shown(2), (std::vector<int>{3, 0}));
    EXPECT_EQ(host_.groupImages[3], 0);
    EXPECT_EQ(host_.groupImages[7], 2);
    // Group 7 dwells 8 s before the tour wraps back to group 3.
    Wait(7000);
    EXPECT_EQ(pane_.Tours().CurrentGroup(), 7);
    Wait(1000);
    EXPECT_EQ(pane_.Tours().CurrentGroup(), 3);

    pane_.Tours().Stop(kPlayTourGroups);
    Wait(10000);
    EXPECT_EQ(pane_.Tours().CurrentGroup(), 3);
    EXPECT_EQ(host_.groupImages[3], 0);
}

TEST_F(PaneToursTest, ATilesTimerStepsItsTourThroughTheGroupsMembers) {
    Group(2, {1, 2, 3}, 5).Field6 = 1;
    devices_[1]->SetConnectState(kConnecting);
    host_.playMode = kPlayTourInGroup;
    pane_.Tours().Start(kPlayTourInGroup);
    const int tile = pane_.Wall().TileAt(0);
    EXPECT_EQ(pane_.Tours().TileTourState(tile), kTileTourRunning);
    EXPECT_EQ(ShownAt(0), 1);
    Wait(5000);
    EXPECT_EQ(pane_.Tours().TileTourIndex(tile), 1);
    EXPECT_EQ(ShownAt(0), 0) << "an offline member leaves the tile empty for one period";
    Wait(5000);
    EXPECT_EQ(ShownAt(0), 3);
    Wait(5000);
    EXPECT_EQ(ShownAt(0), 1);
    pane_.Tours().Stop(kPlayTourInGroup);
    Wait(10000);
    EXPECT_EQ(ShownAt(0), 1);
    EXPECT_EQ(pane_.Tours().TileTourState(tile), kTileTourNone);
}

TEST_F(PaneToursTest, TheTileMenusTourCommandsActInTheirPlayMode) {
    // Between groups the main window pauses every pane and steps the first monitor's tour.
    Group(0, {1}).Is_Patrol = 1;
    Group(1, {2}).Is_Patrol = 1;
    host_.playMode = kPlayTourGroups;
    pane_.Tours().Start(kPlayTourGroups);
    Command(ID_TOUR_PAUSE);
    EXPECT_TRUE(host_.tourPaused);
    Command(ID_TOUR_PAUSE);
    EXPECT_FALSE(host_.tourPaused);
    Command(ID_TOUR_NEXT_GROUP);
    Command(ID_TOUR_PREVIOUS_GROUP);
    EXPECT_EQ(host_.groupSteps, (std::vector<int>{kTourNext, kTourPrevious}));
    pane_.Tours().Stop(kPlayTourGroups);
    ClearWall();

    // Within a group they act on the selected tile's tour alone.
    Group(4, {1, 2, 3}).Field6 = 1;
    host_.playMode = kPlayTourInGroup;
    pane_.Tours().Start(kPlayTourInGroup);
    const int tile = pane_.Selected();
    ASSERT_EQ(pane_.Tours().TileTourState(tile), kTileTourRunning);
    Command(ID_TOUR_PAUSE);
    EXPECT_EQ(pane_.Tours().TileTourState(tile), kTileTourPaused);
    Wait(10000);
    EXPECT_EQ(pane_.Tours().TileTourIndex(tile), 0) << "a paused tour stays";
    Command(ID_TOUR_NEXT_GROUP);
    EXPECT_EQ(pane_.Tours().TileTourIndex(tile), 1);
    Command(ID_TOUR_PREVIOUS_GROUP);
    Command(ID_TOUR_PREVIOUS_GROUP);
    EXPECT_EQ(pane_.Tours().TileTourIndex(tile), 2);
    Command(ID_TOUR_PAUSE);
    EXPECT_EQ(pane_.Tours().TileTourState(tile), kTileTourRunning);
    Wait(5000);
    EXPECT_EQ(pane_.Tours().TileTourIndex(tile), 0);
    EXPECT_FALSE(host_.tourPaused);
}

TEST_F(PaneToursTest, APausedTourBetweenGroupsExchangesJustTheTwoSwappedMembers) {
    // Member 2 is offline: its position shows no device, yet it keeps its place in the group.
    Group(0, {1, 2, 3}).Is_Patrol = 1;
    devices_[1]->SetConnectState(kConnecting);
    host_.playMode = kPlayTourGroups;
    pane_.Tours().Start(kPlayTourGroups);
    host_.tourPaused = true;
    pane_.Tours().Pause(kPlayTourGroups);
    ASSERT_EQ(Shown(3), (std::vector<int>{1, 0, 3}));

    Drag(0, 1);
    EXPECT_EQ(Shown(3), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(host_.groups[0].members, (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(host_.changedGroups, (std::vector<int>{0}));
    // A drop on the dragged tile itself changes nothing.
    Drag(2, 2);
    EXPECT_EQ(host_.groups[0].members, (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(host_.changedGroups.size(), 1u);
}

TEST_F(PaneToursTest, PausedToursRefuseDropsTheirGroupsCannotFollow) {
    struct Case {
        const char* name;
        int playMode;
        int from;
        int to;
        bool swapped;
    };
    const Case cases[] = {
        {"between groups, beyond the members", kPlayTourGroups, 0, 2, false},
        {"between groups, from beyond the members onto one", kPlayTourGroups, 5, 1, true},
        {"within a group, from a paused tile tour", kPlayTourInGroup, 0, 3, false},
        {"within a group, from a tile without a tour", kPlayTourInGroup, 4, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWall();
        host_.groups = {};
        Group(0, {1, 2}).Is_Patrol = 1;
        host_.groups[0].Field6 = 1;
        host_.playMode = c.playMode;
        host_.tourPaused = false;
        pane_.Tours().Start(c.playMode);
        // Within a group the pause acts on the selected tile: the tour's tile at position 0.
        pane_.SelectTile(pane_.Wall().TileAt(0));
        host_.tourPaused = true;
        pane_.Tours().Pause(c.playMode);
        const std::vector<int> members = host_.groups[0].members;
        const int fromTile = pane_.Wall().TileAt(c.from);
        Drag(c.from, c.to);
        EXPECT_EQ(pane_.Wall().TileAt(c.to) == fromTile, c.swapped);
        EXPECT_EQ(host_.groups[0].members, members) << "only swaps of two members rewrite them";
        pane_.Tours().Stop(c.playMode);
    }
    EXPECT_TRUE(host_.changedGroups.empty());
}

}  // namespace
}  // namespace liveview::test
