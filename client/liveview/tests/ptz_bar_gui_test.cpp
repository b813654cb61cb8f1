// The PTZ panel on the sdl backend on a real X server (Xvfb in CI): its shaped buttons drawn from
// the skin, compared with tests/golden/ptz_panel.png (PX_UPDATE_GOLDENS=1 writes it) with the
// texts masked, and a press seen where the mouse is, saved as screenshots/ostrel_ptz_panel.png
// and screenshots/ostrel_ptz_panel_pressed.png in the test folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "ostrel_resource.h"
#include "preset_cfg_dlg.h"
#include "ptz_bar.h"
#include "ptz_fixture.h"
#include "px_mfc_testing/modeless_dialog.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/pixel_checks.h"
#include "round_tour_dlg.h"
#include "suite_common_testing/program_folder.h"
#include "win_display.h"

namespace {

using liveview::test::PtzHost;
using liveview::test::StreamingCamera;

// Derives from the plain test class and chooses the display backend itself, because the pictures
// need a real display. Each test gets a frame with the panel filling it, a skin in its own program
// folder and one selected camera.
class PtzBarGui : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        // A skip leaves SetUp here and the test body does not run, but TearDown still does. That
        // is why TearDown asks whether the frame has a window.
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        // The backend has to be chosen before the first window is created, and the skin installed
        // before the panel that draws from it is opened.
        ASSERT_TRUE(px::win::SelectDisplayBackend("sdl"));
        ASSERT_NO_FATAL_FAILURE(liveview::test::InstallSkin(folder_.Path()));
        ASSERT_TRUE(frame_.CreateEx(0, nullptr, L"frame", WS_POPUP | WS_VISIBLE, 0, 0, 260, 620, 0, 0));
        // No camera is behind the panel: the exchange notes the device and returns false without
        // writing a reply, and the report function ignores the outcome.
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

    // Repaints the frame with all its children at once, flushes the drawing to the display and
    // only then takes the picture. Without the forced repaint and the flush the file could show an
    // earlier state. Returns the path of the picture.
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
        // Subtracting the panel's corner turns screen coordinates into window ones. A panel at
        // 100, 50 and a control at 130, 90 give 30, 40, wherever the frame stands on the screen.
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
    // Text is rendered differently from one set of fonts to another, so the rectangles of these
    // controls are left out of the comparison. The shaped buttons stay in it.
    std::vector<RECT> texts;
    for (const int id :
         {IDC_PTZ_ZOOM_LABEL, IDC_PTZ_FOCUS_LABEL, IDC_PTZ_SPEED_LABEL, IDC_PTZ_SPEED, IDC_PTZ_PRESET_LABEL,
          IDC_PTZ_PRESET_NUM, IDC_PTZ_PRESET_SET, IDC_PTZ_PRESET_CALL, IDC_PTZ_PRESET_CLEAR})
        texts.push_back(Where(id));
    const char* source = std::getenv("PX_SOURCE_DIR");
    // Fatal because the next statement builds a std::string from this pointer, which must not be
    // null.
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
    // Ten pixels right of the button's middle and 30 below its top: a button spanning 80 to 160
    // from top 100 is pressed at 130, 130. The point has to lie on the piece but off the arrow,
    // since the colour of this very pixel is checked.
    const CPoint inside((up.left + up.right) / 2 + 10, up.top + 30);  // beside the arrow
    // Injected at the panel, not at the button, so that finding the button under the mouse is part
    // of the test. A message sent straight to the button would pass over the overlapping
    // neighbours.
    px::win::InjectMouse(panel_->m_hWnd, inside.x, inside.y, WM_LBUTTONDOWN);
    panel_.Pump();
    Save("ostrel_ptz_panel_pressed");
    // The right and bottom edges of a RECT are exclusive, so adding one to each coordinate reads a
    // single pixel. It is read while the button is still held down.
    const auto pixels =
        px::ui_testing::WindowPixels(panel_->m_hWnd, RECT{inside.x, inside.y, inside.x + 1, inside.y + 1});
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels.At(0, 0), RGB(0x3F, 0x67, 0x94)) << "the pressed picture";
    px::win::InjectMouse(panel_->m_hWnd, inside.x, inside.y, WM_LBUTTONUP);
    panel_.Pump();
    EXPECT_EQ(panel_->m_pCurDevice, &camera_);
}

// The two dialogs the panel opens, with a few rows, saved as screenshots/ostrel_preset_config.png
// and screenshots/ostrel_round_tour.png.
TEST_F(PtzBarGui, PresetAndTourDialogs) {
    class Nvr : public StreamingCamera {
    public:
        Nvr() : StreamingCamera(30) { info_.type = kDeviceNvr; }
        // Fills three entries numbered from 1 and sets the count, so the dialog has named rows
        // without a recorder behind it.
        BOOL GetNvrPresets(int, NvrPresetTable& table, int) override {
            const char* names[] = {"Gate", "Yard", "Loading bay"};
            for (int i = 0; i < 3; ++i) {
                table.entries[i].number = i + 1;
                std::strcpy(table.entries[i].name, names[i]);
            }
            table.count = 3;
            return 1;
        }
    } nvr;
    // The preset dialog is given this channel, and GetParent leads from it to the recorder that
    // supplies the presets.
    class Channel : public StreamingCamera {
    public:
        explicit Channel(CIDevice* parent) : StreamingCamera(31), parent_(parent) {
            info_.type = kDeviceChannel;
        }
        CIDevice* GetParent() const override { return parent_; }

    private:
        CIDevice* parent_;
    } channel(&nvr);
    const std::filesystem::path folder = std::filesystem::current_path() / "screenshots";
    // Runs inside a dialog's handler while DoModal is still waiting. After the picture it ends the
    // dialog, and without that DoModal would not return.
    const auto save = [&](px::ui_testing::DialogActions& dialog, const char* name) {
        ::RedrawWindow(dialog.Dialog(), nullptr, 0,
                       RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        px::win::FlushDisplay();
        EXPECT_TRUE(px::win::SaveWindowPng(dialog.Dialog(), (folder / name).string()));
        dialog.End(IDCANCEL);
    };
    // Deliberately out of numerical order, since a tour is a sequence. Preset 4 is added to it in
    // the dialog before the picture is taken.
    const std::vector<int> tour{3, 1, 2};
    camera_.SetPTZPresets(&tour);
    camera_.SetPTZPollInterval(25);
    // The handlers must be in place before DoModal, which runs its own message loop and gives the
    // test no other chance to act on the dialog.
    px::ui_testing::DialogDriver driver;
    driver.OnDialogShown(IDD_PRESET_CONFIG, [&](px::ui_testing::DialogActions& dialog) {
        dialog.CheckListItem(IDC_PRESET_LIST, 1, true);
        dialog.SelectListItem(IDC_PRESET_LIST, 2);
        dialog.SetText(IDC_PRESET_NAME, L"Loading bay");
        save(dialog, "ostrel_preset_config.png");
    });
    driver.OnDialogShown(IDD_ROUND_TOUR, [&](px::ui_testing::DialogActions& dialog) {
        dialog.SetText(IDC_TOUR_PRESET, L"4");
        dialog.Click(IDC_TOUR_ADD);
        save(dialog, "ostrel_round_tour.png");
    });
    CPresetCfgDlg presets(&channel, host_);
    presets.DoModal();
    CRoundTourDlg round(host_);
    // The tour dialog takes its device from this member, not from the constructor, so it is set
    // before DoModal.
    round.m_pDevice = &camera_;
    round.DoModal();
    // These pictures are for looking at and are not compared with a golden. file_size throws when
    // the file does not exist, so a missing picture fails the test too.
    EXPECT_GT(std::filesystem::file_size(folder / "ostrel_preset_config.png"), 0u);
    EXPECT_GT(std::filesystem::file_size(folder / "ostrel_round_tour.png"), 0u);
}

}  // namespace
