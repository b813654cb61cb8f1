// The PTZ panel on the sdl backend on a real X server (Xvfb in CI): its shaped buttons drawn from
// the skin, compared with tests/golden/ptz_panel.png (PX_UPDATE_GOLDENS=1 writes it) with the
// texts masked, and a press seen where the mouse is, saved as screenshots/ostrel_ptz_panel.png
// and screenshots/ostrel_ptz_panel_pressed.png in the test folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ostrel_resource.h"
#include "ptz_bar.h"
#include "ptz_fixture.h"
#include "px_mfc_testing/modeless_dialog.h"
#include "px_ui_testing/pixel_checks.h"
#include "suite_common_testing/program_folder.h"
#include "win_display.h"

namespace {

using liveview::test::PtzHost;
using liveview::test::StreamingCamera;

class PtzBarGui : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        ASSERT_TRUE(px::win::SelectDisplayBackend("sdl"));
        ASSERT_NO_FATAL_FAILURE(liveview::test::InstallSkin(folder_.Path()));
        ASSERT_TRUE(frame_.CreateEx(0, nullptr, L"frame", WS_POPUP | WS_VISIBLE, 0, 0, 260, 620, 0, 0));
        auto sender = std::make_unique<liveview::PtzSender>(
            [this](int device, const char*, char*, int) {
                sentTo_ = device;
                return false;
            },
            [](int, int, liveview::PtzReply, int) {});
        panel_.Open(std::make_unique<CPTZBar>(host_, std::move(sender)), &frame_);
        panel_->MoveWindow(0, 0, 260, 620);
        panel_->ShowWindow(SW_SHOW);
        panel_.Pump();
        host_.selected = &camera_;
    }
    void TearDown() override {
        panel_.Close();
        if (frame_.m_hWnd) frame_.DestroyWindow();
    }

    std::filesystem::path Save(const std::string& name) {
        const std::filesystem::path picture =
            std::filesystem::current_path() / "screenshots" / (name + ".png");
        std::filesystem::create_directories(picture.parent_path());
        ::RedrawWindow(frame_.m_hWnd, nullptr, 0,
                       RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        px::win::FlushDisplay();
        EXPECT_TRUE(px::win::SaveWindowPng(frame_.m_hWnd, picture.string()));
        return picture;
    }
    // The control's rectangle in the panel's window coordinates.
    RECT Where(int id) {
        CRect rect;
        panel_->GetDlgItem(id)->GetWindowRect(&rect);
        CRect panel;
        panel_->GetWindowRect(&panel);
        rect.OffsetRect(-panel.TopLeft());
        return rect;
    }

    client::test::ProgramFolder folder_;
    CWnd frame_;
    PtzHost host_;
    StreamingCamera camera_{10};
    int sentTo_ = 0;
    px::mfc::test::ModelessDialog<CPTZBar> panel_;
};

TEST_F(PtzBarGui, ShapedButtonsLookAsDesigned) {
    Save("ostrel_ptz_panel");
    std::vector<RECT> texts;
    for (const int id :
         {IDC_PTZ_ZOOM_LABEL, IDC_PTZ_FOCUS_LABEL, IDC_PTZ_SPEED_LABEL, IDC_PTZ_SPEED, IDC_PTZ_PRESET_LABEL,
          IDC_PTZ_PRESET_NUM, IDC_PTZ_PRESET_SET, IDC_PTZ_PRESET_CALL, IDC_PTZ_PRESET_CLEAR})
        texts.push_back(Where(id));
    const char* source = std::getenv("PX_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const auto check = px::ui_testing::CheckGolden(
        panel_->m_hWnd, std::string(source) + "/client/liveview/tests/golden/ptz_panel.png", texts);
    EXPECT_TRUE(check.matches) << check.message;
}

// The mouse pressed on the up arrow's piece: the press reaches the up button through the
// overlapping ones, which shows its pressed picture.
TEST_F(PtzBarGui, APressOnAPieceReachesItsButton) {
    const RECT up = Where(IDC_PTZ_UP);
    CRect panel;
    panel_->GetWindowRect(&panel);
    const CPoint inside((up.left + up.right) / 2 + 10, up.top + 30);  // beside the arrow
    px::win::InjectMouse(panel_->m_hWnd, inside.x, inside.y, WM_LBUTTONDOWN);
    panel_.Pump();
    Save("ostrel_ptz_panel_pressed");
    const auto pixels =
        px::ui_testing::WindowPixels(panel_->m_hWnd, RECT{inside.x, inside.y, inside.x + 1, inside.y + 1});
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels.At(0, 0), RGB(0x3F, 0x67, 0x94)) << "the pressed picture";
    px::win::InjectMouse(panel_->m_hWnd, inside.x, inside.y, WM_LBUTTONUP);
    panel_.Pump();
    EXPECT_EQ(panel_->m_pCurDevice, &camera_);
}

}  // namespace
