// Ostrel's start-up and shut-down, run as its main() runs it on a temporary program folder: a
// second start only raises the first, a cancelled login ends the program without a window, a
// login opens the frame with its login record, and a store that cannot be used is named and
// left as it is.
#include "started_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "core/sqlite_helper.h"
#include "haldor_view.h"
#include "main_frame.h"
#include "named_mutex.h"
#include "ostrel_resource.h"
#include "px_mfc_testing/program_harness.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/message_boxes.h"
#include "suite_common_testing/program_folder.h"

namespace {

using namespace ostrel_test;
using px::ui_testing::DialogActions;

// The driver is set up before RunProgram because the login dialog comes up inside that call and
// has to be answered there. The program has ended by the time the call returns, so the checks read
// what StartedApp kept in its fields.
TEST_F(StartUpTest, ALoginOpensTheFrameWithItsLoginRecord) {
    StartedApp app;
    px::ui_testing::DialogDriver driver;
    driver.OnDialogShown(IDD_LOGIN, [](DialogActions& d) {
        d.SetText(IDC_LOGIN_USER, L"admin");
        d.SetText(IDC_LOGIN_PASSWORD, L"vorlk");
        d.Click(IDOK);
    });
    px::mfc::test::RunProgram(app);
    ASSERT_TRUE(app.started);
    EXPECT_EQ(app.paneRows, 1);
    EXPECT_EQ(app.paneUser, CString(L"admin"));
    EXPECT_EQ(app.storedLogs, 1) << "the login record in tbOperLog";
    EXPECT_EQ(app.storedLogsAfterExit, 2) << "and the exit record";
    EXPECT_NE(LogText().find("System Login"), std::string::npos);
    EXPECT_FALSE(app.m_bLibraryStarted) << "the device library was cleaned up";
}

TEST_F(StartUpTest, ACancelledLoginEndsWithoutAWindow) {
    StartedApp app;
    px::ui_testing::DialogDriver driver;
    driver.OnDialogShown(IDD_LOGIN, [](DialogActions& d) { d.Click(IDCANCEL); });
    px::mfc::test::RunProgram(app);
    EXPECT_FALSE(app.started);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_FALSE(app.m_bLibraryStarted) << "the device library was cleaned up";
    // The log is a second witness that no session began: an accepted login leaves these words in
    // it, as the test above expects.
    EXPECT_EQ(LogText().find("System Login"), std::string::npos);
}

TEST_F(StartUpTest, ASecondStartOnlyRaisesTheFirst) {
    // The first instance: its mutex and its hidden main window, titled as [Client] "window text"
    // says.
    const CString name(name_.c_str());
    // Mutex and window carry the same name, and both have to exist before the second start looks
    // for them. The handle stays open to the end of the test, since a named mutex goes with its
    // last handle.
    const HANDLE first = ::CreateMutex(nullptr, TRUE, name);
    CWnd running;
    // Created without WS_VISIBLE, so finding the window visible after the run shows that the
    // second start raised it.
    ASSERT_TRUE(
        running.CreateEx(0, AfxRegisterWndClass(0), name, WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    StartedApp app;
    px::ui_testing::DialogDriver noDialog;  // a login shown would fail the test
    px::mfc::test::RunProgram(app);
    EXPECT_FALSE(app.started);
    EXPECT_TRUE(running.IsWindowVisible());
    EXPECT_FALSE(fs::exists(folder_.Path() / "Data" / "system_data.db3"))
        << "the second start opened nothing";
    running.DestroyWindow();
    ::CloseHandle(first);
}

TEST_F(StartUpTest, AStoreThatCannotBeUsedIsNamedAndLeftAsItIs) {
    // Text without SQLite's header: the file is there, but it cannot be read as a database.
    const std::string foreign = "This is a text file, not a store of ours.\n";
    folder_.Write("Data/system_data.db3", foreign);
    StartedApp app;
    px::ui_testing::DialogDriver noLogin;
    px::ui_testing::MessageBoxScript boxes;
    // The program waits in its message box until someone answers; with the answer scripted,
    // RunProgram can return.
    boxes.AnswerAny(IDOK);
    px::mfc::test::RunProgram(app);
    EXPECT_FALSE(app.started);
    // Fatal on any other count, because the next check reads the first box.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find(L"system_data.db3"), std::wstring::npos) << "the box names the file";
    EXPECT_EQ(folder_.Read("Data/system_data.db3"), foreign);
    EXPECT_NE(LogText().find("Store not usable"), std::string::npos);
}

// The menu as the frame leaves it: each pop-up's commands, 0 for a separator, -1 for a nested
// pop-up.
std::vector<std::vector<int>> MenuShape(HMENU menu) {
    std::vector<std::vector<int>> shape;
    // Looks one level down only. A nested pop-up is noted as -1 and not entered, so a caller who
    // wants its commands passes the pop-up holding it as the menu.
    for (int popup = 0; popup < GetMenuItemCount(menu); ++popup) {
        std::vector<int> items;
        const HMENU sub = GetSubMenu(menu, popup);
        // Separators have no command id and read as 0, so one left at an edge or doubled by the
        // pruning would show in the comparison.
        for (int i = 0; i < GetMenuItemCount(sub); ++i)
            items.push_back(GetSubMenu(sub, i) ? -1 : static_cast<int>(GetMenuItemID(sub, i)));
        shape.push_back(items);
    }
    return shape;
}

TEST_F(StartUpTest, TheFrameHoldsThePrunedMenuTheToolBarAndThreePages) {
    StartedApp app;
    px::ui_testing::DialogDriver driver;
    driver.OnDialogShown(IDD_LOGIN, [](DialogActions& d) {
        d.SetText(IDC_LOGIN_USER, L"admin");
        d.SetText(IDC_LOGIN_PASSWORD, L"vorlk");
        d.Click(IDOK);
    });
    std::vector<std::vector<int>> menu, language;
    std::vector<UINT> buttons;
    std::vector<bool> pages;
    int viewPages = 0;
    CString networkLabel;
    // Called while the frame is alive. What the checks need is copied out as plain values, since
    // the windows are gone once RunProgram returns.
    app.inspect = [&](CMainFrame& frame) {
        const HMENU bar = frame.MenuBar().m_hMenu;
        menu = MenuShape(bar);
        // Pop-up 2 is passed as if it were the bar, so its five items become the rows, and row 4
        // holds the commands of the nested language pop-up.
        language = MenuShape(GetSubMenu(bar, 2));
        for (int i = 0; i < frame.ToolBar().GetToolBarCtrl().GetButtonCount(); ++i)
            buttons.push_back(frame.ToolBar().GetItemID(i));
        pages = {frame.BarHoldsPage(frame.m_wndDockBars[0], frame.PtzPanel()) != FALSE,
                 frame.BarHoldsPage(frame.m_wndDockBars[1], &frame.m_wndDeviceTreeContainer) != FALSE,
                 frame.BarHoldsPage(frame.m_wndDockBars[2], &frame.m_wndLogList) != FALSE,
                 frame.m_wndGroupTree.IsWindowVisible() != FALSE};
        viewPages = frame.m_pMainView ? frame.m_pMainView->Tabs().GetCount() : 0;
        networkLabel = frame.ToolBar().m_wndLoad.m_strNetLabel;
    };
    px::mfc::test::RunProgram(app);
    ASSERT_TRUE(app.started);
    // The rows follow the pop-ups after PruneMainMenu. Row 0 stands unpruned, because the prune
    // table begins at pop-up 1; row 3 has lost its item at position 1 and keeps the free mode
    // alone.
    const std::vector<std::vector<int>> expected = {
        {0, ID_RELOGIN, 0, ID_LOCK},
        {ID_VIEW_TOOL_BAR, 0, ID_VIEW_DEVICE_TREE, 0, ID_VIEW_LOG_LIST, 0, ID_VIEW_PTZ, 0},
        {ID_LOCAL_CONFIG, 0, ID_DEVICE_CONFIG, 0, -1},
        {ID_FREE_MODE},
        {ID_USERS, ID_LOGS, 0, ID_PLAYBACK, 0, ID_SEARCH_DEVICE, 0, ID_CONVERSION_TOOL},
        {ID_APP_ABOUT},
    };
    EXPECT_EQ(menu, expected);
    ASSERT_EQ(language.size(), 5u);
    // French, Portuguese, Spanish and Russian were deleted through pop-up 2 although they stand a
    // level deeper: a deletion by command searches nested pop-ups too.
    EXPECT_EQ(language[4], (std::vector<int>{ID_LANG_ENGLISH, ID_LANG_CHINESE}));
    EXPECT_EQ(buttons,
              (std::vector<UINT>{ID_VIEW_DEVICE_TREE, ID_VIEW_PTZ, ID_VIEW_LOG_LIST, ID_MAIN_LAYOUT_1,
                                 ID_MAIN_LAYOUT_4, ID_MAIN_LAYOUT_6, ID_MAIN_LAYOUT_8, ID_MAIN_LAYOUT_9,
                                 ID_MAIN_LAYOUT_16, ID_MAIN_LAYOUT_20, ID_MAIN_LAYOUT_25, ID_MAIN_LAYOUT_36,
                                 ID_SHOW_PLAY_BARS, ID_SEARCH_DEVICE, ID_APP_ABOUT}));
    EXPECT_EQ(pages, (std::vector<bool>{true, true, true, false}))
        << "PTZ, devices, log; the group tree hidden";
    EXPECT_EQ(viewPages, 1) << "monitor 0's pane";
    EXPECT_EQ(networkLabel, CString(L"网络")) << "the load meter's second row names itself";
}

}  // namespace
