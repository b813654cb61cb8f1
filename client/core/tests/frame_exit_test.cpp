// The exit sequence's order, its record and the page layout it leaves for the next start.
#include "core/frame_exit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/helpers.h"
#include "store_fixture.h"

namespace {

using client::test::StoreTest;

class ExitTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The exit entry takes its type and text from this built-in name; the expected log row
        // below is made of it and the user.
        builtIns_[kLogTypeExit] = L"退出";
    }
    CString Ini() const { return CString(GetAppPath()) + L"Data\\config.ini"; }
};

// Records the steps, and which of them found the exit record stored already.
class RecordedSteps : public IExitSteps {
public:
    void StopTimers() override { steps.push_back("timers"); }
    void RemoveInputHooks() override { steps.push_back("hooks"); }
    void SaveDisplay() override { steps.push_back("display"); }
    void RequestWorkersStop() override { steps.push_back("stop workers"); }
    void DisconnectAll() override { steps.push_back("disconnect"); }
    void JoinWorkers() override { steps.push_back("join"); }
    void FreeAlarmEvents() override { steps.push_back("free alarms"); }
    // Logs the query like a step and hands out whatever the test put into `layout`, whose pages
    // all start as shown.
    PageLayout CurrentPageLayout() override {
        steps.push_back("layout");
        return layout;
    }
    void StopGuardian() override { steps.push_back("guardian"); }

    PageLayout layout;
    std::vector<std::string> steps;
};

TEST_F(ExitTest, TheStepsRunInOrderAndLeaveTheRecordAndTheLayout) {
    RecordedSteps steps;
    steps.layout.ptzBar = FALSE;  // an auto-hidden PTZ page counts as hidden
    steps.layout.toolBar = FALSE;
    RunExitSequence(steps, L"admin", 1709629503, Ini());

    // The workers are asked to stop before the disconnect and joined after it, and the alarm
    // events are freed only once no worker runs. Comparing the whole list also catches a step that
    // runs twice.
    EXPECT_EQ(steps.steps,
              (std::vector<std::string>{"timers", "hooks", "display", "stop workers", "disconnect", "join",
                                        "free alarms", "layout", "guardian"}));
    // The columns are joined into one string, so a single comparison checks the three values and
    // that exactly one row was written.
    EXPECT_EQ(Rows("select fdUser || '|' || fdType || '|' || fdExpandData as r from tbOperLog"),
              std::vector<std::string>{"admin|退出|admin 退出"});
    const std::string ini = Read("Data/config.ini");
    for (const char* line :
         {"device tree=1", "group tree=1", "ptz bar=0", "alarm list=1", "log list=1", "tool bar=0"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
    // The exit leaves this key out, although ReadPageLayout knows it. A missing key reads as
    // shown, which is why `mapTree` is true below.
    EXPECT_EQ(ini.find("map tree"), std::string::npos);

    const PageLayout read = ReadPageLayout(Ini());
    EXPECT_FALSE(read.ptzBar);
    EXPECT_FALSE(read.toolBar);
    EXPECT_TRUE(read.deviceTree && read.groupTree && read.alarmList && read.logList && read.mapTree);
}

TEST_F(ExitTest, OnlyTheNumberZeroHidesAPage) {
    // Surrounding spaces and repeated zeros still make the number zero. A sign, a letter or a
    // second number does not, and neither does an empty value, so damaged text leaves the page
    // visible.
    const struct {
        const char* value;
        BOOL shown;
    } cases[] = {
        {"0", FALSE},  {"00", FALSE}, {" 0 ", FALSE}, {"1", TRUE},   {"", TRUE},
        {"abc", TRUE}, {"0x", TRUE},  {"-0", TRUE},   {"0 1", TRUE}, {"2", TRUE},
    };
    for (const auto& c : cases) {
        // Replaces the whole file, so the other keys are missing in each case and must fall back
        // to shown.
        Write("Data/config.ini", std::string("[LAYOUT]\nlog list=") + c.value + "\n");
        const PageLayout layout = ReadPageLayout(Ini());
        EXPECT_EQ(layout.logList, c.shown) << '"' << c.value << '"';
        EXPECT_TRUE(layout.deviceTree && layout.ptzBar && layout.toolBar) << "other keys missing";
    }
    // A map tree key is obeyed when it is present, even though the exit sequence does not write
    // one.
    Write("Data/config.ini", "[LAYOUT]\nmap tree=0\ngroup tree=0\n");
    const PageLayout layout = ReadPageLayout(Ini());
    EXPECT_FALSE(layout.mapTree);
    EXPECT_FALSE(layout.groupTree);
}

}  // namespace
