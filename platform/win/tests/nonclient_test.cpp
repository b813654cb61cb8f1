// Child windows with non-client areas of their own: WM_NCCALCSIZE at creation and on
// SWP_FRAMECHANGED (also when WM_WINDOWPOSCHANGING adds it), WM_NCPAINT into the window DC,
// non-client mouse messages with screen points and custom hit codes, the sizing loop of a
// WS_THICKFRAME child in its parent's coordinates, and a window DC that draws over children.
#include "window_fixture.h"

using namespace px::win::test;
using px::win::Image;
using px::win::InjectMouse;

namespace {

constexpr COLORREF kBar = RGB(10, 20, 200);
constexpr LRESULT kCaptionCode = 24;  // a toolkit's caption
constexpr LRESULT kPinCode = 22;      // a toolkit's pin button
constexpr int kBarHeight = 12;

// A docking-bar-like child: a 12-pixel bar above its client area, painted by itself, with its own
// hit codes (the pin at the bar's right end, the rest a caption of its own).
void MakeBar(HWND bar, std::vector<WPARAM>& ncCalcKinds) {
    Handlers().push_back([bar, &ncCalcKinds](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT& result) {
        if (h != bar) return false;
        switch (m) {
            case WM_NCCALCSIZE: {
                ncCalcKinds.push_back(w);
                reinterpret_cast<RECT*>(l)->top += kBarHeight;
                result = 0;
                return true;
            }
            case WM_NCHITTEST: {
                RECT r;
                GetWindowRect(bar, &r);
                const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
                if (p.y >= r.top + kBarHeight) return false;
                result = p.x >= r.right - 12 ? kPinCode : kCaptionCode;
                return true;
            }
            case WM_NCPAINT: {
                HDC dc = GetWindowDC(bar);
                RECT r;
                GetWindowRect(bar, &r);
                RECT strip{0, 0, r.right - r.left, kBarHeight};
                HBRUSH brush = CreateSolidBrush(kBar);
                FillRect(dc, &strip, brush);
                DeleteObject(brush);
                ReleaseDC(bar, dc);
                result = 0;
                return true;
            }
            default: return false;
        }
    });
}

}  // namespace

TEST_F(WindowTest, ChildNonClientAreasCalcPaintAndCustomHitCodes) {
    HWND top = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 300, 200);
    std::vector<WPARAM> ncCalc;
    // Created hidden so that its procedure is in place before anything is computed.
    HWND bar = CreateWindowEx(0, L"RecorderDbl", L"", WS_CHILD, 20, 20, 100, 80, top, 0, 0, nullptr);
    created_.push_back(bar);
    // Hiding another window from inside WM_NCPAINT is fine.
    HWND button = Make(WS_CHILD | WS_VISIBLE, 200, 20, 30, 30, top, 2);
    Handlers().push_back([button, bar](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (h == bar && m == WM_NCPAINT) ShowWindow(button, SW_HIDE);
        return false;
    });
    MakeBar(bar, ncCalc);
    SetWindowPos(bar, 0, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    EXPECT_EQ(ncCalc, (std::vector<WPARAM>{TRUE}));  // the frame change asks with the whole parameters
    RECT client;
    GetClientRect(bar, &client);
    EXPECT_EQ(client.bottom, 80 - kBarHeight);
    POINT origin{0, 0};
    ClientToScreen(bar, &origin);
    EXPECT_EQ(origin.y, 20 + kBarHeight);
    Pump();
    Image img = Picture(top);
    EXPECT_EQ(At(img, 60, 25), kBar);
    EXPECT_FALSE(IsWindowVisible(button));

    // Presses in the bar arrive as non-client messages in screen coordinates with its codes,
    // and DefWindowProc neither moves nor sizes for codes it does not know.
    RECT before;
    GetWindowRect(bar, &before);
    Log().clear();
    InjectMouse(bar, 30, -6, WM_MOUSEMOVE);
    InjectMouse(bar, 30, -6, WM_LBUTTONDOWN);
    InjectMouse(bar, 60, -6, WM_MOUSEMOVE);
    InjectMouse(bar, 60, -6, WM_LBUTTONUP);
    InjectMouse(bar, 95, -6, WM_MBUTTONDOWN);
    InjectMouse(bar, 95, -6, WM_MBUTTONUP);
    InjectMouse(bar, 95, -6, WM_MBUTTONDOWN);
    Pump();
    const Logged* down = Last(WM_NCLBUTTONDOWN);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->hwnd, bar);
    EXPECT_EQ(static_cast<LRESULT>(down->wParam), kCaptionCode);
    EXPECT_EQ(GET_X_LPARAM(down->lParam), 20 + 30);
    EXPECT_EQ(GET_Y_LPARAM(down->lParam), 20 + kBarHeight - 6);
    EXPECT_EQ(Count(bar, WM_NCMOUSEMOVE), 2);
    EXPECT_EQ(Count(bar, WM_LBUTTONDOWN), 0);
    const Logged* dbl = Last(WM_NCMBUTTONDBLCLK);
    ASSERT_NE(dbl, nullptr);
    EXPECT_EQ(static_cast<LRESULT>(dbl->wParam), kPinCode);
    RECT after;
    GetWindowRect(bar, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_ARROW));

    // The close code closes only a window with a close box.
    Log().clear();
    SendMessage(bar, WM_NCLBUTTONDOWN, HTCLOSE, MAKELPARAM(25, 25));
    Pump();
    EXPECT_EQ(Count(bar, WM_SYSCOMMAND), 0);
    EXPECT_TRUE(IsWindow(bar));
}

TEST_F(WindowTest, WindowPosChangingMayAddFlagsThatTheMoveHonours) {
    HWND top = Make(WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
    HWND child = Make(WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 100, 50, top, 1);
    Handlers().push_back([child](HWND h, UINT m, WPARAM, LPARAM l, LRESULT&) {
        if (h == child && m == WM_WINDOWPOSCHANGING) {
            auto* wp = reinterpret_cast<WINDOWPOS*>(l);
            wp->flags |= SWP_FRAMECHANGED;
            if (wp->x > 100) wp->flags |= SWP_NOMOVE;  // refuses to go that far
        }
        return false;
    });
    Log().clear();
    MoveWindow(child, 40, 10, 100, 50, TRUE);  // moved, not sized
    EXPECT_EQ(Count(child, WM_NCCALCSIZE), 1);
    MoveWindow(child, 150, 10, 100, 50, TRUE);
    RECT r;
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 40);
}

TEST_F(WindowTest, ThickFramedChildSizesInItsParentWithinItsLimits) {
    HWND top = Make(WS_POPUP | WS_VISIBLE, 100, 100, 400, 300);
    HWND child = Make(WS_CHILD | WS_VISIBLE | WS_THICKFRAME, 50, 50, 200, 100, top, 1);
    Handlers().push_back([child](HWND h, UINT m, WPARAM, LPARAM l, LRESULT&) {
        if (h == child && m == WM_GETMINMAXINFO)
            reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{5, 5};  // slides down to nothing
        return false;
    });
    Pump();
    RECT client;
    GetClientRect(child, &client);
    const int frame = GetSystemMetrics(SM_CXFRAME);
    // The right edge, in client coordinates: just right of the client area.
    const int edgeX = client.right + frame / 2, midY = client.bottom / 2;
    InjectMouse(child, edgeX, midY, WM_LBUTTONDOWN);
    InjectMouse(child, edgeX - 300, midY, WM_MOUSEMOVE);
    InjectMouse(child, edgeX - 300, midY, WM_LBUTTONUP);
    Pump();
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(0, top, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.right - r.left, 5);
    EXPECT_EQ(r.bottom - r.top, 100);
    EXPECT_GE(Count(child, WM_SIZE), 1);
    EXPECT_EQ(GetCapture(), 0u);

    // The left edge moves the left side only.
    GetClientRect(child, &client);
    InjectMouse(child, -frame / 2 - 1, midY, WM_LBUTTONDOWN);
    InjectMouse(child, -frame / 2 - 21, midY, WM_MOUSEMOVE);
    InjectMouse(child, -frame / 2 - 21, midY, WM_LBUTTONUP);
    Pump();
    GetWindowRect(child, &r);
    MapWindowPoints(0, top, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.right, 55);
}

TEST_F(WindowTest, LockWindowUpdateDcDrawsOverChildren) {
    HWND top = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 200);
    HWND child = Make(WS_CHILD | WS_VISIBLE, 50, 50, 50, 50, top, 1);
    PaintColours()[child] = RGB(0, 0, 0);
    Pump();
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RECT all{0, 0, 200, 200};
    HDC clipped = GetDCEx(top, 0, DCX_WINDOW | DCX_CACHE);
    FillRect(clipped, &all, white);
    ReleaseDC(top, clipped);
    EXPECT_EQ(At(Picture(top), 75, 75), RGB(0, 0, 0));  // WS_CLIPCHILDREN keeps the child
    HDC tracker = GetDCEx(top, 0, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    FillRect(tracker, &all, white);
    ReleaseDC(top, tracker);
    EXPECT_EQ(At(Picture(top), 75, 75), RGB(255, 255, 255));
}
