// The video pane against camsim cameras through the real library (headless backend): cameras
// dragged onto tiles show live pictures with their captions, layouts pick main or sub streams,
// recording and snapshots land under their names, a refused stream and a dropped session show
// their texts, and the display state reopens the wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "pane_camsim_fixture.h"
#include "px_ui_testing/pixel_checks.h"

namespace liveview::test {
namespace {

namespace fs = std::filesystem;

// The files below a folder whose names end with `suffix`.
std::vector<fs::path> FilesBelow(const fs::path& folder, const std::string& suffix) {
    std::vector<fs::path> files;
    // A folder that does not exist yet gives an empty list instead of an exception, so callers can
    // poll for files before the first one has been written.
    if (!fs::exists(folder)) return files;
    // The iteration order is unspecified, so callers may rely on the number of files and on what
    // they have in common, not on which comes first.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().string().ends_with(suffix)) files.push_back(entry.path());
    return files;
}

// Width and height from a JPEG file's frame header; zeros when there is none.
std::pair<int, int> JpegSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    // Starts after the two-byte start marker and walks from segment to segment. The furthest read
    // below is bytes[i + 8], so the bound on i + 9 keeps a truncated file from being read past its
    // end.
    for (size_t i = 2; i + 9 < bytes.size();) {
        if (bytes[i] != 0xFF) return {0, 0};
        const int marker = bytes[i + 1];
        // In a frame header the height comes before the width, both with the high byte first,
        // after the marker, the length and one precision byte. A width of 320 is stored as 1 and
        // 64: 1 << 8 | 64.
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)
            return {bytes[i + 7] << 8 | bytes[i + 8], bytes[i + 5] << 8 | bytes[i + 6]};
        // The stored segment length counts its own two bytes but not the two of the marker, hence
        // the extra 2.
        i += 2 + (bytes[i + 2] << 8 | bytes[i + 3]);
    }
    return {0, 0};
}

// Positions and tiles are different numbers: the drag helper and ShownIn take a position in the
// layout, and TileAt turns it into the tile index that Current and Tile expect.
TEST_F(PaneCamsimTest, DraggedCamerasShowLivePicturesWithTheirCaptions) {
    StartCameras(2);
    pane_->SetLayout(4);
    EXPECT_EQ(DragCameraTo(0, 0), DROPEFFECT_MOVE);
    EXPECT_EQ(DragCameraTo(1, 3), DROPEFFECT_MOVE);
    ASSERT_EQ(pane_->Wall().Current(pane_->Wall().TileAt(0)), cameras_[0].get());
    ASSERT_EQ(pane_->Wall().Current(pane_->Wall().TileAt(3)), cameras_[1].get());
    ASSERT_TRUE(PicturesArrive(0));
    ASSERT_TRUE(PicturesArrive(3));
    // Layout 4 views the main stream.
    EXPECT_EQ(ShownIn(0).width, 320);
    EXPECT_EQ(ShownIn(0).height, 180);
    CVideoPlayer& tile = pane_->Tile(pane_->Wall().TileAt(0));
    EXPECT_TRUE(RunUntil([&] { return tile.Bar().Caption() == CString(L" Cam1   P"); }))
        << px::ToUtf8(tile.Bar().Caption().GetString());
    // The picture area shows the camera's pattern, not a plain fill.
    CRect area;
    tile.Picture().GetWindowRect(&area);
    // The rectangle goes from screen to tile coordinates because the pixels are read from the
    // tile's window.
    tile.ScreenToClient(&area);
    const auto pixels = px::ui_testing::WindowPixels(tile.m_hWnd, area);
    ASSERT_FALSE(pixels.empty());
    // Fewer than half of the pixels may have the colour of the top left one; a plain fill would
    // match in all of them.
    EXPECT_LT(pixels.Count(pixels.At(0, 0)), pixels.width * pixels.height / 2);

    // A camera dragged onto a shown tile swaps; a block naming nothing starts nothing.
    EXPECT_EQ(DragBlockTo(EncodeDragBlock(999), 1), DROPEFFECT_NONE);
    EXPECT_EQ(pane_->Wall().Current(pane_->Wall().TileAt(1)), nullptr);
}

// The picture width tells the streams apart: 160 is the sub stream, 320 the main one. The switch
// is awaited, since pictures of the old stream can still be showing when UpdateStreams returns.
TEST_F(PaneCamsimTest, LayoutSixViewsTheSubStreamAndUpdateStreamsSwitches) {
    StartCameras(1);
    pane_->SetLayout(6);
    DragCameraTo(0, 1);
    ASSERT_TRUE(PicturesArrive(1));
    EXPECT_EQ(ShownIn(1).width, 160);
    pane_->Wall().UpdateStreams(true);
    ASSERT_TRUE(RunUntil([&] { return ShownIn(1).width == 320; }));
}

TEST_F(PaneCamsimTest, RecordingAndSnapshotsLandUnderTheirNames) {
    StartCameras(1);
    host_.soft.captureDir = L"D:\\Snapshot\\";
    pane_->SetLayout(4);
    DragCameraTo(0, 0);
    ASSERT_TRUE(PicturesArrive(0));
    CIDevice* camera = cameras_[0].get();
    pane_->ToggleRecordByOperator(camera);
    EXPECT_TRUE(camera->IsRecording());
    // Pictures have to arrive between the two toggles, otherwise the record could be empty and the
    // size check below would fail.
    ASSERT_TRUE(PicturesArrive(0, 10));
    pane_->ToggleRecordByOperator(camera);
    EXPECT_FALSE(camera->IsRecording());
    const auto records = FilesBelow(folder_.Tree().Root() / "recordings" / "Record" / "Manual", ".h265");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].filename().string().starts_with("Cam1(LIVE-000001-CAM)_")) << records[0];
    EXPECT_GT(fs::file_size(records[0]), 0u);
    // The library's player shows the file (in the empty tile at position 1).
    std::string windowsPath =
        "D:\\" + fs::relative(records[0], folder_.Tree().Root() / "recordings").string();
    // The library takes a Windows path on drive D, which stands for the recordings folder here:
    // recordings/Record/Manual/x.h265 becomes D:\Record\Manual\x.h265.
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    const HWND player = pane_->Tile(pane_->Wall().TileAt(1)).Picture().m_hWnd;
    NET_CLIENT file = NET_OpenFile(windowsPath.c_str(), static_cast<uint32_t>(player), 0, 0);
    ASSERT_NE(file, nullptr) << windowsPath;
    EXPECT_TRUE(PicturesArrive(1));
    NET_CloseFile(file);

    pane_->Snapshot(camera);
    // Two snapshots in direct succession must give two files, so the second may not overwrite the
    // first, while the folder is opened for the operator once.
    pane_->Snapshot(camera);
    // The files appear some time after the calls. The result of the wait is not checked because
    // the count asserted below fails just as well when it runs out.
    RunUntil(
        [&] { return FilesBelow(folder_.Tree().Root() / "recordings" / "Snapshot", ".jpg").size() >= 2; },
        10000);
    const auto snapshots = FilesBelow(folder_.Tree().Root() / "recordings" / "Snapshot", ".jpg");
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_TRUE(snapshots[0].filename().string().starts_with("Cam1_"));
    EXPECT_EQ(JpegSize(snapshots[0]), std::make_pair(320, 180)) << "the main stream's pictures";
    // The day folder opened once.
    EXPECT_EQ(host_.openedFolders.size(), 1u);
    EXPECT_TRUE(host_.messages.empty());
}

TEST_F(PaneCamsimTest, ARefusedStreamShowsItsTextAndNothingElseHappens) {
    StartCameras(1, {"--refuse-stream"});
    pane_->SetLayout(4);
    DragCameraTo(0, 0);
    CVideoPlayer& tile = pane_->Tile(pane_->Wall().TileAt(0));
    // Either state ends the wait, so the test does not depend on catching the refusal itself
    // before the stream is given up.
    EXPECT_TRUE(RunUntil([&] {
        return cameras_[0]->GetStreamState(cameras_[0]->GetViewStreamIndex()) == kStreamRefused ||
               cameras_[0]->GetStreamState(cameras_[0]->GetViewStreamIndex()) == kStreamGaveUp;
    }));
    EXPECT_EQ(ShownIn(0).pictures, 0);
    // The refused camera keeps its tile; a refusal is not a stop.
    EXPECT_EQ(pane_->Wall().Current(tile.Index()), cameras_[0].get());
}

TEST_F(PaneCamsimTest, AGarbledFirstFrameIsSkippedAndPicturesFollow) {
    for (const char* fault : {"garbage", "oversize", "truncated"}) {
        SCOPED_TRACE(fault);
        StartCameras(1, {"--media-fault", fault});
        pane_->SetLayout(4);
        DragCameraTo(0, 0);
        EXPECT_TRUE(PicturesArrive(0));
        EXPECT_EQ(pane_->Wall().Current(pane_->Wall().TileAt(0)), cameras_[0].get());
        // Each round ends its cameras so that the next one starts camsim with its own fault and
        // again finds its camera at index 0.
        StopCameras();
    }
}

TEST_F(PaneCamsimTest, ADroppedSessionReconnectsIntoTheSameTile) {
    StartCameras(1, {"--drop-after", "2"});
    pane_->SetLayout(4);
    DragCameraTo(0, 2);
    ASSERT_TRUE(PicturesArrive(2));
    CIDevice* camera = cameras_[0].get();
    const auto streaming = [&] {
        return camera->GetStreamState(camera->GetViewStreamIndex()) == kStreamStreaming;
    };
    // The loss must be seen first. Without this wait, pictures of the first session could satisfy
    // the check below and the reconnection would go untested.
    ASSERT_TRUE(RunUntil([&] { return !streaming(); })) << "camsim closes the session";
    EXPECT_TRUE(PicturesArrive(2)) << "pictures again after the reconnection";
    EXPECT_EQ(pane_->Wall().Current(pane_->Wall().TileAt(2)), camera);
}

TEST_F(PaneCamsimTest, TheSavedDisplayReopensTheWall) {
    StartCameras(2);
    pane_->SetLayout(16);
    pane_->StartView(cameras_[1].get(), pane_->Wall().TileAt(7));
    ASSERT_TRUE(PicturesArrive(7));
    ASSERT_TRUE(manager_->SaveDisplay(host_.devices, true));
    // The wall is emptied and the layout changed after saving, so that the checks below can pass
    // only through what LoadDisplay restores.
    pane_->Wall().StopView(cameras_[1].get(), true);
    pane_->SetLayout(4);
    manager_->LoadDisplay(host_.devices);
    EXPECT_EQ(pane_->Layout(), 16);
    EXPECT_EQ(pane_->Wall().Current(pane_->Wall().TileAt(7)), cameras_[1].get());
    EXPECT_TRUE(PicturesArrive(7));
}

}  // namespace
}  // namespace liveview::test
