// Window scroll bars and scrolling: the scroll state and when a bar shows, the bar driven by
// injected input (arrows repeating on virtual time, pages, the thumb, the wheel) on messages and
// pixels, and ScrollWindow moving pixels and children while invalidating only the uncovered strip.
#include "window_fixture.h"

using namespace px::win::test;
using px::win::Image;
using px::win::InjectMouse;

namespace {

struct Scrolled {
    WORD code;
    int pos;
    uint64_t time;
};

// Answers WM_VSCROLL as an application does: moves its position by a line, a page or to the
// thumb, and records each request with the time it came.
class ScrollingWindow {
public:
    ScrollingWindow(HWND hwnd, px::Clock& clock) : hwnd_(hwnd), clock_(clock) {
        Handlers().push_back([this](HWND h, UINT m, WPARAM w, LPARAM, LRESULT&) {
            if (h != hwnd_ || m != WM_VSCROLL) return false;
            OnScroll(LOWORD(w), static_cast<SHORT>(HIWORD(w)));
            return true;
        });
    }
    std::vector<Scrolled> requests;
    std::function<void(const Scrolled&)> onRequest;

private:
    void OnScroll(WORD code, int thumb) {
        SCROLLINFO info;
        info.fMask = SIF_ALL;
        GetScrollInfo(hwnd_, SB_VERT, &info);
        int pos = info.nPos;
        switch (code) {
            case SB_LINEUP: --pos; break;
            case SB_LINEDOWN: ++pos; break;
            case SB_PAGEUP: pos -= static_cast<int>(info.nPage); break;
            case SB_PAGEDOWN: pos += static_cast<int>(info.nPage); break;
            case SB_THUMBTRACK:
                EXPECT_EQ(info.nTrackPos, thumb);  // the bar tells where the thumb is while dragged
                pos = thumb;
                break;
            case SB_THUMBPOSITION: pos = thumb; break;
            default: break;
        }
        if (code != SB_ENDSCROLL) SetScrollPos(hwnd_, SB_VERT, pos, TRUE);
        requests.push_back(Scrolled{code, GetScrollPos(hwnd_, SB_VERT), clock_.Now()});
        if (onRequest) onRequest(requests.back());
    }

    HWND hwnd_;
    px::Clock& clock_;
};

std::vector<WORD> Codes(const std::vector<Scrolled>& requests) {
    std::vector<WORD> out;
    for (const Scrolled& r : requests) out.push_back(r.code);
    return out;
}

int ClientWidth(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return r.right;
}

}  // namespace

TEST_F(WindowTest, ScrollInfoClampsAndTheBarShowsOnlyWhenThereIsSomethingToScroll) {
    HWND w = Make(WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 200, 200);
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &info));
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, 100);
    EXPECT_EQ(info.nPage, 0u);
    EXPECT_EQ(ClientWidth(w), 200 - GetSystemMetrics(SM_CXVSCROLL));

    struct Case {
        UINT mask;
        int min, max;
        UINT page;
        int pos;
        int wantPos;
        bool wantBar;
    };
    const Case cases[] = {
        {SIF_ALL, 0, 99, 20, 90, 80, true},                       // the last page ends at the maximum
        {SIF_POS, 0, 0, 0, -5, 0, true},                          // below the minimum
        {SIF_RANGE | SIF_PAGE, 0, 99, 100, 0, 0, false},          // one page holds it all: hidden
        {SIF_PAGE, 0, 0, 50, 0, 0, true},                         // more than a page again: shown
        {SIF_PAGE | SIF_DISABLENOSCROLL, 0, 0, 200, 0, 0, true},  // kept, disabled
        {SIF_RANGE, 5, 5, 0, 0, 5, false},                        // an empty range
    };
    for (const Case& c : cases) {
        info = SCROLLINFO{};
        info.fMask = c.mask;
        info.nMin = c.min;
        info.nMax = c.max;
        info.nPage = c.page;
        info.nPos = c.pos;
        Log().clear();
        EXPECT_EQ(SetScrollInfo(w, SB_VERT, &info, TRUE), c.wantPos) << c.mask << " " << c.pos;
        const bool bar = (GetWindowLong(w, GWL_STYLE) & WS_VSCROLL) != 0;
        EXPECT_EQ(bar, c.wantBar) << c.mask << " " << c.page;
        EXPECT_EQ(ClientWidth(w), bar ? 200 - GetSystemMetrics(SM_CXVSCROLL) : 200);
    }
    EXPECT_EQ(Count(w, WM_SIZE), 1);  // the client area grew when the bar went
    info.fMask = SIF_PAGE;
    info.nPage = 0;
    SetScrollInfo(w, SB_VERT, &info, FALSE);
    EXPECT_TRUE(SetScrollRange(w, SB_VERT, 10, 50, FALSE));
    int low = 0, high = 0;
    ASSERT_TRUE(GetScrollRange(w, SB_VERT, &low, &high));
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 50);
    EXPECT_EQ(SetScrollPos(w, SB_VERT, 30, TRUE), 10);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 30);
    EXPECT_EQ(SetScrollInfo(w, SB_CTL, &info, TRUE), 0);  // scroll bar controls are controls
}

TEST_F(WindowTest, ScrollBarFollowsArrowsPagesThumbAndWheel) {
    px::VirtualClock clock;
    px::ScopedClock useIt(clock);
    // 200 x 200 without a frame: the bar is x 184..200, arrows 16 high, a track of 168.
    HWND w = Make(WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 200, 200);
    HWND child = Make(WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, w, 1);
    ScrollingWindow app(w, clock);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMax = 99;
    info.nPage = 20;
    SetScrollInfo(w, SB_VERT, &info, TRUE);
    Pump();
    const int barX = 192;

    // Held on the down arrow: at once, then after 400 ms and every 50 ms while held.
    app.onRequest = [&](const Scrolled& r) {
        if (r.code == SB_LINEDOWN && r.pos == 3) InjectMouse(w, barX, 192, WM_LBUTTONUP);
    };
    {
        IdleTime idle(clock);
        InjectMouse(w, barX, 192, WM_LBUTTONDOWN);
        Pump();
    }
    app.onRequest = nullptr;
    ASSERT_EQ(app.requests.size(), 4u);
    EXPECT_EQ(Codes(app.requests), (std::vector<WORD>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
    EXPECT_EQ(app.requests[1].time, 400u);
    EXPECT_EQ(app.requests[2].time, 450u);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 3);
    EXPECT_EQ(GetCapture(), 0u);

    // The thumb: 168 * 20 / 100 = 33 pixels, at 16 + 135 * 3 / 80 = 21. A press below it pages.
    Image img = Picture(w);
    EXPECT_EQ(At(img, barX, 30), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(At(img, barX, 120), GetSysColor(COLOR_SCROLLBAR));
    EXPECT_EQ(At(img, barX, 7), GetSysColor(COLOR_BTNTEXT));  // the up arrow's glyph
    app.requests.clear();
    InjectMouse(w, barX, 150, WM_LBUTTONDOWN);
    InjectMouse(w, barX, 150, WM_LBUTTONUP);
    Pump();
    EXPECT_EQ(Codes(app.requests), (std::vector<WORD>{SB_PAGEDOWN, SB_ENDSCROLL}));
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 23);

    // Dragged by the thumb (now at 16 + 135 * 23 / 80 = 54) 67 pixels down.
    app.requests.clear();
    app.onRequest = [&](const Scrolled&) {
        if (app.requests.size() > 1) return;
        InjectMouse(w, barX, 127, WM_MOUSEMOVE);  // the rest of the drag once the first move is seen
        InjectMouse(w, barX, 127, WM_LBUTTONUP);
    };
    InjectMouse(w, barX, 60, WM_LBUTTONDOWN);
    InjectMouse(w, barX, 100, WM_MOUSEMOVE);
    Pump();
    app.onRequest = nullptr;
    EXPECT_EQ(Codes(app.requests),
              (std::vector<WORD>{SB_THUMBTRACK, SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
    EXPECT_EQ(app.requests[0].pos, 46);  // 16 + 78 pixels: 78 * 80 / 135
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 62);
    img = Picture(w);
    EXPECT_EQ(At(img, barX, 130), GetSysColor(COLOR_BTNFACE));  // thumb at 16 + 135 * 62 / 80 = 120
    EXPECT_EQ(At(img, barX, 60), GetSysColor(COLOR_SCROLLBAR));

    // The wheel goes to the focus, which leaves it to its parent; the parent scrolls by lines.
    Handlers().push_back([&](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT&) {
        if (h != w || m != WM_MOUSEWHEEL) return false;
        const WORD code = GET_WHEEL_DELTA_WPARAM(wp) > 0 ? SB_LINEUP : SB_LINEDOWN;
        for (int i = 0; i < 3; ++i) SendMessage(w, WM_VSCROLL, code, 0);
        return true;
    });
    SetFocus(child);
    InjectMouse(child, 5, 5, WM_MOUSEWHEEL, -WHEEL_DELTA);
    Pump();
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 65);
}

TEST_F(WindowTest, ScrollWindowMovesPixelsAndChildrenAndInvalidatesTheUncoveredStrip) {
    HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND child = Make(WS_CHILD | WS_VISIBLE, 10, 100, 40, 40, w, 1);
    PaintColours()[child] = RGB(0, 0, 0);
    // Four bands of 50 pixels, painted at fixed client coordinates.
    const COLORREF bands[] = {RGB(255, 0, 0), RGB(0, 200, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
    std::vector<RECT> painted;
    Handlers().push_back([&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (h != w || m != WM_PAINT) return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        painted.push_back(ps.rcPaint);
        for (int i = 0; i < 4; ++i) {
            RECT band{0, 50 * i, 200, 50 * (i + 1)};
            HBRUSH b = CreateSolidBrush(bands[i]);
            FillRect(dc, &band, b);
            DeleteObject(b);
        }
        EndPaint(w, &ps);
        return true;
    });
    Pump();
    painted.clear();
    Log().clear();

    ASSERT_TRUE(ScrollWindow(w, 0, -30, nullptr, nullptr));
    Image img = Picture(w);
    EXPECT_EQ(At(img, 100, 25), bands[1]);     // what was at 55 is at 25
    EXPECT_EQ(At(img, 20, 80), RGB(0, 0, 0));  // the child's pixels moved with it
    RECT childRect;
    GetWindowRect(child, &childRect);
    EXPECT_EQ(childRect.top, 70);
    EXPECT_EQ(Count(child, WM_MOVE), 1);
    Pump();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].top, 170);  // only the strip that came into view
    EXPECT_EQ(painted[0].bottom, 200);
    EXPECT_EQ(Count(child, WM_PAINT), 0);
    img = Picture(w);
    EXPECT_EQ(At(img, 100, 185), bands[3]);

    // A rectangle of its own scrolls only that part and leaves the children where they are.
    RECT part{100, 0, 200, 200};
    RECT updated{};
    EXPECT_EQ(ScrollWindowEx(w, 0, 50, &part, nullptr, 0, &updated, SW_INVALIDATE), SIMPLEREGION);
    EXPECT_EQ(updated.left, 100);
    EXPECT_EQ(updated.top, 0);
    EXPECT_EQ(updated.bottom, 50);
    GetWindowRect(child, &childRect);
    EXPECT_EQ(childRect.top, 70);
    img = Picture(w);
    EXPECT_EQ(At(img, 150, 60), bands[0]);
    EXPECT_EQ(At(img, 50, 60), bands[1]);
}
