// The main frame's commands in the running program: the local settings reaching the program
// (store, log, autostart, lock time, record drive) or refused; the language switch and back.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "common/helpers.h"
#include "common/language.h"
#include "core/autorun.h"
#include "core/device_event_effects.h"
#include "core/device_kinds.h"
#include "core/settings_accept.h"
#include "core/sqlite_helper.h"
#include "haldor_view.h"
#include "live_names.h"
#include "process.h"
#include "px_base_testing/temp_tree.h"
#include "px_ui_testing/message_boxes.h"
#include "started_app.h"
#include "tree_images.h"

namespace {

using namespace ostrel_test;
using px::ui_testing::DialogActions;
using px::ui_testing::MessageBoxScript;

// The page of a property dialog that holds the control.
HWND PageHolding(HWND dialog, int control) {
    // GetDlgItem finds direct children only, so the dialog itself cannot answer for a control on
    // one of its pages. The first child window that has the control is its page; 0 when none has
    // it.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgItem(child, control)) return child;
    return 0;
}

// The environment variable is a member, so it is set before the test body runs and put back when
// the fixture goes. Base members are built first, which is why folder_ can already name the path
// here.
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
    // The body runs in the logged-in program. Its findings go into the locals above, and the
    // checks stand after the run, when the frame's windows are no longer needed.
    RunLoggedIn(app, [&](CMainFrame& frame) {
        // The record drive is no longer a record disk: the first listed one takes over.
        frame.m_recordSettings.recordDisks = L"CD";
        // H is not among C and D, so accepting the dialog has to move the record drive to C. A
        // drive already on the list would not show the takeover.
        frame.m_chRecordDrive = L'H';
        // Counted just before the command, so the records the login has already written do not
        // disturb the check for exactly one more.
        rowsBefore = StartedApp::CountStoredLogs();
        px::ui_testing::DialogDriver driver;
        driver.OnDialogShown(IDD_SYSTEM_CONFIG, [](DialogActions& d) {
            // Two sets of actions are needed: the lock time and the autostart box are controls of
            // a page, while OK belongs to the dialog around the pages.
            DialogActions local(PageHolding(d.Dialog(), IDC_LOCK_MINUTES));
            local.SelectComboItem(IDC_LOCK_MINUTES, L"5");
            local.SetCheck(IDC_START_WITH_SYSTEM, true);
            d.Click(IDOK);
        });
        // SendMessage returns only after the handler has finished, and the handler runs the dialog
        // modally, so the next lines already see the accepted settings.
        frame.SendMessage(WM_COMMAND, ID_LOCAL_CONFIG);
        autorunAfter = IsAutoRunSet() != FALSE;
        driveAfter = frame.m_chRecordDrive;
        lockMinutesAfter = frame.m_localSettings.lockMinutes;
        rowsAfter = StartedApp::CountStoredLogs();
        const int rows = frame.m_wndLogList.GetItemCount();
        lastRow = rows > 0 ? frame.m_wndLogList.GetItemText(rows - 1, 4) : CString();
        SoftConfig soft;
        // Read back from the store into a separate object, so the stored value is checked apart
        // from the frame's own copy.
        CSQLiteHelper::LoadSoftConfig(soft, stored);
        // The expected text is put together inside the run, from the same language texts that the
        // frame uses at that moment, and not written out as a literal.
        expectedRow = LoadLangString(kLogTypeModify);
        expectedRow += L" ";
        expectedRow += LoadLangString(kTextLocalConfig);
        // Takes the entry away again once its presence has been noted in autorunAfter.
        RemoveAutoRun();
    });
    // Fatal, because without a started program the body above has not run and the checks would
    // only compare initial values.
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
            // This user has the rights given to everybody and the right to exit, but not the one
            // for the local settings. The administrator is logged in again below, so that the
            // second half fails on the store and not on the rights.
            running.m_session.LogIn(L"guard", L"", kRightsAlwaysGranted | kRightExit);
            // The block ends this script before the next one is made, so the rights message is not
            // counted among the boxes of the store refusal.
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
        // The texts are compared as a whole list later, which also fails if the refusal is shown
        // twice or another box comes with it.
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

// Commands whose ids lie between the layouts' ids reach their own handlers, and the layouts
// still reach theirs.
TEST_F(CommandsTest, CommandsAmongTheLayoutIdsReachTheirHandlers) {
    StartedApp app;
    bool barsBefore = false, barsAfter = false;
    int layoutAfter = 0;
    std::vector<UINT> dialogs;
    RunLoggedIn(app, [&](CMainFrame& frame) {
        CVideoPane& pane = *frame.PaneManager().Pane(0);
        // The state at start is noted and not assumed: the check asks only that the command
        // changed it.
        barsBefore = pane.PlayBarShown();
        frame.SendMessage(WM_COMMAND, ID_SHOW_PLAY_BARS);
        barsAfter = pane.PlayBarShown();
        frame.SendMessage(WM_COMMAND, ID_MAIN_LAYOUT_36);
        layoutAfter = pane.Wall().Layout();
        px::ui_testing::DialogDriver driver;
        // Both dialogs have their handlers before either command is sent, and each handler notes
        // its dialog's id. The list then proves which dialog each command opened, and that it
        // opened once and in this order.
        driver.OnDialogShown(IDD_LOCK, [&](DialogActions& d) {
            dialogs.push_back(IDD_LOCK);
            d.SetText(IDC_LOCK_USER, L"admin");
            d.SetText(IDC_LOCK_PASSWORD, L"vorlk");
            d.Click(IDOK);
        });
        driver.OnDialogShown(IDD_LOGIN, [&](DialogActions& d) {
            dialogs.push_back(IDD_LOGIN);
            // Cancelling is enough here, since the test asks only whether the command brings up
            // the login.
            d.Click(IDCANCEL);
        });
        frame.SendMessage(WM_COMMAND, ID_LOCK);
        frame.SendMessage(WM_COMMAND, ID_RELOGIN);
    });
    ASSERT_TRUE(app.started);
    EXPECT_NE(barsAfter, barsBefore) << "the tool strips toggled";
    EXPECT_EQ(layoutAfter, 36);
    EXPECT_EQ(dialogs, (std::vector<UINT>{IDD_LOCK, IDD_LOGIN}));
}

// The launchers: each command starts its program from the program folder with its argument
// vector whole (names with blanks included), or raises the program's window when it runs.
TEST_F(CommandsTest, LaunchersStartTheirProgramsWithArgumentVectors) {
    // Two of the program names contain blanks, to show that a path stays one argument. There is no
    // section for Tarrow, which is the case of a launcher without a program.
    folder_.Write("Data/config.ini", "[STRING]\nClient=" + name_ + "\n[Client]\nwindow text=" + name_ +
                                         "\n[Replay]\nwindow text=Player Window\napp name=My Player.exe\n"
                                         "[Quillet]\nwindow text=Converter Window\napp name=My Converter\n"
                                         "[FENNICK]\napp name=fennick\n");
    std::vector<px::LaunchRequest> launches;
    // The hook holds a reference to the local launches, so it has to be removed before this test
    // returns. A failed ASSERT inside the body below leaves only that lambda, and the removal
    // after the run still happens.
    px::SetLaunchHook([&](const px::LaunchRequest& request) { launches.push_back(request); });
    StartedApp app;
    std::vector<std::vector<std::wstring>> started;
    std::wstring folder;
    int cameraId = 0;
    bool raised = false;
    RunLoggedIn(app, [&](CMainFrame& frame) {
        folder = GetAppPath().GetString();
        // The device tree's record playback: a camera, a channel of a video server, the server.
        auto* camera = new CTUTKCamera;
        camera->SetID(frame.Registry().NewDeviceId());
        camera->SetHost(L"CAMS-000001-TESTS");
        camera->SetChannelNum(0);
        ASSERT_TRUE(frame.Registry().AddDevice(camera));
        cameraId = camera->GetID();
        // The server stays out of the registry, and the channel gets it as its parent. The three
        // ids are kept apart (the camera's, +10 for the server, +20 for the channel), so the
        // argument shows whose id was taken.
        CDVS server;
        server.SetID(cameraId + 10);
        CChannel channel;
        channel.SetID(cameraId + 20);
        ASSERT_TRUE(channel.SetParent(&server));
        channel.SetChannelNum(3);
        // Drops whatever was launched up to here, so the list holds just the requests made below.
        launches.clear();
        // Four commands and three playbacks give six requests, because the Tarrow command adds
        // none.
        for (const UINT command : {ID_PLAYBACK, ID_CONVERSION_TOOL, ID_LAUNCH_FENNICK, ID_LAUNCH_TARROW})
            frame.SendMessage(WM_COMMAND, command);
        for (const CIDevice* device :
             {static_cast<const CIDevice*>(camera), static_cast<const CIDevice*>(&channel),
              static_cast<const CIDevice*>(&server)})
            frame.LaunchPlayback(liveview::PlaybackArgument(device));
        // Copied before the next clear empties the list.
        for (const px::LaunchRequest& request : launches) started.push_back(request.argv);
        // A running player is raised and gets no second start.
        launches.clear();
        CWnd player;
        // The title is the one that [Replay] names as its window text, which is how the running
        // player is recognised.
        player.CreateEx(0, AfxRegisterWndClass(0), L"Player Window", WS_OVERLAPPEDWINDOW,
                        CRect(0, 0, 200, 100), nullptr, 0);
        frame.SendMessage(WM_COMMAND, ID_PLAYBACK);
        // Both halves count: no new start was requested, and the existing window came to the
        // front.
        raised = launches.empty() && ::GetForegroundWindow() == player.m_hWnd;
        player.DestroyWindow();
    });
    px::SetLaunchHook(nullptr);
    ASSERT_TRUE(app.started);
    // The folder already ends in its separator. A camera gives its own id and channel 0; a channel
    // gives the id of its server, +10, with its own number 3, and its own id, +20, appears
    // nowhere; a server gives no argument at all.
    const std::vector<std::vector<std::wstring>> expected = {
        {folder + L"My Player.exe", L"-Soft"},
        {folder + L"My Converter"},
        {folder + L"fennick", L"-Soft"},
        // Tarrow has no section: no program, nothing started.
        {folder + L"My Player.exe", L"-Soft-ID=" + std::to_wstring(cameraId) + L"&CHANNEL=0"},
        {folder + L"My Player.exe", L"-Soft-ID=" + std::to_wstring(cameraId + 10) + L"&CHANNEL=3"},
        {folder + L"My Player.exe"},
    };
    EXPECT_EQ(started, expected);
    EXPECT_TRUE(raised);
    EXPECT_NE(LogText().find("No program to start: [Tarrow]"), std::string::npos);
}

// [LAYOUT] at start: only the number 0 hides a page; the View menu then toggles the pages and
// checks those that show.
TEST_F(CommandsTest, TheLayoutAtStartAndThePageToggles) {
    // "0" and "00" both read as the number 0 and hide the log list and the device tree. " no" and
    // "x" are not numbers, so the PTZ page and the tool bar stay shown.
    folder_.Write("Data/config.ini", "[STRING]\nClient=" + name_ + "\n[Client]\nwindow text=" + name_ +
                                         "\n[LAYOUT]\nlog list=0\nptz bar= no\ndevice tree=00\ntool bar=x\n");
    StartedApp app;
    struct Shown {
        bool log, ptz, tree, toolBar;
        UINT logCheck, treeCheck;
    };
    std::vector<Shown> steps;
    RunLoggedIn(app, [&](CMainFrame& frame) {
        const HMENU view = GetSubMenu(frame.MenuBar().m_hMenu, 1);
        const auto record = [&] {
            // The check marks are brought up to date when a pop-up is about to open. The message
            // stands in for that opening; without it the states read below could be those of an
            // earlier step. The 1 is the position of the View menu on the bar.
            frame.SendMessage(WM_INITMENUPOPUP, static_cast<WPARAM>(view), 1);
            steps.push_back({frame.m_wndLogList.IsWindowVisible() != FALSE,
                             frame.PtzPanel()->IsWindowVisible() != FALSE,
                             frame.m_wndDeviceTreeContainer.IsWindowVisible() != FALSE,
                             frame.ToolBar().IsWindowVisible() != FALSE,
                             GetMenuState(view, ID_VIEW_LOG_LIST, MF_BYCOMMAND) & MF_CHECKED,
                             GetMenuState(view, ID_VIEW_DEVICE_TREE, MF_BYCOMMAND) & MF_CHECKED});
        };
        record();
        // The first two toggles show both hidden pages; the third hides the log list again and
        // must leave the tree as it is.
        frame.SendMessage(WM_COMMAND, ID_VIEW_LOG_LIST);
        frame.SendMessage(WM_COMMAND, ID_VIEW_DEVICE_TREE);
        record();
        frame.SendMessage(WM_COMMAND, ID_VIEW_LOG_LIST);
        record();
    });
    ASSERT_TRUE(app.started);
    // Fatal, because the loop below indexes expected by the number of steps, and that array has
    // three entries.
    ASSERT_EQ(steps.size(), 3u);
    const Shown expected[] = {
        {false, true, false, true, 0, 0},
        {true, true, true, true, MF_CHECKED, MF_CHECKED},
        {false, true, true, true, 0, MF_CHECKED},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].log, expected[i].log) << i;
        EXPECT_EQ(steps[i].ptz, expected[i].ptz) << i;
        EXPECT_EQ(steps[i].tree, expected[i].tree) << i;
        EXPECT_EQ(steps[i].toolBar, expected[i].toolBar) << i;
        EXPECT_EQ(steps[i].logCheck, expected[i].logCheck) << i;
        EXPECT_EQ(steps[i].treeCheck, expected[i].treeCheck) << i;
    }
}

// The library's device events through the frame's window: the pool's codes set the state and
// the tree's image once; unknown devices, kinds and codes change nothing.
TEST_F(CommandsTest, DeviceEventsReachTheTreeAndUnknownOnesChangeNothing) {
    StartedApp app;
    struct Step {
        const char* what;
        int deviceOffset;  // added to the camera's id
        int kind, code;
        ConnectState state;
        int image;  // the tree's item image
    };
    // The steps build on each other. Once the camera is online, the unknown device and the unknown
    // kind carry a login failure, so wrongly accepting either would change the state. The last two
    // steps show that known events still get through afterwards.
    const Step steps[] = {
        {"online", 0, kEventClientState, kPoolOnline, kOnline, liveview::kItemImageOnline},
        {"online again", 0, kEventClientState, kPoolOnline, kOnline, liveview::kItemImageOnline},
        {"unknown device", 1, kEventClientState, kPoolLoginFailed, kOnline, liveview::kItemImageOnline},
        {"unknown kind", 0, 9, kPoolLoginFailed, kOnline, liveview::kItemImageOnline},
        {"unknown code", 0, kEventClientState, 0x7F, kOnline, liveview::kItemImageOnline},
        {"login refused", 0, kEventClientState, kPoolLoginFailed, kLoginFailed,
         liveview::kItemImageLoginFailed},
        {"connecting", 0, kEventClientState, kPoolConnecting, kConnecting, liveview::kItemImageConnecting},
    };
    std::vector<std::pair<ConnectState, int>> seen;
    RunLoggedIn(app, [&](CMainFrame& frame) {
        // The registry owns the camera once AddDevice has accepted it, so the test does not delete
        // it.
        auto* camera = new CTUTKCamera;
        camera->SetID(frame.Registry().NewDeviceId());
        camera->SetHost(L"CAMS-000001-TESTS");
        ASSERT_TRUE(frame.Registry().AddDevice(camera));
        for (const Step& step : steps) {
            // The message number names the device: the base plus its id. The parameter packs the
            // kind above the low 16 bits and the code within them, so kind 9 with code c is sent
            // as 0x90000 + c.
            frame.SendMessage(kDeviceNotifyBase + camera->GetID() + step.deviceOffset,
                              static_cast<WPARAM>(step.kind << 16 | step.code), 0);
            int image = -1, selected = -1;
            // The item is looked up again at each step and its image read from the tree, so the
            // check covers what the tree shows and not just the device's state.
            frame.m_wndDeviceTree.GetItemImage(frame.m_wndDeviceTree.FindDeviceItem(camera), image, selected);
            seen.emplace_back(camera->GetConnectState(), image);
        }
    });
    ASSERT_TRUE(app.started);
    ASSERT_EQ(seen.size(), std::size(steps));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, steps[i].state) << steps[i].what;
        EXPECT_EQ(seen[i].second, steps[i].image) << steps[i].what;
    }
}

// Every text the language switch reloads, by where it shows.
using Texts = std::map<std::wstring, std::wstring>;

// The key is the path of positions from the bar down: "menu|2|4" is item 4 of pop-up 2, and
// "menu|2|4|0" the first entry of the pop-up nested there. Positions are used because the texts
// change with the language and pop-ups have no command id.
void AddMenuTexts(HMENU menu, const std::wstring& where, Texts& texts) {
    for (int position = 0; position < GetMenuItemCount(menu); ++position) {
        // Zeroed, so an item without text, such as a separator, is entered as an empty string; the
        // comparison of languages passes over those.
        wchar_t text[256] = {};
        GetMenuString(menu, position, text, 256, MF_BYPOSITION);
        const std::wstring key = where + L"|" + std::to_wstring(position);
        texts[L"menu" + key] = text;
        if (const HMENU sub = GetSubMenu(menu, position)) AddMenuTexts(sub, key, texts);
    }
}

Texts ShownTexts(CMainFrame& frame) {
    Texts texts;
    AddMenuTexts(frame.MenuBar().m_hMenu, L"", texts);
    // The pages of a bar have no count here; the loop runs until PageAt gives null. The bar's
    // control id is part of the key, as in "page 50001|0", which keeps page 0 of one bar apart
    // from page 0 of another.
    for (const CDockPageBar& bar : frame.m_wndDockBars)
        for (int page = 0; bar.PageAt(page); ++page)
            texts[L"page " + std::to_wstring(bar.GetDlgCtrlID()) + L"|" + std::to_wstring(page)] =
                bar.PageAt(page)->m_sText.GetString();
    for (int column = 0; column < frame.m_wndLogList.GetHeaderCtrl()->GetItemCount(); ++column) {
        wchar_t text[64] = {};
        // The list copies the heading into the caller's buffer, so the mask, the pointer and the
        // size must all be set before the call.
        LVCOLUMN item{};
        item.mask = LVCF_TEXT;
        item.pszText = text;
        item.cchTextMax = 64;
        frame.m_wndLogList.GetColumn(column, &item);
        texts[L"column " + std::to_wstring(column)] = text;
    }
    int root = 0;
    // Walks the top level only: the device names below the roots do not depend on the language.
    for (HTREEITEM item = frame.m_wndDeviceTree.GetRootItem(); item;
         item = frame.m_wndDeviceTree.GetNextSiblingItem(item))
        texts[L"root " + std::to_wstring(root++)] = frame.m_wndDeviceTree.GetItemText(item).GetString();
    CGuiTabWnd& tabs = frame.m_pMainView->Tabs();
    for (int tab = 0; tab < tabs.GetCount(); ++tab)
        texts[L"view " + std::to_wstring(tab)] = tabs.GetTab(tab)->strCaption.GetString();
    texts[L"network"] = frame.ToolBar().m_wndLoad.m_strNetLabel.GetString();
    return texts;
}

class LanguageSwitchTest : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        std::ifstream english(OSTREL_ENGLISH_LAN, std::ios::binary);
        // A fatal failure in SetUp keeps the test body from running, so a missing language file is
        // reported by its path and not as a series of wrong texts.
        ASSERT_TRUE(english) << OSTREL_ENGLISH_LAN;
        folder_.Write("language/Ostrel/English.lan",
                      std::string(std::istreambuf_iterator<char>(english), {}));
        // Russian is listed but its file is missing: choosing it fails.
        folder_.Write("Data/config.ini", "[STRING]\nClient=" + name_ + "\n[Client]\nwindow text=" + name_ +
                                             "\n[Language ID to File]\n1033=language\\Ostrel\\English.lan\n"
                                             "1049=language\\Ostrel\\Russian.lan\n");
    }
};

TEST_F(LanguageSwitchTest, EnglishAndBackRetitlesEveryTextAndAFailedSwitchChangesNothing) {
    StartedApp app;
    Texts chinese, english, back, afterRussian;
    bool englishChecked = false, chineseCheckedAfter = false;
    RunLoggedIn(app, [&](CMainFrame& frame) {
        // Another page before the monitor's: titles go by window, not by position.
        CStatic other;
        // The page needs a real window, because the view's tabs are kept by window.
        other.Create(L"", WS_CHILD, CRect(0, 0, 10, 10), &frame);
        // Inserted at index 0, it moves the monitor's page to position 1. A switch that retitled
        // by position would overwrite "Other" and leave the monitor's title behind.
        frame.m_pMainView->AddPage(&other, L"Other", -1, 0);
        chinese = ShownTexts(frame);
        frame.SendMessage(WM_COMMAND, ID_LANG_ENGLISH);
        english = ShownTexts(frame);
        englishChecked = GetLanguageId() == kLangEnglish;
        // Tried while English is in use, so a failed switch that fell back to the built-in texts
        // would differ from the English snapshot.
        frame.SendMessage(WM_COMMAND, ID_LANG_RUSSIAN);
        afterRussian = ShownTexts(frame);
        frame.SendMessage(WM_COMMAND, ID_LANG_CHINESE);
        back = ShownTexts(frame);
        // The built-in language is the state with id 0 and no file selected; both are checked,
        // since the texts alone would not tell where they came from.
        chineseCheckedAfter = GetLanguageId() == 0 && !IsLanguageFileSelected();
        // The page is a local of this lambda, so its tab has to go before the window object does,
        // or the tabs would keep a pointer to a destroyed object.
        frame.m_pMainView->Tabs().DeleteTab(&other);
    });
    ASSERT_TRUE(app.started);
    EXPECT_TRUE(englishChecked);
    EXPECT_TRUE(chineseCheckedAfter);
    EXPECT_EQ(english[L"menu|0"], L"&System");
    EXPECT_EQ(english[L"menu|2|4"], L"&Language");
    EXPECT_EQ(english[L"page 50001|0"], L"Devices");
    EXPECT_EQ(english[L"page 50002|0"], L"Log list");
    EXPECT_EQ(english[L"column 0"], L"Date");
    EXPECT_EQ(english[L"view 0"], L"Other");
    EXPECT_EQ(english[L"view 1"], L"Video monitor");
    EXPECT_EQ(english[L"network"], L"Network");
    // Every text changes but the separators, the language names, "PTZ", "IP Camera" and the
    // page that is no monitor's.
    const std::set<std::wstring> same = {L"menu|2|4|0", L"menu|2|4|1", L"page 50000|0", L"root 0", L"view 0"};
    // Goes through the Chinese snapshot, so a text the switch forgot is reported under its own
    // key. Texts listed in same are passed over, as they read alike in both languages.
    for (const auto& [where, text] : chinese)
        if (!text.empty() && !same.contains(where))
            EXPECT_NE(english[where], text) << "not retitled: " << std::string(where.begin(), where.end());
    EXPECT_EQ(afterRussian, english) << "a language without its file changes nothing";
    // Compares the whole map, keys included, so a text that stayed English or an item that was
    // added or lost on the way fails too.
    EXPECT_EQ(back, chinese) << "back to the built-in texts";
}

}  // namespace
