/*
 * Registers three window classes and paints their windows with plain GDI: the wall, its child
 * tiles and a round badge. Both creating functions go through RegisterClasses, which also makes
 * the shared bitmap and fonts, so these are there before the first paint. The wall creates its
 * tiles on WM_CREATE and lays them out on each WM_SIZE. A tile holds just a control id and a
 * selected flag, and WM_PAINT works out from these what to draw.
 */
#include "tile_wall.h"

#include <cstdio>
#include <string>

namespace desktop_demo {
namespace {

constexpr COLORREF kFrame = RGB(64, 64, 96);
constexpr COLORREF kSelected = RGB(255, 0, 0);
constexpr COLORREF kLight = RGB(221, 221, 240);
constexpr int kStripHeight = 20;

struct Shared {
    HBITMAP picture = 0;  // one "camera picture", stretched into every tile
    HFONT caption = 0;
    HFONT state = 0;
};

Shared& SharedResources() {
    static Shared s;
    return s;
}

// A landscape made with GDI calls into a memory bitmap: sky and ground gradients, a sun,
// a house outline.
HBITMAP MakePicture() {
    HDC screen = GetDC(0);
    HDC mem = CreateCompatibleDC(screen);
    // A new memory DC holds a monochrome bitmap, so this one is made compatible with the screen DC
    // to get colours.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 160, 90);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    for (int i = 0; i < 90; ++i) {
        // Rows 0 to 54 are sky, from RGB(90, 140, 230) to RGB(144, 194, 230); rows 55 to 89 are
        // ground, its green rising from 110 to 178.
        COLORREF c = i < 55 ? RGB(90 + i, 140 + i, 230) : RGB(40, 110 + (i - 55) * 2, 40);
        HBRUSH b = CreateSolidBrush(c);
        RECT r{0, i, 160, i + 1};
        FillRect(mem, &r, b);
        DeleteObject(b);
    }
    HBRUSH sun = CreateSolidBrush(RGB(255, 220, 40));
    HGDIOBJ oldBrush = SelectObject(mem, sun);
    HGDIOBJ oldPen = SelectObject(mem, GetStockObject(NULL_PEN));
    Ellipse(mem, 110, 10, 140, 40);
    SelectObject(mem, GetStockObject(WHITE_BRUSH));
    HPEN dark = CreatePen(PS_SOLID, 2, RGB(80, 40, 20));
    SelectObject(mem, dark);
    Rectangle(mem, 30, 45, 70, 75);
    POINT roof[] = {{26, 47}, {50, 28}, {74, 47}};
    Polygon(mem, roof, 3);
    // A pen or brush must not be deleted while selected, so the DC gets its first ones back before
    // dark and sun go.
    SelectObject(mem, oldPen);
    SelectObject(mem, oldBrush);
    DeleteObject(dark);
    DeleteObject(sun);
    // A bitmap can be selected into one DC at a time; releasing it here lets TileProc select it
    // later.
    SelectObject(mem, old);
    DeleteDC(mem);
    return bmp;
}

void EnsureResources() {
    Shared& s = SharedResources();
    if (s.picture) return;
    s.picture = MakePicture();
    // The tool strip's caption font: Tahoma of 8.5 points.
    s.caption =
        CreateFont(-MulDiv(85, 96, 720), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    // A negative height asks for a character height in pixels; the caption font above comes to
    // -11, from 85 * 96 / 720 = 11.33.
    s.state = CreateFont(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体");
}

void PaintStrip(HDC dc, const RECT& strip, int index) {
    // The strip background: a vertical gradient of 256 bands.
    int h = strip.bottom - strip.top;
    for (int i = 0; i < 256; ++i) {
        // A strip 20 pixels high shows 20 of the 256 bands: bands 0 to 11 round to no rows and are
        // skipped, band 12 fills row 0 with v = 197, and band 255 fills row 19 with v = 121.
        int top = strip.top + i * h / 256, bottom = strip.top + (i + 1) * h / 256;
        if (top == bottom) continue;
        BYTE v = static_cast<BYTE>(200 - i * 80 / 256);
        HBRUSH b = CreateSolidBrush(RGB(v, v, v + 30 > 255 ? 255 : v + 30));
        RECT r{strip.left, top, strip.right, bottom};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    for (int i = 0; i < 5; ++i) {
        // Boxes are 15 pixels wide at a step of 20, so the last one ends at 98, just short of the
        // caption at 100.
        RECT box{strip.left + 3 + i * 20, strip.top + 3, strip.left + 18 + i * 20, strip.top + 18};
        FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &box, i == 1 && index % 4 == 0 ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    }
    wchar_t caption[64];
    // Tile 5 reads NVR-02, channel 2, P: 5 / 4 + 1 = 2, 5 % 4 + 1 = 2, and 5 % 3 is not 0.
    std::swprintf(caption, 64, L"NVR-%02d 通道 %d   %ls", index / 4 + 1, index % 4 + 1,
                  index % 3 ? L"P" : L"R");
    HGDIOBJ old = SelectObject(dc, SharedResources().caption);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOut(dc, strip.left + 100, strip.top + 3, caption, static_cast<int>(wcslen(caption)));
    SelectObject(dc, old);
}

LRESULT TileProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_ERASEBKGND: return 1;  // everything is painted in WM_PAINT
        case WM_LBUTTONDOWN:
            // The window's user data is the selected flag, which WM_PAINT reads to choose the
            // frame colour.
            SetWindowLongPtr(hwnd, GWLP_USERDATA, !GetWindowLongPtr(hwnd, GWLP_USERDATA));
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT r;
            GetClientRect(hwnd, &r);
            int index = GetDlgCtrlID(hwnd) - 1;
            bool selected = GetWindowLongPtr(hwnd, GWLP_USERDATA) != 0;
            HBRUSH frame = CreateSolidBrush(selected ? kSelected : kFrame);
            FrameRect(dc, &r, frame);
            DeleteObject(frame);
            RECT inner = r;
            InflateRect(&inner, -1, -1);
            HBRUSH fill = CreateSolidBrush(index % 7 == 6 ? kFrame : kLight);
            FillRect(dc, &inner, fill);
            DeleteObject(fill);
            RECT picture{inner.left, inner.top, inner.right, inner.bottom - kStripHeight - 1};
            // Tiles 6, 13, 20, 27 and 34 stay dark, and tiles 4, 9, 14 and so on show a connection
            // text instead of the picture.
            if (index % 7 != 6 && index % 5 != 4) {
                HDC mem = CreateCompatibleDC(dc);
                HGDIOBJ old = SelectObject(mem, SharedResources().picture);
                SetStretchBltMode(dc, COLORONCOLOR);
                // The source size must match the 160 by 90 bitmap from MakePicture.
                StretchBlt(dc, picture.left, picture.top, picture.right - picture.left,
                           picture.bottom - picture.top, mem, 0, 0, 160, 90, SRCCOPY);
                SelectObject(mem, old);
                DeleteDC(mem);
            }
            if (index % 5 == 4) {
                static const wchar_t* const kStates[] = {L"连接中...", L"重连中...", L"用户名或密码错误"};
                const wchar_t* text = kStates[index % 3];
                HGDIOBJ old = SelectObject(dc, SharedResources().state);
                SetBkMode(dc, TRANSPARENT);
                // Tile 34 is the one that is both dark and has a text, so it needs the light
                // colour.
                SetTextColor(dc, index % 7 == 6 ? RGB(240, 240, 255) : RGB(40, 40, 120));
                DrawText(dc, text, -1, &picture, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
                SelectObject(dc, old);
            }
            // The picture ends one row above the strip, which leaves a line of the fill colour
            // between them.
            RECT strip{inner.left, inner.bottom - kStripHeight, inner.right, inner.bottom};
            PaintStrip(dc, strip, index);
            EndPaint(hwnd, &ps);
            return 0;
        }
        default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void LayoutTiles(HWND wall) {
    RECT c;
    GetClientRect(wall, &c);
    HDWP batch = BeginDeferWindowPos(kColumns * kRows);
    for (int i = 0; i < kColumns * kRows && batch; ++i) {
        int col = i % kColumns, row = i / kColumns;
        // Edges are computed from the full width, so neighbours share them and no gap is left: a
        // width of 100 gives 0, 16, 33, 50, 66, 83, 100.
        int l = c.right * col / kColumns, r = c.right * (col + 1) / kColumns;
        int t = c.bottom * row / kRows, b = c.bottom * (row + 1) / kRows;
        batch = DeferWindowPos(batch, GetDlgItem(wall, i + 1), 0, l, t, r - l, b - t,
                               SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // A failed DeferWindowPos returns null, which ends the loop and must not be passed on to
    // EndDeferWindowPos.
    if (batch) EndDeferWindowPos(batch);
}

LRESULT WallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            // The 10 by 10 size is provisional, since LayoutTiles sets the real one. Ids run from
            // 1, as TileProc, LayoutTiles and TileAt expect.
            for (int i = 0; i < kColumns * kRows; ++i)
                CreateWindowEx(0, L"PxDemoTile", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 10, 10,
                               hwnd, static_cast<HMENU>(i + 1), 0, nullptr);
            return 0;
        case WM_SIZE: LayoutTiles(hwnd); return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

LRESULT BadgeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_PAINT) return DefWindowProc(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    for (int i = 0; i < r.bottom; ++i) {
        // Green runs from 120 to just under 220. An empty client area never gets here, so there is
        // no division by zero.
        HBRUSH b = CreateSolidBrush(RGB(255, 120 + i * 100 / r.bottom, 20));
        RECT line{0, i, r.right, i + 1};
        FillRect(dc, &line, b);
        DeleteObject(b);
    }
    HFONT f = CreateFont(-22, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
    HGDIOBJ old = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    DrawText(dc, L"PTZ 云台", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
    DeleteObject(f);
    EndPaint(hwnd, &ps);
    return 0;
}

void RegisterClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    EnsureResources();
    WNDCLASS wc;
    // With CS_DBLCLKS the second press of a double click arrives as WM_LBUTTONDBLCLK, so a double
    // click toggles the selection once.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = TileProc;
    wc.hCursor = LoadCursor(0, IDC_HAND);
    wc.lpszClassName = L"PxDemoTile";
    RegisterClass(&wc);
    wc.style = 0;
    wc.lpfnWndProc = WallProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    // A system colour used as a class brush is passed as its index plus one.
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = L"PxDemoWall";
    RegisterClass(&wc);
    wc.lpfnWndProc = BadgeProc;
    // No background brush is needed, as BadgeProc fills every row itself.
    wc.hbrBackground = 0;
    wc.lpszClassName = L"PxDemoBadge";
    RegisterClass(&wc);
}

}  // namespace

HWND CreateTileWall(int x, int y, int width, int height) {
    RegisterClasses();
    return CreateWindowEx(0, L"PxDemoWall", L"视频墙 Video wall",
                          WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, x, y, width, height, 0, 0, 0,
                          nullptr);
}

HWND CreateRoundBadge(HWND owner, int x, int y, int diameter) {
    RegisterClasses();
    HWND badge = CreateWindowEx(WS_EX_TOPMOST, L"PxDemoBadge", L"", WS_POPUP, x, y, diameter, diameter, owner,
                                0, 0, nullptr);
    // The system owns the region once it is set, so it is not deleted here. The window is still
    // hidden, so the shape is in place before it first shows.
    SetWindowRgn(badge, CreateEllipticRgn(0, 0, diameter, diameter), FALSE);
    ShowWindow(badge, SW_SHOWNA);
    return badge;
}

// Index 0 is control id 1; an index without a tile gives null.
HWND TileAt(HWND wall, int index) { return GetDlgItem(wall, index + 1); }

}  // namespace desktop_demo
