// The device tree panel: its layout by width and height, the tree taken in as its child, the
// buttons posting the main menu's commands to the main window, and Enter and Escape ignored.
#include "device_tree_container.h"

#include <gtest/gtest.h>

#include <vector>

#include "ostrel_resource.h"
#include "px_mfc_testing/framework_test.h"
#include "px_mfc_testing/modeless_dialog.h"
#include "suite_common_testing/program_folder.h"

namespace {

using liveview::LayTreePanelOut;

// A main window that keeps the commands posted to it.
class CommandSink : public CWnd {
public:
    // Holds the whole wParam. WM_COMMAND carries the notification code in its high word, so
    // comparing with plain ids also demands that this code is zero.
    std::vector<WPARAM> commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND) commands.push_back(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Checks the layout as a pure calculation, without any window; the fixture below checks that the
// real panel follows it.
TEST(TreePanelLayout, ThirdsOfTheWidthAndTheTreeBelow) {
    struct Case {
        int width, height, buttonWidth;
        CRect tree;
    };
    // The button width is the whole-number third: 301 / 3 gives 100, and the pixel left over stays
    // free beside the third button while the tree takes all 301. Sizes too small are clamped: a
    // height of 10 puts the tree's bottom at 22, level with its top, and a negative width counts
    // as 0, so no rectangle turns inside out.
    const Case cases[] = {{300, 200, 100, CRect(0, 22, 300, 200)},
                          {301, 200, 100, CRect(0, 22, 301, 200)},
                          {2, 10, 0, CRect(0, 22, 2, 22)},
                          {-5, -5, 0, CRect(0, 22, 0, 22)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const liveview::TreePanelLayout layout = LayTreePanelOut(c.width, c.height);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(layout.buttons[i], CRect(i * c.buttonWidth, 0, (i + 1) * c.buttonWidth, 22)) << i;
        EXPECT_EQ(layout.tree, c.tree);
    }
}

class DeviceTreeContainerTest : public px::mfc::test::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        ASSERT_TRUE(main_.CreateEx(0, nullptr, L"main", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, 0, 0));
        // The buttons address the application's main window, so this is what brings their commands
        // to main_.
        app_.m_pMainWnd = &main_;
        // A plain static control serves as the tree, since the panel only needs a window to place.
        // It starts as a child of main_, which lets the test see the panel take it over.
        ASSERT_TRUE(
            tree_.CreateEx(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &main_, 20002));
        auto panel = std::make_unique<CDeviceTreeContainer>();
        // The tree is handed over before Open, so the panel already has it when its window is
        // created.
        panel->SetTree(&tree_);
        panel_.Open(std::move(panel), &main_);
    }
    void TearDown() override {
        panel_.Close();
        // In MFC, destroying the window that is still the application's main window posts WM_QUIT,
        // which could end a later message loop. The pointer is therefore cleared first.
        app_.m_pMainWnd = nullptr;
        if (main_.m_hWnd) main_.DestroyWindow();
        FrameworkTest::TearDown();
    }
    // Goes through screen coordinates, so it gives the child's place in the panel whatever its
    // direct parent is.
    CRect InPanel(CWnd& child) {
        CRect rect;
        child.GetWindowRect(&rect);
        panel_->ScreenToClient(&rect);
        return rect;
    }

    client::test::ProgramFolder folder_;
    CWinApp app_;
    CommandSink main_;
    CWnd tree_;
    px::mfc::test::ModelessDialog<CDeviceTreeContainer> panel_;
};

TEST_F(DeviceTreeContainerTest, TheTreeAndButtonsFollowThePanelsSize) {
    EXPECT_EQ(tree_.GetParent(), &*panel_);
    // 452 / 3 gives 150 with 2 pixels left over, so the buttons end at 450 while the tree still
    // reaches 452.
    for (const auto& [width, buttonWidth] : {std::pair{300, 100}, std::pair{301, 100}, std::pair{452, 150}}) {
        SCOPED_TRACE(width);
        panel_->MoveWindow(0, 0, width, 200);
        panel_.Pump();
        int x = 0;
        for (const int id : {IDC_TREE_SEARCH, IDC_TREE_ADD, IDC_TREE_PLAYBACK}) {
            EXPECT_EQ(InPanel(*panel_->GetDlgItem(id)), CRect(x, 0, x + buttonWidth, 22)) << id;
            x += buttonWidth;
        }
        EXPECT_EQ(InPanel(tree_), CRect(0, 22, width, 200));
    }
}

TEST_F(DeviceTreeContainerTest, ButtonsPostTheMainMenusCommands) {
    panel_.Click(IDC_TREE_SEARCH);
    panel_.Click(IDC_TREE_ADD);
    panel_.Click(IDC_TREE_PLAYBACK);
    // The commands are posted, not sent, so they reach main_ only once the queue is pumped.
    Pump();
    EXPECT_EQ(main_.commands, (std::vector<WPARAM>{ID_SEARCH_DEVICE, ID_DEVICE_CONFIG, ID_PLAYBACK}));
}

TEST_F(DeviceTreeContainerTest, EnterAndEscapeLeaveThePanelShown) {
    panel_->ShowWindow(SW_SHOW);
    for (const WPARAM command : {WPARAM{IDOK}, WPARAM{IDCANCEL}}) panel_->SendMessage(WM_COMMAND, command, 0);
    Pump();
    // A dialog's default handling of these commands calls EndDialog, which merely hides a modeless
    // dialog. Checking that the window exists would not notice that, so visibility is checked too.
    EXPECT_TRUE(panel_.IsOpen());
    EXPECT_TRUE(panel_->IsWindowVisible());
}

}  // namespace
