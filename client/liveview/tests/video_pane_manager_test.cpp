// The pane manager: one monitor and two (the second monitor's pane in its holder over that
// monitor), the set-up's refusals and a holder that cannot be made, the record switch by
// action, and the display state written and read back through Data\config.ini of the program
// folder.
#include "video_pane_manager.h"

#include <gtest/gtest.h>

#include "ostrel_resource.h"
#include "px_mfc_testing/framework_test.h"
#include "px_ui_testing/menu_script.h"
#include "px_ui_testing/pixel_checks.h"
#include "suite_common_testing/program_folder.h"
#include "wall_fixture.h"
#include "win_display.h"

namespace liveview::test {
namespace {

// Starts each test with one monitor set up on a 300 x 200 frame and three fake devices known to
// the host. The manager keeps its state in the config.ini of a program folder that belongs to the
// fixture.
class VideoPaneManagerTest : public px::mfc::test::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // The ids differ from the positions on purpose of the checks: the saved sections are
        // numbered by position, so device 4 is written as [Device 1], 7 as [Device 2] and 9 as
        // [Device 3].
        for (int id : {4, 7, 9}) {
            devices_.push_back(std::make_unique<FakeDevice>(id, L"Cam", &calls_));
            host_.devices[id] = devices_.back().get();
        }
        ASSERT_TRUE(frame_.CreateEx(0, nullptr, L"frame", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0));
        // A zeroed record is enough for a single monitor, whose pane is a child of the frame and
        // takes no place from the record.
        const CVideoPaneManager::MonitorRecord monitor{};
        ASSERT_TRUE(manager_.SetMonitors(1, &monitor, &frame_));
        Pump();
    }
    void TearDown() override {
        // The first pane's window is a child of the frame, so the manager lets go of its panes
        // before the frame is destroyed and takes its children with it.
        manager_.DestroyAll();
        frame_.DestroyWindow();
        FrameworkTest::TearDown();
    }
    // Takes the position in devices_, from 0 to 2, not the device id.
    FakeDevice& Device(int index) { return *devices_[index]; }
    CVideoPane& Pane() { return *manager_.Pane(0); }

    // Members are destroyed in reverse order: the manager goes first, while the host, the devices
    // and the folder it works with still exist.
    client::test::ProgramFolder folder_;
    std::vector<std::string> calls_;
    std::vector<std::unique_ptr<FakeDevice>> devices_;
    FakeHost host_;
    CWnd frame_;
    CVideoPaneManager manager_{host_};
};

TEST_F(VideoPaneManagerTest, OneMonitorIsSetUpAndRecorded) {
    ASSERT_TRUE(manager_.Pane(0));
    EXPECT_EQ(manager_.Pane(0)->GetParent(), &frame_);
    EXPECT_EQ(manager_.MonitorCount(), 1);
    EXPECT_EQ(manager_.Pane(1), nullptr);
    EXPECT_NE(folder_.Read("Data/config.ini").find("ShowMonitors=1"), std::string::npos);
    // Setting up one monitor again keeps the pane; two are not built yet.
    CVideoPane* pane = manager_.Pane(0);
    const CVideoPaneManager::MonitorRecord monitors[2]{};
    EXPECT_TRUE(manager_.SetMonitors(1, monitors, &frame_));
    EXPECT_EQ(manager_.Pane(0), pane);
    // A refused count must leave the pane set-up as it was, which the monitor count after the loop
    // confirms.
    for (int count : {0, 3, -1}) EXPECT_FALSE(manager_.SetMonitors(count, monitors, &frame_)) << count;
    EXPECT_EQ(manager_.MonitorCount(), 1);
}

TEST_F(VideoPaneManagerTest, TheRecordSwitchStartsOnZeroAndStopsOnOneOrTwo) {
    Pane().StartView(&Device(0), 0);
    struct Case {
        int action;
        bool recordingBefore, recordingAfter;
    };
    // Action 0 leaves the device recording, 1 and 2 leave it not recording, and 3 changes nothing,
    // whatever the state before. The rows that start in the wanted state show that the switch sets
    // a state and does not toggle.
    const Case cases[] = {{0, false, true}, {0, true, true},   {1, true, false}, {1, false, false},
                          {2, true, false}, {3, false, false}, {3, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << " " << c.recordingBefore);
        // Each row runs with the device on a tile and without one, and the outcome must be the
        // same.
        for (bool shown : {true, false}) {
            if (shown)
                Pane().StartView(&Device(0), 0);
            else
                Pane().Wall().StopView(&Device(0), false);
            // Set after the view is started or stopped, so that neither call can disturb the state
            // the row begins with.
            Device(0).recording = c.recordingBefore;
            manager_.SwitchRecord(c.action, &Device(0));
            EXPECT_EQ(Device(0).recording, c.recordingAfter) << "shown " << shown;
        }
    }
}

TEST_F(VideoPaneManagerTest, TheDisplayStateIsSavedAndReopened) {
    Pane().SetLayout(16);
    Pane().Wall().StartViewAt(&Device(0), 5);
    Pane().Wall().StartViewAt(&Device(2), 0);
    Device(2).recording = true;
    ASSERT_TRUE(manager_.SaveDisplay(host_.devices, true));
    std::string ini = folder_.Read("Data/config.ini");
    // The sections are searched across line ends, so the carriage returns are dropped to match the
    // plain newlines in the expected text.
    std::erase(ini, '\r');
    EXPECT_NE(ini.find("Layout0=16"), std::string::npos);
    // The value holds the position times 256 plus the monitor index: position 5 on monitor 0 gives
    // 5 * 256 + 0 = 1280, and position 0 below gives 0.
    EXPECT_NE(ini.find("[Device 1]\nID=4\nLive view=1280"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[Device 3]\nID=9\nLive view=0\nManual record=1"), std::string::npos) << ini;

    // Layout and tiles are changed after saving; a LoadDisplay that did nothing would fail every
    // check on the first two devices.
    Pane().SetLayout(4);
    Pane().Wall().StopView(&Device(0), true);
    Pane().Wall().StopView(&Device(2), true);
    manager_.LoadDisplay(host_.devices);
    EXPECT_EQ(Pane().Layout(), 16);
    EXPECT_EQ(Pane().Wall().Current(Pane().Wall().TileAt(5)), &Device(0));
    EXPECT_EQ(Pane().Wall().Current(Pane().Wall().TileAt(0)), &Device(2));
    // A device that was on no tile when the state was saved is not given one by loading it.
    EXPECT_EQ(Pane().Wall().FindTile(&Device(1)), -1);
}

// Two monitors side by side, the second set up after the first as the monitor command does.
class TwoMonitorTest : public VideoPaneManagerTest {
protected:
    void SetUp() override {
        VideoPaneManagerTest::SetUp();
        // Goes back to the single pane before the count changes, the same step that is needed
        // later to leave two monitors.
        manager_.DestroyExtraMonitors();
        ASSERT_TRUE(manager_.SetMonitors(2, monitors_, &frame_));
        Pump();
    }
    CVideoPane& Second() { return *manager_.Pane(1); }

    // The second monitor begins at x = 1280 and is 1920 - 1280 = 640 wide and 480 high, which is
    // the size the holder and its pane are checked against.
    const CVideoPaneManager::MonitorRecord monitors_[2]{{1, RECT{0, 0, 1280, 1024}},
                                                        {2, RECT{1280, 0, 1920, 480}}};
};

TEST_F(TwoMonitorTest, TheSecondPaneFillsItsHolderOverTheSecondMonitor) {
    ASSERT_EQ(manager_.MonitorCount(), 2);
    CVideoPaneContainer* holder = manager_.Container();
    ASSERT_TRUE(holder);
    CRect rect;
    holder->GetWindowRect(&rect);
    EXPECT_EQ(rect, CRect(1280, 0, 1920, 480));
    // The holder is a top-level window, so it can lie over another monitor; the first pane stays a
    // child of the frame.
    EXPECT_EQ(holder->GetParent(), nullptr);
    EXPECT_TRUE(holder->IsWindowVisible());
    EXPECT_EQ(Second().GetParent(), holder);
    Second().GetWindowRect(&rect);
    EXPECT_EQ(rect, CRect(1280, 0, 1920, 480));
    EXPECT_TRUE(Second().IsWindowVisible());
    EXPECT_EQ(Second().Monitor(), 1);
    EXPECT_EQ(manager_.Pane(0)->GetParent(), &frame_);
    EXPECT_NE(folder_.Read("Data/config.ini").find("ShowMonitors=2"), std::string::npos);

    // Two monitors are changed only after going back to one.
    const CVideoPaneManager::MonitorRecord one{};
    EXPECT_FALSE(manager_.SetMonitors(1, &one, &frame_));
    EXPECT_EQ(manager_.MonitorCount(), 2);
    // Drops the second pane and its holder together. The first pane keeps its window, so its video
    // need not be set up again.
    manager_.DestroyExtraMonitors();
    EXPECT_EQ(manager_.MonitorCount(), 1);
    EXPECT_EQ(manager_.Pane(1), nullptr);
    EXPECT_EQ(manager_.Container(), nullptr);
    EXPECT_TRUE(manager_.Pane(0)->m_hWnd);
}

// Where the pane leaves it uncovered, the holder says it is being configured.
TEST_F(TwoMonitorTest, TheUncoveredHolderSaysConfiguring) {
    CVideoPaneContainer& holder = *manager_.Container();
    // The pane normally covers the whole holder; hidden, it lets the holder's own painting be
    // read.
    Second().ShowWindow(SW_HIDE);
    holder.RedrawWindow();
    const COLORREF face = ::GetSysColor(COLOR_3DFACE);
    // This area is centred in the 640 x 480 holder, around (320, 240). Of its 200 x 40 = 8000
    // pixels more than 100 must differ from the face colour, which proves that text was drawn
    // without depending on the font.
    const auto middle = px::ui_testing::WindowPixels(holder.m_hWnd, RECT{220, 220, 420, 260});
    ASSERT_FALSE(middle.empty());
    EXPECT_GT(middle.width * middle.height - middle.Count(face), 100);
    const auto top = px::ui_testing::WindowPixels(holder.m_hWnd, RECT{0, 0, 640, 200});
    // Above the text the holder is plain: not one pixel of the upper 200 rows may differ.
    EXPECT_EQ(top.Count(face), top.width * top.height);
}

TEST_F(TwoMonitorTest, AttachPaneTakesABorrowedPaneBack) {
    CWnd borrower;
    ASSERT_TRUE(borrower.CreateEx(0, nullptr, L"borrower", WS_POPUP, 0, 0, 200, 100, 0, 0));
    // Moves the pane to a foreign parent and shrinks it, so AttachPane has to restore the parent
    // as well as the full 640 x 480 size.
    Second().SetParent(&borrower);
    Second().MoveWindow(0, 0, 200, 100);
    manager_.AttachPane(1);
    EXPECT_EQ(Second().GetParent(), manager_.Container());
    CRect client;
    Second().GetClientRect(&client);
    EXPECT_EQ(client.Size(), CSize(640, 480));
    EXPECT_TRUE(Second().IsWindowVisible());
    // The first monitor's pane has no holder to go back to.
    manager_.AttachPane(0);
    EXPECT_EQ(manager_.Pane(0)->GetParent(), &frame_);
    // Destroyed after the pane has gone back to its holder, since a window takes its children with
    // it.
    borrower.DestroyWindow();
}

TEST_F(TwoMonitorTest, TheDisplayStateNamesTheSecondMonitorsTiles) {
    Second().SetLayout(9);
    Second().Wall().StartViewAt(&Device(1), 5);
    Pane().Wall().StartViewAt(&Device(0), 0);
    ASSERT_TRUE(manager_.SaveDisplay(host_.devices, false));
    std::string ini = folder_.Read("Data/config.ini");
    std::erase(ini, '\r');
    EXPECT_NE(ini.find("Layout1=9"), std::string::npos) << ini;
    // Position 5 on monitor 1 is saved as 5 * 256 + 1 = 1281; the layout key carries the same
    // monitor index.
    EXPECT_NE(ini.find("[Device 2]\nID=7\nLive view=1281"), std::string::npos) << ini;

    Second().Wall().StopView(&Device(1), true);
    manager_.LoadDisplay(host_.devices);
    EXPECT_EQ(Second().Wall().Current(Second().Wall().TileAt(5)), &Device(1));

    // Without the second monitor's pane the device keeps its monitor but names no tile: no
    // "Live view" is written for it.
    manager_.DestroyExtraMonitors();
    ASSERT_EQ(Device(1).GetMonitorIndex(), 1);
    ASSERT_TRUE(manager_.SaveDisplay(host_.devices, false));
    ini = folder_.Read("Data/config.ini");
    std::erase(ini, '\r');
    // The next section must follow the ID line directly, which shows that the value was left out
    // and not written as zero or with an old tile.
    EXPECT_NE(ini.find("[Device 2]\nID=7\n[Device 3]"), std::string::npos) << ini;
}

// The item of `id` in the menu, at any depth; null when it has none.
const px::ui_testing::TrackedMenuItem* FindItem(const std::vector<px::ui_testing::TrackedMenuItem>& items,
                                                UINT id) {
    // Depth first: an item's own id is compared before its submenu is searched. The result points
    // into the given list, so it is valid as long as that list is neither changed nor destroyed.
    for (const auto& item : items) {
        if (item.id == id) return &item;
        if (const auto* inner = FindItem(item.items, id)) return inner;
    }
    return nullptr;
}

TEST_F(TwoMonitorTest, FullScreenIsOfferedOnTheFirstMonitorOnly) {
    px::ui_testing::MenuScript script;
    // One answer for each of the two menus opened below; both are closed without a command, as the
    // test looks at the items alone.
    script.Cancel().Cancel();
    Pane().ShowWindow(SW_SHOW);  // the frame hosts the first monitor's pane
    for (int monitor : {0, 1}) {
        const HWND tile = manager_.Pane(monitor)->Tile(0).m_hWnd;
        const int x = 20 + 30 * monitor;  // not a double click
        px::win::InjectMouse(tile, x, 20, WM_RBUTTONDOWN);
        px::win::InjectMouse(tile, x, 20, WM_RBUTTONUP);
        Pump();
    }
    ASSERT_EQ(script.Menus().size(), 2u);
    for (int monitor : {0, 1}) {
        const auto* item = FindItem(script.Menus()[monitor].items, ID_TILE_FULL_SCREEN);
        ASSERT_TRUE(item) << monitor;
        // Menus are recorded in the order they were opened, so the index equals the monitor. The
        // item exists in both menus and is grayed in the second.
        EXPECT_EQ((item->flags & MF_GRAYED) != 0, monitor == 1) << monitor;
    }
}

// A holder whose window cannot be made.
class FailingContainer : public CVideoPaneContainer {
protected:
    // Answering WM_CREATE with -1 makes Windows destroy the new window, and its creation fails.
    // The other messages go to the normal handling.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        return message == WM_CREATE ? -1 : CVideoPaneContainer::WindowProc(message, wParam, lParam);
    }
};
class ManagerWithoutHolder : public CVideoPaneManager {
public:
    using CVideoPaneManager::CVideoPaneManager;

protected:
    // SetMonitors obtains the holder through this method, so replacing it is enough to make the
    // second monitor fail.
    std::unique_ptr<CVideoPaneContainer> MakeContainer() override {
        return std::make_unique<FailingContainer>();
    }
};

TEST_F(VideoPaneManagerTest, AHolderThatCannotBeMadeLeavesOneMonitorCounted) {
    ManagerWithoutHolder manager(host_);
    const CVideoPaneManager::MonitorRecord monitors[2]{{1, RECT{0, 0, 800, 600}},
                                                       {2, RECT{800, 0, 1600, 600}}};
    folder_.Write("Data/config.ini", "[MONITOR]\nShowMonitors=1\n");
    EXPECT_FALSE(manager.SetMonitors(2, monitors, &frame_));
    // The same call has made the first pane before the holder failed, and that pane is kept and
    // counted.
    EXPECT_EQ(manager.MonitorCount(), 1);
    EXPECT_TRUE(manager.Pane(0));
    EXPECT_EQ(manager.Pane(1), nullptr);
    EXPECT_NE(folder_.Read("Data/config.ini").find("ShowMonitors=1"), std::string::npos);
    // What exists is usable: one monitor is set up again without the failing holder.
    manager.DestroyExtraMonitors();
    EXPECT_TRUE(manager.SetMonitors(1, monitors, &frame_));
    // This manager's pane is also a child of the fixture's frame, so it is taken down here, before
    // TearDown destroys the frame.
    manager.DestroyAll();
}

}  // namespace
}  // namespace liveview::test
