// The prompt window: line breaking by pixel width (also in boxes narrower than a character),
// painting, timer 12 closing the window but not the object, and the corner placement.
#include "msg_wnd.h"

#include <gtest/gtest.h>

#include <string>

#include "toolkit_test.h"

namespace {

using Line = CMsgWnd::Line;

// Lines of a text whose characters are 10 pixels wide each.
std::vector<std::wstring> Break(const std::wstring& text, int width) {
    const CString message(text.c_str());
    std::vector<std::wstring> lines;
    for (const Line& line :
         CMsgWnd::BreakLines(message, width, [](int from, int to) { return 10 * (to - from); }))
        lines.push_back(text.substr(static_cast<size_t>(line.start), static_cast<size_t>(line.length)));
    return lines;
}

TEST(MsgWndLines, LinesBreakTwoCharactersBackAndNeverGoBackwards) {
    const struct {
        const char* name;
        std::wstring text;
        int width;
        std::vector<std::wstring> lines;
    } cases[] = {
        {"empty", L"", 100, {}},
        // The last character is never measured: 6 characters fit a box of 5.5.
        {"fits", L"abcdef", 55, {L"abcdef"}},
        {"breaks", L"abcdefghij", 45, {L"abc", L"def", L"ghij"}},
        {"line feeds", L"ab\ncd\r\n\nef", 100, {L"ab", L"cd", L"", L"ef"}},
        // The unmeasured last character may leave the last line one character too wide.
        {"under three characters", L"abcd", 25, {L"a", L"bcd"}},
        {"under one character", L"abc", 5, {L"a", L"b", L"c"}},
        {"no width", L"abc", 0, {L"a", L"b", L"c"}},
        {"negative width", L"ab", -40, {L"a", L"b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Break(c.text, c.width), c.lines);
    }
}

TEST(MsgWndLines, ALongWordIsCutIntoLinesThatTogetherAreTheText) {
    const std::wstring text(1000, L'x');
    for (int width : {95, 33, 1}) {
        SCOPED_TRACE(width);
        const std::vector<std::wstring> lines = Break(text, width);
        std::wstring joined;
        for (const auto& line : lines) {
            EXPECT_FALSE(line.empty());
            EXPECT_LE(static_cast<int>(line.size()) * 10, std::max(width, 0) + 10);
            joined += line;
        }
        EXPECT_EQ(joined, text);
    }
}

class MsgWndTest : public ui_test::ToolkitTest {
protected:
    void Create(int width, int height) {
        ASSERT_TRUE(prompt_.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 300, 300, width, height, 0, 0));
    }
    void TearDown() override {
        if (prompt_.m_hWnd) prompt_.DestroyWindow();
        ToolkitTest::TearDown();
    }
    int InkPixels() const {
        const px::ui_testing::Pixels pixels = px::ui_testing::WindowPixels(prompt_.m_hWnd);
        return pixels.width * pixels.height - pixels.Count(RGB(0, 0, 0));
    }
    CMsgWnd prompt_;
};

TEST_F(MsgWndTest, ItPaintsWhiteTextOnBlackOrOnlyBlack) {
    Create(240, 160);
    Pump();
    const px::ui_testing::Pixels empty = px::ui_testing::WindowPixels(prompt_.m_hWnd);
    EXPECT_EQ(empty.Count(RGB(0, 0, 0)), 240 * 160) << "an empty text paints only the background";
    prompt_.m_strMessage = L"Snapshot saved: D:\\Playback\\cam & door.jpg\nnext line";
    prompt_.RedrawWindow();
    Pump();
    EXPECT_GT(InkPixels(), 200);
    for (int width : {1, 3, 12}) {
        SCOPED_TRACE(width);
        prompt_.m_strMessage = CString(std::wstring(1000, L'W').c_str());
        prompt_.MoveWindow(300, 300, width, 160);
        prompt_.RedrawWindow();
        Pump();  // one character a line, nothing read outside the text
    }
}

TEST_F(MsgWndTest, Timer12ClosesTheWindowAndKeepsTheObject) {
    Create(240, 160);
    prompt_.SetTimer(13, 100);
    Advance(100);
    EXPECT_TRUE(::IsWindow(prompt_.m_hWnd)) << "another timer closes nothing";
    prompt_.SetTimer(CMsgWnd::kCloseTimer, 300);
    Advance(299);
    EXPECT_TRUE(::IsWindow(prompt_.m_hWnd));
    Advance(1);
    EXPECT_EQ(prompt_.m_hWnd, 0u);
    prompt_.m_strMessage = L"again";
    Create(240, 160);  // the next prompt makes a new window
    EXPECT_TRUE(::IsWindow(prompt_.m_hWnd));
}

TEST_F(MsgWndTest, AtTheCornerForFiveSecondsRestartedByTheNextPrompt) {
    Create(10, 10);
    prompt_.ShowWindow(SW_HIDE);
    prompt_.ShowAtCorner();
    Pump();
    RECT work{};
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    CRect placed;
    prompt_.GetWindowRect(&placed);
    EXPECT_EQ(placed,
              CRect(CPoint(work.right - work.left - 240, work.bottom - work.top - 160), CSize(240, 160)));
    EXPECT_TRUE(prompt_.GetExStyle() & WS_EX_TOPMOST);
    EXPECT_TRUE(prompt_.IsWindowVisible());
    Advance(4000);
    prompt_.ShowAtCorner();  // a second prompt within five seconds
    Advance(4999);
    EXPECT_TRUE(::IsWindow(prompt_.m_hWnd));
    Advance(1);
    EXPECT_EQ(prompt_.m_hWnd, 0u);
}

}  // namespace
