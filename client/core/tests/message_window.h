// A message-only window of the message core on the test thread that keeps every message sent
// or posted to it: the main window as the devices and the library reach it.
#pragma once

#include <cstddef>
#include <vector>

#include "winclock.h"
#include "winmsg.h"

namespace client::test {

class RecordingWindow {
public:
    RecordingWindow() {
        static const ATOM atom = [] {
            WNDCLASS wc;
            wc.lpfnWndProc = &Procedure;
            wc.lpszClassName = L"CoreTestRecordingWindow";
            return RegisterClass(&wc);
        }();
        (void)atom;
        hwnd = CreateWindowEx(0, L"CoreTestRecordingWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, 0, 0, nullptr);
        Received().clear();
    }
    ~RecordingWindow() { DestroyWindow(hwnd); }
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;

    // What the window got, in order (timer ticks left out).
    static std::vector<MSG>& Received() {
        static std::vector<MSG> messages;
        return messages;
    }

    // Delivers what is posted to the window and waiting.
    void Drain() const {
        MSG msg;
        while (PeekMessage(&msg, hwnd, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }

    // The lParam of every such message received, in order.
    static std::vector<LPARAM> LParams(UINT message) {
        std::vector<LPARAM> values;
        for (const MSG& msg : Received())
            if (msg.message == message) values.push_back(msg.lParam);
        return values;
    }

    // Runs the thread's messages until one like this came, or a minute passed; it and those
    // before it are taken out of Received.
    bool WaitFor(UINT message, WPARAM wParam, LPARAM lParam) const {
        const ULONGLONG deadline = GetTickCount64() + 60000;
        SetTimer(hwnd, 1, 100, nullptr);  // wakes the loop to look at the deadline
        bool found = false;
        while (!(found = TakeUpTo(message, wParam, lParam)) && GetTickCount64() < deadline) {
            MSG msg;
            if (GetMessage(&msg, 0, 0, 0) <= 0) break;
            DispatchMessage(&msg);
        }
        KillTimer(hwnd, 1);
        return found;
    }

    HWND hwnd = 0;

private:
    static bool TakeUpTo(UINT message, WPARAM wParam, LPARAM lParam) {
        std::vector<MSG>& seen = Received();
        for (size_t i = 0; i < seen.size(); ++i) {
            if (seen[i].message != message || seen[i].wParam != wParam || seen[i].lParam != lParam) continue;
            seen.erase(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return true;
        }
        return false;
    }

    static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_TIMER) return 0;
        Received().push_back(MSG{hwnd, message, wParam, lParam, 0, {}});
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
};

}  // namespace client::test
