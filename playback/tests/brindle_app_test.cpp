// Brindle run as its main() runs it, on a temporary program folder with the files it ships and
// the camera store Ostrel writes: the start-up (title, language, association, store problems,
// a record file on the command line), the main frame (menu, modes, full screen and Escape,
// minimum size, settings, WM_COPYDATA) and the query panel (cameras in store order, recording
// days asked on a worker, the search with nothing checked, scrolling).
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <regex>
#include <string>

#include "brindle_program.h"
#include "brindle_resource.h"
#include "common/language.h"
#include "core/device_kinds.h"
#include "core/sqlite_helper.h"
#include "desktop_bridges.h"
#include "fileapi.h"
#include "main_frame.h"
#include "playback_state.h"
#include "player_app.h"
#include "program_icon.h"
#include "px_base_testing/temp_tree.h"
#include "px_mfc_testing/advancing_clock.h"
#include "px_mfc_testing/modeless_dialog.h"
#include "px_mfc_testing/program_harness.h"
#include "px_ui_testing/choosers.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/message_boxes.h"
#include "px_ui_testing/message_spy.h"
#include "record_days.h"
#include "record_files.h"
#include "registry.h"
#include "soft_arguments.h"
#include "suite_common_testing/program_folder.h"
#include "sys_config.h"
#include "win_display.h"

namespace {

namespace fs = std::filesystem;
using playback::test::InstallProgramFiles;
using playback::test::ScriptedApp;
using playback::test::WriteStore;
using px::ui_testing::DialogActions;
using px::ui_testing::MessageBoxScript;

// Gives each test a headless display, a program folder of its own, private XDG folders and a clock
// that moves only when told to. The tests pass a callback to ScriptedApp, which gets the main
// frame while the program runs, and they copy what they need into locals to check after RunProgram
// returns.
class BrindleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
        // An assertion that fails inside a helper only leaves that helper; this wrapper ends the
        // set-up as well, so no test body runs on a half-installed folder.
        ASSERT_NO_FATAL_FAILURE(InstallProgramFiles(folder_));
    }
    // The device command is static and would outlive the test that set it. AnswerDays reads a
    // local of its test through g_slow, so it must not stay installed for the next one.
    void TearDown() override { CQueryRecFileDlg::SetDeviceCommand(nullptr); }

    static std::wstring RegistryDefault(const wchar_t* subKey) {
        HKEY key = 0;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            return L"<none>";
        wchar_t text[600] = {};
        DWORD size = sizeof(text);
        RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
        RegCloseKey(key);
        return text;
    }
    // ASSERT_TRUE returns from Pump alone: a failure marks the test as failed, but the caller goes
    // on with its next line.
    static void Pump() { ASSERT_TRUE(px::mfc::test::RunUntilIdle()); }
    // Alt+S as typed, opening the system pop-up: Alt is down while S and its character are read;
    // S comes up in the menu loop, Alt stays down.
    static void TypeAltS() {
        px::win::InjectKey(VK_MENU, true);
        Pump();
        // The three S events are queued before the pump runs, because the menu loop starts inside
        // that pump and keeps it until the loop ends. The tests install their message filter hook
        // first, since the hook is what ends the loop.
        px::win::InjectKey('S', true);
        px::win::InjectChar(L's');
        px::win::InjectKey('S', false);
        Pump();
    }
    static CString MenuText(CMainFrame& frame, UINT command) {
        // The zeroed buffer makes an item that is not in the menu read as an empty text.
        // MF_BYCOMMAND also finds items inside the pop-ups.
        wchar_t text[64] = {};
        frame.GetMenu()->GetMenuString(command, text, 64, MF_BYCOMMAND);
        return text;
    }

    client::test::ProgramFolder folder_;
    // The order of these members matters: the two environment settings take their paths from xdg_,
    // and scope_ refers to clock_. Members are destroyed in reverse, so the environment is put
    // back before the folders go, and the clock outlives its scope.
    px::test::TempTree xdg_;
    px::test::ScopedEnv config_{"XDG_CONFIG_HOME", (xdg_ / "config").string()};
    px::test::ScopedEnv data_{"XDG_DATA_HOME", (xdg_ / "data").string()};
    px::VirtualClock clock_{1000, 1709262000000};
    px::ScopedClock scope_{clock_};
};

TEST_F(BrindleTest, TheTitleComesFromTheSharedConfigCutTo255Characters) {
    std::string longTitle;
    // Each of these characters takes three bytes in UTF-8, so the line holds 900 bytes. The
    // expected 255 characters therefore show that the cut counts characters and does not split
    // one.
    for (int i = 0; i < 300; ++i) longTitle += "标";
    const struct {
        std::string line;
        std::wstring title;
    } cases[] = {
        {"", L"Brindle"},
        {"Window Text=\n", L"Brindle"},
        {"Window Text=Night Watch\n", L"Night Watch"},
        {"Window Text=" + longTitle + "\n", std::wstring(255, L'标')},
    };
    WriteStore({});
    for (const auto& c : cases) {
        // Rewrites the whole file and starts the program again for each case. A missing entry and
        // an empty one must both fall back to "Brindle".
        folder_.Write("Data/config.ini", "[REPLAY]\n" + c.line);
        CString shown;
        ScriptedApp app([&](CMainFrame& frame) { frame.GetWindowText(shown); });
        EXPECT_EQ(px::mfc::test::RunProgram(app), 0);
        // The failure text is cut to 40 bytes, as the long case would otherwise fill the log.
        EXPECT_EQ(std::wstring(shown.GetString()), c.title) << c.line.substr(0, 40);
    }
}

TEST_F(BrindleTest, TheSharedChoiceOfLanguageWinsAndASwitchWritesOnlyBrindlesFile) {
    // The two files disagree on purpose: the shared one says 2052 (Chinese), Brindle's own says
    // 1033 (English). Starting in Chinese shows that the shared one wins.
    folder_.Write("Data/config.ini", "[Selected Language]\nLanguage ID=2052\n");
    folder_.Write("language/Brindle/Chinese.lan", "[Language Info]\nLanguage ID=2052\n[String]\n102=查询\n");
    folder_.Write(
        "Data/Brindle.ini",
        "[Language ID to File]\n1033=language\\Brindle\\English.lan\n2052=language\\Brindle\\Chinese.lan\n"
        "[Selected Language]\nLanguage ID=1033\n");
    WriteStore({});
    LANGID atStart = 0, afterSwitch = 0;
    CString menuText, chineseSettings;
    ScriptedApp app([&](CMainFrame& frame) {
        atStart = frame.Language();
        frame.SendMessage(WM_COMMAND, ID_LANG_ENGLISH);
        afterSwitch = frame.Language();
        menuText = MenuText(frame, ID_TOPMOST);
        EXPECT_NE(folder_.Read("Data/Brindle.ini").find("Language ID=1033"), std::string::npos);
        // Chinese has a menu of its own (its settings item names the folder), the others share one.
        const HMENU english = frame.GetMenu()->GetSafeHmenu();
        frame.SendMessage(WM_COMMAND, ID_LANG_CHINESE);
        chineseSettings = MenuText(frame, ID_CONFIG);
        EXPECT_NE(frame.GetMenu()->GetSafeHmenu(), english);
        frame.SendMessage(WM_COMMAND, ID_LANG_FRENCH);
        EXPECT_EQ(frame.GetMenu()->GetSafeHmenu(), english);
        // 0x40C is 1036, the French language ID, for which the ini above lists no language file.
        EXPECT_EQ(frame.Language(), 0x40C) << "the menu switches though French has no file";
    });
    EXPECT_EQ(px::mfc::test::RunProgram(app), 0);
    EXPECT_EQ(atStart, kLangChinese);
    EXPECT_EQ(afterSwitch, kLangEnglish);
    EXPECT_EQ(menuText, CString(L"Topmost(&T)"));
    EXPECT_EQ(chineseSettings, CString(L"配置下载路径(&D)"));
    // The shared file must still hold the 2052 written at the top after three switches made in the
    // frame.
    EXPECT_NE(folder_.Read("Data/config.ini").find("Language ID=2052"), std::string::npos);
}

TEST_F(BrindleTest, EveryStartWritesTheAssociationAndDefaultFolders) {
    WriteStore({});
    // Removes the ini so that the folders found in it afterwards can only have been written by the
    // start itself.
    fs::remove(folder_.Path() / "Data/Brindle.ini");
    {
        // The braces end the first program object before the second one, further down, is made.
        ScriptedApp app;
        EXPECT_EQ(px::mfc::test::RunProgram(app), 0);
    }
    wchar_t program[520] = {};
    GetModuleFileNameW(0, program, 520);
    // Both parts are quoted, so a program folder or a recording with blanks in its path still
    // arrives as one argument.
    const std::wstring command = L"\"" + std::wstring(program) + L"\" \"%1\"";
    // The extension's default value names the class "**", which carries the icon and the open
    // command. The open command is expected below the extension as well.
    EXPECT_EQ(RegistryDefault(L".h265"), L"**");
    EXPECT_EQ(RegistryDefault(L".h265\\shell\\open\\command"), command);
    EXPECT_EQ(RegistryDefault(L"**"), L"h264");
    EXPECT_EQ(RegistryDefault(L"**\\DefaultIcon"), std::wstring(program) + L",0");
    EXPECT_EQ(RegistryDefault(L"**\\shell\\open\\command"), command);
    const std::string ini = folder_.Read("Data/Brindle.ini");
    EXPECT_NE(ini.find("Path=C:\\Capture"), std::string::npos) << ini;
    EXPECT_NE(ini.find("DownLoad"), std::string::npos) << ini;

    // Another program took the type meanwhile: the next start takes it back.
    HKEY key = 0;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CLASSES_ROOT, L".h265", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    const wchar_t other[] = L"other.player";
    // The size counts bytes and includes the terminating null, as REG_SZ data must.
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(other), sizeof(other));
    RegCloseKey(key);
    ScriptedApp again;
    EXPECT_EQ(px::mfc::test::RunProgram(again), 0);
    EXPECT_EQ(RegistryDefault(L".h265"), L"**");
}

// The association as the desktop sees it: a desktop entry that opens <program> %f, the type of
// *.h265 and its default opener, the user's other defaults kept; a start puts back what was
// changed meanwhile.
TEST_F(BrindleTest, TheAssociationIsADesktopEntryAndTheTypesDefault) {
    WriteStore({});
    // Must come before the first start, because the desktop files checked below follow from what a
    // start writes to the registry.
    px::InstallDesktopBridges(&px::win::ProgramIconPng);
    const fs::path config = xdg_ / "config", data = xdg_ / "data";
    const fs::path entry = data / "applications/surveillance-suite-h265.desktop";
    const fs::path type = data / "mime/packages/surveillance-suite-h265.xml";
    // An ofstream does not create folders; without this the seeded list on the next line would be
    // lost silently.
    fs::create_directories(config);
    std::ofstream(config / "mimeapps.list") << "[Default Applications]\ntext/plain=editor.desktop\n";
    const auto read = [](const fs::path& file) {
        std::ifstream in(file);
        // A file that does not exist reads as an empty text, so the searches below fail with a
        // message instead of ending the test.
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    // The program the desktop starts: the one running, wherever the program folder maps it.
    const std::string program = fs::read_symlink("/proc/self/exe").string();
    // The first pass finds no entry and must create it. The second finds the "Exec=other" left by
    // the end of the first and must restore the program's own command.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        ScriptedApp app;
        EXPECT_EQ(px::mfc::test::RunProgram(app), 0);
        const std::string text = read(entry);
        EXPECT_NE(text.find("\nExec=" + program + " %f\n"), std::string::npos) << text;
        EXPECT_NE(text.find("MimeType=application/x-surveillance-suite-h265;"), std::string::npos) << text;
        EXPECT_TRUE(fs::exists(data / "icons/surveillance-suite-h265.png"));
        EXPECT_NE(read(type).find("pattern=\"*.h265\""), std::string::npos) << read(type);
        const std::string list = read(config / "mimeapps.list");
        EXPECT_NE(list.find("application/x-surveillance-suite-h265=surveillance-suite-h265.desktop"),
                  std::string::npos)
            << list;
        EXPECT_NE(list.find("text/plain=editor.desktop"), std::string::npos) << list;
        std::ofstream(entry) << "[Desktop Entry]\nExec=other %f\n";  // changed before the next start
    }
    // The observer is set for the whole process; clearing it keeps the registry writes of later
    // tests away from the desktop files.
    px::SetRegistryObserver(nullptr);
}

// A store that cannot be read is named once; the tree stays empty, nothing is created, and a
// record file named on the command line still opens.
TEST_F(BrindleTest, WithoutAStoreTheProgramSaysSoOnceAndStillPlaysAFile) {
    // Written below "recordings", this is the file the command line names as "D:\clip one.h265".
    // The blank in the name also checks that the quoted argument stays in one piece.
    const fs::path file = folder_.Tree() / "recordings/clip one.h265";
    playback::test::WriteRecording(file, 3, 0, 0, 2);
    const struct {
        const char* name;
        std::function<void()> prepare;
    } cases[] = {
        {"missing", [] {}},
        {"not a database", [&] { folder_.Write("data/system_data.db3", "not a database at all"); }},
        {"no device table",
         [&] {
             // This store opens as a valid database and fails only when the device table is looked
             // for, a later step than in the case before.
             ZUSqlite3 other;
             ASSERT_TRUE(other.Open(CSQLiteHelper::DefaultPath()));
             ASSERT_EQ(other.Exec("create table tbOther(ID integer)"), 0);
         }},
    };
    // The file's display thread paces on the clock, and closing the file waits for it.
    px::mfc::test::AdvancingClock advancing(clock_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no store at all, or it would find the file of the case before it.
        fs::remove(folder_.Path() / "data/system_data.db3");
        c.prepare();
        // False for the missing store and true for the other two. Comparing with it after the run
        // shows that the program neither created nor removed the file.
        const bool existed = fs::exists(folder_.Path() / "data/system_data.db3");
        MessageBoxScript boxes;
        boxes.Answer(L"system_data.db3", IDOK);
        // -1 cannot be a count, so a callback that never ran is not mistaken for an empty tree.
        int cameras = -1;
        bool paneShown = false;
        CString playing;
        ScriptedApp app([&](CMainFrame& frame) {
            // Handles the messages still waiting from the start before the tree, the pane and the
            // file name are read.
            Pump();
            cameras = static_cast<int>(frame.QueryPanel().DeviceTree().GetCount());
            paneShown = frame.View()->LargePane().IsWindowVisible();
            playing = frame.View()->CurrentFile();
        });
        EXPECT_EQ(px::mfc::test::RunProgram(app, L"\"D:\\clip one.h265\""), 0);
        EXPECT_TRUE(app.started);
        // One box for the whole run, although the missing cameras also leave the tree empty and a
        // file is opened after it.
        EXPECT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(cameras, 0);
        EXPECT_TRUE(paneShown);
        EXPECT_EQ(playing, CString(L"D:\\clip one.h265"));
        EXPECT_EQ(fs::exists(folder_.Path() / "data/system_data.db3"), existed);
    }
}

TEST_F(BrindleTest, TheTreeListsTheStoresCamerasInItsOrderWithFieldsThatFit) {
    // Forty characters are more than the field takes. The camera must still be listed with its
    // other fields intact, and the user left empty: a shortened name would be a different user.
    const std::wstring longUser(40, L'u');
    WriteStore({{L"门口 \"Gate\" 摄像机", L"admin", L"pw", L"CAMS-000001-SIMUL"},
                {L"yard", longUser, L"secret", L"CAMS-000002-SIMUL"}});
    std::vector<CString> names;
    std::vector<DeviceInfo> cameras;
    ScriptedApp app([&](CMainFrame& frame) {
        CCheckBoxTree& tree = frame.QueryPanel().DeviceTree();
        // Walks the top level from the first item through its siblings, which gives the names in
        // the order they are shown.
        for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
            names.push_back(tree.GetItemText(item));
        cameras = frame.QueryPanel().Cameras();
    });
    EXPECT_EQ(px::mfc::test::RunProgram(app), 0);
    // ASSERT rather than EXPECT, since the lines below index into the list.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], CString(L"门口 \"Gate\" 摄像机"));
    EXPECT_EQ(names[1], CString(L"yard"));
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0].host, CString(L"CAMS-000001-SIMUL"));
    EXPECT_EQ(cameras[0].user, CString(L"admin"));
    EXPECT_TRUE(cameras[1].user.IsEmpty()) << "a user beyond 32 characters is not cut";
    EXPECT_EQ(cameras[1].password, CString(L"secret"));
}

TEST_F(BrindleTest, TheFrameHasItsMenuModesDistinctBarsAndMinimumSize) {
    WriteStore({});
    ScriptedApp app([&](CMainFrame& frame) {
        EXPECT_EQ(MenuText(frame, ID_FULL_SCREEN), CString(L"Full Screen(&F)"));
        // MFC finds a control bar by its ID, so two bars that share one could not be told apart.
        EXPECT_NE(frame.QueryBar().GetDlgCtrlID(), frame.ChannelBar().GetDlgCtrlID());
        EXPECT_TRUE(frame.QueryBar().HasPage(&frame.QueryPanel()));

        // The same command switches both ways. The window style is checked besides the frame's own
        // flag, because the style is what keeps the window on top.
        frame.SendMessage(WM_COMMAND, ID_TOPMOST);
        EXPECT_TRUE(frame.IsTopmost());
        EXPECT_TRUE(frame.GetExStyle() & WS_EX_TOPMOST);
        frame.SendMessage(WM_COMMAND, ID_TOPMOST);
        EXPECT_FALSE(frame.GetExStyle() & WS_EX_TOPMOST);

        // Sending the message directly reads the limits the frame would apply, without having to
        // resize it.
        MINMAXINFO info{};
        frame.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(info.ptMinTrackSize.x, 1080);
        EXPECT_EQ(info.ptMinTrackSize.y, 500);
    });
    EXPECT_EQ(px::mfc::test::RunProgram(app), 0);
}

// Escape is the frame's for every window inside it, taken before the panes; windows of their own
// keep theirs, and other messages whose wParam is 27 pass.
TEST_F(BrindleTest, EscapeTogglesFullScreenForTheFramesWindowsOnly) {
    WriteStore({});
    ScriptedApp app([&](CMainFrame& frame) {
        Pump();
        const HWND tree = frame.QueryPanel().DeviceTree().m_hWnd;
        ::SetFocus(tree);
        // The keys go in as typed input and so pass through the message loop, where the frame has
        // to take Escape before the focused tree sees it.
        px::win::InjectKey(VK_ESCAPE, true);
        px::win::InjectKey(VK_ESCAPE, false);
        Pump();
        ASSERT_TRUE(frame.IsFullScreen());
        CRect view;
        frame.View()->GetWindowRect(&view);
        EXPECT_EQ(view, CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));

        // VK_ESCAPE is 27, so in the first three rows only the message number tells them from the
        // key. The last row is a real Escape key-down, refused because of the window it is for.
        MSG passes[] = {{tree, WM_TIMER, 27, 0},
                        {tree, WM_MOUSEMOVE, 27, 0},
                        {frame.m_hWnd, WM_COMMAND, 27, 0},
                        {frame.View()->LargePane().m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0}};
        for (MSG& msg : passes) EXPECT_FALSE(frame.TakeEscape(&msg)) << msg.message;
        MSG up{tree, WM_KEYUP, VK_ESCAPE, 0};
        // The release is taken too, though it toggles nothing, so one press with its down and up
        // changes the mode once and the tree sees neither half.
        EXPECT_TRUE(frame.TakeEscape(&up));
        EXPECT_TRUE(frame.IsFullScreen()) << "only the key-down toggles";

        px::win::InjectKey(VK_ESCAPE, true);
        px::win::InjectKey(VK_ESCAPE, false);
        Pump();
        EXPECT_FALSE(frame.IsFullScreen());
        // Leaving full screen must bring back the maximized frame, not a window of normal size.
        EXPECT_TRUE(frame.IsZoomed());
    });
    EXPECT_EQ(px::mfc::test::RunProgram(app), 0);
}

// The about box: the build's version, two line breaks and string 55, beside the program's icon.
TEST_F(BrindleTest, TheAboutBoxShowsTheVersionAndTheIcon) {
    WriteStore({});
    std::wstring shown;
    HICON icon = 0;
    px::ui_testing::DialogDriver driver;
    // Registered before the program runs, because the command below opens a modal dialog:
    // SendMessage does not return until the handler's click on OK has closed it.
    driver.OnDialogShown(IDD_ABOUTBOX, [&](DialogActions& d) {
        shown = d.Text(IDC_ABOUT_TEXT);
        // Looks for the icon control by its style among the dialog's children, so the test needs
        // no ID for it.
        for (HWND c = ::GetWindow(d.Dialog(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
            if ((::GetWindowLong(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
                icon = static_cast<HICON>(::SendMessage(c, STM_GETICON, 0, 0));
        d.Click(IDOK);
    });
    ScriptedApp app([&](CMainFrame& frame) { frame.SendMessage(WM_COMMAND, ID_APP_ABOUT); });
    EXPECT_EQ(px::mfc::test::RunProgram(app), 0);
    EXPECT_TRUE(std::regex_match(shown, std::wregex(LR"(V\d+\.\d+\.\d+\.\d+\r\n\r\nRecording playback)")));
    EXPECT_NE(shown.substr(0, 9), L"V0.0.0.0\r") << "the build's version block is read";
    EXPECT_NE(icon, HICON{});
}

// The corner prompt: 240 x 160 at the work area's bottom right, topmost, gone after 5000 ms of
// the clock; a second prompt meanwhile takes the same window and starts the 5000 ms again.
TEST_F(BrindleTest, ThePromptSitsAtTheCornerForFiveSecondsFromTheLastOne) {
    WriteStore({});
    ScriptedApp app([&](CMainFrame&) {
        CPlayerApp& player = *GetPlayerApp();
        player.ShowPromptMessage(L"first");
        Pump();
        CMsgWnd& prompt = *player.Prompt();
        // Kept apart from the prompt object, whose handle changes when it makes a new window.
        const HWND window = prompt.m_hWnd;
        ASSERT_TRUE(::IsWindowVisible(window));
        RECT work{};
        SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
        CRect rect;
        prompt.GetWindowRect(&rect);
        // The expected corner comes from the size of the work area: at 1920 by 1040 the prompt
        // spans 1680 to 1920 across and 880 to 1040 down.
        EXPECT_EQ(rect, CRect(work.right - work.left - 240, work.bottom - work.top - 160,
                              work.right - work.left, work.bottom - work.top));
        EXPECT_TRUE(prompt.GetExStyle() & WS_EX_TOPMOST);

        // Counted from the first prompt, the second comes at 3000 ms, the window must still stand
        // at 7999 and be gone at 8000. Had the first count gone on, it would have closed at 5000,
        // within the long step below.
        clock_.Advance(3000);
        Pump();
        player.ShowPromptMessage(L"second");
        Pump();
        EXPECT_EQ(prompt.m_hWnd, window);
        EXPECT_EQ(prompt.m_strMessage, CString(L"second"));
        clock_.Advance(4999);
        Pump();
        EXPECT_TRUE(::IsWindow(window) && ::IsWindowVisible(window)) << "5000 ms from the second";
        clock_.Advance(1);
        Pump();
        EXPECT_FALSE(::IsWindow(window) && ::IsWindowVisible(window));
        player.ShowPromptMessage(L"third");  // the object stays and makes a new window
        Pump();
        EXPECT_TRUE(::IsWindowVisible(prompt.m_hWnd));
    });
    EXPECT_EQ(px::mfc::test::RunProgram(app), 0);
}

TEST_F(BrindleTest, CopyDataTakesOnlyItsKindAndNoMoreThanItsField) {
    WriteStore({});
    ScriptedApp app([&](CMainFrame& frame) {
        // The low four bytes come first in memory, so an int read from the start of the 32 bytes
        // is 0x05060708. Bytes beyond the int must be left unread.
        const int64_t big[4] = {0x0102030405060708, -1, -1, -1};
        const struct {
            ULONG_PTR kind;
            const void* data;
            DWORD size;
            int expected;
        } cases[] = {
            {CMainFrame::kCopyDataValue, big, sizeof(big), 0x05060708},
            {CMainFrame::kCopyDataValue, nullptr, 0, -1},
            {7, big, 4, -1},
        };
        for (const auto& c : cases) {
            // The structure's data pointer is not const, though the test's data is.
            COPYDATASTRUCT data{c.kind, c.size, const_cast<void*>(c.data)};
            frame.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
            EXPECT_EQ(frame.CopyDataValue(), c.expected) << c.kind << " " << c.size;
        }
    });
    EXPECT_EQ(px::mfc::test::RunProgram(app), 0);
}

TEST_F(BrindleTest, TheSettingsDialogTakesAFolderBelowTheChosenOne) {
    // A drive root already ends in a backslash and must not get a second one; any other folder
    // needs one added.
    EXPECT_EQ(FolderBelow(L"D:\\", L"Capture"), CString(L"D:\\Capture"));
    EXPECT_EQ(FolderBelow(L"D:\\Videos", L"Capture"), CString(L"D:\\Videos\\Capture"));
    WriteStore({});
    fs::create_directories(folder_.Tree() / "recordings/Videos");
    ScriptedApp app([&](CMainFrame& frame) {
        px::ui_testing::ChooserScript choosers;
        // The answers are used in order: the first browse picks the folder, the second is
        // cancelled.
        choosers.Folder(L"D:\\Videos").Cancel();
        px::ui_testing::DialogDriver driver;
        const auto browseAndConfirm = [](DialogActions& d) {
            // The browse button sits on a page inside the dialog, not on the dialog itself. The
            // search goes through the child windows until one owns the button, and ends with a
            // null page if none does.
            HWND page = ::GetWindow(d.Dialog(), GW_CHILD);
            while (page && !::GetDlgItem(page, IDC_CAPTURE_BROWSE)) page = ::GetWindow(page, GW_HWNDNEXT);
            ASSERT_NE(page, 0u);
            ::SendMessage(page, WM_COMMAND, MAKEWPARAM(IDC_CAPTURE_BROWSE, BN_CLICKED),
                          static_cast<LPARAM>(::GetDlgItem(page, IDC_CAPTURE_BROWSE)));
            d.Click(IDOK);
        };
        // One handler for each showing; the loop below opens the dialog twice.
        driver.OnDialogShown(IDD_SYS_CONFIG, browseAndConfirm)
            .OnDialogShown(IDD_SYS_CONFIG, browseAndConfirm);
        for (int run = 0; run < 2; ++run) {  // a folder chosen, then the chooser cancelled
            frame.SendMessage(WM_COMMAND, ID_CONFIG);
            // The second run must give the same folder as the first: a cancelled chooser, even
            // when the dialog is confirmed with OK, changes nothing and does not add another
            // "Capture".
            EXPECT_EQ(GetPlayerApp()->CaptureFolder(), CString(L"D:\\Videos\\Capture")) << run;
        }
    });
    EXPECT_EQ(px::mfc::test::RunProgram(app), 0);
    EXPECT_NE(folder_.Read("Data/Brindle.ini").find("Path=D:\\Videos\\Capture"), std::string::npos);
}

// A camera that answers late: its question waits until the test lets it answer.
struct SlowCamera {
    // Guards open, which the test sets on its own thread while a worker waits on it. The counter
    // is atomic instead, as both workers raise it without the lock.
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    std::atomic<int> asked{0};
};
// The device command is a plain function with no context argument, so it reaches the test's camera
// through this pointer. It must be set before the command is installed, and the camera must
// outlive every worker.
SlowCamera* g_slow = nullptr;

// Stands in for the device library on the worker threads. Device 1 holds its worker until the test
// opens the gate, and any other device answers at once. Their dates lie in different months, so a
// mark in the calendar tells whose answer it came from.
bool AnswerDays(int deviceId, const char*, char* reply, int replySize) {
    ++g_slow->asked;
    if (deviceId == 1) {
        std::unique_lock<std::mutex> lock(g_slow->mutex);
        // The condition is tested before sleeping and after each wake-up, so a gate opened before
        // the worker gets here does not leave it waiting.
        g_slow->released.wait(lock, [] { return g_slow->open; });
    }
    const char* text = deviceId == 1
                           ? R"({"result":0,"count":1,"date[0]":"2024-02-10"})"
                           : R"({"result":0,"count":2,"date[0]":"2024-03-01","date[1]":"2024-03-02"})";
    // Cuts the answer to the caller's buffer and ends it with a null.
    std::snprintf(reply, static_cast<size_t>(replySize), "%s", text);
    return true;
}

TEST_F(BrindleTest, RecordingDaysAreAskedOffTheWindowAndOnlyTheLastCamerasAnswerMarks) {
    WriteStore({{L"slow", L"admin", L"pw", L"CAMS-000001-SIMUL"},
                {L"quick", L"admin", L"pw", L"CAMS-000002-SIMUL"}});
    SlowCamera slow;
    g_slow = &slow;
    CQueryRecFileDlg::SetDeviceCommand(&AnswerDays);
    ScriptedApp app([&](CMainFrame& frame) {
        CQueryRecFileDlg& panel = frame.QueryPanel();
        panel.QueryRecordDates(panel.Cameras()[0]);
        EXPECT_TRUE(panel.IsAskingDays()) << "the window goes on while the camera is silent";
        // Asked while the first worker is still held, so this camera becomes the latest one. The
        // loop below can end only because the panel waits for the latest question and not for all
        // of them.
        panel.QueryRecordDates(panel.Cameras()[1]);
        while (panel.IsAskingDays()) Pump();
        {
            // Set under the lock, so the change cannot fall between the worker's test of the flag
            // and its sleep, where the notification would be missed.
            const std::lock_guard<std::mutex> lock(slow.mutex);
            slow.open = true;
        }
        slow.released.notify_all();
        // Both workers must have finished, and the pump must then deliver what the slow one
        // posted. Without these two steps the missing mark for February would prove nothing, as
        // the late answer might still be on its way.
        record_days::WaitForAll();
        Pump();
        EXPECT_TRUE(panel.Calendar().IsMarked(ZUDate(2024, 3, 1)));
        EXPECT_TRUE(panel.Calendar().IsMarked(ZUDate(2024, 3, 2)));
        EXPECT_FALSE(panel.Calendar().IsMarked(ZUDate(2024, 2, 10))) << "the first camera's late answer";
    });
    EXPECT_EQ(px::mfc::test::RunProgram(app), 0);
    // Both cameras were really asked: the second question did not cancel the first, whose answer
    // was only ignored.
    EXPECT_EQ(slow.asked, 2);
}

TEST_F(BrindleTest, ASearchWithNothingCheckedSaysSoAndKeepsTheRecorderSettings) {
    WriteStore({{L"gate", L"admin", L"pw", L"CAMS-000001-SIMUL"}});
    // One setting is valid and one is not. After the run the address must be unchanged and the
    // unreadable port replaced by 5000.
    folder_.Write("Data/Brindle.ini", "[UiConfig]\nRecorderAddr=10.0.0.9\nRecorderPort=not a number\n");
    MessageBoxScript boxes;
    boxes.AnswerString(IDS_CHOOSE_CHANNEL, IDOK);
    ScriptedApp app([&](CMainFrame& frame) {
        // Sends the panel the message of a picked day directly, with no camera checked in the
        // tree. The box answered above must then be the only one.
        frame.QueryPanel().SendMessage(ZUDateTable::kPickedMessage, 20240301, 0);
        Pump();
    });
    EXPECT_EQ(px::mfc::test::RunProgram(app), 0);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    const std::string ini = folder_.Read("Data/Brindle.ini");
    EXPECT_NE(ini.find("RecorderAddr=10.0.0.9"), std::string::npos) << ini;
    EXPECT_NE(ini.find("RecorderPort=5000"), std::string::npos) << ini;
}

TEST_F(BrindleTest, ThePanelScrollsWhenItsPageIsShorterThanIt) {
    WriteStore({});
    ScriptedApp app([&](CMainFrame& frame) {
        CQueryRecFileDlg& panel = frame.QueryPanel();
        const int height = panel.PanelHeight();
        // Makes the panel 200 pixels shorter than its contents, so it has to scroll.
        panel.MoveWindow(0, 0, 300, height - 200);
        CRect client;
        panel.GetClientRect(&client);
        // The furthest scroll position is the part of the contents that does not fit, not their
        // whole height.
        const int range = height - client.Height();
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_ALL;
        panel.GetScrollInfo(SB_VERT, &info);
        EXPECT_EQ(info.nMax, height);
        EXPECT_EQ(static_cast<int>(info.nPage), client.Height());
        // A line is a twentieth of the range but at least 5 pixels: a range of 200 gives 10, and
        // any range below 100 gives 5.
        const int step = std::max(range / 20, 5);
        panel.SendMessage(WM_VSCROLL, SB_LINEDOWN);
        EXPECT_EQ(panel.ScrollPosition(), step);
        // -1200 is ten notches of 120 in one message; the position must still move by a single
        // step, from one step to two.
        panel.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-1200)));
        EXPECT_EQ(panel.ScrollPosition(), 2 * step) << "one wheel message, one step";
        // Far more pages than the contents have, so the position has to stop at the end.
        for (int i = 0; i < 20; ++i) panel.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
        EXPECT_EQ(panel.ScrollPosition(), range) << "never beyond the range";
        // The calendar sits 10 pixels below the tree, as wide as the calendar finds for it.
        CRect tree, calendar;
        panel.DeviceTree().GetWindowRect(&tree);
        ::GetWindowRect(panel.Calendar().GetSafeHwnd(), &calendar);
        const SIZE size =
            panel.Calendar().GetAppropriateSize(tree.Width(), CQueryRecFileDlg::kCalendarHeight);
        EXPECT_EQ(calendar, CRect(CPoint(tree.left, tree.bottom + 10), size));
        // Now everything fits: the range must drop to 0 and the position return to the top, or the
        // contents would stay shifted with no bar to bring them back.
        panel.MoveWindow(0, 0, 300, height + 10);
        panel.GetScrollInfo(SB_VERT, &info);
        EXPECT_EQ(info.nMax, 0);
        EXPECT_EQ(panel.ScrollPosition(), 0);
    });
    EXPECT_EQ(px::mfc::test::RunProgram(app), 0);
}

// The menu loop's first message: Escape twice ends the loop, then Alt comes up.
bool g_loopRan = false;
LRESULT EndMenuLoop(int code, WPARAM wParam, LPARAM lParam) {
    // The hook sees every message of the loop, including the keys injected here. Without the flag
    // each of them would inject a further set.
    if (code == MSGF_MENU && !g_loopRan) {
        g_loopRan = true;
        // The list spells down, up, down, up: the first Escape closes the pop-up, the second
        // leaves the menu bar.
        for (bool down : {true, false, true, false}) px::win::InjectKey(VK_ESCAPE, down);
        px::win::InjectKey(VK_MENU, false);
    }
    return CallNextHookEx(0, code, wParam, lParam);
}

// Alt with a letter opens the frame's pop-up of that mnemonic wherever the keyboard focus is
// inside the frame: in a control of the query panel (a child dialog) as in the time line.
TEST_F(BrindleTest, AltWithALetterOpensTheFramesMenuFromEveryPage) {
    WriteStore({{L"gate", L"admin", L"pw", L"CAMS-000001-SIMUL"}});
    ScriptedApp app([&](CMainFrame& frame) {
        Pump();
        CQueryRecFileDlg& panel = frame.QueryPanel();
        const struct {
            const char* name;
            HWND focus;
        } cases[] = {
            {"device tree", panel.DeviceTree().m_hWnd},
            {"remote query box", ::GetDlgItem(panel.m_hWnd, IDC_REMOTE_QUERY)},
            {"time line", frame.Timeline().m_hWnd},
        };
        // The first pop-up of the menu bar, the one Alt+S has to open.
        const HMENU system = ::GetSubMenu(frame.GetMenu()->GetSafeHmenu(), 0);
        // Bound to this thread, whose menu loop passes its messages through the filter.
        const HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, &EndMenuLoop, 0, GetCurrentThreadId());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ::SetFocus(c.focus);
            // A control may hand the focus on to a child window of its own, so a focus inside it
            // counts as well.
            ASSERT_TRUE(::GetFocus() == c.focus || ::IsChild(c.focus, ::GetFocus()));
            // Arms the hook again; left set, it would not end the next case's menu loop.
            g_loopRan = false;
            // Made anew for each case, so that the pop-up found below belongs to this case's key
            // press.
            px::ui_testing::MessageSpy spy({frame.m_hWnd});
            TypeAltS();
            const auto popups = spy.Messages(WM_INITMENUPOPUP);
            ASSERT_FALSE(popups.empty()) << "no menu opened";
            // wParam carries the handle of the pop-up about to open. The first one counts, as it
            // is what the letter chose.
            EXPECT_EQ(static_cast<HMENU>(popups.front().wParam), system);
            EXPECT_FALSE(frame.IsFullScreen()) << "the loop took the Escapes";
        }
        UnhookWindowsHookEx(hook);
    });
    EXPECT_EQ(px::mfc::test::RunProgram(app), 0);
}

// Inside the open pop-up, the letter typed once the loop runs, then Alt comes up. When the loop
// still runs as Alt comes up, the letter did nothing: Escape twice ends the loop.
wchar_t g_letter = 0;
// The three variables follow one attempt: g_letter holds the letter still to be typed and goes to
// 0 once it is, g_typed then says that a menu loop ran, and g_letterIgnored that the loop outlived
// the letter.
bool g_typed = false;
bool g_letterIgnored = false;
LRESULT TypeLetter(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_MENU && g_letter) {
        // The virtual key code of a letter is its capital, so 't' goes in as key 'T', while the
        // character message keeps the small letter.
        const auto key = static_cast<UINT>(std::towupper(g_letter));
        px::win::InjectKey(key, true);
        px::win::InjectChar(g_letter);
        px::win::InjectKey(key, false);
        px::win::InjectKey(VK_MENU, false);
        // Cleared so that the next messages of the loop do not type the letter again.
        g_letter = 0;
        g_typed = true;
    } else if (code == MSGF_MENU && g_typed && msg->wParam == VK_MENU &&
               (msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP)) {
        // A letter that ran its item has ended the loop, and the release of Alt no longer comes
        // through here. Seeing it means the menu is still open, and the Escapes close it so that
        // the test fails instead of hanging.
        g_letterIgnored = true;
        for (bool down : {true, false, true, false}) px::win::InjectKey(VK_ESCAPE, down);
    }
    return CallNextHookEx(0, code, wParam, lParam);
}

// The pop-ups' items are owner-drawn: the loop asks the frame for a letter, which the frame
// answers from the items' texts - the item runs, in both menus the frame shows.
TEST_F(BrindleTest, ALetterInsideAnOpenPopUpRunsItsItem) {
    WriteStore({});
    ScriptedApp app([&](CMainFrame& frame) {
        Pump();
        const HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, &TypeLetter, 0, GetCurrentThreadId());
        for (const UINT language : {ID_LANG_ENGLISH, ID_LANG_CHINESE}) {
            frame.SendMessage(WM_COMMAND, language);
            SCOPED_TRACE(language == ID_LANG_ENGLISH ? "English" : "Chinese");
            // Read in each pass, because the pass before has toggled it: if English turns it on,
            // Chinese turns it off.
            const BOOL topmost = frame.IsTopmost();
            frame.QueryPanel().DeviceTree().SetFocus();
            // Set last, right before the typing, so that no earlier message of a menu loop can use
            // the letter up.
            g_letter = L't';
            g_typed = g_letterIgnored = false;
            TypeAltS();
            // Without a menu loop the hook never typed the letter, and the two checks below would
            // say nothing about the items.
            ASSERT_TRUE(g_typed) << "no menu opened";
            EXPECT_FALSE(g_letterIgnored) << "the letter did nothing";
            EXPECT_NE(frame.IsTopmost(), topmost) << "Topmost(&T) ran";
        }
        UnhookWindowsHookEx(hook);
    });
    EXPECT_EQ(px::mfc::test::RunProgram(app), 0);
}

TEST(SoftArguments, AreReadWithoutOverflowAndUnusedPartsReadZero) {
    // Numbers out of range stop at the limits of int: twenty nines give INT_MAX and -99999999999
    // gives INT_MIN. An empty value reads as 0 with the arguments still present, while "-Soft"
    // without an ID does not count as present at all.
    const struct {
        const wchar_t* line;
        bool present;
        int id, channel;
    } cases[] = {
        {L"\"C:\\Brindle\" -Soft -ID=12&CHANNEL=3", true, 12, 3},
        {L"\"C:\\Brindle\" -Soft -ID=99999999999999999999&CHANNEL=", true, INT_MAX, 0},
        {L"\"C:\\Brindle\" -Soft -ID=&CHANNEL=-99999999999", true, 0, INT_MIN},
        {L"\"C:\\Brindle\" -Soft", false, 0, 0},
        {L"\"C:\\Brindle\" \"D:\\a b.h265\"", false, 0, 0},
    };
    for (const auto& c : cases) {
        const SoftArguments soft = ReadSoftArguments(c.line);
        EXPECT_EQ(soft.present, c.present) << c.line;
        EXPECT_EQ(soft.deviceId, c.id) << c.line;
        EXPECT_EQ(soft.channel, c.channel) << c.line;
    }
}

}  // namespace
