// Page "widgets" of the gallery on the sdl backend under a real X server (Xvfb in CI): every
// pixel the X screen shows of the page is what the window layer drew, and the page is saved as
// screenshots/toolkit_widgets.png in the test folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "afxwin.h"
#include "gallery_page.h"
#include "gdiplus.h"
#include "gui_draw_layer.h"
#include "px_ui_testing/pixel_checks.h"
#include "px_ui_testing/x_screen.h"
#include "volumes.h"
#include "win_display.h"

namespace {

class ToolkitGalleryGui : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        ASSERT_TRUE(px::win::SelectDisplayBackend("sdl"));
        ASSERT_TRUE(screen_.IsOpen());
        // The gallery's own program folder, with the strip buttons' skin.
        px::SetProgramFolder(TOOLKIT_GALLERY_DIR);
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&gdiplus_, &input, nullptr), Gdiplus::Ok);
    }
    void TearDown() override {
        page_.reset();
        Pump();
        if (gdiplus_) Gdiplus::GdiplusShutdown(gdiplus_);
    }

    static void Pump() {
        MSG msg;
        while (::PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (CWnd::WalkPreTranslateTree(0, &msg)) continue;
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        px::win::FlushDisplay();
    }

    px::ui_testing::XScreen screen_;
    ULONG_PTR gdiplus_ = 0;
    CWinApp app_;
    std::unique_ptr<toolkit_gallery::GalleryPage> page_;
};

TEST_F(ToolkitGalleryGui, TheWidgetsPageShowsOnScreenAsTheLayerDrewIt) {
    page_ = toolkit_gallery::MakePage("widgets", 60, 60);
    ASSERT_NE(page_, nullptr);
    const HWND window = page_->Window().m_hWnd;
    app_.m_pMainWnd = &page_->Window();
    Pump();

    // What the page holds, in the layer's own pixels (page coordinates of the window).
    CPoint origin(0, 0);
    ::ClientToScreen(window, &origin);
    CRect frame;
    ::GetWindowRect(window, &frame);
    const int dx = origin.x - frame.left, dy = origin.y - frame.top + 21;  // below the tab strip
    EXPECT_EQ(px::ui_testing::WindowPixel(window, dx + 120 + 50, dy + 31),
              GuiDrawLayer::GetHighlightBlendSoft())
        << "the hovered flat button";
    EXPECT_EQ(px::ui_testing::WindowPixel(window, dx + 12, dy + 316), RGB(0, 0, 0)) << "the prompt";
    EXPECT_EQ(px::ui_testing::WindowPixel(window, dx + 472, dy + 172), ::GetSysColor(COLOR_3DDKSHADOW))
        << "the picker's first cell";

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int mismatches = screen_.Mismatches(window);
    while (mismatches != 0 && std::chrono::steady_clock::now() < deadline) {
        Pump();
        mismatches = screen_.Mismatches(window);
    }
    EXPECT_EQ(mismatches, 0);

    const std::filesystem::path picture =
        std::filesystem::current_path() / "screenshots" / "toolkit_widgets.png";
    std::filesystem::create_directories(picture.parent_path());
    ASSERT_TRUE(px::win::SaveWindowPng(window, picture.string()));
    EXPECT_GT(std::filesystem::file_size(picture), 0u);
}

// The docking pages: Ostrel's and Brindle's frames with their page bars, on screen as drawn.
TEST_F(ToolkitGalleryGui, TheDockingPagesShowOnScreenAsTheLayerDrewThem) {
    const struct {
        const char* page;
        const char* picture;
    } pages[] = {{"docking", "toolkit_docking.png"}, {"playback-docking", "toolkit_playback_docking.png"}};
    for (const auto& p : pages) {
        page_ = toolkit_gallery::MakePage(p.page, 60, 60);
        ASSERT_NE(page_, nullptr) << p.page;
        const HWND window = page_->Window().m_hWnd;
        app_.m_pMainWnd = &page_->Window();
        Pump();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int mismatches = screen_.Mismatches(window);
        while (mismatches != 0 && std::chrono::steady_clock::now() < deadline) {
            Pump();
            mismatches = screen_.Mismatches(window);
        }
        EXPECT_EQ(mismatches, 0) << p.page;
        const std::filesystem::path picture = std::filesystem::current_path() / "screenshots" / p.picture;
        std::filesystem::create_directories(picture.parent_path());
        ASSERT_TRUE(px::win::SaveWindowPng(window, picture.string())) << p.page;
        app_.m_pMainWnd = nullptr;
        page_.reset();
        Pump();
    }
}

}  // namespace
