// The flat tool button: its faces per state and look, hover tracking with its 50 ms check on
// the virtual clock, the inactive program, captions and icons.
#include "gui_tool_button.h"

#include <gtest/gtest.h>

#include <functional>

#include "gui_draw_layer.h"
#include "toolkit_test.h"

namespace {

constexpr int kButtonId = 200;
const CRect kButtonRect(20, 20, 100, 46);

// A tool button that records which mouse moves and timers reached the default handling.
class RecordingButton : public CGuiToolButton {
public:
    int defaultMoves = 0;
    int defaultTimers = 0;

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_MOUSEMOVE) ++defaultMoves;
        if (message == WM_TIMER) ++defaultTimers;
        return CGuiToolButton::DefWindowProc(message, wParam, lParam);
    }
};

// A 16 x 16 icon: a dark blue square inside a transparent two-pixel border.
HICON MakeIcon() {
    CClientDC screen(nullptr);
    CBitmap colour;
    colour.CreateCompatibleBitmap(&screen, 16, 16);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    const HGDIOBJ previous = dc.SelectObject(colour.GetSafeHandle());
    dc.FillSolidRect(0, 0, 16, 16, RGB(0, 0, 0));
    dc.FillSolidRect(2, 2, 12, 12, RGB(20, 40, 160));
    dc.SelectObject(previous);
    BYTE maskBits[32];
    for (int row = 0; row < 16; ++row) {
        const bool edge = row < 2 || row >= 14;
        maskBits[row * 2] = edge ? 0xFF : 0xC0;
        maskBits[row * 2 + 1] = edge ? 0xFF : 0x03;
    }
    CBitmap mask;
    mask.CreateBitmap(16, 16, 1, 1, maskBits);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.xHotspot = 8;
    info.yHotspot = 8;
    info.hbmMask = mask;
    info.hbmColor = colour;
    return ::CreateIconIndirect(&info);
}

class GuiToolButtonTest : public ui_test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        icon_ = MakeIcon();
        ASSERT_TRUE(
            button_.Create(L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, kButtonRect, &host_, kButtonId));
        button_.SetIcon(icon_);
        button_.SetCaption(L"Tool");
        Pump();
    }
    void TearDown() override {
        if (button_.m_hWnd) button_.DestroyWindow();
        ::DestroyIcon(icon_);
        g_nGuiStyle = kGuiStyleClassic;
        ToolkitTest::TearDown();
    }
    void Redraw() {
        button_.RedrawWindow();
        Pump();
    }
    // The caption's place (window coordinates of the button).
    static std::vector<RECT> CaptionMask() { return {RECT{26, 1, 79, 25}}; }
    COLORREF Pixel(int x, int y) const { return px::ui_testing::WindowPixel(button_.m_hWnd, x, y); }

    HICON icon_ = 0;
    RecordingButton button_;
};

TEST_F(GuiToolButtonTest, FacesPerStateAndLook) {
    const struct {
        const char* golden;
        std::function<void()> setUp;
    } cases[] = {
        {"tool_button_rest", [] {}},
        {"tool_button_frame", [this] { button_.m_bFrame = TRUE; }},
        {"tool_button_theme", [this] { button_.SetStyle(kGuiStyleTheme, TRUE); }},
        {"tool_button_blended_hollow", [this] { button_.SetStyle(kGuiStyleBlended, TRUE); }},
        {"tool_button_blended_gradient", [this] { button_.SetStyle(kGuiStyleBlended, FALSE); }},
        {"tool_button_hover", [this] { Mouse(button_.m_hWnd, 10, 10, WM_MOUSEMOVE); }},
        {"tool_button_pressed",
         [this] {
             Mouse(button_.m_hWnd, 10, 10, WM_MOUSEMOVE);
             Mouse(button_.m_hWnd, 10, 10, WM_LBUTTONDOWN);
         }},
        {"tool_button_disabled", [this] { button_.EnableWindow(FALSE); }},
        // Hovered when it was disabled: greyed and never lifted.
        {"tool_button_disabled_hovered",
         [this] {
             button_.m_bHover = TRUE;
             button_.EnableWindow(FALSE);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        c.setUp();
        Redraw();
        ExpectGolden(button_.m_hWnd, c.golden, CaptionMask());
        // Back to a plain resting button for the next case.
        if (::GetCapture() == button_.m_hWnd) Mouse(button_.m_hWnd, 10, 10, WM_LBUTTONUP);
        button_.EnableWindow(TRUE);
        button_.m_bHover = FALSE;
        button_.m_bFrame = FALSE;
        button_.KillTimer(1);
        button_.SetStyle(kGuiStyleClassic, TRUE);
        Mouse(host_.m_hWnd, 5, 5, WM_MOUSEMOVE);
    }
}

TEST_F(GuiToolButtonTest, TheBlendedGradientRunsFromTwentyBelowToTenAboveTheLightFace) {
    button_.SetStyle(kGuiStyleBlended, FALSE);
    Redraw();
    // Light face (238, 235, 229): from 20 below to 10 above over the button's height + 1 (27
    // rows), so its rows show bands 9 to 246 of 256.
    EXPECT_EQ(Pixel(40, 0), RGB(219, 216, 210));
    EXPECT_EQ(Pixel(40, kButtonRect.Height() - 1), RGB(246, 243, 237));
}

TEST_F(GuiToolButtonTest, WhileTheProgramIsInactiveItDoesNotHighlightAndSwallowsMoves) {
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, L"other", WS_POPUP | WS_VISIBLE, 600, 100, 100, 100, 0, 0));
    other.SetActiveWindow();
    Pump();
    const COLORREF resting = Pixel(40, 3);
    Mouse(button_.m_hWnd, 10, 10, WM_MOUSEMOVE);
    EXPECT_FALSE(button_.m_bHover);
    EXPECT_EQ(button_.defaultMoves, 0);
    EXPECT_EQ(Pixel(40, 3), resting);

    host_.SetActiveWindow();
    Mouse(button_.m_hWnd, 11, 10, WM_MOUSEMOVE);
    EXPECT_TRUE(button_.m_bHover);
    EXPECT_EQ(button_.defaultMoves, 1);
    EXPECT_EQ(Pixel(40, 3), GuiDrawLayer::GetHighlightBlendSoft());
    // Further moves over the hovered button are swallowed too.
    Mouse(button_.m_hWnd, 12, 10, WM_MOUSEMOVE);
    EXPECT_EQ(button_.defaultMoves, 1);
    other.DestroyWindow();
}

TEST_F(GuiToolButtonTest, TheHoverEndsAtTheFirst50MsCheckWithTheCursorOutside) {
    const COLORREF resting = Pixel(40, 3);
    Mouse(button_.m_hWnd, 10, 10, WM_MOUSEMOVE);
    ASSERT_TRUE(button_.m_bHover);
    Advance(50);  // the cursor is still inside: nothing changes
    EXPECT_TRUE(button_.m_bHover);
    // Out onto the host: no mouse message reaches the button any more.
    Mouse(host_.m_hWnd, 5, 5, WM_MOUSEMOVE);
    Advance(49);
    EXPECT_TRUE(button_.m_bHover);
    Advance(1);
    EXPECT_FALSE(button_.m_bHover);
    EXPECT_EQ(Pixel(40, 3), resting);
    // The timer is gone: later ticks reach nothing.
    const int timers = button_.defaultTimers;
    Advance(200);
    EXPECT_EQ(button_.defaultTimers, timers);
}

TEST_F(GuiToolButtonTest, CaptionsAreMeasuredSevenNarrowerThanTheirText) {
    for (const wchar_t* caption : {L"Tool", L"文件", L"A longer caption"}) {
        SCOPED_TRACE(CString(caption).GetString());
        button_.SetCaption(caption);
        CClientDC dc(&button_);
        const CSize text = dc.GetTextExtent(caption);
        EXPECT_EQ(button_.m_nCaptionWidth, text.cx - 7);
        EXPECT_EQ(button_.m_nCaptionHeight, text.cy);
    }
}

TEST_F(GuiToolButtonTest, AnIconsSizeComesFromItsHotSpot) {
    EXPECT_EQ(button_.m_nIconWidth, 16);
    EXPECT_EQ(button_.m_nIconHeight, 16);
    button_.SetIcon(0);
    EXPECT_EQ(button_.m_nIconWidth, 0);
}

TEST_F(GuiToolButtonTest, TheTipFollowsItsTextAndNullSwitchesItOff) {
    CGuiToolButton detached;
    detached.SetToolTip(L"no window yet");
    EXPECT_EQ(detached.m_toolTip.m_hWnd, 0u);

    button_.SetToolTip(L"Open");
    ASSERT_NE(button_.m_toolTip.m_hWnd, 0u);
    EXPECT_EQ(button_.m_toolTip.GetToolCount(), 1);
    button_.SetToolTip(L"Close");
    EXPECT_EQ(button_.m_toolTip.GetToolCount(), 1);
    button_.SetToolTip(nullptr);
    EXPECT_EQ(button_.m_toolTip.GetToolCount(), 1);
}

}  // namespace
