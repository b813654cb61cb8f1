// The tool bar with the load meter: bar colours at the 70 % edge, figures beyond 0..100, no
// repaint for unchanged figures, the meter at the right end after each size, its background
// taken from what the tool bar shows behind it, and button tips from the language strings.
#include "toolbar_ex.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "common/language.h"
#include "ostrel_ui_testing/sample_resource.h"
#include "px_ui_testing/pixel_checks.h"
#include "toolkit_test.h"

namespace {

using px::ui_testing::WindowPixel;
using px::ui_testing::WindowPixels;

constexpr COLORREF kBar = RGB(153, 153, 185);
constexpr COLORREF kRed = RGB(255, 0, 0);

class ToolbarExTest : public ui_test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        host_.MoveWindow(100, 100, 1000, 300);
        ASSERT_TRUE(
            bar_.CreateEx(&host_, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_TOOLTIPS));
        ASSERT_TRUE(bar_.LoadToolBar(IDR_SAMPLE_MAIN));
        Place(900);
    }
    void Place(int width) {
        bar_.MoveWindow(0, 0, width, kHeight);
        Pump();
    }
    HWND Meter() const { return bar_.m_wndLoad.m_hWnd; }
    // Pixels of the meter's bars in each row: how many carry the colour.
    int BarPixels(COLORREF colour, bool networkRow) const {
        CRect client;
        ::GetClientRect(Meter(), &client);
        const int middle = client.Height() / 2;
        const RECT row = networkRow ? RECT{0, middle + 2, client.right, client.bottom}
                                    : RECT{0, 0, client.right, middle - 2};
        return WindowPixels(Meter()).Count(colour, row);
    }

    static constexpr int kHeight = 46;
    CToolbarEx bar_;
};

TEST_F(ToolbarExTest, TheMeterIsCreatedAtTheRightEndAndFollowsTheSize) {
    ASSERT_NE(Meter(), HWND{});
    EXPECT_EQ(::GetDlgCtrlID(Meter()), 65535);
    EXPECT_EQ(bar_.m_wndLoad.m_strNetLabel, CString(LoadLangString(IDS_SAMPLE_NETWORK)));
    for (const int width : {900, 300, 120}) {
        SCOPED_TRACE(width);
        Place(width);
        CRect meter;
        ::GetWindowRect(Meter(), &meter);
        bar_.ScreenToClient(&meter);
        EXPECT_EQ(meter, CRect(width - 100, 0, width, kHeight));
    }
}

TEST_F(ToolbarExTest, BarsTurnRedAboveSeventyAndStayWithinTheirRow) {
    struct Case {
        int cpu, network;
        int cpuLength, networkLength;  // bar pixels per row, in the row's width - 4
        bool cpuRed, networkRed;
    };
    const int inner = 100 - 4;
    const int height = kHeight / 2 - 2 - 4;  // a row's bar: its height less the frame insets
    const Case cases[] = {
        {70, 71, inner * 70 / 100, inner * 71 / 100, false, true},
        {0, 100, 0, inner, false, true},
        {-5, 250, 0, inner, false, true},
        {INT_MIN, INT_MAX, 0, inner, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cpu);
        bar_.SetUsage(c.cpu, c.network);
        Pump();
        // Text pixels may cover some of a bar; the count stays near its length times height.
        const int cpuPixels = BarPixels(c.cpuRed ? kRed : kBar, false);
        const int netPixels = BarPixels(c.networkRed ? kRed : kBar, true);
        EXPECT_LE(cpuPixels, c.cpuLength * height);
        EXPECT_GE(cpuPixels, c.cpuLength * height / 2);
        EXPECT_LE(netPixels, c.networkLength * height + 2 * height);
        EXPECT_GE(netPixels, c.networkLength * height / 2);
        EXPECT_EQ(BarPixels(c.cpuRed ? kBar : kRed, false), 0);
        EXPECT_EQ(BarPixels(c.networkRed ? kBar : kRed, true), 0);
    }
}

TEST_F(ToolbarExTest, UnchangedFiguresCauseNoRepaint) {
    bar_.SetUsage(50, 90);
    Pump();
    EXPECT_FALSE(::GetUpdateRect(Meter(), nullptr, FALSE));
    bar_.SetUsage(50, 90);
    EXPECT_FALSE(::GetUpdateRect(Meter(), nullptr, FALSE));
    bar_.SetUsage(50, 91);
    EXPECT_TRUE(::GetUpdateRect(Meter(), nullptr, FALSE));
}

TEST_F(ToolbarExTest, AfterAResizeTheMeterShowsWhatIsBehindIt) {
    // Buttons reach under the meter once the bar is narrow: the gap between the rows shows them.
    for (const int width : {900, 330, 250}) {
        SCOPED_TRACE(width);
        Place(width);
        ::ShowWindow(Meter(), SW_HIDE);
        Pump();
        CRect meter;
        ::GetWindowRect(Meter(), &meter);
        bar_.ScreenToClient(&meter);
        const int middle = kHeight / 2;
        const auto behind = WindowPixels(bar_.m_hWnd, CRect(meter.left, middle - 1, meter.right, middle + 1));
        ::ShowWindow(Meter(), SW_SHOW);
        Pump();
        const auto shown = WindowPixels(Meter(), CRect(0, middle - 1, 100, middle + 1));
        EXPECT_EQ(shown.colours, behind.colours);
    }
    // Taking the copy validates nothing of the bar: its own paint still comes.
    bar_.MoveWindow(0, 0, 240, kHeight);
    bar_.m_wndLoad.UpdateWindow();
    EXPECT_TRUE(::GetUpdateRect(bar_.m_hWnd, nullptr, FALSE));
}

TEST_F(ToolbarExTest, TipsAreTheLanguageStringsOfTheCommands) {
    CReBar rebar;
    ASSERT_TRUE(rebar.Create(&host_));
    CToolbarEx inBand;
    ASSERT_TRUE(
        inBand.CreateEx(&rebar, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_TOOLTIPS));
    ASSERT_TRUE(inBand.LoadToolBar(IDR_SAMPLE_MAIN));
    ASSERT_TRUE(rebar.AddBar(&inBand));
    Pump();
    CToolBarCtrl& control = inBand.GetToolBarCtrl();
    ASSERT_EQ(control.GetButtonCount(), 15);
    for (int i = 0; i < 15; ++i) {
        const UINT id = inBand.GetItemID(i);
        SCOPED_TRACE(id);
        NMTBGETINFOTIPW tip{};
        tip.hdr.hwndFrom = inBand.m_hWnd;
        tip.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(inBand.m_hWnd));
        tip.hdr.code = TBN_GETINFOTIPW;
        tip.iItem = static_cast<int>(id);
        EXPECT_EQ(rebar.SendMessage(WM_NOTIFY, tip.hdr.idFrom, reinterpret_cast<LPARAM>(&tip)), 0);
        ASSERT_NE(tip.pszText, nullptr);
        EXPECT_EQ(CString(tip.pszText), CString(LoadLangString(id)));
    }
    // A command without a string gets an empty tip.
    NMTBGETINFOTIPW tip{};
    tip.hdr.hwndFrom = inBand.m_hWnd;
    tip.hdr.code = TBN_GETINFOTIPW;
    tip.iItem = 4;
    rebar.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
    EXPECT_EQ(CString(tip.pszText), CString());
    inBand.DestroyWindow();
    rebar.DestroyWindow();
}

}  // namespace
