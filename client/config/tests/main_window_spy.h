// The main window of the rule and schedule editors' tests: it answers one message (wParam an id)
// as the program's main window does, by clearing the id from the devices, and notes each id with
// whether the entry was still held when the message came.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "afxwin.h"

namespace config_test {

class MainWindowSpy : public CWnd {
public:
    MainWindowSpy(UINT message, std::function<bool(int)> held, std::function<void(int)> clear)
        : message_(message), held_(std::move(held)), clear_(std::move(clear)) {}

    // Makes the window the application's main window.
    bool Open(CWinApp& app) {
        if (!CreateEx(0, nullptr, L"main", WS_POPUP, 0, 0, 10, 10, 0, 0)) return false;
        app.m_pMainWnd = this;
        return true;
    }
    void Close(CWinApp& app) {
        app.m_pMainWnd = nullptr;
        DestroyWindow();
    }

    std::vector<std::pair<int, bool>> told;  // id, still held

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != message_) return CWnd::WindowProc(message, wParam, lParam);
        const int id = static_cast<int>(wParam);
        told.emplace_back(id, held_(id));
        clear_(id);
        return 0;
    }

private:
    const UINT message_;
    const std::function<bool(int)> held_;
    const std::function<void(int)> clear_;
};

}  // namespace config_test
