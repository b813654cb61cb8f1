// The device tree panel on the sdl backend on a real X server (Xvfb in CI), 300 x 200 with a tree,
// with its built-in texts and translated, saved as screenshots/ostrel_device_tree_panel.png and
// screenshots/ostrel_device_tree_panel_english.png in the test folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/language.h"
#include "device_tree_container.h"
#include "ostrel_resource.h"
#include "px_mfc_testing/modeless_dialog.h"
#include "suite_common_testing/program_folder.h"
#include "win_display.h"

namespace {

// Opens the panel in a visible frame, compares its three button texts and saves the frame as a
// picture, first with the built-in texts and then after a language file is loaded. SetUp picks the
// display backend before any window exists, and skips the test where there is no display.
// ShowAndSave builds a fresh frame, tree and panel on each call, so the second picture shows a
// panel created after InitLanguage. The order in the test matters: the language files are written
// only once the first picture is done.
class DeviceTreeContainerGui : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        // Skipping in SetUp also keeps the test body from running, so no window is created without
        // a display.
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        ASSERT_TRUE(px::win::SelectDisplayBackend("sdl"));
    }

    // Shows the panel in a frame, checks its button texts and saves it as screenshots/<name>.png.
    void ShowAndSave(const std::string& name, const std::vector<std::wstring>& texts) {
        const std::filesystem::path picture =
            std::filesystem::current_path() / "screenshots" / (name + ".png");
        std::filesystem::create_directories(picture.parent_path());
        // Removes the picture of an earlier run, so the size check at the end can only pass on a
        // file that this run wrote.
        std::filesystem::remove(picture);
        CWnd frame;
        ASSERT_TRUE(frame.CreateEx(0, nullptr, L"frame", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0));
        CTreeCtrl tree;
        // The empty rectangle is enough, since the panel takes the tree in and lays it out.
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASLINES | TVS_LINESATROOT, CRect(),
                                &frame, 20002));
        const HTREEITEM root = tree.InsertItem(L"IP Camera");
        for (const wchar_t* camera : {L"Lobby", L"Gate", L"大门"}) tree.InsertItem(camera, root);
        tree.Expand(root, TVE_EXPAND);
        {
            // The inner block ends the panel's life before the frame is destroyed. The tree is
            // declared outside it, so the pointer given to SetTree stays valid as long as the
            // panel exists.
            px::mfc::test::ModelessDialog<CDeviceTreeContainer> panel;
            auto dialog = std::make_unique<CDeviceTreeContainer>();
            dialog->SetTree(&tree);
            panel.Open(std::move(dialog), &frame);
            panel->MoveWindow(0, 0, 300, 200);
            panel->ShowWindow(SW_SHOW);
            panel.Pump();
            int i = 0;
            // The ids must stand in the order of the expected texts, because i walks through both
            // together.
            for (const int id : {IDC_TREE_SEARCH, IDC_TREE_ADD, IDC_TREE_PLAYBACK}) {
                CString text;
                panel->GetDlgItemText(id, text);
                EXPECT_EQ(std::wstring(text.GetString()), texts[i++]) << id;
            }
            ::RedrawWindow(frame.m_hWnd, nullptr, 0,
                           RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            // RDW_UPDATENOW has painted everything by now; the flush comes before the save so that
            // the picture holds that painting.
            px::win::FlushDisplay();
            EXPECT_TRUE(px::win::SaveWindowPng(frame.m_hWnd, picture.string()));
        }
        frame.DestroyWindow();
        EXPECT_GT(std::filesystem::file_size(picture), 0u);
    }

    client::test::ProgramFolder folder_;
};

TEST_F(DeviceTreeContainerGui, ThePanelWithItsBuiltInTextsAndTranslated) {
    ShowAndSave("ostrel_device_tree_panel", {L"搜索设备", L"添加设备", L"录像回放"});
    folder_.Write(
        "Data/config.ini",
        "[Language ID to File]\n1033=language\\Ostrel\\English.lan\n[Selected Language]\nLanguage ID=1033\n");
    // The three keys of the section supply Search, Add and Playback, the texts expected from the
    // second panel.
    folder_.Write("language/Ostrel/English.lan",
                  "[Language Info]\nLanguage ID=1033\n[305]\n1017=Search\n1057=Add\n1019=Playback\n");
    // Must come before the next panel is opened and after both files are written. The result also
    // proves that the English file was the one selected.
    ASSERT_EQ(InitLanguage(), kLangEnglish);
    ShowAndSave("ostrel_device_tree_panel_english", {L"Search", L"Add", L"Playback"});
}

}  // namespace
