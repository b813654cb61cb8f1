// What the playback core's window tests share: the headless display, a program folder, the
// virtual clock the test moves, and a shown top-level window that records the playback messages
// it gets as the parent or owner of the window under test. Input goes the way a user's does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "afxwin.h"
#include "gdiplus.h"
#include "playback_messages.h"
#include "px_mfc_testing/advancing_clock.h"
#include "px_mfc_testing/modeless_dialog.h"
#include "px_ui_testing/pixel_checks.h"
#include "suite_common_testing/program_folder.h"
#include "win_display.h"
#include "winclock.h"

namespace playback::test {

struct Received {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool operator==(const Received&) const = default;
};

// A plain frame standing in for a window's parent: records the messages of the playback windows.
class RecordingHost : public CFrameWnd {
public:
    BOOL Open(const CRect& rect = CRect(0, 0, 900, 600)) {
        if (!Create(nullptr, L"host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, rect)) return FALSE;
        ShowWindow(SW_SHOW);
        return TRUE;
    }
    std::vector<Received> Of(UINT message) const {
        std::vector<Received> found;
        std::copy_if(received.begin(), received.end(), std::back_inserter(found),
                     [&](const Received& r) { return r.message == message; });
        return found;
    }
    std::vector<Received> received;

protected:
    void PostNcDestroy() override {}  // a member of the test, not on the heap
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        for (UINT recorded :
             {WM_SET_SPEED, WM_TREE_CHECK, WM_FILTER_CHECK, WM_SEEK_TO, WM_PLAY_COMMAND, WM_PLAY_FAILED})
            if (message == recorded) received.push_back({message, wParam, lParam});
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(px::win::SelectDisplayBackend(backend_));
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&gdiplus_, &input, nullptr), Gdiplus::Ok);
        ASSERT_TRUE(host_.Open());
        Pump();
    }
    void TearDown() override {
        if (host_.GetSafeHwnd()) host_.DestroyWindow();
        Pump();
        Gdiplus::GdiplusShutdown(gdiplus_);
    }

    // A control of a window class made without a CWnd, as a dialog makes its controls, for
    // subclassing.
    HWND PlainControl(const wchar_t* windowClass, const wchar_t* text, DWORD style, const CRect& rect,
                      int id) {
        return ::CreateWindowEx(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                                rect.Width(), rect.Height(), host_.m_hWnd, static_cast<HMENU>(id), 0,
                                nullptr);
    }

    static void Pump() { ASSERT_TRUE(px::mfc::test::RunUntilIdle()); }
    // A click of the left button at a client point, as the mouse makes it.
    static void Click(HWND window, int x, int y) {
        px::win::InjectMouse(window, x, y, WM_MOUSEMOVE);
        px::win::InjectMouse(window, x, y, WM_LBUTTONDOWN);
        px::win::InjectMouse(window, x, y, WM_LBUTTONUP);
        Pump();
    }
    static void Key(UINT key) {
        px::win::InjectKey(key, true);
        px::win::InjectKey(key, false);
        Pump();
    }
    // Moves the virtual clock on in steps of `step`, pumping after each.
    void Advance(uint64_t milliseconds, uint64_t step = 100) {
        for (uint64_t done = 0; done < milliseconds; done += step) {
            clock_.Advance(std::min(step, milliseconds - done));
            Pump();
        }
    }

    // From here the clock moves on by itself to each deadline a thread waits for. The library's
    // display threads pace on it, and closing a file waits for them; until then a playing file
    // holds still on its first picture.
    void RunClock() {
        if (!advancing_) advancing_.emplace(clock_);
    }
    // The clock stands still again (once nothing plays).
    void HoldClock() { advancing_.reset(); }

    const char* backend_ = "headless";
    px::VirtualClock clock_{1000, 1709262000000};  // 2024-03-01 03:00:00 UTC
    px::ScopedClock scope_{clock_};
    std::optional<px::mfc::test::AdvancingClock> advancing_;
    ULONG_PTR gdiplus_ = 0;
    client::test::ProgramFolder folder_;
    RecordingHost host_;
};

}  // namespace playback::test
