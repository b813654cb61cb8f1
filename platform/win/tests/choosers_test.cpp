// The file and folder choosers driven as a user drives them (clicks, keys, typing) inside their
// modal loops on the headless backend, over a temporary volume table: C: the program folder,
// D: the recordings, H: the home, and a folder outside every volume with a link into it from D:.
// Then the scripted choosers of px_ui_testing.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "codepage.h"
#include "commctrl.h"
#include "commdlg.h"
#include "dialog/dialog_internal.h"
#include "px_base_testing/temp_tree.h"
#include "px_ui_testing/choosers.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/message_boxes.h"
#include "px_ui_testing/pump.h"
#include "shlobj_folders.h"
#include "win_display.h"
#include "winclock.h"

namespace fs = std::filesystem;
using px::ui_testing::ChooserKind;
using px::ui_testing::ChooserScript;
using px::ui_testing::DialogActions;
using px::ui_testing::DialogDriver;
using px::ui_testing::MessageBoxScript;

namespace {

constexpr wchar_t kRecordFilter[] = L"(*.h265)\0*.h265\0(*.*)\0*.*\0";

// The text of a buffer of 0-ended strings up to the empty one, with '|' for each 0.
std::wstring Block(const wchar_t* buffer) {
    std::wstring text;
    for (const wchar_t* at = buffer; *at; at += std::wcslen(at) + 1) text += std::wstring(at) + L"|";
    return text;
}

class Choosers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
        px::ui_testing::ForgetChooserPicks();
        fs::create_directories(tree_ / "home" / "Documents");
        tree_.UseAsProgramFolder();
        for (const char* name : {"cam1.h265", "cam2.h265", "cam3.h265", "notes.txt"})
            tree_.Write(std::string("recordings/rec/") + name, "data");
        fs::create_directories(tree_ / "recordings/rec/old");
        tree_.Write("recordings/Ostrel Config.cfg", "[config]");
        tree_.Write("outside/secret.h265", "data");
        fs::create_directory_symlink(tree_ / "outside", tree_ / "recordings/rec/link");
    }

    // Lets the chooser handle what the test injected, as its own loop would.
    static void Settle(HWND dialog) {
        px::ui_testing::PumpOptions options;
        options.preTranslate = [dialog](MSG& msg) { return IsDialogMessage(dialog, &msg) != FALSE; };
        px::ui_testing::PumpUntilIdle(options);
    }

    static void InputStep(HWND dialog, const std::function<void()>& inject) {
        inject();
        Settle(dialog);
    }

    static std::vector<std::wstring> Names(HWND list) {
        std::vector<std::wstring> names;
        const int count = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t text[MAX_PATH] = {};
            LVITEMW item;
            item.pszText = text;
            item.cchTextMax = MAX_PATH;
            SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            names.push_back(text);
        }
        return names;
    }

    // A click on the list's item of that name (with a modifier key held), handled at once.
    static void ClickItem(HWND dialog, const std::wstring& name, UINT modifier = 0, int clicks = 1) {
        HWND list = GetDlgItem(dialog, lst1);
        const auto names = Names(list);
        const auto found = std::find(names.begin(), names.end(), name);
        ASSERT_NE(found, names.end()) << px::ToUtf8(name);
        // Clicks of one call come at one instant (a double click with two); calls are apart.
        Clock().Advance(1000);
        RECT r{LVIR_LABEL, 0, 0, 0};
        SendMessage(list, LVM_GETITEMRECT, static_cast<WPARAM>(found - names.begin()),
                    reinterpret_cast<LPARAM>(&r));
        // Each step is taken before the next, so the press sees the modifier held.
        if (modifier) InputStep(dialog, [&] { px::win::InjectKey(modifier, true); });
        for (int i = 0; i < clicks; ++i)
            for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP})
                InputStep(dialog,
                          [&] { px::win::InjectMouse(list, r.left + 5, (r.top + r.bottom) / 2, message); });
        if (modifier) InputStep(dialog, [&] { px::win::InjectKey(modifier, false); });
    }

    static void Key(HWND dialog, UINT vk) {
        px::win::InjectKey(vk, true);
        px::win::InjectKey(vk, false);
        Settle(dialog);
    }

    // Replaces the text of the focused field by typing.
    static void Type(HWND dialog, int id, const std::wstring& text) {
        SendMessage(dialog, WM_NEXTDLGCTL, static_cast<WPARAM>(GetDlgItem(dialog, id)), TRUE);
        Settle(dialog);
        for (wchar_t c : text) px::win::InjectChar(c);
        Settle(dialog);
    }

    static std::wstring Text(HWND dialog, int id) {
        wchar_t text[1024] = {};
        GetDlgItemText(dialog, id, text, 1024);
        return text;
    }

    static bool IsChooser(HWND dialog) { return GetDlgItem(dialog, lst1) != 0; }

    // The action, after which a chooser still open fails the test and is cancelled: it would
    // wait for input that never comes.
    static DialogDriver::Action Ending(DialogDriver::Action action) {
        return [action](DialogActions& dialog) {
            action(dialog);
            const px::win::dialog::DialogData* data = px::win::dialog::Data(dialog.Dialog());
            if (data && !data->ended) {
                ADD_FAILURE() << "the chooser is still open";
                dialog.End(IDCANCEL);
            }
        };
    }

    static px::VirtualClock& Clock() {
        static px::VirtualClock clock;
        return clock;
    }

    px::ScopedClock scopedClock_{Clock()};
    px::test::TempTree tree_;
    px::test::ScopedEnv home_{"HOME", (tree_ / "home").string()};
    px::test::ScopedEnv documents_{"XDG_DOCUMENTS_DIR", (tree_ / "home" / "Documents").string()};
    std::wstring outside_ = px::FromUtf8((tree_ / "outside").string());
};

TEST_F(Choosers, OpenNavigatesFiltersAndReportsMultipleFilesInSelectionOrder) {
    wchar_t buffer[0x41000] = {};
    OPENFILENAMEW ofn;
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = kRecordFilter;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = 0x41000;
    ofn.lpstrInitialDir = L"D:\\";
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ALLOWMULTISELECT;

    DialogDriver driver;
    driver.OnDialogShown(
        IsChooser, Ending([&](DialogActions& dialog) {
            HWND hDlg = dialog.Dialog();
            EXPECT_EQ(dialog.Text(cmb2), L"D:\\");
            EXPECT_EQ(Names(GetDlgItem(hDlg, lst1)),
                      std::vector<std::wstring>{L"rec"});  // no .cfg in (*.h265)
            ClickItem(hDlg, L"rec", 0, 2);                 // a double click opens the folder
            EXPECT_EQ(dialog.Text(cmb2), L"D:\\rec");
            EXPECT_EQ(Names(GetDlgItem(hDlg, lst1)),
                      (std::vector<std::wstring>{L"link", L"old", L"cam1.h265", L"cam2.h265", L"cam3.h265"}));
            dialog.SelectComboItem(cmb1, 1);
            EXPECT_EQ(Names(GetDlgItem(hDlg, lst1)).back(), L"notes.txt");
            dialog.SelectComboItem(cmb1, 0);

            ClickItem(hDlg, L"cam3.h265");
            ClickItem(hDlg, L"cam1.h265", VK_CONTROL);
            EXPECT_EQ(Text(hDlg, edt1), L"\"cam3.h265\" \"cam1.h265\"");
            Key(hDlg, VK_RETURN);
        }));
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(Block(buffer), L"D:\\rec|cam3.h265|cam1.h265|");
    EXPECT_EQ(ofn.nFileOffset, 7);
    EXPECT_EQ(ofn.nFilterIndex, 1u);

    // One file of a multi-select chooser comes back as a plain path; Up and typing a folder
    // move about.
    driver.OnDialogShown(
        IsChooser, Ending([&](DialogActions& dialog) {
            HWND hDlg = dialog.Dialog();
            EXPECT_EQ(dialog.Text(cmb2), L"D:\\rec");  // the folder of the name given
            EXPECT_EQ(Text(hDlg, edt1), L"cam2.h265");
            dialog.Click(psh1);
            EXPECT_EQ(dialog.Text(cmb2), L"D:\\");
            dialog.Click(psh1);
            EXPECT_EQ(Names(GetDlgItem(hDlg, lst1)), (std::vector<std::wstring>{L"C:\\", L"D:\\", L"H:\\"}));
            EXPECT_FALSE(dialog.IsEnabled(psh1));
            Type(hDlg, edt1, L"d:\\REC");
            Key(hDlg, VK_RETURN);
            EXPECT_EQ(dialog.Text(cmb2), L"D:\\rec");
            Type(hDlg, edt1, L"cam2.h265");
            Key(hDlg, VK_RETURN);
        }));
    std::wcscpy(buffer, L"D:\\rec\\cam2.h265");
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(std::wstring(buffer), L"D:\\rec\\cam2.h265");
    EXPECT_EQ(ofn.nFileOffset, 7);
    EXPECT_EQ(ofn.nFileExtension, 12);
}

TEST_F(Choosers, SaveAsksBeforeReplacingAFileAndAddsTheDefaultExtension) {
    wchar_t buffer[MAX_PATH] = L"Ostrel Config.cfg";
    wchar_t title[MAX_PATH] = {};
    OPENFILENAMEW ofn;
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = L"Config (*.cfg)\0*.cfg\0";
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = MAX_PATH;
    ofn.lpstrInitialDir = L"D:\\";
    ofn.lpstrDefExt = L"cfg";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_EXPLORER;

    {
        MessageBoxScript boxes;
        boxes.Answer(L"already exists", IDCANCEL).Answer(L"already exists", IDOK);
        DialogDriver driver;
        driver.OnDialogShown(
            IsChooser, Ending([&](DialogActions& dialog) {
                ClickItem(dialog.Dialog(), L"rec", 0, 2);  // the name goes along to other folders
                EXPECT_EQ(Text(dialog.Dialog(), edt1), L"Ostrel Config.cfg");
                dialog.Click(psh1);
                Type(dialog.Dialog(), edt1, L"");  // back to the name (Enter on Up goes up again)
                Key(dialog.Dialog(), VK_RETURN);
                EXPECT_TRUE(IsWindowVisible(dialog.Dialog()));  // kept open: the user said no
                Key(dialog.Dialog(), VK_RETURN);
            }));
        ASSERT_TRUE(GetSaveFileNameW(&ofn));
        ASSERT_EQ(boxes.Boxes().size(), 2u);
        EXPECT_EQ(boxes.Boxes()[0].text,
                  L"D:\\Ostrel Config.cfg already exists.\nDo you want to replace it?");
        EXPECT_EQ(boxes.Boxes()[0].caption, L"Save As");
        EXPECT_EQ(std::wstring(buffer), L"D:\\Ostrel Config.cfg");
        EXPECT_EQ(std::wstring(title), L"Ostrel Config.cfg");
    }
    {
        DialogDriver driver;  // a new name: no question, the extension added
        driver.OnDialogShown(IsChooser, Ending([&](DialogActions& dialog) {
                                 Type(dialog.Dialog(), edt1, L"rec\\backup");
                                 Key(dialog.Dialog(), VK_RETURN);
                             }));
        ASSERT_TRUE(GetSaveFileNameW(&ofn));
        EXPECT_EQ(std::wstring(buffer), L"D:\\rec\\backup.cfg");
        EXPECT_EQ(ofn.nFileExtension, 14);
    }
}

TEST_F(Choosers, FolderChooserStartsAtTheDocumentsAndReturnsAWindowsPath) {
    wchar_t name[MAX_PATH] = {};
    BROWSEINFOW info;
    info.pszDisplayName = name;
    info.lpszTitle = L"Choose the output folder";
    info.ulFlags = BIF_RETURNONLYFSDIRS;

    DialogDriver driver;
    driver.OnDialogShown(
        IsChooser, Ending([&](DialogActions& dialog) {
            HWND hDlg = dialog.Dialog();
            EXPECT_EQ(Text(hDlg, edt1), L"H:\\Documents");
            dialog.Click(psh1);
            dialog.Click(psh1);
            EXPECT_EQ(Names(GetDlgItem(hDlg, lst1)), (std::vector<std::wstring>{L"C:\\", L"D:\\", L"H:\\"}));
            Key(hDlg, VK_RETURN);  // nothing chosen yet: the drives' list is no folder
            EXPECT_TRUE(IsWindowVisible(hDlg));
            ClickItem(hDlg, L"D:\\", 0, 2);
            ClickItem(hDlg, L"rec", 0, 2);
            EXPECT_EQ(Names(GetDlgItem(hDlg, lst1)), (std::vector<std::wstring>{L"link", L"old"}));
            ClickItem(hDlg, L"old");
            EXPECT_EQ(Text(hDlg, edt1), L"D:\\rec\\old");
            Key(hDlg, VK_RETURN);
        }));
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    ASSERT_NE(chosen, nullptr);
    wchar_t path[MAX_PATH] = {};
    EXPECT_TRUE(SHGetPathFromIDListW(chosen, path));
    EXPECT_EQ(std::wstring(path), L"D:\\rec\\old");
    EXPECT_EQ(std::wstring(name), L"old");
    CoTaskMemFree(chosen);

    // A list that is not the chooser's is refused.
    const USHORT empty[2] = {0, 0};
    EXPECT_FALSE(SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(empty), path));

    driver.OnDialogShown(IsChooser, Ending([](DialogActions& dialog) { Key(dialog.Dialog(), VK_ESCAPE); }));
    EXPECT_EQ(SHBrowseForFolderW(&info), nullptr);
}

// Without a folder from the caller, every chooser opens where the program's last pick was:
// the folder of the files chosen, or the folder chosen; the documents folder before any pick,
// or when the last one is gone.
TEST_F(Choosers, ChoosersStartWhereTheProgramLastPicked) {
    wchar_t buffer[MAX_PATH] = {};
    OPENFILENAMEW ofn;
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = kRecordFilter;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = MAX_PATH;

    DialogDriver driver;
    driver.OnDialogShown(IsChooser, Ending([&](DialogActions& dialog) {
                             EXPECT_EQ(dialog.Text(cmb2), L"H:\\Documents");
                             Type(dialog.Dialog(), edt1, L"D:\\rec\\old");
                             Key(dialog.Dialog(), VK_RETURN);
                             dialog.Click(psh1);
                             ClickItem(dialog.Dialog(), L"cam2.h265");
                             Key(dialog.Dialog(), VK_RETURN);
                         }));
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(std::wstring(buffer), L"D:\\rec\\cam2.h265");

    BROWSEINFOW info;
    driver.OnDialogShown(IsChooser, Ending([&](DialogActions& dialog) {
                             EXPECT_EQ(Text(dialog.Dialog(), edt1), L"D:\\rec");
                             ClickItem(dialog.Dialog(), L"old");
                             Key(dialog.Dialog(), VK_RETURN);
                         }));
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    ASSERT_NE(chosen, nullptr);
    CoTaskMemFree(chosen);

    // Scripted choosers open at the same places (the file name given each time has no folder).
    ChooserScript script;
    script.Save(L"H:\\Documents\\backup.cfg").Cancel().Open({L"D:\\rec\\old\\cam9.h265"}).Cancel();
    buffer[0] = 0;
    ASSERT_TRUE(GetSaveFileNameW(&ofn));
    buffer[0] = 0;
    ofn.lpstrInitialDir = L"C:\\";  // the caller's folder comes first; a cancel is no pick
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    ofn.lpstrInitialDir = nullptr;
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    fs::remove(tree_ / "recordings" / "rec" / "old");
    EXPECT_EQ(SHBrowseForFolderW(&info), nullptr);
    const auto& calls = script.Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].startFolder, L"D:\\rec\\old");
    EXPECT_EQ(calls[1].startFolder, L"C:\\");
    EXPECT_EQ(calls[2].startFolder, L"H:\\Documents");
    EXPECT_EQ(calls[3].startFolder, L"H:\\Documents");
}

TEST_F(Choosers, PathsOutsideEveryVolumeAreRefusedAndTheChooserStaysOpen) {
    const std::vector<std::wstring> refused{
        outside_ + L"/secret.h265",     // a native path elsewhere
        L"Q:\\secret.h265",             // a drive without a volume
        L"D:\\rec\\link\\secret.h265",  // a link out of a volume
        L"\\\\server\\share\\a.h265",   // a network path
    };
    wchar_t buffer[MAX_PATH] = {};
    OPENFILENAMEW ofn;
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = L"D:\\rec";
    MessageBoxScript boxes;
    for (size_t i = 0; i <= refused.size(); ++i) boxes.Answer(L"not on any drive of this computer", IDOK);
    DialogDriver driver;
    driver.OnDialogShown(IsChooser, Ending([&](DialogActions& dialog) {
                             for (const std::wstring& path : refused) {
                                 Type(dialog.Dialog(), edt1, path);
                                 Key(dialog.Dialog(), VK_RETURN);
                                 EXPECT_TRUE(IsWindowVisible(dialog.Dialog())) << px::ToUtf8(path);
                             }
                             ClickItem(dialog.Dialog(), L"link", 0,
                                       2);  // opening the link is refused as well
                             EXPECT_EQ(dialog.Text(cmb2), L"D:\\rec");
                             dialog.Click(IDCANCEL);
                         }));
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    ASSERT_EQ(boxes.Boxes().size(), refused.size() + 1);
    EXPECT_EQ(boxes.Boxes()[1].text.substr(0, 15), L"Q:\\secret.h265\n");

    // The folder chooser refuses a typed folder outside as well.
    BROWSEINFOW info;
    MessageBoxScript folderBoxes;
    folderBoxes.Answer(L"not on any drive", IDOK);
    driver.OnDialogShown(IsChooser, Ending([&](DialogActions& dialog) {
                             Type(dialog.Dialog(), edt1, outside_);
                             Key(dialog.Dialog(), VK_RETURN);
                             Type(dialog.Dialog(), edt1, L"D:\\rec\\missing");
                             Key(dialog.Dialog(), VK_RETURN);
                             dialog.Click(IDCANCEL);
                         }));
    folderBoxes.Answer(L"does not exist", IDOK);
    EXPECT_EQ(SHBrowseForFolderW(&info), nullptr);
}

TEST_F(Choosers, ScriptedChoosersAnswerInTheChoosersFormatAndRecordTheCall) {
    ChooserScript script;
    script.Open({L"D:\\rec\\cam3.h265", L"D:\\rec\\cam1.h265"}, 2)
        .Save(L"D:\\Ostrel Config.cfg")
        .Folder(L"H:\\")
        .Cancel()
        .Open({L"D:\\rec\\cam1.h265"});

    wchar_t buffer[MAX_PATH] = L"first.h265";
    OPENFILENAMEW ofn;
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = 0;
    ofn.lpstrFilter = kRecordFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = L"D:\\rec";
    ofn.lpstrTitle = L"Add files";
    ofn.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT;
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(Block(buffer), L"D:\\rec|cam3.h265|cam1.h265|");
    EXPECT_EQ(ofn.nFilterIndex, 2u);

    ofn.Flags = OFN_OVERWRITEPROMPT;
    ofn.lpstrDefExt = L"cfg";
    ASSERT_TRUE(GetSaveFileNameW(&ofn));  // no prompt: the script answers for the user
    EXPECT_EQ(std::wstring(buffer), L"D:\\Ostrel Config.cfg");

    BROWSEINFOW info;
    info.lpszTitle = L"Output";
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    wchar_t path[MAX_PATH] = {};
    ASSERT_TRUE(SHGetPathFromIDListW(chosen, path));
    EXPECT_EQ(std::wstring(path), L"H:\\");
    CoTaskMemFree(chosen);
    EXPECT_EQ(SHBrowseForFolderW(&info), nullptr);  // cancelled

    // A buffer too small for the answer: the size needed in its first character.
    wchar_t small[8] = {};
    ofn.lpstrFile = small;
    ofn.nMaxFile = 8;
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    EXPECT_EQ(static_cast<DWORD>(small[0]), 17u);

    const auto& calls = script.Calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].kind, ChooserKind::kOpen);
    EXPECT_EQ(calls[0].title, L"Add files");
    EXPECT_EQ(calls[0].filters, (std::vector<std::pair<std::wstring, std::wstring>>{{L"(*.h265)", L"*.h265"},
                                                                                    {L"(*.*)", L"*.*"}}));
    EXPECT_EQ(calls[0].initialFolder, L"D:\\rec");
    EXPECT_EQ(calls[0].fileName, L"first.h265");
    EXPECT_EQ(calls[0].flags, OFN_EXPLORER | OFN_ALLOWMULTISELECT);
    EXPECT_EQ(calls[1].kind, ChooserKind::kSave);
    EXPECT_EQ(calls[1].defaultExtension, L"cfg");
    EXPECT_EQ(calls[1].initialFolder, L"D:\\rec");
    EXPECT_EQ(calls[2].kind, ChooserKind::kFolder);
    EXPECT_EQ(calls[2].title, L"Output");
    EXPECT_TRUE(calls[3].answer.empty());

    // A chooser the script does not expect fails the test and is cancelled.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(SHBrowseForFolderW(&info), nullptr), "unexpected folder chooser");
}

}  // namespace
