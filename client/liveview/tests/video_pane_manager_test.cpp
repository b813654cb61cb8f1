// The pane manager with one monitor: set-up and its refusals, the record switch by action, and
// the display state written and read back through Data\config.ini of the program folder.
#include "video_pane_manager.h"

#include <gtest/gtest.h>

#include "ostrel_resource.h"
#include "px_mfc_testing/framework_test.h"
#include "suite_common_testing/program_folder.h"
#include "wall_fixture.h"

namespace liveview::test {
namespace {

class VideoPaneManagerTest : public px::mfc::test::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        for (int id : {4, 7, 9}) {
            devices_.push_back(std::make_unique<FakeDevice>(id, L"Cam", &calls_));
            host_.devices[id] = devices_.back().get();
        }
        ASSERT_TRUE(frame_.CreateEx(0, nullptr, L"frame", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0));
        const CVideoPaneManager::MonitorRecord monitor{};
        ASSERT_TRUE(manager_.SetMonitors(1, &monitor, &frame_));
        Pump();
    }
    void TearDown() override {
        manager_.DestroyAll();
        frame_.DestroyWindow();
        FrameworkTest::TearDown();
    }
    FakeDevice& Device(int index) { return *devices_[index]; }
    CVideoPane& Pane() { return *manager_.Pane(0); }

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
    EXPECT_FALSE(manager_.SetMonitors(2, monitors, &frame_));
}

TEST_F(VideoPaneManagerTest, TheRecordSwitchStartsOnZeroAndStopsOnOneOrTwo) {
    Pane().StartView(&Device(0), 0);
    struct Case {
        int action;
        bool recordingBefore, recordingAfter;
    };
    const Case cases[] = {{0, false, true}, {0, true, true},   {1, true, false}, {1, false, false},
                          {2, true, false}, {3, false, false}, {3, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << " " << c.recordingBefore);
        for (bool shown : {true, false}) {
            if (shown)
                Pane().StartView(&Device(0), 0);
            else
                Pane().Wall().StopView(&Device(0), false);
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
    std::erase(ini, '\r');
    EXPECT_NE(ini.find("Layout0=16"), std::string::npos);
    EXPECT_NE(ini.find("[Device 1]\nID=4\nLive view=1280"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[Device 3]\nID=9\nLive view=0\nManual record=1"), std::string::npos) << ini;

    Pane().SetLayout(4);
    Pane().Wall().StopView(&Device(0), true);
    Pane().Wall().StopView(&Device(2), true);
    manager_.LoadDisplay(host_.devices);
    EXPECT_EQ(Pane().Layout(), 16);
    EXPECT_EQ(Pane().Wall().Current(Pane().Wall().TileAt(5)), &Device(0));
    EXPECT_EQ(Pane().Wall().Current(Pane().Wall().TileAt(0)), &Device(2));
    EXPECT_EQ(Pane().Wall().FindTile(&Device(1)), -1);
}

}  // namespace
}  // namespace liveview::test
