// The shaped button: the regions its modes cut from small bitmaps, clicks outside the shape
// passing it by, press and release notifications (once and twice for a double click), hover
// with the capture, and bitmaps given once for several states.
#include "uni_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit_test.h"

namespace {

using Seen = ui_test::RecordingWnd::Seen;
using ui_test::RecordingWnd;
constexpr int kButtonId = 1501;

// A bitmap from rows of 'W' (white) and other characters (dark blue).
HBITMAP MakeBitmap(const std::vector<std::string>& rows, COLORREF ink = RGB(20, 40, 160)) {
    const int height = static_cast<int>(rows.size()), width = static_cast<int>(rows[0].size());
    CClientDC screen(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, width, height);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    const HGDIOBJ previous = dc.SelectObject(bitmap.GetSafeHandle());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dc.SetPixel(
                x, y, rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == 'W' ? RGB(255, 255, 255) : ink);
    dc.SelectObject(previous);
    return static_cast<HBITMAP>(bitmap.Detach());
}

// The region as rows of '#' (inside) and '.' (outside).
std::vector<std::string> Mask(HRGN region, int width, int height) {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) row += ::PtInRegion(region, x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

bool Exists(HBITMAP bitmap) {
    BITMAP info{};
    return ::GetObject(bitmap, sizeof info, &info) != 0;
}

TEST(UniButtonShape, EachModeCutsItsWhitePixels) {
    // A ring with white corners, a white notch entering from the left and a white hole.
    const std::vector<std::string> ring = {
        "WWBBBWW",  //
        "WBBBBBW",  //
        "BBWWWBB",  //
        "WWWWWBB",  //
        "BBWWWBB",  //
        "WBBBBBW",  //
        "WWBBBWW",
    };
    const struct {
        const char* name;
        int mode;
        std::vector<std::string> mask;
    } cases[] = {
        // From the top and bottom of each column up to the middle: the hole and the notch's
        // pixels that no column reaches survive.
        {"columns",
         CUniButton::kColumns,
         {"..###..", ".#####.", "#######", "#######", "#######", ".#####.", "..###.."}},
        // Along each row from the left and right, to the middle: the notch goes as far as the
        // middle column, the hole stays.
        {"rows",
         CUniButton::kRows,
         {"..###..", ".#####.", "#######", "....###", "#######", ".#####.", "..###.."}},
        {"every white pixel",
         CUniButton::kAllWhite,
         {"..###..", ".#####.", "##...##", ".....##", "##...##", ".#####.", "..###.."}},
        {"no mode", 0, std::vector<std::string>(7, "#######")},
    };
    const HBITMAP bitmap = MakeBitmap(ring);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HRGN region = CUniButton::CreateShapeRegion(bitmap, c.mode);
        EXPECT_EQ(Mask(region, 7, 7), c.mask);
        ::DeleteObject(region);
    }
    ::DeleteObject(bitmap);

    const HBITMAP white = MakeBitmap({"WWW", "WWW"});
    for (int mode : {CUniButton::kColumns, CUniButton::kAllWhite}) {
        const HRGN region = CUniButton::CreateShapeRegion(white, mode);
        RECT box;
        EXPECT_EQ(::GetRgnBox(region, &box), NULLREGION) << "an all-white bitmap leaves nothing";
        ::DeleteObject(region);
    }
    ::DeleteObject(white);
}

class UniButtonTest : public ui_test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        CreateRecorder(parent_);
        ASSERT_TRUE(button_.Create(L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(50, 50, 57, 57),
                                   &parent_, kButtonId));
        // A round button: white corners, a blue disc.
        const std::vector<std::string> disc = {"WWBBBWW", "WBBBBBW", "BBBBBBB", "BBBBBBB",
                                               "BBBBBBB", "WBBBBBW", "WWBBBWW"};
        button_.SetBitmaps(MakeBitmap(disc), MakeBitmap(disc, RGB(200, 0, 0)),
                           MakeBitmap(disc, RGB(0, 160, 0)), MakeBitmap(disc, RGB(128, 128, 128)), 0,
                           CUniButton::kColumns);
        button_.m_bNotify = TRUE;
        Pump();
    }
    void TearDown() override {
        if (button_.m_hWnd) button_.DestroyWindow();
        parent_.DestroyWindow();
        ToolkitTest::TearDown();
    }
    int Clicks() const {
        int clicks = 0;
        for (const Seen& s : parent_.seen)
            clicks +=
                s.message == WM_COMMAND && LOWORD(s.wParam) == kButtonId && HIWORD(s.wParam) == BN_CLICKED;
        return clicks;
    }
    std::vector<Seen> Notifications() const {
        std::vector<Seen> seen;
        for (const Seen& s : parent_.seen)
            if (s.message != WM_COMMAND) seen.push_back(s);
        return seen;
    }
    COLORREF Centre() const { return px::ui_testing::WindowPixel(button_.m_hWnd, 3, 3); }

    RecordingWnd parent_{{WM_UNIBUTTON_DOWN, WM_UNIBUTTON_UP, WM_COMMAND}};
    CUniButton button_;
};

TEST_F(UniButtonTest, AClickOnAWhiteCornerDoesNotReachTheButton) {
    Click(parent_.m_hWnd, 50, 50);  // the button's corner, outside its shape
    EXPECT_TRUE(parent_.seen.empty());
    EXPECT_FALSE(button_.m_bPressed);
    Click(parent_.m_hWnd, 53, 53);
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(Notifications(),
              (std::vector<Seen>{{WM_UNIBUTTON_DOWN, kButtonId, 0}, {WM_UNIBUTTON_UP, kButtonId, 0}}));
}

TEST_F(UniButtonTest, ADoubleClickPressesOnceAndReleasesTwice) {
    Click(button_.m_hWnd, 3, 3);
    Click(button_.m_hWnd, 3, 3);  // within the double-click time: a double click
    EXPECT_EQ(Clicks(), 2);
    EXPECT_EQ(Notifications(), (std::vector<Seen>{{WM_UNIBUTTON_DOWN, kButtonId, 0},
                                                  {WM_UNIBUTTON_UP, kButtonId, 0},
                                                  {WM_UNIBUTTON_UP, kButtonId, 0}}));
}

TEST_F(UniButtonTest, WithoutNotificationsOnlyTheClickIsSent) {
    button_.m_bNotify = FALSE;
    Click(button_.m_hWnd, 3, 3);
    EXPECT_EQ(Clicks(), 1);
    EXPECT_TRUE(Notifications().empty());
}

TEST_F(UniButtonTest, HoverFollowsTheShapeButNotWhilePressed) {
    EXPECT_EQ(Centre(), RGB(20, 40, 160));
    Mouse(button_.m_hWnd, 3, 3, WM_MOUSEMOVE);
    EXPECT_TRUE(button_.m_bHover);
    EXPECT_EQ(::GetCapture(), button_.m_hWnd) << "the capture tells it when the cursor leaves";
    EXPECT_EQ(Centre(), RGB(0, 160, 0));
    Mouse(button_.m_hWnd, 3, 3, WM_LBUTTONDOWN);
    EXPECT_EQ(Centre(), RGB(200, 0, 0));
    Mouse(button_.m_hWnd, 40, 40, WM_MOUSEMOVE);
    EXPECT_TRUE(button_.m_bPressed);
    EXPECT_TRUE(button_.m_bHover) << "not updated until the release";
    Mouse(button_.m_hWnd, 40, 40, WM_LBUTTONUP);
    EXPECT_FALSE(button_.m_bPressed);
    EXPECT_FALSE(button_.m_bHover);
    EXPECT_NE(::GetCapture(), button_.m_hWnd);
    EXPECT_EQ(Clicks(), 0) << "released outside";
    EXPECT_EQ(Centre(), RGB(20, 40, 160));

    Mouse(button_.m_hWnd, 0, 0, WM_MOUSEMOVE);  // the white corner is not the shape
    EXPECT_FALSE(button_.m_bHover);
    button_.EnableWindow(FALSE);
    Pump();
    EXPECT_EQ(Centre(), RGB(128, 128, 128));
}

TEST_F(UniButtonTest, BitmapsServingSeveralStatesAreFreedOnceAndKeptWhenGivenAgain) {
    const HBITMAP a = MakeBitmap({"BB", "BB"}), b = MakeBitmap({"WB", "BB"}), c = MakeBitmap({"BW", "BB"});
    button_.SetBitmaps(a, a, b, a, 0, CUniButton::kAllWhite);
    EXPECT_EQ(button_.m_pbmNormal, button_.m_pbmPressed);
    EXPECT_EQ(button_.m_sizeBitmap, CSize(2, 2));
    button_.SetBitmaps(b, c, c, 0, 0, CUniButton::kAllWhite);  // b given again, a gone
    EXPECT_FALSE(Exists(a));
    EXPECT_TRUE(Exists(b));
    EXPECT_TRUE(Exists(c));
    EXPECT_EQ(button_.m_pbmShape, button_.m_pbmNormal);
    Pump();  // the disabled state falls back to the normal bitmap
    button_.DestroyWindow();
    EXPECT_TRUE(Exists(b)) << "the object holds them until it goes";

    CUniButton gone;
    gone.SetBitmaps(MakeBitmap({"B"}), 0, 0, 0, 0, CUniButton::kColumns);
}

TEST_F(UniButtonTest, WithoutANormalBitmapTheButtonKeepsItsRectangle) {
    button_.SetBitmaps(0, 0, 0, 0, 0, CUniButton::kAllWhite);
    EXPECT_EQ(button_.m_sizeBitmap, CSize(0, 0));
    Click(button_.m_hWnd, 0, 0);
    EXPECT_EQ(Clicks(), 1);
}

}  // namespace
