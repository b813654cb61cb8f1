// Page "menus" of the gallery on the sdl backend under a real X server (Xvfb in CI): with the
// View pop-up open from the menu bar, the X screen shows the frame and the pop-up as the window
// layer drew them; saved as screenshots/toolkit_menus.png (the frame, its entry pressed) and
// screenshots/toolkit_menus_popup.png (the open pop-up) in the test folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "afxwin.h"
#include "gallery_page.h"
#include "menu_bar.h"
#include "menus_page.h"
#include "px_ui_testing/pixel_checks.h"
#include "px_ui_testing/x_screen.h"
#include "toolbar_ex.h"
#include "win_display.h"

namespace {

constexpr int kViewEntry = 1;

// What the timer finds while the pop-up is open; it closes the pop-up when done.
struct OpenPopupCheck {
    const px::ui_testing::XScreen* screen = nullptr;
    HWND frame = 0;
    HWND popup = 0;
    int frameMismatches = -1;
    int popupMismatches = -1;
    bool saved = false;
};
OpenPopupCheck g_check;

// Pixels of `window` the screen shows otherwise than drawn, outside `covered` (screen).
int SettledMismatches(HWND window, const RECT& covered = RECT{}) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int mismatches = g_check.screen->Mismatches(window, covered);
    while (mismatches != 0 && std::chrono::steady_clock::now() < deadline) {
        px::win::FlushDisplay();
        mismatches = g_check.screen->Mismatches(window, covered);
    }
    return mismatches;
}

void CheckOpenPopup(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(0, id);
    g_check.popup = ::FindWindow(L"#32768", nullptr);
    if (g_check.popup) {
        px::win::FlushDisplay();
        RECT popup;
        ::GetWindowRect(g_check.popup, &popup);
        g_check.frameMismatches = SettledMismatches(g_check.frame, popup);
        g_check.popupMismatches = SettledMismatches(g_check.popup);
        const auto folder = std::filesystem::current_path() / "screenshots";
        std::filesystem::create_directories(folder);
        g_check.saved = px::win::SaveWindowPng(g_check.frame, (folder / "toolkit_menus.png").string()) &&
                        px::win::SaveWindowPng(g_check.popup, (folder / "toolkit_menus_popup.png").string());
    }
    ::EndMenu();
}

class ToolkitGalleryMenusGui : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        ASSERT_TRUE(px::win::SelectDisplayBackend("sdl"));
        ASSERT_TRUE(screen_.IsOpen());
    }
    void TearDown() override {
        page_.reset();
        Pump();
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
    CWinApp app_;
    std::unique_ptr<toolkit_gallery::GalleryPage> page_;
};

TEST_F(ToolkitGalleryMenusGui, APopupOfTheMenuBarShowsOnScreenAsTheLayerDrewIt) {
    page_ = toolkit_gallery::MakeMenusPage(60, 60);
    ASSERT_NE(page_, nullptr);
    CWnd& frame = page_->Window();
    app_.m_pMainWnd = &frame;
    Pump();

    // The meter at 50 % CPU and 90 % network, in the layer's own pixels.
    const HWND meter =
        ::GetDlgItem(::GetDlgItem(::GetDlgItem(frame.m_hWnd, AFX_IDW_REBAR), AFX_IDW_TOOLBAR), 65535);
    ASSERT_NE(meter, HWND{});
    CRect client;
    ::GetClientRect(meter, &client);
    const auto pixels = px::ui_testing::WindowPixels(meter);
    EXPECT_GT(pixels.Count(RGB(153, 153, 185), CRect(0, 0, client.right, client.bottom / 2)), 0);
    EXPECT_GT(pixels.Count(RGB(255, 0, 0), CRect(0, client.bottom / 2, client.right, client.bottom)), 0);

    auto* bar =
        static_cast<CMenuBar*>(CWnd::FromHandlePermanent(::GetDlgItem(frame.m_hWnd, CMenuBar::kBarId)));
    ASSERT_NE(bar, nullptr);
    g_check = OpenPopupCheck{&screen_, frame.m_hWnd};
    ::SetTimer(0, 0, 200, &CheckOpenPopup);
    bar->UpdateBar(CMenuBar::kButton, kViewEntry);
    bar->TrackPopup(kViewEntry);
    ASSERT_NE(g_check.popup, HWND{}) << "no pop-up opened";
    EXPECT_EQ(g_check.frameMismatches, 0);
    EXPECT_EQ(g_check.popupMismatches, 0);
    EXPECT_TRUE(g_check.saved);
    EXPECT_EQ(::FindWindow(L"#32768", nullptr), HWND{});
}

}  // namespace
