// The remote configuration dialog on a camsim camera, on the sdl backend under Xvfb: its status
// page and its Wi-Fi page as the camera fills them, saved as
// screenshots/ostrel_remote_config_camsim_<page>.png and compared with their goldens, every text
// masked (the caption, the tab strip and the controls).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ostrel_resource.h"
#include "px_ui_testing/pixel_checks.h"
#include "remote_config_camsim_fixture.h"

namespace config_test {
namespace {

class RemoteConfigCamsimGui : public RemoteConfigCamsimTest {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        RemoteConfigCamsimTest::SetUp();
    }
    const char* Backend() const override { return "sdl"; }

    // Where text shows, in window coordinates: the caption bar, the tab strip, and every control
    // of the dialog and its pages.
    std::vector<RECT> TextAreas() {
        const HWND window = dlg_->m_hWnd;
        RECT frame;
        ::GetWindowRect(window, &frame);
        POINT client{0, 0};
        ::ClientToScreen(window, &client);
        std::vector<RECT> areas{{0, 0, frame.right - frame.left, client.y - frame.top}};
        const auto toWindow = [&](HWND owner, RECT area) {
            ::MapWindowPoints(owner, 0, reinterpret_cast<POINT*>(&area), 2);
            ::OffsetRect(&area, -frame.left, -frame.top);
            return area;
        };
        for (int tab = 0; const CGuiTabWnd::CGuiTab* item = dlg_->m_tabs.GetTab(tab); ++tab)
            areas.push_back(toWindow(dlg_->m_tabs.m_hWnd, item->rect));
        // Every control below the dialog, through the tab window and the pages that hold them.
        struct Walk {
            HWND tabs;
            std::function<RECT(HWND, RECT)> toWindow;
            std::vector<RECT>* areas;
        } walk{dlg_->m_tabs.m_hWnd, toWindow, &areas};
        ::EnumChildWindows(
            window,
            [](HWND control, LPARAM param) -> BOOL {
                const auto* w = reinterpret_cast<const Walk*>(param);
                wchar_t kind[64] = {};
                ::GetClassName(control, kind, 64);
                if (::IsWindowVisible(control) && control != w->tabs && std::wstring(kind) != L"#32770") {
                    RECT area;
                    ::GetClientRect(control, &area);
                    w->areas->push_back(w->toWindow(control, area));
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&walk));
        return areas;
    }

    void Check(const std::string& page) {
        const HWND window = dlg_->m_hWnd;
        ::RedrawWindow(window, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        dlg_.Pump();
        px::win::FlushDisplay();
        const std::string name = "remote_config_camsim_" + page;
        const std::filesystem::path screenshot =
            std::filesystem::current_path() / "screenshots" / ("ostrel_" + name + ".png");
        std::filesystem::create_directories(screenshot.parent_path());
        EXPECT_TRUE(px::win::SaveWindowPng(window, screenshot.string()));
        const std::string golden =
            std::string(std::getenv("PX_SOURCE_DIR")) + "/client/config/tests/golden/" + name + ".png";
        const auto check = px::ui_testing::CheckGolden(window, golden, TextAreas());
        EXPECT_TRUE(check.matches) << name << ": " << check.message;
    }
};

TEST_F(RemoteConfigCamsimGui, TheStatusAndWifiPagesAsTheCameraFillsThem) {
    const std::filesystem::path networks = folder_.Path() / "networks.txt";
    std::ofstream(networks) << "camsim-lab\t10\t82\ncamsim-office\t9\t64\ncamsim-guest\t1\t40\n";
    StartCamera({"--wifi-networks", networks.string()});
    Open(camera_);
    ASSERT_EQ(Page(dlg_->m_statusPane).Text(IDC_STATUS_IDENTIFIER), L"CONF-000001-CAM");
    Check("status");
    ClickTab(0);
    ASSERT_EQ(dlg_->m_wifiPane.m_networks.GetItemCount(), 3);
    Check("wifi");
}

}  // namespace
}  // namespace config_test
