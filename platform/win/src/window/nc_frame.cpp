// The default non-client area: the standard frame, caption, close box, client edges and scroll
// bars of a style, how they are drawn, their hit codes and what a press on them starts. Child
// windows get the same defaults as top-level ones.
#include <algorithm>

#include "default_handlers.h"
#include "window_system.h"

namespace px::win {
namespace {

// WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits are compared; a plain bit test
// would also give a merely bordered window a caption.
bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

// The first match wins, widest kind first: a sizable window with a caption carries the dialog
// frame bits as well, yet gets the sizing frame. Painting, hit testing and the insets take the
// width from here, so they stay in step.
int FrameWidth(DWORD style) {
    if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
    if ((style & WS_DLGFRAME) || HasCaption(style)) return GetSystemMetrics(SM_CXDLGFRAME);
    if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
    return 0;
}

// What the frame drawing needs of a window, copied under the lock.
struct FrameShape {
    DWORD style = 0;
    DWORD exStyle = 0;
    int width = 0;
    int height = 0;
    RECT client{};
    RECT framed{};  // the client area with its scroll bars
    std::wstring text;
    HMENU menu = 0;
};

// Leaves `f` untouched when the window is unknown. The menu is dropped for child windows, whose
// menu slot holds a control id rather than a menu.
bool ReadFrameShape(HWND hwnd, FrameShape& f) {
    Locked lock;
    Node* n = lock.Find(hwnd);
    if (!n) return false;
    f = FrameShape{n->Style(),      n->ExStyle(),       n->Width(), n->Height(),
                   n->ClientRect(), ScrollBarsArea(*n), n->Text(),  n->IsChild() ? HMENU{} : n->Menu()};
    return true;
}

// Caption bar in window coordinates.
RECT CaptionRect(DWORD style, int width) {
    // The bar is one pixel shorter than SM_CYCAPTION, while NonClientInsets reserves the full
    // metric. With a frame of 4 and a metric of 23 the bar spans y 4 to 26 and the caption's share
    // ends at 27.
    const int f = FrameWidth(style);
    return RECT{f, f, width - f, f + GetSystemMetrics(SM_CYCAPTION) - 1};
}

// A square with a margin of 2 inside the caption bar: a bar 22 high gives an 18 by 18 box that
// ends 2 pixels before the bar's right end. Drawing and hit testing share it, so the visible box
// is the one that reacts.
RECT CloseBoxRect(DWORD style, int width) {
    const RECT c = CaptionRect(style, width);
    const int size = c.bottom - c.top - 4;
    return RECT{c.right - size - 2, c.top + 2, c.right - 2, c.top + 2 + size};
}

void PaintCaption(HDC dc, const FrameShape& f, bool active) {
    const RECT cap = CaptionRect(f.style, f.width);
    FillRect(dc, &cap, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    HFONT font = CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    RECT text = cap;
    text.left += 4;
    // Keeps the title clear of the close box: a bar 22 high takes 22 off the right, and the box
    // begins 20 from that end.
    text.right -= cap.bottom - cap.top;
    DrawText(dc, f.text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (f.style & WS_SYSMENU) {
        RECT box = CloseBoxRect(f.style, f.width);
        FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
        RECT edge = box;
        DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
        // The close glyph of the symbol face, drawn with lines whatever fonts are installed.
        const int cell = box.bottom - box.top - 4;
        HFONT symbols =
            CreateFont(-cell, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Marlett");
        SelectObject(dc, symbols);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawText(dc, L"r", 1, &box, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
        // The symbol font has to leave the DC before it is deleted, since GDI does not free a font
        // that is still selected. The same holds for `old` and `font` below.
        SelectObject(dc, font);
        DeleteObject(symbols);
    }
    SelectObject(dc, old);
    DeleteObject(font);
}

// Works from a copied FrameShape because the drawing calls below take the window lock themselves
// or send work to other code. Both the insets and the drawing come from the same copied style.
void PaintFrame(HWND hwnd) {
    FrameShape f;
    if (!ReadFrameShape(hwnd, f)) return;
    const RECT insets = NonClientInsets(f.style, f.exStyle);
    if (insets.left == 0 && insets.top == 0 && insets.right == 0 && insets.bottom == 0) return;
    const bool active = GetActiveWindow() == hwnd;
    HDC dc = GetWindowDC(hwnd);
    // The window DC covers the client area too, so that area is clipped away and the frame cannot
    // paint over the window's own content.
    ExcludeClipRect(dc, f.client.left, f.client.top, f.client.right, f.client.bottom);
    RECT r{0, 0, f.width, f.height};
    const int frame = FrameWidth(f.style);
    if (frame == 1) {
        FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    } else if (frame > 1) {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        // DrawEdge has already drawn two pixels and, through BF_ADJUST, shrunk `r` by them. The
        // loop fills what remains in one-pixel rings: a frame of 4 gets two more.
        for (int i = 2; i < frame; ++i) {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
            InflateRect(&r, -1, -1);
        }
    }
    if (HasCaption(f.style)) PaintCaption(dc, f, active);
    if (f.menu) PaintMenuBar(hwnd, dc);
    // A client edge frames the client area together with its scroll bars.
    if (f.exStyle & WS_EX_CLIENTEDGE) {
        // The growth of 2 here and 1 below matches the edge widths NonClientInsets reserves;
        // change them together.
        InflateRect(&f.framed, 2, 2);
        DrawEdge(dc, &f.framed, EDGE_SUNKEN, BF_RECT);
    } else if (f.exStyle & WS_EX_STATICEDGE) {
        InflateRect(&f.framed, 1, 1);
        DrawEdge(dc, &f.framed, BDR_SUNKENOUTER, BF_RECT);
    }
    PaintScrollBars(hwnd, dc);
    ReleaseDC(hwnd, dc);
}

// Tests run from the inside out in window coordinates, and the first match wins. What no test
// claims, such as a client edge or the pixel row under the caption, is HTBORDER.
LRESULT HitTest(HWND hwnd, POINT screen) {
    Locked lock;
    Node* n = lock.Find(hwnd);
    if (!n) return HTNOWHERE;
    const RECT sr = n->ScreenRect();
    const POINT p{screen.x - sr.left, screen.y - sr.top};
    const RECT whole{0, 0, n->Width(), n->Height()};
    if (!PtInRect(&whole, p)) return HTNOWHERE;
    if (PtInRect(&n->ClientRect(), p)) return HTCLIENT;
    if (const RECT bar = MenuBarArea(*n); PtInRect(&bar, p)) return HTMENU;
    for (auto [bar, code] : {std::pair{SB_VERT, HTVSCROLL}, std::pair{SB_HORZ, HTHSCROLL}}) {
        const RECT r = ScrollBarRect(*n, bar);
        if (PtInRect(&r, p)) return code;
    }
    const DWORD style = n->Style();
    if (HasCaption(style)) {
        const RECT cap = CaptionRect(style, n->Width());
        const RECT close = CloseBoxRect(style, n->Width());
        // The close box lies inside the caption bar, so it has to be tested before it.
        if ((style & WS_SYSMENU) && PtInRect(&close, p)) return HTCLOSE;
        if (PtInRect(&cap, p)) return HTCAPTION;
    }
    if (style & WS_THICKFRAME) {
        const int f = FrameWidth(style);
        const bool left = p.x < f, right = p.x >= n->Width() - f, top = p.y < f,
                   bottom = p.y >= n->Height() - f;
        // Corners come before edges because a corner point satisfies two edge tests. With a frame
        // of 4 and a window 200 wide, x from 196 is right, and with y below 4 it is the top right
        // corner.
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
    }
    return HTBORDER;
}

bool HasCloseBox(HWND hwnd) {
    const DWORD style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
    return HasCaption(style) && (style & WS_SYSMENU);
}

// A press on a scroll bar runs its tracking loop; false for other hit codes.
bool TrackScrollHit(HWND hwnd, WPARAM hit, LPARAM screen) {
    if (hit != static_cast<WPARAM>(HTVSCROLL) && hit != static_cast<WPARAM>(HTHSCROLL)) return false;
    TrackScrollBar(hwnd, hit == static_cast<WPARAM>(HTVSCROLL) ? SB_VERT : SB_HORZ,
                   POINT{GET_X_LPARAM(screen), GET_Y_LPARAM(screen)});
    return true;
}

// Shrinks the proposed window rectangle to the client area in place. The menu bar is added here
// because NonClientInsets sees only styles and cannot know of a menu.
LRESULT OnNcCalcSize(HWND hwnd, UINT, WPARAM, LPARAM lParam) {
    auto* r = reinterpret_cast<RECT*>(lParam);  // also rgrc[0] of NCCALCSIZE_PARAMS
    DWORD style, exStyle;
    bool menuBar;
    {
        Locked lock;
        Node* n = lock.Find(hwnd);
        if (!n || !r) return 0;
        style = n->Style();
        exStyle = n->ExStyle();
        menuBar = n->Menu() && !n->IsChild();
    }
    RECT in = NonClientInsets(style, exStyle);
    if (menuBar) in.top += GetSystemMetrics(SM_CYMENU);
    r->left += in.left;
    r->top += in.top;
    // A window smaller than its frame gets an empty client area instead of an inverted one: 6 wide
    // with insets of 4 gives left 4 and right max(4, 2) = 4.
    r->right = std::max(r->left, r->right - in.right);
    r->bottom = std::max(r->top, r->bottom - in.bottom);
    return 0;
}

LRESULT OnNcHitTest(HWND hwnd, UINT, WPARAM, LPARAM lParam) {
    return HitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
}

LRESULT OnNcPaint(HWND hwnd, UINT, WPARAM, LPARAM) {
    PaintFrame(hwnd);
    return 0;
}

// Only marks the frame; PaintFrame picks the caption colours from GetActiveWindow when it runs.
// TRUE lets the activation change go ahead.
LRESULT OnNcActivate(HWND hwnd, UINT, WPARAM, LPARAM) {
    RedrawWindow(hwnd, nullptr, 0, RDW_FRAME);
    return TRUE;
}

// Codes of the window's own (a toolkit's caption buttons, pins, tab rows) do nothing here; the
// close code closes only a window that has a close box; a double click does no more than the
// press before it, except on a scroll bar.
LRESULT OnNcButtonDown(HWND hwnd, UINT message, WPARAM hit, LPARAM lParam) {
    // The scroll bar test stands first so that the second press of a double click still scrolls;
    // after it, double clicks are dropped.
    if (TrackScrollHit(hwnd, hit, lParam) || message == WM_NCLBUTTONDBLCLK) return 0;
    if (hit == static_cast<WPARAM>(HTMENU)) {
        TrackMenuBarByMouse(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    } else if (hit == static_cast<WPARAM>(HTCLOSE)) {
        // Posted rather than sent, so this handler has returned before the window deals with the
        // close.
        if (HasCloseBox(hwnd)) PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
    } else if (!IsZoomed(hwnd) && IsMoveSizeHit(static_cast<LRESULT>(hit))) {
        // Returns only when the drag has ended. A maximized window does not get here, so it can be
        // neither moved nor sized by its frame.
        TrackMoveSize(hwnd, static_cast<LRESULT>(hit), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    }
    return 0;
}

}  // namespace

// Widths each side loses, menu bar excluded. With a frame of 4, a caption of 23 and a client edge
// of 2, the top is 29 and the other sides 6; a vertical scroll bar of 17 makes the right 23.
RECT NonClientInsets(DWORD style, DWORD exStyle) {
    const int f = FrameWidth(style);
    RECT r{f, f, f, f};
    if (HasCaption(style)) r.top += GetSystemMetrics(SM_CYCAPTION);
    const int edge = (exStyle & WS_EX_CLIENTEDGE) ? 2 : (exStyle & WS_EX_STATICEDGE) ? 1 : 0;
    r.left += edge;
    r.top += edge;
    r.right += edge;
    r.bottom += edge;
    if (style & WS_VSCROLL) r.right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) r.bottom += GetSystemMetrics(SM_CYHSCROLL);
    return r;
}

// Sits straight under the caption and above any client edge, matching the height OnNcCalcSize
// reserves. Without a menu bar the result is an empty rectangle, which no point hits.
RECT MenuBarArea(const Node& n) {
    if (!n.Menu() || n.IsChild()) return RECT{};
    const int f = FrameWidth(n.Style());
    const int top = f + (HasCaption(n.Style()) ? GetSystemMetrics(SM_CYCAPTION) : 0);
    return RECT{f, top, n.Width() - f, top + GetSystemMetrics(SM_CYMENU)};
}

void AddFrameDefaults(DefaultHandlers& table) {
    table.Add({WM_NCCALCSIZE}, OnNcCalcSize);
    table.Add({WM_NCHITTEST}, OnNcHitTest);
    table.Add({WM_NCPAINT}, OnNcPaint);
    table.Add({WM_NCACTIVATE}, OnNcActivate);
    table.Add({WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK}, OnNcButtonDown);
}

}  // namespace px::win
