// Painting on saved pictures: WM_PAINT and erasing, clipping between parents, children and
// siblings, window regions, exposure when windows move or hide, WM_SETREDRAW, RedrawWindow.
#include "window_fixture.h"

using namespace px::win::test;
using px::win::Image;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 200, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);

}  // namespace

TEST_F(WindowTest, PaintsParentsThenChildrenIntoTheBackbuffer) {
    HWND top = Make(WS_POPUP, 0, 0, 200, 100);
    HWND left = Make(WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top, 1);
    HWND right = Make(WS_CHILD | WS_VISIBLE, 100, 10, 50, 50, top, 2);
    PaintColours()[left] = kRed;
    PaintColours()[right] = kBlue;
    ShowWindow(top, SW_SHOW);
    Log().clear();
    Pump();
    EXPECT_EQ(Count(top, WM_ERASEBKGND), 1);
    EXPECT_EQ(Count(left, WM_PAINT), 1);
    Image img = Picture(top);
    ASSERT_EQ(img.width, 200);
    EXPECT_EQ(At(img, 5, 5), GetSysColor(COLOR_BTNFACE));  // the class background
    EXPECT_EQ(At(img, 30, 30), kRed);
    EXPECT_EQ(At(img, 120, 30), kBlue);
    EXPECT_EQ(At(img, 80, 30), GetSysColor(COLOR_BTNFACE));

    // Nothing invalid: nothing painted. An invalidated rectangle repaints only that window.
    Log().clear();
    Pump();
    EXPECT_TRUE(Log().empty());
    RECT part{0, 0, 5, 5};
    InvalidateRect(right, &part, FALSE);
    Pump();
    EXPECT_EQ(Count(right, WM_PAINT), 1);
    EXPECT_EQ(Count(left, WM_PAINT), 0);
    EXPECT_EQ(Count(right, WM_ERASEBKGND), 0);

    // A child's own picture (SaveWindowPng of a child) is its part of the backbuffer.
    Image child = Picture(right);
    ASSERT_EQ(child.width, 50);
    EXPECT_EQ(At(child, 25, 25), kBlue);
}

TEST_F(WindowTest, ClipChildrenClipSiblingsAndWindowRegions) {
    // The parent fills its whole client area green on every paint.
    HWND top = Make(WS_POPUP | WS_CLIPCHILDREN, 0, 0, 120, 120);
    HWND under = Make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 10, 10, 60, 60, top, 1);
    HWND over = Make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 40, 40, 60, 60, top, 2);
    SetWindowPos(over, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    PaintColours()[top] = kGreen;
    PaintColours()[under] = kRed;
    PaintColours()[over] = kBlue;
    ShowWindow(top, SW_SHOW);
    Pump();
    Image img = Picture(top);
    EXPECT_EQ(At(img, 5, 5), kGreen);
    EXPECT_EQ(At(img, 20, 20), kRed);
    EXPECT_EQ(At(img, 50, 50), kBlue);  // the sibling above wins where they overlap

    // Repainting the lower sibling does not draw over the one above it, nor the parent over
    // either of them.
    InvalidateRect(under, nullptr, TRUE);
    InvalidateRect(top, nullptr, TRUE);
    Pump();
    img = Picture(top);
    EXPECT_EQ(At(img, 50, 50), kBlue);
    EXPECT_EQ(At(img, 20, 20), kRed);

    // An elliptic region: the corners show what is behind the window.
    SetWindowRgn(over, CreateEllipticRgn(0, 0, 60, 60), TRUE);
    Pump();
    img = Picture(top);
    EXPECT_EQ(At(img, 70, 70), kBlue);   // centre
    EXPECT_EQ(At(img, 98, 98), kGreen);  // outside the ellipse: the parent
    EXPECT_EQ(At(img, 41, 41), kRed);    // outside the ellipse: the sibling below
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(over, shape), COMPLEXREGION);
    DeleteObject(shape);
}

TEST_F(WindowTest, MovingAndHidingExposeWhatWasBehind) {
    HWND top = Make(WS_POPUP, 0, 0, 100, 100);
    HWND child = Make(WS_CHILD | WS_VISIBLE, 0, 0, 40, 40, top, 1);
    PaintColours()[child] = kRed;
    ShowWindow(top, SW_SHOW);
    Pump();
    MoveWindow(child, 50, 50, 40, 40, TRUE);
    Pump();
    Image img = Picture(top);
    EXPECT_EQ(At(img, 10, 10), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(At(img, 60, 60), kRed);
    ShowWindow(child, SW_HIDE);
    Pump();
    img = Picture(top);
    EXPECT_EQ(At(img, 60, 60), GetSysColor(COLOR_BTNFACE));
}

TEST_F(WindowTest, SetRedrawRedrawWindowAndWindowDcs) {
    HWND top = Make(WS_POPUP | WS_VISIBLE, 0, 0, 60, 60);
    PaintColours()[top] = kYellow;
    Pump();
    SendMessage(top, WM_SETREDRAW, FALSE, 0);
    InvalidateRect(top, nullptr, TRUE);
    Log().clear();
    Pump();
    EXPECT_EQ(Count(top, WM_PAINT), 0);  // held back while redrawing is off
    SendMessage(top, WM_SETREDRAW, TRUE, 0);
    Pump();
    EXPECT_EQ(Count(top, WM_PAINT), 1);

    // RDW_UPDATENOW paints before returning, without the message loop.
    Log().clear();
    RedrawWindow(top, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(Count(top, WM_ERASEBKGND), 1);
    EXPECT_EQ(Count(top, WM_PAINT), 1);

    // GetDC draws at once; GetClipBox reports the client area.
    HDC dc = GetDC(top);
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 60);
    SetPixel(dc, 3, 3, kBlue);
    ReleaseDC(top, dc);
    EXPECT_EQ(At(Picture(top), 3, 3), kBlue);
    EXPECT_EQ(WindowFromDC(dc), 0u);  // released
}

TEST_F(WindowTest, NonClientFrameAndCaption) {
    HWND top = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 120, 0, 0, L"Recorder", L"Caption");
    Pump();
    EXPECT_GE(Count(top, WM_NCPAINT), 1);
    Image img = Picture(top);
    RECT client;
    GetClientRect(top, &client);
    POINT origin{0, 0};
    ClientToScreen(top, &origin);
    RECT wr;
    GetWindowRect(top, &wr);
    int captionY = (origin.y - wr.top) / 2;
    EXPECT_EQ(At(img, 100, captionY), GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(At(img, origin.x - wr.left + 5, origin.y - wr.top + 5), GetSysColor(COLOR_BTNFACE));
    // The close box: a 14-pixel button two pixels inside the caption's right end, its cross
    // drawn with lines from corner to corner of the 10-pixel cell inside the button's edge.
    const int frame = origin.x - wr.left;
    const POINT box{200 - frame - 16, frame + 2};
    for (POINT p : {POINT{4, 4}, POINT{9, 4}, POINT{6, 6}, POINT{4, 8}, POINT{9, 8}})
        EXPECT_EQ(At(img, box.x + p.x, box.y + p.y), GetSysColor(COLOR_BTNTEXT)) << p.x << "," << p.y;
    for (POINT p : {POINT{6, 4}, POINT{4, 6}, POINT{6, 10}})
        EXPECT_EQ(At(img, box.x + p.x, box.y + p.y), GetSysColor(COLOR_BTNFACE)) << p.x << "," << p.y;
    // Hit testing of the frame parts.
    EXPECT_EQ(SendMessage(top, WM_NCHITTEST, 0,
                          MAKELPARAM(static_cast<WORD>(wr.left + 60), static_cast<WORD>(wr.top + captionY))),
              HTCAPTION);
    EXPECT_EQ(SendMessage(top, WM_NCHITTEST, 0,
                          MAKELPARAM(static_cast<WORD>(wr.left + 1), static_cast<WORD>(wr.top + 60))),
              HTLEFT);
    EXPECT_EQ(SendMessage(top, WM_NCHITTEST, 0,
                          MAKELPARAM(static_cast<WORD>(origin.x + 5), static_cast<WORD>(origin.y + 5))),
              HTCLIENT);
}
