// Windows for tests: a recording window class, a message pump that stops when the queue is
// empty, and window pictures read back through SaveWindowPng.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "image/image.h"
#include "win_display.h"
#include "winclock.h"
#include "winuser.h"

namespace px::win::test {

struct Logged {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Every message of windows of the "Recorder" classes is logged; a test may answer some of
// them itself through `handlers` (return true when handled, with the result in `result`).
inline std::vector<Logged>& Log() {
    static std::vector<Logged> log;
    return log;
}
using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT& result)>;
inline std::vector<Handler>& Handlers() {
    static std::vector<Handler> handlers;
    return handlers;
}
// Fill colour of a recorder window's client area on WM_PAINT (none: default handling).
inline std::map<HWND, COLORREF>& PaintColours() {
    static std::map<HWND, COLORREF> colours;
    return colours;
}

inline LRESULT RecorderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Log().push_back(Logged{hwnd, msg, wParam, lParam});
    for (auto& h : Handlers()) {
        LRESULT result = 0;
        if (h(hwnd, msg, wParam, lParam, result)) return result;
    }
    if (msg == WM_PAINT && PaintColours().count(hwnd)) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH b = CreateSolidBrush(PaintColours()[hwnd]);
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Moves virtual time on to the next deadline a thread waits for (a timer pending and nothing
// else to do), so timers fire in order, on time, and only when the test's thread is idle.
class IdleTime {
public:
    explicit IdleTime(px::VirtualClock& clock)
        : thread_([this, &clock] {
              while (!stop_) {
                  const uint64_t next = clock.NextDeadline();
                  if (next != px::Clock::kNever)
                      clock.Advance(next - clock.Now());
                  else
                      std::this_thread::yield();
              }
          }) {}
    ~IdleTime() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SelectDisplayBackend("headless"));
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc;
            wc.lpfnWndProc = RecorderProc;
            wc.lpszClassName = L"Recorder";
            wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
            RegisterClass(&wc);
            wc.style = CS_DBLCLKS;
            wc.lpszClassName = L"RecorderDbl";
            RegisterClass(&wc);
            registered = true;
        }
        Log().clear();
        Handlers().clear();
        PaintColours().clear();
    }

    void TearDown() override {
        Handlers().clear();  // they may refer to the finished test's locals
        for (HWND h : created_)
            if (IsWindow(h)) DestroyWindow(h);
        Pump();
    }

    HWND Make(DWORD style, int x, int y, int w, int h, HWND parent = 0, int id = 0, LPCWSTR cls = L"Recorder",
              LPCWSTR title = L"") {
        HWND hwnd =
            CreateWindowEx(0, cls, title, style, x, y, w, h, parent, static_cast<HMENU>(id), 0, nullptr);
        if (hwnd) created_.push_back(hwnd);
        return hwnd;
    }

    // Dispatches until nothing (posted, input, paint) is left; timers are not waited for.
    static void Pump() {
        MSG msg;
        for (int i = 0; i < 10000 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); ++i) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    static std::vector<UINT> MessagesOf(HWND hwnd) {
        std::vector<UINT> out;
        for (const Logged& l : Log())
            if (l.hwnd == hwnd) out.push_back(l.message);
        return out;
    }

    static int Count(HWND hwnd, UINT message) {
        int n = 0;
        for (const Logged& l : Log()) n += l.hwnd == hwnd && l.message == message;
        return n;
    }

    static const Logged* Last(UINT message) {
        for (auto it = Log().rbegin(); it != Log().rend(); ++it)
            if (it->message == message) return &*it;
        return nullptr;
    }

    // A point of a captioned window's caption bar, 50 pixels in, in its client coordinates
    // (injected input is given in client coordinates).
    static POINT CaptionPoint(HWND hwnd) {
        RECT window;
        GetWindowRect(hwnd, &window);
        POINT client{0, 0};
        ClientToScreen(hwnd, &client);
        return POINT{50 - (client.x - window.left), -((client.y - window.top) / 2)};
    }

    // The window as drawn, decoded from the PNG the display layer writes.
    static Image Picture(HWND hwnd) {
        auto path = std::filesystem::temp_directory_path() /
                    ("px_win_picture_" + std::to_string(getpid()) + "_" + std::to_string(hwnd) + ".png");
        Image img;
        if (!SaveWindowPng(hwnd, path.string())) return img;
        std::vector<uint8_t> bytes;
        ReadWholeFile(path.string(), bytes);
        std::filesystem::remove(path);
        DecodeResult r = DecodePng(bytes);
        if (r.image) img = std::move(*r.image);
        return img;
    }

    static COLORREF At(const Image& img, int x, int y) {
        uint32_t p = img.At(x, y);
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

    std::vector<HWND> created_;
};

}  // namespace px::win::test
