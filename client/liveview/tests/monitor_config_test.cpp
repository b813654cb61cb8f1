// The monitor dialog: two monitors from the headless window layer, and monitor tables of the
// test's own (none, one, three, a secondary left of the primary, an enumeration that fails);
// the choice, its preview, the stored choice and when the dialog closes itself. And the test
// frame set up on two monitors.
#include "monitor_config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/language.h"
#include "ostrel_liveview_testing/live_view_test_frame.h"
#include "ostrel_resource.h"
#include "px_mfc_testing/framework_test.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/message_boxes.h"
#include "px_ui_testing/pixel_checks.h"
#include "suite_common_testing/program_folder.h"
#include "video_pane_manager.h"
#include "wall_fixture.h"

namespace {

using liveview::MonitorRecord;
using px::ui_testing::DialogActions;
using px::ui_testing::DialogDriver;

// The headless layer reads its monitors once, when the first test selects it: a 1920 x 1080
// primary with a 1280 x 1024 monitor to its right.
const bool kTwoHeadlessMonitors = ::setenv("PX_HEADLESS_MONITORS", "1920x1080,1280x1024", 1) == 0;

constexpr COLORREF kGridColour = RGB(122, 77, 111);

// The dialog over the test's monitor table: each rectangle reported in order, then `works`.
class CFakeMonitorConfig : public CMonitorConfig {
public:
    CFakeMonitorConfig(std::span<MonitorRecord, 2> records, bool interactive, std::vector<RECT> monitors,
                       bool works)
        : CMonitorConfig(records, interactive), monitors_(std::move(monitors)), works_(works) {}

protected:
    BOOL EnumerateMonitors() override {
        for (size_t i = 0; i < monitors_.size(); ++i)
            SendMessage(WM_MONITOR_FOUND, i + 1, reinterpret_cast<LPARAM>(&monitors_[i]));
        return works_;
    }

private:
    std::vector<RECT> monitors_;
    bool works_;
};

class MonitorConfigTest : public px::mfc::test::FrameworkTest {
protected:
    void StoreShowMonitors(const std::string& value) {
        folder_.Write("Data/config.ini", "[MONITOR]\nShowMonitors=" + value + "\n");
    }

    client::test::ProgramFolder folder_;
    MonitorRecord records_[2]{};
};

std::vector<int> EnabledSplits(DialogActions& dialog) {
    std::vector<int> enabled;
    const std::pair<int, int> buttons[] = {{IDC_MONITOR_SINGLE, 1},  {IDC_MONITOR_DUAL, 2},
                                           {IDC_MONITOR_FOUR, 4},    {IDC_MONITOR_NINE, 9},
                                           {IDC_MONITOR_TWELVE, 12}, {IDC_MONITOR_SIXTEEN, 16}};
    for (const auto& [button, split] : buttons)
        if (dialog.IsEnabled(button)) enabled.push_back(split);
    return enabled;
}

// How many pixels of the preview's middle column, between the top and bottom frame lines, are
// drawn in the grid's colour: a dual split's dividing line fills it.
int GridPixelsDownTheMiddle(HWND preview) {
    RECT client;
    ::GetClientRect(preview, &client);
    const int middle = client.right / 2;
    const px::ui_testing::Pixels column =
        px::ui_testing::WindowPixels(preview, RECT{middle - 1, 4, middle + 1, client.bottom - 4});
    return column.Count(kGridColour);
}

TEST_F(MonitorConfigTest, TwoMonitorsOfTheWindowLayerOfferDualOutputWithItsPreview) {
    ASSERT_TRUE(kTwoHeadlessMonitors);
    DialogDriver driver;
    driver.OnDialogShown(IDD_MONITOR_CONFIG, [](DialogActions& dialog) {
        EXPECT_EQ(dialog.Text(IDC_MONITOR_COUNT), L"当前系统连接监视器数量   2");
        EXPECT_EQ(EnabledSplits(dialog), (std::vector<int>{1, 2}));
        EXPECT_TRUE(dialog.IsChecked(IDC_MONITOR_SINGLE));
        const HWND preview = dialog.Item(IDC_MONITOR_PREVIEW);
        ::UpdateWindow(preview);
        EXPECT_EQ(GridPixelsDownTheMiddle(preview), 0);
        EXPECT_EQ(px::ui_testing::WindowPixel(preview, 20, 20), ::GetSysColor(COLOR_3DFACE));
        EXPECT_EQ(px::ui_testing::WindowPixel(preview, 0, 20), kGridColour);

        dialog.Click(IDC_MONITOR_DUAL);
        ::UpdateWindow(preview);
        RECT client;
        ::GetClientRect(preview, &client);
        EXPECT_GE(GridPixelsDownTheMiddle(preview), client.bottom - 8);
        dialog.Click(IDOK);
    });
    CMonitorConfig dialog(records_, true);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.MonitorCount(), 2);
    EXPECT_EQ(records_[0].number, 1);
    EXPECT_EQ(CRect(records_[0].rect), CRect(0, 0, 1920, 1080));
    EXPECT_EQ(records_[1].number, 2);
    EXPECT_EQ(CRect(records_[1].rect), CRect(1920, 0, 3200, 1024));
}

// Not interactive, the dialog closes itself with OK when there is nothing to choose.
TEST_F(MonitorConfigTest, WithNothingToChooseTheDialogClosesItselfWithTheStoredChoice) {
    const RECT primary{0, 0, 1920, 1080}, right{1920, 0, 3200, 1024}, left{-1280, 0, 0, 1024},
        third{3200, 0, 4480, 1024};
    struct Case {
        const char* name;
        std::vector<RECT> monitors;
        const char* stored;  // "ShowMonitors", null: none
        int count;
        std::vector<RECT> kept;  // in the records' order after the sort
    };
    const Case cases[] = {
        {"none found", {}, nullptr, 1, {}},
        {"one, nothing stored", {primary}, nullptr, 1, {primary}},
        {"one, two stored", {primary}, "2", 1, {primary}},
        {"two, two stored", {primary, right}, "2", 2, {primary, right}},
        {"three: two kept", {primary, right, third}, "2", 2, {primary, right}},
        {"the second left of the first", {primary, left}, "2", 2, {left, primary}},
        {"stacked, the lower found first",
         {RECT{0, 1080, 1920, 2160}, primary},
         "2",
         2,
         {primary, RECT{0, 1080, 1920, 2160}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored)
            StoreShowMonitors(c.stored);
        else
            folder_.Write("Data/config.ini", "");
        MonitorRecord records[2]{};
        DialogDriver driver;  // fails the test should the dialog stay up
        CFakeMonitorConfig dialog(records, false, c.monitors, true);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.MonitorCount(), c.count);
        EXPECT_TRUE(driver.Shown().empty());
        for (size_t i = 0; i < c.kept.size(); ++i) {
            EXPECT_EQ(records[i].number, static_cast<int>(i) + 1);
            EXPECT_EQ(CRect(records[i].rect), CRect(c.kept[i])) << i;
        }
        if (c.kept.size() < 2) EXPECT_EQ(records[1].number, 0);
    }
}

TEST_F(MonitorConfigTest, AChoiceToMakeKeepsTheDialogUpAndCancelMeansSingleOutput) {
    const std::vector<RECT> two{RECT{0, 0, 1920, 1080}, RECT{1920, 0, 3200, 1024}};
    // Stored values that are no choice with two monitors read as single output.
    for (const char* stored : {"1", "0", "5", "-2"}) {
        SCOPED_TRACE(stored);
        StoreShowMonitors(stored);
        DialogDriver driver;
        driver.OnDialogShown(IDD_MONITOR_CONFIG, [](DialogActions& dialog) {
            EXPECT_TRUE(dialog.IsChecked(IDC_MONITOR_SINGLE));
            EXPECT_FALSE(dialog.IsChecked(IDC_MONITOR_DUAL));
            dialog.Click(IDC_MONITOR_DUAL);
            dialog.Click(IDCANCEL);
        });
        CFakeMonitorConfig dialog(records_, false, two, true);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.MonitorCount(), 1);
    }
    // Interactive, Cancel is Cancel.
    StoreShowMonitors("2");
    DialogDriver driver;
    driver.OnDialogShown(IDD_MONITOR_CONFIG, [](DialogActions& dialog) {
        EXPECT_TRUE(dialog.IsChecked(IDC_MONITOR_DUAL));
        dialog.Click(IDCANCEL);
    });
    CFakeMonitorConfig dialog(records_, true, two, true);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(MonitorConfigTest, AFailedEnumerationIsToldAndTheMonitorsFoundSoFarAreKept) {
    px::ui_testing::MessageBoxScript boxes;
    boxes.AnswerString(IDS_MONITOR_INFO_FAILED, IDOK);
    DialogDriver driver;
    driver.OnDialogShown(IDD_MONITOR_CONFIG, [](DialogActions& dialog) {
        EXPECT_EQ(dialog.Text(IDC_MONITOR_COUNT), L"当前系统连接监视器数量   1");
        EXPECT_EQ(EnabledSplits(dialog), std::vector<int>{1});
        dialog.Click(IDOK);
    });
    CFakeMonitorConfig dialog(records_, true, {RECT{0, 0, 800, 600}}, false);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.MonitorCount(), 1);
    EXPECT_EQ(CRect(records_[0].rect), CRect(0, 0, 800, 600));
}

// An operator who chose English reads the dialog in English, the count text included.
TEST_F(MonitorConfigTest, TheShippedEnglishFileNamesTheDialogsTexts) {
    std::ifstream shipped(OSTREL_ENGLISH_LAN, std::ios::binary);
    std::stringstream text;
    text << shipped.rdbuf();
    folder_.Write(
        "Data/config.ini",
        "[Language ID to File]\n1033=language\\Ostrel\\English.lan\n[Selected Language]\nLanguage ID=1033\n");
    folder_.Write("language/Ostrel/English.lan", text.str());
    ASSERT_EQ(InitLanguage(), kLangEnglish);
    DialogDriver driver;
    driver.OnDialogShown(IDD_MONITOR_CONFIG, [](DialogActions& dialog) {
        EXPECT_EQ(dialog.Text(IDC_MONITOR_COUNT), L"Monitors connected to the system   1");
        EXPECT_EQ(dialog.Text(IDC_MONITOR_DUAL), L"Dual output");
        wchar_t caption[64]{};
        ::GetWindowText(dialog.Dialog(), caption, 64);
        EXPECT_STREQ(caption, L"Monitor config");
        dialog.Click(IDOK);
    });
    CFakeMonitorConfig dialog(records_, true, {RECT{0, 0, 800, 600}}, true);
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

}  // namespace

namespace {

using liveview::test::FakeDevice;
using liveview::testing::CLiveViewTestFrame;

// The test frame around the program's wall, set up on two monitors as the monitor command does:
// what the main window does across the walls reaches the second monitor's pane too.
TEST_F(MonitorConfigTest, TheTestFrameReachesTheSecondMonitorsPane) {
    std::vector<std::string> calls;
    FakeDevice first(10, L"Gate", &calls), second(20, L"Yard", &calls);
    const DeviceMap devices{{10, &first}, {20, &second}};
    CLiveViewTestFrame frame(devices);
    ASSERT_TRUE(frame.Create(CRect(0, 0, 800, 500), true, liveview::testing::VideoWallPane()));
    const MonitorRecord monitors[2]{{1, RECT{0, 0, 1920, 1080}}, {2, RECT{1920, 0, 3200, 1024}}};
    ASSERT_TRUE(frame.SetMonitors(2, monitors));
    CVideoPaneManager& manager = *frame.Pane().Panes();
    ASSERT_EQ(manager.MonitorCount(), 2);
    CVideoPane& pane = *manager.Pane(1);
    EXPECT_EQ(&frame.Pane().Window(), manager.Pane(0));

    // The registry's reassignment opens devices in the current monitor's pane.
    frame.currentMonitor = 1;
    frame.StartViewAt(&first, 3);
    frame.StartViewAt(&second, 4);
    EXPECT_EQ(pane.Wall().Current(3), &first);
    EXPECT_EQ(first.GetMonitorIndex(), 1);
    // Deleting a device and stopping every live view reach that pane.
    frame.ReleaseDevice(&first);
    EXPECT_EQ(pane.Wall().Current(3), nullptr);
    EXPECT_EQ(pane.Wall().Last(3), nullptr);
    frame.StopAllLiveView();
    EXPECT_FALSE(second.HasViewStream());
    EXPECT_EQ(pane.Wall().Last(4), &second);

    // Back to one monitor: the second pane and its holder are gone; nothing opens on a monitor
    // that is not there.
    ASSERT_TRUE(frame.SetMonitors(1, monitors));
    EXPECT_EQ(manager.Pane(1), nullptr);
    frame.StartViewAt(&second, 0);
    EXPECT_FALSE(second.HasViewStream());
}

}  // namespace
