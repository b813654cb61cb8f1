// The pop-up players through the real library against camsim cameras behind p2pd on loopback:
// live pictures reach the player's picture, Cancel stops the stream at the camera, and a player
// started again on another device stops its first stream rather than leaking it.
#include <gtest/gtest.h>

#include <string>

#include "ostrel_resource.h"
#include "pane_camsim_fixture.h"
#include "pop_player.h"

namespace liveview::test {
namespace {

class PopPlayerCamsimTest : public PaneCamsimTest {
protected:
    void SetUp() override {
        PaneCamsimTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartCameras(2, {"--log-commands"}));
        ASSERT_TRUE(players_.Create(&frame_));
    }
    void TearDown() override {
        for (int i = 0; i < PopPlayerSet::kPlayers; ++i) players_.Player(i).DestroyWindow();
        PaneCamsimTest::TearDown();
    }

    int PicturesIn(CPopPlayer& player) {
        std::lock_guard lock(shownLock_);
        return shown_[player.GetDlgItem(IDC_POP_PLAYER_VIDEO)->m_hWnd].pictures;
    }
    bool PicturesArriveIn(CPopPlayer& player) {
        const int before = PicturesIn(player);
        return RunUntil([&] { return PicturesIn(player) >= before + 3; });
    }
    // Waits for camsim's line of the camera's stream command: video 1 starts it, -1 stops it.
    bool StreamCommand(int cameraIndex, int video) {
        char did[32];
        std::snprintf(did, sizeof did, "LIVE-%06d-CAM", cameraIndex + 1);
        const std::string wanted = "\"video\":" + std::to_string(video);
        bool seen = false;
        return RunUntil([&] {
            while (!seen) {
                const auto line = camsim_->ReadLine(10);
                if (!line) break;
                seen = line->rfind(did, 0) == 0 && line->find("\"pro\":\"stream\"") != std::string::npos &&
                       line->find(wanted) != std::string::npos;
            }
            return seen;
        });
    }

    PopPlayerSet players_{host_};
};

TEST_F(PopPlayerCamsimTest, LivePicturesArriveAndCancelStopsTheStream) {
    CPopPlayer& player = players_.ShowDevice(cameras_[0]->GetID(), true);
    EXPECT_TRUE(player.IsWindowVisible());
    ASSERT_NE(player.Client(), nullptr);
    EXPECT_TRUE(StreamCommand(0, 1));
    EXPECT_TRUE(PicturesArriveIn(player)) << "no live pictures in the player";

    player.SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(player.Client(), nullptr);
    EXPECT_FALSE(player.IsWindowVisible());
    EXPECT_TRUE(StreamCommand(0, -1)) << "the camera still streams";
    // The picture stays still: the first camera plays on in a tile while the player gets nothing.
    const int stopped = PicturesIn(player);
    EXPECT_EQ(DragCameraTo(0, 0), DROPEFFECT_MOVE);
    EXPECT_TRUE(PicturesArrive(0));
    EXPECT_EQ(PicturesIn(player), stopped);
}

TEST_F(PopPlayerCamsimTest, StartingAPlayingPlayerAgainStopsItsFirstStream) {
    CPopPlayer& player = players_.ShowDevice(cameras_[0]->GetID(), true);
    ASSERT_TRUE(StreamCommand(0, 1));
    // Playing: a stream still starting is cut without a word to the camera.
    ASSERT_TRUE(PicturesArriveIn(player));
    player.StartPlay(cameras_[1]->GetID());
    EXPECT_TRUE(StreamCommand(0, -1)) << "the first stream was left running";
    EXPECT_TRUE(StreamCommand(1, 1));
    EXPECT_EQ(player.DeviceId(), cameras_[1]->GetID());
    EXPECT_TRUE(PicturesArriveIn(player));
}

}  // namespace
}  // namespace liveview::test
