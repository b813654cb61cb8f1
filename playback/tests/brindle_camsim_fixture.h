// The whole program against a camsim camera with recordings on its card, on real time: the
// program folder and the store with the camera first and an offline one second, a window of the
// test's own that learns when the camera is online and bounds the waits, and the operator's
// clicks in the query panel and on the time line.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "Pallox.h"
#include "brindle_program.h"
#include "card_camera.h"
#include "codepage.h"
#include "px_mfc_testing/modeless_dialog.h"
#include "suite_common_testing/program_folder.h"
#include "win_display.h"

namespace playback::test {

constexpr char kDid[] = "CARD-000001-CAM";
constexpr uint32_t kNotifyBase = WM_APP + 0x2000;
constexpr int kCameraId = 1;  // the store's first camera
constexpr UINT_PTR kDeadlineTimer = 1;
constexpr UINT_PTR kLookTimer = 2;
constexpr int kClipSeconds = 120;

// A window of the test's own for the library's camera events and the waits' timers.
class Waiter : public CWnd {
public:
    // Runs the thread's messages until `done` holds, looking again at least every 100 ms; false
    // after `seconds`.
    template <typename Done>
    bool RunUntil(Done done, int seconds) {
        SetTimer(kDeadlineTimer, static_cast<UINT>(seconds) * 1000, nullptr);
        SetTimer(kLookTimer, 100, nullptr);
        bool expired = false;
        while (!done() && !expired) {
            MSG msg;
            if (::GetMessage(&msg, 0, 0, 0) <= 0) break;
            expired = msg.message == WM_TIMER && msg.hwnd == m_hWnd && msg.wParam == kDeadlineTimer;
            online = online || (msg.hwnd == m_hWnd && msg.message == kNotifyBase + kCameraId &&
                                msg.wParam == NET_DEVICE_ONLINE);
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        KillTimer(kDeadlineTimer);
        KillTimer(kLookTimer);
        return done();
    }
    bool online = false;
};

class BrindleCamsimTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(px::win::SelectDisplayBackend(backend_));
        ASSERT_NO_FATAL_FAILURE(playback::test::InstallProgramFiles(folder_));
        // The recorder settings come back after a search.
        folder_.Write("Data/Brindle.ini",
                      "[Language ID to File]\n1033=language\\Brindle\\English.lan\n"
                      "[Selected Language]\nLanguage ID=1033\n");
        ASSERT_NO_FATAL_FAILURE(
            playback::test::WriteStore({{L"Card", L"admin", L"admin", px::FromUtf8(kDid)},
                                        {L"大门摄像机", L"admin", L"admin", L"CARD-000002-CAM"}}));
    }

    // camsim with two recordings on its card (the last ending now) and `faults`; the store's
    // first camera.
    void StartCamera(const std::vector<std::string>& faults = {}) {
        ASSERT_NO_FATAL_FAILURE(camera_.Start(kDid, 2, kClipSeconds, faults));
        clips_ = camera_.Clips();
    }

    // In the program's body: the test's window for the camera's events, once the camera is
    // online.
    void WaitForCamera() {
        ASSERT_TRUE(waiter_.CreateEx(0, nullptr, L"waiter", WS_POPUP, 0, 0, 10, 10, 0, 0));
        NET_SetMessageHwnd(kNotifyBase, static_cast<uint32_t>(waiter_.m_hWnd));
        ASSERT_TRUE(waiter_.RunUntil([&] { return waiter_.online; }, 60)) << "the camera did not come online";
    }
    void CloseWaiter() {
        if (waiter_.m_hWnd) waiter_.DestroyWindow();
    }

    static void Pump() { ASSERT_TRUE(px::mfc::test::RunUntilIdle()); }
    static void Click(HWND window, const CPoint& at) {
        px::win::InjectMouse(window, at.x, at.y, WM_MOUSEMOVE);
        px::win::InjectMouse(window, at.x, at.y, WM_LBUTTONDOWN);
        px::win::InjectMouse(window, at.x, at.y, WM_LBUTTONUP);
        Pump();
    }
    // A click in the check box of the camera's row.
    static void ClickCamera(CQueryRecFileDlg& panel, int index) {
        CCheckBoxTree& tree = panel.DeviceTree();
        HTREEITEM item = tree.GetRootItem();
        for (int i = 0; i < index && item; ++i) item = tree.GetNextSiblingItem(item);
        ASSERT_NE(item, nullptr);
        CRect row;
        ASSERT_TRUE(tree.GetItemRect(item, &row, FALSE));
        Click(tree.m_hWnd, CPoint(row.left + 5, row.CenterPoint().y));
    }
    // A click on the day in the calendar: eight rows of equal height (the month's title, the
    // weekdays, six weeks), seven columns from Sunday.
    static void ClickDay(CQueryRecFileDlg& panel, const SearchDay& day) {
        ZUDateTable& calendar = panel.Calendar();
        ASSERT_TRUE(calendar.ShowMonth(day.year, day.month));
        std::tm first{};
        first.tm_year = day.year - 1900;
        first.tm_mon = day.month - 1;
        first.tm_mday = 1;
        first.tm_hour = 12;
        std::mktime(&first);
        const int cell = first.tm_wday + day.day - 1;
        CRect client;
        ::GetClientRect(calendar.GetSafeHwnd(), &client);
        const int width = client.Width() / 7, height = client.Height() / 8;
        Click(calendar.GetSafeHwnd(),
              CPoint(cell % 7 * width + width / 2, (2 + cell / 7) * height + height / 2));
    }
    // A double click on the time line at `second` of the day (the second click follows at once).
    static void DoubleClickTime(CChannelForm& form, int second) {
        const CRect area = form.TimeArea();
        const double perSecond = area.Width() / (form.Span() * 3600.0);
        const CPoint at(area.left + static_cast<int>((second - form.FirstHour() * 3600) * perSecond),
                        form.RowRect().CenterPoint().y);
        Click(form.m_hWnd, at);
        Click(form.m_hWnd, at);
    }

    const char* backend_ = "headless";
    client::test::ProgramFolder folder_;
    playback::test::CardCamera camera_;
    std::vector<CardClip> clips_;
    Waiter waiter_;
};

}  // namespace playback::test
