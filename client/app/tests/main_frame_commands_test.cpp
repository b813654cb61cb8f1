// The main frame's commands in the running program: the local settings reaching the program
// (store, log, autostart, lock time, record drive) or refused.
#include <gtest/gtest.h>

#include "common/language.h"
#include "core/autorun.h"
#include "core/settings_accept.h"
#include "core/sqlite_helper.h"
#include "px_base_testing/temp_tree.h"
#include "px_ui_testing/message_boxes.h"
#include "started_app.h"

namespace {

using namespace ostrel_test;
using px::ui_testing::DialogActions;
using px::ui_testing::MessageBoxScript;

// The page of a property dialog that holds the control.
HWND PageHolding(HWND dialog, int control) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgItem(child, control)) return child;
    return 0;
}

class CommandsTest : public StartUpTest {
protected:
    // The desktop's autostart entries go to this test's own folder.
    px::test::ScopedEnv configHome_{"XDG_CONFIG_HOME", (folder_.Tree().Root() / "config").string()};
};

TEST_F(CommandsTest, AcceptedLocalSettingsReachTheProgram) {
    StartedApp app;
    bool autorunAfter = false;
    wchar_t driveAfter = 0;
    int lockMinutesAfter = 0, rowsBefore = 0, rowsAfter = 0;
    LocalSettings stored;
    CString lastRow, expectedRow;
    RunLoggedIn(app, [&](CMainFrame& frame) {
        // The record drive is no longer a record disk: the first listed one takes over.
        frame.m_recordSettings.recordDisks = L"CD";
        frame.m_chRecordDrive = L'H';
        rowsBefore = StartedApp::CountStoredLogs();
        px::ui_testing::DialogDriver driver;
        driver.OnDialogShown(IDD_SYSTEM_CONFIG, [](DialogActions& d) {
            DialogActions local(PageHolding(d.Dialog(), IDC_LOCK_MINUTES));
            local.SelectComboItem(IDC_LOCK_MINUTES, L"5");
            local.SetCheck(IDC_START_WITH_SYSTEM, true);
            d.Click(IDOK);
        });
        frame.SendMessage(WM_COMMAND, ID_LOCAL_CONFIG);
        autorunAfter = IsAutoRunSet() != FALSE;
        driveAfter = frame.m_chRecordDrive;
        lockMinutesAfter = frame.m_localSettings.lockMinutes;
        rowsAfter = StartedApp::CountStoredLogs();
        const int rows = frame.m_wndLogList.GetItemCount();
        lastRow = rows > 0 ? frame.m_wndLogList.GetItemText(rows - 1, 4) : CString();
        SoftConfig soft;
        CSQLiteHelper::LoadSoftConfig(soft, stored);
        expectedRow = LoadLangString(kLogTypeModify);
        expectedRow += L" ";
        expectedRow += LoadLangString(kTextLocalConfig);
        RemoveAutoRun();
    });
    ASSERT_TRUE(app.started);
    EXPECT_EQ(lockMinutesAfter, 5);
    EXPECT_EQ(stored.lockMinutes, 5) << "stored";
    EXPECT_TRUE(autorunAfter) << "the autostart entry";
    EXPECT_EQ(driveAfter, L'C') << "the first record disk";
    EXPECT_EQ(rowsAfter, rowsBefore + 1) << "the change is in the operation log";
    EXPECT_EQ(lastRow, expectedRow);
}

TEST_F(CommandsTest, LocalSettingsNeedTheirRightAndAStoreRefusalIsShown) {
    StartedApp app;
    size_t boxesWithoutRight = 0;
    std::vector<std::wstring> refusal;
    std::wstring refusalText;
    int lockMinutesAfter = 0;
    RunLoggedIn(app, [&](CMainFrame& frame) {
        C_HaldorApp& running = HaldorApp();
        {
            running.m_session.LogIn(L"guard", L"", kRightsAlwaysGranted | kRightExit);
            MessageBoxScript boxes;
            boxes.AnswerAny(IDOK);
            frame.SendMessage(WM_COMMAND, ID_LOCAL_CONFIG);  // no dialog: the driver would fail
            boxesWithoutRight = boxes.Boxes().size();
            running.m_session.LogIn(L"admin", L"vorlk", kSuperAdministrator);
        }
        frame.m_recordSettings.recordDisks = L"CD";
        frame.m_recordSettings.id = 99;  // no such row: the store refuses
        px::ui_testing::DialogDriver driver;
        driver.OnDialogShown(IDD_SYSTEM_CONFIG, [](DialogActions& d) {
            DialogActions local(PageHolding(d.Dialog(), IDC_LOCK_MINUTES));
            local.SelectComboItem(IDC_LOCK_MINUTES, L"30");
            d.Click(IDOK);
        });
        MessageBoxScript boxes;
        boxes.AnswerAny(IDOK);
        frame.SendMessage(WM_COMMAND, ID_LOCAL_CONFIG);
        for (const auto& box : boxes.Boxes()) refusal.push_back(box.text);
        lockMinutesAfter = frame.m_localSettings.lockMinutes;
        refusalText = LoadLangString(IDS_STORE_OPERATION_FAILED);
    });
    ASSERT_TRUE(app.started);
    EXPECT_EQ(boxesWithoutRight, 1u) << "the rights message";
    EXPECT_EQ(refusal, std::vector<std::wstring>{refusalText});
    EXPECT_EQ(lockMinutesAfter, 30) << "the settings still apply to this run";
    EXPECT_NE(LogText().find("Local settings not stored"), std::string::npos);
}

}  // namespace
