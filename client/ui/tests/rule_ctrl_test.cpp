// The ruler: ticks, labels and thumb for its ranges and widths, drags posting the ticks under
// the cursor to the parent, and the GDI+ picture holder of the same source.
#include "rule_ctrl.h"

#include <gtest/gtest.h>

#include <vector>

#include "gdiplus.h"
#include "image_file.h"
#include "suite_common_testing/program_folder.h"
#include "toolkit_test.h"

namespace {

using ui_test::RecordingWnd;
// Divides by 8, so the tick rows are whole pixels: long ticks start at 10, short ones at 15, and
// both end at 19.
constexpr int kHeight = 40;
constexpr COLORREF kTick = RGB(127, 127, 127);

// The ruler's parent is a recorder that never answers with SetPos, so the thumb stays where the
// test put it however many ticks are posted.
class RuleCtrlTest : public ui_test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        CreateRecorder(parent_);
    }
    void TearDown() override {
        // A test that ends by destroying its ruler leaves no handle here. A live ruler goes before
        // its parent.
        if (ruler_.m_hWnd) ruler_.DestroyWindow();
        parent_.DestroyWindow();
        ToolkitTest::TearDown();
    }
    // A ruler of the width on the parent, with its range, thumb on tick 0.
    void Make(int width, int nMin = 0, int nMax = 10) {
        // The same control object serves several cases in a loop, so range and position are set
        // anew each time.
        ruler_.SetRange(nMin, nMax);
        ASSERT_TRUE(ruler_.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 10 + width, 10 + kHeight),
                                  &parent_, 226));
        ruler_.SetPos(0);
        Pump();
    }
    // The ticks posted since the last look.
    std::vector<WPARAM> Posted() {
        // Every recorded message counts as a tick, so the recorder must listen for the ruler's
        // message alone. Clearing the list makes each call report only what came after the last
        // one.
        std::vector<WPARAM> ticks;
        for (const auto& s : parent_.seen) ticks.push_back(s.wParam);
        parent_.seen.clear();
        return ticks;
    }
    COLORREF Pixel(int x, int y) const { return px::ui_testing::WindowPixel(ruler_.m_hWnd, x, y); }

    RecordingWnd parent_{{WM_RULE_POSCHANGE}};
    CRuleCtrl ruler_;
};

TEST_F(RuleCtrlTest, LongTicksAlternateWithShortOnesAndOnlyLongOnesAreLabelled) {
    const struct {
        int width;
        int nMax;
        int step;
        int firstX;
    } cases[] = {
        {216, 10, 20, 8},  // the defaults: 11 ticks, "0" to "5"
        {216, 40, 5, 8},   // the IP camera's: 41 ticks, "0" to "20"
    };
    // The ticks share the width less 16 px: 200 / 10 gives step 20, and 200 / 40 gives step 5.
    // Tick 2 of the first case is thus at 8 + 2 * 20 = 48.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nMax);
        Make(c.width, 0, c.nMax);
        EXPECT_TRUE(ruler_.GetStyle() & SS_NOTIFY);
        for (int k = 0; k <= c.nMax; ++k) {
            SCOPED_TRACE(k);
            const int x = c.firstX + k * c.step;
            const bool isLong = k % 2 == 0;
            EXPECT_EQ(Pixel(x, kHeight / 4) == kTick, isLong);  // long ticks start at h / 4
            EXPECT_EQ(Pixel(x, 3 * kHeight / 8), kTick);        // short ones at 3h / 8
            EXPECT_EQ(Pixel(x, kHeight / 2 - 1), kTick);
            // Row 20 lies between the ticks and the thumb, whose tip is at row 22, so the thumb on
            // tick 0 can't disturb this check.
            EXPECT_NE(Pixel(x, kHeight / 2), kTick) << "ticks end above the middle";
        }
        // The next case creates a window on the same object, which must have none by then.
        ruler_.DestroyWindow();
    }
    EXPECT_EQ(CRuleCtrl::LabelText(0, 20, 40), L"20");
}

TEST_F(RuleCtrlTest, SpeedFactorLabelsAroundTheMiddleOfTheRange) {
    const wchar_t* expected[] = {L"1/16", L"1/8", L"1/4", L"1/2", L"1", L"2", L"4", L"8", L"16"};
    // The factor is 2 to the power of v less half the range: v 0 gives 2^-4, v 4 gives 1, v 8
    // gives 2^4.
    for (int v = 0; v <= 8; ++v) EXPECT_EQ(CRuleCtrl::LabelText(1, v, 8), expected[v]) << v;
    EXPECT_EQ(CRuleCtrl::LabelText(2, 3, 8), L"");
    // Half of 200 is 100, so value 0 would need 2^-100.
    EXPECT_EQ(CRuleCtrl::LabelText(1, 0, 200), L"") << "a factor beyond 2^62 is left blank";
}

TEST_F(RuleCtrlTest, TheThumbIsATriangleOnTheCurrentTick) {
    Make(216);
    ruler_.SetPos(3);
    Pump();
    const CRect t = ruler_.m_rcThumb;
    // Tick 3 is at 8 + 3 * 20 = 68, which makes the rectangle 60, 22, 76, 30. It is 16 px wide, so
    // its tip is drawn at 67, left of the tick's own column.
    EXPECT_EQ(t, CRect(68 - 8, kHeight / 2 + 2, 68 + 8, kHeight - kHeight / 4));
    // Its tip is black, its inside grey, its outline black.
    EXPECT_EQ(Pixel(t.left + 7, t.top), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(t.left + 7, t.top + 5), kTick);
    EXPECT_EQ(Pixel(t.left + 1, t.top + 7), RGB(0, 0, 0));
}

TEST_F(RuleCtrlTest, ADragPostsTheTicksUnderTheCursorButNotTheCurrentOne) {
    Make(216);  // step 20 from x 8
    Mouse(ruler_.m_hWnd, 68, 5, WM_LBUTTONDOWN);
    EXPECT_EQ(Posted(), std::vector<WPARAM>{3});
    // Half a step between ticks 3 and 4: both, ascending; far above the ruler counts too.
    Mouse(ruler_.m_hWnd, 78, -300, WM_MOUSEMOVE);
    // 78 is 10 px from both 68 and 88, and a distance of exactly half a step still counts. Tick 3
    // is posted again because the position is still 0.
    EXPECT_EQ(Posted(), (std::vector<WPARAM>{3, 4}));
    Mouse(ruler_.m_hWnd, 9, 20, WM_MOUSEMOVE);
    EXPECT_EQ(Posted(), std::vector<WPARAM>{}) << "tick 0 is the position";
    EXPECT_EQ(ruler_.GetPos(), 0) << "the parent moves the thumb";
    Mouse(ruler_.m_hWnd, 9, 20, WM_LBUTTONUP);
    EXPECT_EQ(::GetCapture(), 0u);
    Mouse(ruler_.m_hWnd, 68, 20, WM_MOUSEMOVE);
    EXPECT_EQ(Posted(), std::vector<WPARAM>{}) << "no drag, no posts";
}

TEST_F(RuleCtrlTest, RulersWithoutRoomOrRangePostNothingAndDrawOneTick) {
    const struct {
        const char* name;
        int width;
        int nMin;
        int nMax;
        int pressX;
        std::vector<WPARAM> posted;
    } cases[] = {
        // Narrower than 16 + range: step 0, every tick on x0, all but the position posted there.
        {"step 0, on x0", 19, 0, 4, 9, {1, 2, 3, 4}},   {"step 0, beside x0", 19, 0, 4, 10, {}},
        {"narrower than the margin", 12, 0, 10, 6, {}}, {"range 0", 100, 5, 5, 50, {}},
        {"range below 0", 100, 5, 2, 50, {}},
    };
    // With width 19 and range 4 the step is 3 / 4 = 0 and every tick falls on 19 / 2 = 9. Half a
    // step is then 0 px, so a press at 10 already misses them all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.width, c.nMin, c.nMax);
        Mouse(ruler_.m_hWnd, c.pressX, 20, WM_LBUTTONDOWN);
        Mouse(ruler_.m_hWnd, c.pressX, 20, WM_LBUTTONUP);
        // The release is included, so this also shows that letting go posts nothing more.
        EXPECT_EQ(Posted(), c.posted);
        ruler_.DestroyWindow();
    }
    Make(100, 5, 5);
    EXPECT_EQ(Pixel(50, kHeight / 4), kTick) << "one tick, in the middle";
    EXPECT_EQ(Pixel(49, kHeight / 4), ::GetSysColor(COLOR_BTNFACE));
}

TEST_F(RuleCtrlTest, LosingTheMouseEndsADrag) {
    Make(216);
    Mouse(ruler_.m_hWnd, 68, 5, WM_LBUTTONDOWN);
    // Drops the tick 3 that the press posted, so the last check sees only what follows the loss of
    // the capture.
    Posted();
    host_.SetCapture();
    // 88 is tick 4, which is not the position, so a drag still running would post it.
    Mouse(ruler_.m_hWnd, 88, 5, WM_MOUSEMOVE);
    EXPECT_FALSE(ruler_.m_bDragging);
    EXPECT_EQ(Posted(), std::vector<WPARAM>{});
    ::ReleaseCapture();
}

class ImageFileTest : public ui_test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // GDI+ must be running before a picture is loaded and until the last one is freed. The
        // holders are locals of the test body, so they are gone before TearDown shuts it down.
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&token_, &input, nullptr), Gdiplus::Ok);
        folder_.Write("red.bmp", ui_test::BmpFile(2, 2, RGB(255, 0, 0)));
        folder_.Write("blue.bmp", ui_test::BmpFile(2, 2, RGB(0, 0, 255)));
        folder_.Write("text.bmp", "not a picture");
    }
    void TearDown() override {
        Gdiplus::GdiplusShutdown(token_);
        ToolkitTest::TearDown();
    }
    client::test::ProgramFolder folder_;
    ULONG_PTR token_ = 0;
};

TEST_F(ImageFileTest, OnlyAPictureIsHeldAndTheFirstOneStays) {
    CImageFile holder;
    EXPECT_FALSE(holder.LoadImageFile(L"C:\\missing.bmp"));
    EXPECT_FALSE(holder.LoadImageFile(L"C:\\text.bmp"));
    EXPECT_FALSE(holder.HasImage()) << "no picture held, so a later load can succeed";
    EXPECT_TRUE(holder.LoadImageFile(L"C:\\red.bmp"));
    // The refused load leaves the red picture in place, as the pixels read below show.
    EXPECT_FALSE(holder.LoadImageFile(L"C:\\blue.bmp"));

    CClientDC dc(&host_);
    // The white ground tells painted pixels from untouched ones. The picture covers 10 to 29 both
    // ways, so 30 is the first pixel outside.
    dc.FillSolidRect(0, 0, 40, 40, RGB(255, 255, 255));
    holder.DrawImage(dc.GetSafeHdc(), 10, 10, 20, 20);
    EXPECT_EQ(px::ui_testing::WindowPixel(host_.m_hWnd, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(px::ui_testing::WindowPixel(host_.m_hWnd, 29, 29), RGB(255, 0, 0)) << "stretched";
    EXPECT_EQ(px::ui_testing::WindowPixel(host_.m_hWnd, 30, 30), RGB(255, 255, 255));

    CImageFile empty;
    // The target covers the pixel at 0, 0, which stays white only if an empty holder draws
    // nothing.
    empty.DrawImage(dc.GetSafeHdc(), 0, 0, 40, 40);
    EXPECT_EQ(px::ui_testing::WindowPixel(host_.m_hWnd, 0, 0), RGB(255, 255, 255));
}

}  // namespace
