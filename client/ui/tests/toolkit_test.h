// The fixture of the toolkit's window tests: a shown, active top-level window to put controls
// in, on the headless backend with the virtual clock, injected input, and golden pictures from
// tests/golden (written with PX_UPDATE_GOLDENS=1).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "px_mfc_testing/framework_test.h"
#include "px_ui_testing/pixel_checks.h"
#include "px_ui_testing/pump.h"
#include "win_display.h"
#include "winclock.h"

namespace ui_test {

// A window that records the messages it watches, in the order they came, and may answer them.
class RecordingWnd : public CWnd {
public:
    struct Seen {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Seen&) const = default;
    };
    explicit RecordingWnd(std::set<UINT> watched) : watched_(std::move(watched)) {}

    std::vector<Seen> seen;
    // Runs for each watched message after it is recorded.
    std::function<void(const Seen&)> onSeen;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (watched_.count(message)) {
            seen.push_back(Seen{message, wParam, lParam});
            if (onSeen) onSeen(seen.back());
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    std::set<UINT> watched_;
};

// A 24-bit bottom-up BMP of one colour.
inline std::string BmpFile(int width, int height, COLORREF colour) {
    const int stride = (width * 3 + 3) & ~3;
    const int size = 54 + stride * height;
    std::string file(static_cast<size_t>(size), '\0');
    const auto put = [&file](int at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file[static_cast<size_t>(at + i)] = static_cast<char>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, static_cast<uint32_t>(size), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(width), 4);
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int at = 54 + y * stride + x * 3;
            file[static_cast<size_t>(at)] = static_cast<char>(GetBValue(colour));
            file[static_cast<size_t>(at + 1)] = static_cast<char>(GetGValue(colour));
            file[static_cast<size_t>(at + 2)] = static_cast<char>(GetRValue(colour));
        }
    return file;
}

class ToolkitTest : public px::mfc::test::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        ASSERT_TRUE(host_.CreateEx(0, nullptr, L"toolkit", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100,
                                   400, 300, 0, 0));
        host_.SetActiveWindow();
        Pump();
    }
    void TearDown() override {
        if (host_.m_hWnd) host_.DestroyWindow();
        FrameworkTest::TearDown();
    }

    // Runs what the thread has to do now (messages, input, paints, due timers) as the
    // application's loop does: each message offered to the framework's PreTranslateMessage walk
    // first.
    static void Pump() {
        px::ui_testing::PumpOptions options;
        options.preTranslate = [](MSG& msg) { return CWnd::WalkPreTranslateTree(0, &msg) != FALSE; };
        // A message posted while input was being turned into messages (by a hook) shows only at
        // the next look at the queue.
        MSG pending;
        for (int round = 0; round < 100; ++round) {
            EXPECT_TRUE(px::ui_testing::PumpUntilIdle(options));
            if (!::PeekMessage(&pending, 0, 0, 0, PM_NOREMOVE)) return;
        }
        ADD_FAILURE() << "messages kept coming";
    }

    // A recording child window covering the host.
    void CreateRecorder(RecordingWnd& recorder) {
        ASSERT_TRUE(recorder.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 400,
                                      300, host_.m_hWnd, 0));
    }

    // Input at a point of a window's client area, then what it caused.
    void Mouse(HWND hwnd, int x, int y, UINT message, int wheelDelta = 0) {
        px::win::InjectMouse(hwnd, x, y, message, wheelDelta);
        Pump();
    }
    void Click(HWND hwnd, int x, int y) {
        Mouse(hwnd, x, y, WM_LBUTTONDOWN);
        Mouse(hwnd, x, y, WM_LBUTTONUP);
    }
    void Advance(uint64_t milliseconds) {
        clock_.Advance(milliseconds);
        Pump();
    }

    // Compares the window with tests/golden/<name>.png, skipping the masked rectangles.
    static void ExpectGolden(HWND hwnd, const std::string& name, const std::vector<RECT>& mask = {}) {
        const char* source = std::getenv("PX_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        const auto check = px::ui_testing::CheckGolden(
            hwnd, std::string(source) + "/client/ui/tests/golden/" + name + ".png", mask);
        EXPECT_TRUE(check.matches) << name << ": " << check.message;
    }

    px::VirtualClock clock_;
    px::ScopedClock scopedClock_{clock_};
    CWnd host_;
};

}  // namespace ui_test
