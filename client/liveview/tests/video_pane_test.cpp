// The video pane's windows on the headless backend with a fake host and fake devices: layouts
// and tiles on screen, the operator's mouse (select, maximise and back, drag to swap and its
// ends), the tool strip with rights, the drop target's checks, the tile menu, the digital zoom.
#include "video_pane.h"

#include <gtest/gtest.h>

#include <cstring>

#include "drag_block.h"
#include "global_memory.h"
#include "ostrel_resource.h"
#include "pane_window_fixture.h"
#include "px_mfc_testing/advancing_clock.h"
#include "px_ui_testing/menu_script.h"
#include "win_display.h"

namespace liveview::test {
namespace {

// A camera that also answers what the tile asks for its picture.
class PictureDevice : public FakeDevice {
public:
    using FakeDevice::FakeDevice;
    BOOL GetVideoFormat(VideoFormat& format, int) override {
        format = {1920, 1080};
        return 1;
    }
    // Keeps the call's x, y, width and height as corner coordinates, to be compared with other
    // rectangles.
    void SetLocalRect(int x, int y, int width, int height) override {
        localRect = CRect(x, y, x + width, y + height);
    }
    void ShowLocalRect(BOOL on) override { localShown = on != FALSE; }
    StreamState GetStreamState(int) const override { return state; }
    BOOL RefreshView() override { return 0; }

    // Starts at -1 so that a test can tell a rectangle that was never set from the all-zero one
    // passed when the zoom is reset.
    CRect localRect{-1, -1, -1, -1};
    bool localShown = false;
    StreamState state = kStreamStreaming;
};

// A rectangle for failure messages (the framework's converts to a pointer).
std::string Text(const CRect& rect) {
    return "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " +
           std::to_string(rect.right) + ", " + std::to_string(rect.bottom) + ")";
}

// Adds three devices with the ids 1 to 3 to the pane fixture and drives the pane as an operator
// would, through injected input. Rectangles are in the client area of the pane, which is 300 x
// 200.
class VideoPaneTest : public PaneWindowTest {
public:
    void SetUp() override {
        PaneWindowTest::SetUp();
        for (int id = 1; id <= 3; ++id) {
            devices_.push_back(std::make_unique<PictureDevice>(id, id == 1 ? L"Lobby" : L"Gate", &calls_));
            host_.devices[id] = devices_.back().get();
        }
    }

    // Takes the device id, counted from 1, while devices_ is counted from 0.
    PictureDevice& Device(int id) { return *devices_[id - 1]; }
    // Mouse input at a pane client point, delivered to whichever window is there.
    void Mouse(CPoint point, UINT message) {
        px::win::InjectMouse(pane_.m_hWnd, point.x, point.y, message);
        // The messages caused by the input are handled before the caller checks anything.
        Pump();
    }
    void Click(CPoint point) {
        Mouse(point, WM_LBUTTONDOWN);
        Mouse(point, WM_LBUTTONUP);
    }
    int VisibleTiles() {
        int visible = 0;
        // Asks all the tiles, not just those of the current layout, so one that stayed visible
        // after a layout change is counted too.
        for (int tile = 0; tile < kTileCount; ++tile) visible += pane_.Tile(tile).IsWindowVisible() ? 1 : 0;
        return visible;
    }

    std::vector<std::string> calls_;
    std::vector<std::unique_ptr<PictureDevice>> devices_;
};

TEST_F(VideoPaneTest, StartsWithLayoutNineAndTheFirstTileSelected) {
    EXPECT_EQ(pane_.Layout(), 9);
    EXPECT_EQ(VisibleTiles(), 9);
    // The control id follows the tile index, which a tile keeps when it moves to another position.
    for (int tile = 0; tile < kTileCount; ++tile) EXPECT_EQ(pane_.Tile(tile).GetDlgCtrlID(), 30000 + tile);
    EXPECT_TRUE(pane_.Tile(0).Selected());
    // Three rows in 200 pixels are 66 high and leave 2 over. One of them goes above the grid, so
    // the first tile covers y from 1 to 67.
    EXPECT_EQ(TileRect(0), CRect(0, 1, 100, 67)) << Text(TileRect(0));
}

TEST_F(VideoPaneTest, LayoutsShowTheirPositionsAndNeverMoreThan36) {
    struct Case {
        int count, visible;
        CRect first, last;
    };
    // Leftover pixels are split around the grid. With 72 tiles in 9 columns and 8 rows, a column
    // is 300 / 9 = 33 wide, 3 pixels remain and the grid starts at x = 1. The 36th tile is the
    // ninth in the fourth row: x = 1 + 8 * 33 = 265, y = 3 * 25 = 75. A count of 13 is laid out
    // like 9.
    const Case cases[] = {{1, 1, CRect(0, 0, 300, 200), CRect(0, 0, 300, 200)},
                          {6, 6, CRect(0, 1, 200, 133), CRect(200, 133, 300, 199)},
                          {20, 20, CRect(0, 0, 60, 50), CRect(240, 150, 300, 200)},
                          {72, 36, CRect(1, 0, 34, 25), CRect(265, 75, 298, 100)},
                          {13, 9, CRect(0, 1, 100, 67), CRect(200, 133, 300, 199)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        pane_.SetLayout(c.count);
        Pump();
        EXPECT_EQ(VisibleTiles(), c.visible);
        EXPECT_EQ(TileRect(0), c.first) << Text(TileRect(0));
        // The last visible position shows whether the whole grid fits, not only its start.
        EXPECT_EQ(TileRect(c.visible - 1), c.last) << Text(TileRect(c.visible - 1));
    }
}

TEST_F(VideoPaneTest, ClickSelectsDoubleClickMaximisesAndRestoresTheLayout) {
    pane_.SetLayout(4);
    const CPoint inSecond = TileRect(1).CenterPoint();
    Click(inSecond);
    EXPECT_EQ(pane_.Selected(), pane_.Wall().TileAt(1));
    EXPECT_TRUE(pane_.Tile(pane_.Wall().TileAt(1)).Selected());
    EXPECT_FALSE(pane_.Tile(pane_.Wall().TileAt(0)).Selected());

    // Sent directly to the pane instead of being made from clicks. The parameter is the tile
    // index, so the position is translated first.
    pane_.SendMessage(WM_TILE_DBLCLK, pane_.Wall().TileAt(1), 0);
    Pump();
    EXPECT_TRUE(pane_.Maximised());
    EXPECT_EQ(VisibleTiles(), 1);
    // The maximised tile fills the pane, yet it is still found at position 1: maximising does not
    // reorder the wall.
    EXPECT_EQ(TileRect(1), CRect(0, 0, 300, 200));
    // A static control without SS_NOTIFY lets the mouse through to the window below it. The style
    // is therefore set while the picture has to take the mouse itself, and removed again so that
    // clicks reach the tile.
    EXPECT_TRUE(pane_.Tile(pane_.Wall().TileAt(1)).Picture().GetStyle() & SS_NOTIFY);

    pane_.SendMessage(WM_TILE_DBLCLK, pane_.Wall().TileAt(1), 0);
    Pump();
    EXPECT_FALSE(pane_.Maximised());
    EXPECT_EQ(pane_.Layout(), 4);
    EXPECT_EQ(VisibleTiles(), 4);
    EXPECT_FALSE(pane_.Tile(pane_.Wall().TileAt(1)).Picture().GetStyle() & SS_NOTIFY);
}

TEST_F(VideoPaneTest, DraggingATileOntoAnotherSwapsThem) {
    pane_.StartView(&Device(1), 0);
    const int first = pane_.Wall().TileAt(0);
    const int fifth = pane_.Wall().TileAt(4);
    // Remembered before the drag, because TileRect(0) later describes whichever tile has come to
    // position 0.
    const CRect firstRect = TileRect(0);
    Mouse(TileRect(0).CenterPoint(), WM_LBUTTONDOWN);
    EXPECT_TRUE(pane_.Dragging());
    Mouse(TileRect(4).CenterPoint(), WM_MOUSEMOVE);
    Mouse(TileRect(4).CenterPoint(), WM_LBUTTONUP);
    EXPECT_FALSE(pane_.Dragging());
    // The swap exchanges the positions of the two tiles, not their devices: the camera stays in
    // the tile it was started in, and that tile is now at position 4.
    EXPECT_EQ(pane_.Wall().TileAt(4), first);
    EXPECT_EQ(pane_.Wall().TileAt(0), fifth);
    EXPECT_EQ(TileRect(0), firstRect);
    EXPECT_EQ(pane_.Wall().FindTile(&Device(1)), first);
    // A capture kept after the drop would hold the mouse for the pane.
    EXPECT_EQ(::GetCapture(), HWND{0});
}

TEST_F(VideoPaneTest, ADragEndsWithoutASwapOnCaptureLossEscapeOrInATour) {
    struct Case {
        const char* name;
        std::function<void(VideoPaneTest&)> interrupt;
        int playMode;
    };
    // The first two rows break off a drag that has begun; in the third the play mode alone
    // prevents it, so its interruption is empty.
    const Case cases[] = {
        {"another window takes the mouse", [](VideoPaneTest& t) { t.frame_.SetCapture(); }, kPlayFree},
        {"escape",
         [](VideoPaneTest&) {
             px::win::InjectKey(VK_ESCAPE, true);
             px::win::InjectKey(VK_ESCAPE, false);
         },
         kPlayFree},
        {"running tour", [](VideoPaneTest&) {}, kPlayTourGroups},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_.playMode = c.playMode;
        const int first = pane_.Wall().TileAt(0);
        Mouse(TileRect(0).CenterPoint(), WM_LBUTTONDOWN);
        c.interrupt(*this);
        Pump();
        EXPECT_FALSE(pane_.Dragging());
        // Releasing over another position would swap the tiles if the drag were still alive, so
        // the unchanged tile at position 0 proves that it is not.
        Mouse(TileRect(4).CenterPoint(), WM_LBUTTONUP);
        EXPECT_EQ(pane_.Wall().TileAt(0), first);
        ::ReleaseCapture();
    }
}

TEST_F(VideoPaneTest, NoDragStartsWhileMaximised) {
    pane_.Maximise(0);
    // Row 199 lies below the picture area, which ends before it with or without the strip. The
    // press therefore goes to the tile and not to the picture, where a drag would be taken as a
    // zoom.
    Mouse(CPoint(150, 199), WM_LBUTTONDOWN);
    EXPECT_FALSE(pane_.Dragging());
    Mouse(CPoint(150, 199), WM_LBUTTONUP);
}

TEST_F(VideoPaneTest, TheCaptionNamesTheDeviceAndItsConnection) {
    pane_.StartView(&Device(1), 0);
    EXPECT_EQ(pane_.Tile(0).Bar().Caption(), CString(L" Lobby   P"));
    // The device draws into the picture's window, not into the tile that surrounds it.
    EXPECT_EQ(Device(1).viewWindow, pane_.Tile(0).Picture().m_hWnd);
    Device(1).SetName(L"Hall");
    pane_.ShowName(&Device(1));
    // ShowName puts the name alone into the caption, without the P that starting the view added.
    EXPECT_EQ(pane_.Tile(0).Bar().Caption(), CString(L" Hall"));
    pane_.Wall().StopView(&Device(1), false);
    EXPECT_EQ(pane_.Tile(0).Bar().Caption(), CString());
}

// Clicks on the strip's buttons of tile 0, which shows device 1.
class VideoPaneStripTest : public VideoPaneTest {
protected:
    // Layout 1 gives tile 0 the whole pane, and the view is started so that the buttons have a
    // device to act on.
    void SetUp() override {
        VideoPaneTest::SetUp();
        pane_.SetLayout(1);
        pane_.StartView(&Device(1), 0);
        Pump();
    }
    void ClickButton(CPlayerButton::Kind kind) {
        CPlayerBar& bar = pane_.Tile(0).Bar();
        // The button's box is in the coordinates of the strip, so the clicks are injected into the
        // strip's window and not into the pane.
        const CPoint point = bar.Button(kind).Box().CenterPoint();
        px::win::InjectMouse(bar.m_hWnd, point.x, point.y, WM_LBUTTONDOWN);
        px::win::InjectMouse(bar.m_hWnd, point.x, point.y, WM_LBUTTONUP);
        Pump();
    }
};

TEST_F(VideoPaneStripTest, ButtonsActWithTheOperatorsRights) {
    ClickButton(CPlayerButton::kSound);
    EXPECT_EQ(pane_.Wall().SoundDevice(), &Device(1));
    EXPECT_TRUE(pane_.Tile(0).Bar().Button(CPlayerButton::kSound).active);
    // The tip names what the next click will do, so it changes together with the active state.
    EXPECT_EQ(pane_.Tile(0).Bar().TipOf(CPlayerButton::kSound), UINT{IDS_TILE_SOUND_OFF});
    ClickButton(CPlayerButton::kRecord);
    EXPECT_TRUE(Device(1).recording);
    EXPECT_TRUE(pane_.Tile(0).Bar().Button(CPlayerButton::kRecord).active);

    // Everything is allowed except live video. The click must then show one refusal and leave the
    // camera on its tile.
    host_.rights = ~UserRights{kRightLiveVideo};
    ClickButton(CPlayerButton::kPlay);
    EXPECT_EQ(host_.refusalsShown, 1);
    EXPECT_EQ(pane_.Wall().Current(0), &Device(1));

    host_.rights = ~UserRights{0};
    ClickButton(CPlayerButton::kPlay);
    EXPECT_EQ(pane_.Wall().Current(0), nullptr);
    // Stopping the view also gives up the sound that was switched on for the device above.
    EXPECT_EQ(pane_.Wall().SoundDevice(), nullptr);
    EXPECT_EQ(pane_.Tile(0).Bar().TipOf(CPlayerButton::kPlay), UINT{IDS_TILE_PLAY});
    // The play button on a stopped tile starts its last device again.
    ClickButton(CPlayerButton::kPlay);
    EXPECT_EQ(pane_.Wall().Current(0), &Device(1));
}

TEST_F(VideoPaneStripTest, ScheduleRecordingRefusesTheRecordButton) {
    // The device has a schedule and is recording by it, and a click on the button must then give
    // the message instead of a manual record.
    Device(1).SetRecordScheduleID(3);
    Device(1).SetScheduleRecording(1);
    ClickButton(CPlayerButton::kRecord);
    EXPECT_EQ(host_.messages, std::vector<UINT>{IDS_AUTO_RECORDING});
    EXPECT_FALSE(Device(1).recording);
}

TEST_F(VideoPaneStripTest, AFailedSnapshotTellsTheOperator) {
    Device(1).snapshotFails = true;
    ClickButton(CPlayerButton::kSnapshot);
    EXPECT_EQ(host_.messages, std::vector<UINT>{IDS_SNAPSHOT_FAILED});
}

// The drop target with blocks as the tree offers them and as others might.
TEST_F(VideoPaneTest, DropsStartOnlyKnownOnlineCamerasOutsideTours) {
    // Device 3 is known to the host but not connected, while 99 below is not known at all; these
    // are two separate reasons for refusing.
    Device(3).SetConnectState(kConnecting);
    const auto good = EncodeDragBlock(1);
    const auto offline = EncodeDragBlock(3);
    const auto unknown = EncodeDragBlock(99);
    struct Case {
        const char* name;
        std::vector<uint8_t> block;
        int playMode;
        bool dropped;
        std::vector<UINT> messages;
    };
    // The row that succeeds has to stay last: it leaves device 1 in the tile, and the rows before
    // it expect the tile to be empty.
    const Case cases[] = {
        {"short block", {good.begin(), good.begin() + 5}, kPlayFree, false, {}},
        {"no marker", {0xF8, 0x00, 1, 0, 0, 0}, kPlayFree, false, {}},
        {"unknown id", {unknown.begin(), unknown.end()}, kPlayFree, false, {}},
        {"offline camera", {offline.begin(), offline.end()}, kPlayFree, false, {}},
        {"during a tour", {good.begin(), good.end()}, kPlayTourInGroup, false, {IDS_TOUR_NO_DROP}},
        {"online camera", {good.begin(), good.end()}, kPlayFree, true, {}},
    };
    CVideoPlayer& tile = pane_.Tile(pane_.Wall().TileAt(2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_.playMode = c.playMode;
        host_.messages.clear();
        // A movable block has no fixed address, so it is locked for the copy and unlocked before
        // it is offered. The test keeps ownership and frees it when both calls are done.
        HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, c.block.size());
        std::memcpy(::GlobalLock(block), c.block.data(), c.block.size());
        ::GlobalUnlock(block);
        const px::win::DragData data{{CF_TEXT, block}};
        COleDataObject object(&data);
        const bool accepted = tile.DropTarget().OnDragEnter(&tile, &object, 0, CPoint()) == DROPEFFECT_MOVE;
        // During a tour the drag is accepted on entry and refused at the drop, since that is where
        // the operator is told why. In the free mode a block that cannot be started is already
        // turned away on entry.
        EXPECT_EQ(accepted, c.playMode != kPlayFree || c.dropped);
        EXPECT_EQ(tile.DropTarget().OnDrop(&tile, &object, DROPEFFECT_MOVE, CPoint()) != FALSE, c.dropped);
        EXPECT_EQ(pane_.Wall().Current(tile.Index()), c.dropped ? &Device(1) : nullptr);
        EXPECT_EQ(host_.messages, c.messages);
        ::GlobalFree(block);
    }
}

// The tile menu as the operator sees it, and its commands.
TEST_F(VideoPaneTest, TheTileMenuFollowsTheTileAndRunsItsCommands) {
    pane_.StartView(&Device(1), 0);
    px::ui_testing::MenuScript script;
    // Each menu that opens takes the next pick, so the order here must match the right clicks
    // below.
    script.Pick(ID_LAYOUT_4).Pick(ID_TILE_STOP_VIDEO).Pick(ID_TILE_PLAY_LAST).Pick(ID_TILE_PLAYBACK);
    int x = 0;
    const auto rightClick = [&] {
        x += 30;  // never where the last click was: that would be a double click
        px::win::InjectMouse(pane_.Tile(0).m_hWnd, x, 20, WM_RBUTTONDOWN);
        px::win::InjectMouse(pane_.Tile(0).m_hWnd, x, 20, WM_RBUTTONUP);
        Pump();
    };
    rightClick();
    EXPECT_EQ(pane_.Layout(), 4);
    rightClick();
    EXPECT_EQ(pane_.Wall().Current(0), nullptr);
    // A stopped tile remembers its device, which is what the next menu's play command starts
    // again.
    EXPECT_EQ(pane_.Wall().Last(0), &Device(1));
    rightClick();
    EXPECT_EQ(pane_.Wall().Current(0), &Device(1));
    // The playback program gets the device as one argument.
    rightClick();
    EXPECT_EQ(host_.launched, std::vector<std::wstring>{L"-Soft-ID=1&CHANNEL=0"});

    ASSERT_EQ(script.Menus().size(), 4u);
    // Items of a tile with a device (first menu) and of a stopped one (third): no doubled
    // separators, the switch away from the viewed stream only, play only on the stopped tile.
    std::vector<UINT> ids;
    // The first menu opened while the device was shown, the third after it had been stopped.
    for (size_t menu : {0u, 2u}) {
        ids.clear();
        // Starting with true makes a separator at the very top fail like a doubled one; the check
        // after the loop does the same for the bottom.
        bool lastWasSeparator = true;
        for (const auto& item : script.Menus()[menu].items) {
            const bool separator = (item.flags & MF_SEPARATOR) != 0;
            EXPECT_FALSE(separator && lastWasSeparator) << "menu " << menu;
            lastWasSeparator = separator;
            ids.push_back(item.id);
        }
        EXPECT_FALSE(lastWasSeparator) << "menu " << menu;
        for (UINT gone :
             {ID_TILE_RESET_ZOOM, ID_TILE_KEEP_ASPECT, ID_TILE_ALARM_OUT_START, ID_TILE_ALARM_OUT_STOP})
            EXPECT_EQ(std::count(ids.begin(), ids.end(), gone), 0) << gone;
    }
    // The list is cleared at the start of each round, so it now holds the items of the third menu,
    // that of the stopped tile.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), UINT{ID_TILE_PLAY_LAST}), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), UINT{ID_TILE_SUB_STREAM}), 0);
}

TEST_F(VideoPaneTest, PlayBarAndKeepAspectLayTheTilesOut) {
    pane_.SetLayout(1);
    pane_.StartView(&Device(1), 0);
    struct Case {
        bool playBar, keepAspect;
        CRect picture;  // in the 300 x 200 tile
        bool stripShown;
    };
    // 1920 x 1080 in 298 x 178 (298 x 198 without the strip): (178 - 298 / (16 / 9)) / 2 = 5
    // pixels above and below (15 without the strip).
    const Case cases[] = {{true, false, CRect(1, 1, 299, 179), true},
                          {false, false, CRect(1, 1, 299, 199), false},
                          {true, true, CRect(1, 6, 299, 174), true},
                          {false, true, CRect(1, 16, 299, 184), false}};
    CVideoPlayer& tile = pane_.Tile(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.playBar << c.keepAspect);
        pane_.ShowPlayBar(c.playBar);
        pane_.SetKeepAspect(c.keepAspect);
        Pump();
        CRect picture;
        tile.Picture().GetWindowRect(&picture);
        // The picture is compared in the coordinates of the tile, which are those of the table.
        tile.ScreenToClient(&picture);
        EXPECT_EQ(picture, c.picture) << Text(picture);
        EXPECT_EQ(tile.Bar().IsWindowVisible() != FALSE, c.stripShown);
    }
}

// The tile menu's items draw themselves: the pane answers the letters typed in it.
TEST_F(VideoPaneTest, ALetterPicksItsItemInTheTileMenu) {
    pane_.StartView(&Device(1), 0);
    const bool shown = pane_.PlayBarShown();
    px::mfc::test::AdvancingClock time;
    // Typed once the menu loop runs ("&B": the play bars); Escape ends a loop the letter left
    // open.
    ::SetTimer(0, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(0, id);
        px::win::InjectChar(L'b');
        px::win::InjectKey(VK_ESCAPE, true);
        px::win::InjectKey(VK_ESCAPE, false);
    });
    // The call does not return while the menu is open, so the timer that types into it has to be
    // running before.
    pane_.ShowTileMenu(CPoint(100, 100));
    Pump();
    // Compared with the state before, as the command toggles the play bars and the test does not
    // depend on how they start out.
    EXPECT_NE(pane_.PlayBarShown(), shown);
}

TEST_F(VideoPaneTest, ShiftF10OpensTheSelectedTilesMenu) {
    px::ui_testing::MenuScript script;
    script.Pick(ID_LAYOUT_1);
    // The keyboard gives no mouse position, so the click first selects the tile at position 4 as
    // the one the menu will belong to.
    Click(TileRect(4).CenterPoint());
    px::win::InjectKey(VK_SHIFT, true);
    // Shift is still down when F10 is pressed and is released last; F10 alone would be a different
    // key command.
    px::win::InjectKey(VK_F10, true);
    px::win::InjectKey(VK_F10, false);
    px::win::InjectKey(VK_SHIFT, false);
    Pump();
    ASSERT_EQ(script.Menus().size(), 1u);
    EXPECT_EQ(pane_.Layout(), 1);
    // Going to a single tile must not move the selection to the one at position 0.
    EXPECT_EQ(pane_.Selected(), pane_.Wall().TileAt(4));
}

TEST_F(VideoPaneTest, TheZoomNeedsADragOf21PixelsAndPassesThePart) {
    pane_.StartView(&Device(1), 0);
    // The picture takes the mouse itself when its tile is maximised, so without this the drags
    // would not reach the zoom.
    pane_.Maximise(0);
    Pump();
    CMyStatic& picture = pane_.Tile(0).Picture();
    CRect area;
    picture.GetClientRect(&area);
    struct Case {
        CPoint press, release;
        bool zoom;
    };
    // Presses apart, so that no two clicks make a double click.
    const Case cases[] = {{CPoint(100, 10), CPoint(120, 31), false},
                          {CPoint(200, 10), CPoint(221, 30), false},
                          {CPoint(50, 50), CPoint(30, 30), false},
                          {CPoint(10, 10), CPoint(31, 31), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.release.x << "," << c.release.y);
        // Cleared for each drag so that a zoom from an earlier round cannot count. The zooming
        // drag comes last, which leaves its rectangle and the zoomed state for the checks below.
        Device(1).localShown = false;
        px::win::InjectMouse(picture.m_hWnd, c.press.x, c.press.y, WM_LBUTTONDOWN);
        px::win::InjectMouse(picture.m_hWnd, c.release.x, c.release.y, WM_LBUTTONUP);
        Pump();
        EXPECT_EQ(Device(1).localShown, c.zoom);
    }
    // Ten pixels of the picture area in 1920 pixels of video.
    EXPECT_EQ(Device(1).localRect.left, 10 * 1920 / area.Width());
    EXPECT_TRUE(picture.Zoomed());
    // Escape in the maximised tile resets the zoom.
    pane_.Tile(0).SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(picture.Zoomed());
    // Resetting hands the device an empty rectangle and switches the part off, so the whole
    // picture is shown again.
    EXPECT_EQ(Device(1).localRect, CRect(0, 0, 0, 0));
    EXPECT_FALSE(Device(1).localShown);
}

TEST_F(VideoPaneTest, DeletingADeviceLeavesNoTileSoundOrTalkOnIt) {
    // Device 1 is shown with sound and talk on, while device 2 is stopped again and remains merely
    // as the last device of its tile. Releasing has to clear both kinds of reference.
    pane_.StartView(&Device(1), 0);
    pane_.StartView(&Device(2), 1);
    pane_.ToggleAudio(&Device(1));
    pane_.ToggleTalk(&Device(1));
    pane_.Wall().StopView(&Device(2), false);
    walls_.ReleaseDevice(&Device(1));
    walls_.ReleaseDevice(&Device(2));
    // Goes over hidden tiles too, because a device remembered there could still be started after a
    // change of layout.
    for (int tile = 0; tile < kTileCount; ++tile) {
        EXPECT_EQ(pane_.Wall().Current(tile), nullptr);
        EXPECT_EQ(pane_.Wall().Last(tile), nullptr);
    }
    EXPECT_EQ(pane_.Wall().SoundDevice(), nullptr);
    EXPECT_EQ(pane_.Wall().TalkDevice(), nullptr);
    EXPECT_EQ(pane_.Tile(0).Bar().Caption(), CString());
    EXPECT_FALSE(pane_.Tile(0).Bar().Button(CPlayerButton::kSound).active);
    // The host's plain pointer is removed before the device itself is destroyed.
    host_.devices.erase(1);
    devices_[0].reset();
    // Painting the tile once more after the device is gone would use freed memory if the tile or
    // its strip still referred to it.
    pane_.Tile(0).RedrawWindow();
}

}  // namespace
}  // namespace liveview::test
