/*
 * Drives two tile walls that share one WallSet and checks what they ask of the devices. The fake
 * devices append their calls, prefixed by their id, to one common log; a test clears it, acts, and
 * compares the exact order. A tile has a current and a last device, and its position on screen can
 * be swapped with another tile's. The set finds the wall showing a device, which lets one wall
 * take it from the other and routes releases and restarts.
 */
#include "tile_wall.h"

#include <gtest/gtest.h>

#include <memory>

#include "codepage.h"
#include "wall_fixture.h"

namespace liveview {
namespace {

using test::FakeDevice;
using testing::ElementsAre;

class TileWallTest : public testing::Test {
protected:
    // The fixture owns the device and the host gets a plain pointer under the same id. Returned
    // pointers stay valid as the vector grows, since it holds unique_ptrs.
    FakeDevice* AddDevice(int id, const wchar_t* name) {
        devices_.push_back(std::make_unique<FakeDevice>(id, name, &calls_));
        host_.devices[id] = devices_.back().get();
        return devices_.back().get();
    }

    // Declared before the devices so that it outlives them: they are given its address.
    std::vector<std::string> calls_;
    std::vector<std::unique_ptr<FakeDevice>> devices_;
    test::FakeHost host_;
    test::FakeView view0_;
    test::FakeView view1_;
    // Must precede the walls, which receive it in their constructors; members are initialised in
    // order of declaration.
    WallSet walls_;
    TileWall wall0_{host_, view0_, walls_, 0};
    TileWall wall1_{host_, view1_, walls_, 1};
};

TEST_F(TileWallTest, TheLayoutChoosesTheStreamOfANewView) {
    struct Case {
        int layout, requested;
        const char* call;
    };
    // Layout 4 is the limit: up to it a new view takes the main stream, beyond it the sub stream.
    // A request of 0 or 1 overrides this, as 36 with 0 shows.
    const Case cases[] = {{1, -1, "1 start main"}, {4, -1, "1 start main"}, {6, -1, "1 start sub"},
                          {36, -1, "1 start sub"}, {36, 0, "1 start main"}, {1, 1, "1 start sub"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout << " " << c.requested);
        FakeDevice device(1, L"Lobby", &calls_);
        calls_.clear();
        wall1_.SetLayoutCount(c.layout);
        ASSERT_TRUE(wall1_.StartView(&device, 5, c.requested));
        EXPECT_THAT(calls_, ElementsAre(c.call));
        EXPECT_EQ(device.viewWindow, view1_.PictureWindow(5));
        EXPECT_EQ(device.GetMonitorIndex(), 1);
        EXPECT_EQ(wall1_.Current(5), &device);
        EXPECT_EQ(wall1_.Last(5), &device);
        // The device lives for this pass only, so the walls must drop their pointers before it is
        // destroyed. This also empties tile 5 for the next case.
        walls_.ReleaseDevice(&device);
    }
    EXPECT_FALSE(wall0_.StartView(nullptr, 0, -1));
    EXPECT_FALSE(wall0_.StartView(AddDevice(2, L"Gate"), kTileCount, -1));
}

TEST_F(TileWallTest, ADeviceShownInTheWallMovesWithoutReconnecting) {
    FakeDevice* lobby = AddDevice(1, L"Lobby");
    wall0_.StartView(lobby, 0, -1);
    calls_.clear();
    // Tiles 0 and 7 exchange positions instead of handing over the stream. The device gets no
    // call, even though it runs on the sub stream and 0 asks for the main one.
    ASSERT_TRUE(wall0_.StartView(lobby, 7, 0));
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(wall0_.PositionOf(0), 7);
    EXPECT_EQ(wall0_.TileAt(0), 7);
    EXPECT_EQ(wall0_.Selected(), 7);
    EXPECT_THAT(view0_.swapped, ElementsAre(std::pair{0, 7}));
}

TEST_F(TileWallTest, ADeviceTakenFromAnotherWallLeavesItsSoundAndTalkThere) {
    FakeDevice* lobby = AddDevice(1, L"Lobby");
    wall1_.StartView(lobby, 3, -1);
    wall1_.AudioOn(lobby);
    wall1_.TalkOn(lobby);
    calls_.clear();
    wall0_.StartView(lobby, 0, -1);
    // Sound and talk are switched off before the new view starts, so neither runs on in a wall
    // that no longer shows the device.
    EXPECT_THAT(calls_, ElementsAre("1 audio off", "1 talk off", "1 start sub"));
    EXPECT_EQ(wall1_.Current(3), nullptr);
    EXPECT_EQ(wall1_.SoundDevice(), nullptr);
    EXPECT_EQ(wall1_.TalkDevice(), nullptr);
    EXPECT_EQ(walls_.FindPlayer(lobby).wall, &wall0_);
}

TEST_F(TileWallTest, StoppingKeepsOrClearsTheLastDevice) {
    FakeDevice* lobby = AddDevice(1, L"Lobby");
    FakeDevice* gate = AddDevice(2, L"Gate");
    wall0_.StartView(lobby, 2, -1);
    wall0_.AudioOn(lobby);
    wall0_.StartView(gate, 2, -1);  // replaces the lobby, which stays the last device...
    EXPECT_EQ(wall0_.SoundDevice(), nullptr);
    EXPECT_EQ(wall0_.Current(2), gate);
    EXPECT_EQ(wall0_.Last(2), gate);  // ...until the gate is attached

    wall0_.StopView(gate, false);
    EXPECT_EQ(wall0_.Current(2), nullptr);
    EXPECT_EQ(wall0_.Last(2), gate);
    EXPECT_EQ(wall0_.FreePosition(), 0);

    calls_.clear();
    // Tile 2 is the one tile that remembers a device, so a single start is expected.
    wall0_.RestoreAllViews();
    EXPECT_THAT(calls_, ElementsAre("2 start sub"));
    EXPECT_EQ(wall0_.Current(2), gate);

    wall0_.StopView(gate, true);
    EXPECT_EQ(wall0_.Last(2), nullptr);
}

TEST_F(TileWallTest, ReleasingADeviceLeavesNoReferenceInAnyWall) {
    FakeDevice* lobby = AddDevice(1, L"Lobby");
    FakeDevice* gate = AddDevice(2, L"Gate");
    wall0_.StartView(lobby, 0, -1);
    wall0_.StartView(gate, 0, -1);  // lobby now last device of tile 0 only
    wall0_.StartView(lobby, 1, -1);
    wall0_.AudioOn(lobby);
    wall0_.TalkOn(lobby);
    wall1_.StartView(lobby, 4, -1);  // taken to the other wall; tile 1 keeps it as last device
    wall1_.AudioOn(lobby);
    wall1_.TalkOn(lobby);

    calls_.clear();
    // At this point the device is current and last in tile 4 of wall 1, holds that wall's sound
    // and talk, and is still the last device of tile 1 in wall 0. A pointer left in any of these
    // places would dangle once the device is gone.
    walls_.ReleaseDevice(lobby);
    EXPECT_TRUE(calls_.empty());  // the registry stops the device itself
    for (const TileWall* wall : walls_.Walls()) {
        for (int tile = 0; tile < kTileCount; ++tile) {
            EXPECT_NE(wall->Current(tile), lobby) << tile;
            EXPECT_NE(wall->Last(tile), lobby) << tile;
        }
        EXPECT_EQ(wall->SoundDevice(), nullptr);
        EXPECT_EQ(wall->TalkDevice(), nullptr);
    }
    EXPECT_EQ(wall0_.Current(0), gate);
}

TEST_F(TileWallTest, RecordingNamesItsFileAndStopsOnce) {
    FakeDevice* lobby = AddDevice(1, L"Lobby");
    wall0_.StartView(lobby, 0, -1);
    calls_.clear();
    host_.noRecordDisk = true;
    wall0_.ToggleRecord(lobby, true, false);
    EXPECT_TRUE(calls_.empty());

    host_.noRecordDisk = false;
    wall0_.ToggleRecord(lobby, true, false);
    // Ignored, because the device already records; the second stop further down is ignored in the
    // same way.
    wall0_.ToggleRecord(lobby, true, false);
    EXPECT_THAT(calls_, ElementsAre("1 record 1800"));
    EXPECT_TRUE(lobby->recordPath.starts_with(L"D:\\Record\\Manual\\")) << px::ToUtf8(lobby->recordPath);
    EXPECT_NE(lobby->recordPath.find(L"\\Lobby(UID1)_"), std::wstring::npos);
    EXPECT_TRUE(lobby->recordPath.ends_with(L".h265"));
    EXPECT_EQ(lobby->GetManualRecord(), 1);

    wall0_.ToggleRecord(lobby, false, false);
    wall0_.ToggleRecord(lobby, false, false);
    EXPECT_THAT(calls_, ElementsAre("1 record 1800", "1 stop record"));
    EXPECT_EQ(lobby->GetManualRecord(), 0);

    // A duration of 1 reaches the device as 60. The last argument, true, puts the file under Auto
    // instead of Manual.
    host_.soft.recordDuration = 1;
    walls_.SetRecord(lobby, true, true);
    EXPECT_TRUE(lobby->recordPath.starts_with(L"D:\\Record\\Auto\\"));
    EXPECT_EQ(calls_.back(), "1 record 60");
}

TEST_F(TileWallTest, SnapshotsOpenTheDayFolderOncePerWall) {
    FakeDevice* lobby = AddDevice(1, L"Lobby");
    host_.soft.captureDir = L"D:\\Snapshot\\";
    EXPECT_TRUE(wall0_.Snapshot(lobby));
    EXPECT_TRUE(wall0_.Snapshot(lobby));
    // The other wall keeps its own note of the opened folder, so three snapshots open two.
    EXPECT_TRUE(wall1_.Snapshot(lobby));
    ASSERT_EQ(host_.openedFolders.size(), 2u);
    EXPECT_TRUE(host_.openedFolders[0].starts_with(L"D:\\Snapshot\\"));
    EXPECT_TRUE(lobby->snapshotPath.starts_with(host_.openedFolders[0] + L"Lobby_"));

    lobby->snapshotFails = true;
    EXPECT_FALSE(wall0_.Snapshot(lobby));
    host_.soft.captureDir = L"";
    lobby->snapshotFails = false;
    calls_.clear();
    EXPECT_FALSE(wall0_.Snapshot(lobby));
    EXPECT_TRUE(calls_.empty());
}

TEST_F(TileWallTest, StreamUpdatesStopAtTheShownPositions) {
    std::vector<FakeDevice*> cameras;
    for (int id = 1; id <= kTileCount; ++id) cameras.push_back(AddDevice(id, L"Camera"));
    wall0_.SetLayoutCount(36);
    // At layout 36 these views start on the sub stream, so the later switch to main costs each
    // camera a stop and a start.
    for (int position = 0; position < kTileCount; ++position) wall0_.StartViewAt(cameras[position], position);
    wall0_.SetLayoutCount(72);  // 36 positions shown, none beyond
    calls_.clear();
    wall0_.UpdateStreams(true);
    EXPECT_EQ(calls_.size(), 2u * kTileCount);

    wall0_.SetLayoutCount(4);
    calls_.clear();
    walls_.UpdateStreams(4);  // already main: nothing
    EXPECT_TRUE(calls_.empty());
    // The limit drops to 1, which puts layout 4 above it. The four shown cameras restart on the
    // sub stream, and those at hidden positions are left alone.
    walls_.UpdateStreams(1);
    EXPECT_THAT(calls_, ElementsAre("1 stop", "1 start sub", "2 stop", "2 start sub", "3 stop", "3 start sub",
                                    "4 stop", "4 start sub"));
}

TEST_F(TileWallTest, RestartActsInTheWallShowingTheDeviceWithoutRights) {
    FakeDevice* lobby = AddDevice(1, L"Lobby");
    FakeDevice* idle = AddDevice(2, L"Idle");
    wall1_.StartView(lobby, 6, -1);
    wall1_.AudioOn(lobby);
    wall1_.ToggleRecord(lobby, true, false);
    // Even with all rights gone, the restart has to run and show no refusal.
    host_.rights = 0;
    calls_.clear();
    walls_.RestartView(lobby, true, true);
    // Sound goes off and is not resumed, while the recording starts again once the view is back.
    EXPECT_THAT(calls_, ElementsAre("1 audio off", "1 disconnect 0", "1 disconnect 1", "1 start sub",
                                    "1 record 1800"));
    EXPECT_EQ(wall1_.Current(6), lobby);
    EXPECT_EQ(host_.refusalsShown, 0);

    calls_.clear();
    walls_.RestartView(idle, true, true);  // neither viewed nor recording
    EXPECT_TRUE(calls_.empty());
}

}  // namespace
}  // namespace liveview
