// DefWindowProc: the default handling of the messages the suite's windows leave to the
// system, including the standard frame and caption of top-level windows.
#include <algorithm>
#include <cwchar>

#include "window_system.h"

namespace px::win {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

bool hasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

int frameWidth(DWORD style) {
    if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
    if ((style & WS_DLGFRAME) || hasCaption(style)) return GetSystemMetrics(SM_CXDLGFRAME);
    if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
    return 0;
}

// Caption bar in window coordinates.
RECT captionRect(const WindowState& s) {
    int f = frameWidth(s.style);
    return RECT{f, f, s.width() - f, f + GetSystemMetrics(SM_CYCAPTION) - 1};
}

RECT closeBoxRect(const WindowState& s) {
    RECT c = captionRect(s);
    int size = c.bottom - c.top - 4;
    return RECT{c.right - size - 2, c.top + 2, c.right - 2, c.top + 2 + size};
}

void paintFrame(HWND hwnd) {
    WindowState copy;
    const bool active = GetActiveWindow() == hwnd;
    {
        Lock lock(TreeMutex());
        WindowState* s = State(hwnd);
        if (!s) return;
        copy.style = s->style;
        copy.exStyle = s->exStyle;
        copy.rect = s->rect;
        copy.clientRect = s->clientRect;
        copy.text = s->text;
        copy.menu = s->menu;
    }
    RECT insets = NonClientInsets(copy.style, copy.exStyle);
    if (insets.left == 0 && insets.top == 0 && insets.right == 0 && insets.bottom == 0) return;
    HDC dc = GetWindowDC(hwnd);
    ExcludeClipRect(dc, copy.clientRect.left, copy.clientRect.top, copy.clientRect.right,
                    copy.clientRect.bottom);
    RECT r{0, 0, copy.width(), copy.height()};
    int f = frameWidth(copy.style);
    if (f == 1) {
        FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        InflateRect(&r, -1, -1);
    } else if (f > 1) {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
        for (int i = 2; i < f; ++i) {
            FrameRect(dc, &r, face);
            InflateRect(&r, -1, -1);
        }
    }
    if (hasCaption(copy.style)) {
        RECT cap = captionRect(copy);
        HBRUSH bar = GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        FillRect(dc, &cap, bar);
        HFONT font = CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        RECT text = cap;
        text.left += 4;
        text.right -= cap.bottom - cap.top;
        DrawText(dc, copy.text.c_str(), -1, &text,
                 DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        if (copy.style & WS_SYSMENU) {
            RECT box = closeBoxRect(copy);
            FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
            RECT edge = box;
            DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
            DrawText(dc, L"×", 1, &box, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
        }
        SelectObject(dc, old);
        DeleteObject(font);
        r.top = cap.bottom + 1;
    }
    if (copy.menu) PaintMenuBar(hwnd, dc);
    // A client edge frames the client area together with its scroll bars.
    RECT framed = ScrollBarsArea(copy);
    if (copy.exStyle & WS_EX_CLIENTEDGE) {
        InflateRect(&framed, 2, 2);
        DrawEdge(dc, &framed, EDGE_SUNKEN, BF_RECT);
    } else if (copy.exStyle & WS_EX_STATICEDGE) {
        InflateRect(&framed, 1, 1);
        DrawEdge(dc, &framed, BDR_SUNKENOUTER, BF_RECT);
    }
    PaintScrollBars(hwnd, dc);
    ReleaseDC(hwnd, dc);
}

LRESULT hitTest(HWND hwnd, POINT screen) {
    Lock lock(TreeMutex());
    WindowState* s = State(hwnd);
    if (!s) return HTNOWHERE;
    RECT sr = ScreenRect(hwnd);
    POINT p{screen.x - sr.left, screen.y - sr.top};
    RECT whole{0, 0, s->width(), s->height()};
    if (!PtInRect(&whole, p)) return HTNOWHERE;
    if (PtInRect(&s->clientRect, p)) return HTCLIENT;
    if (RECT bar = MenuBarArea(*s); PtInRect(&bar, p)) return HTMENU;
    for (auto [bar, code] : {std::pair{SB_VERT, HTVSCROLL}, std::pair{SB_HORZ, HTHSCROLL}}) {
        RECT r = ScrollBarRect(*s, bar);
        if (PtInRect(&r, p)) return code;
    }
    if (hasCaption(s->style)) {
        RECT cap = captionRect(*s);
        RECT close = closeBoxRect(*s);
        if ((s->style & WS_SYSMENU) && PtInRect(&close, p)) return HTCLOSE;
        if (PtInRect(&cap, p)) return HTCAPTION;
    }
    if (s->style & WS_THICKFRAME) {
        int f = frameWidth(s->style);
        bool left = p.x < f, right = p.x >= s->width() - f, top = p.y < f, bottom = p.y >= s->height() - f;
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

HCURSOR cursorForHit(LRESULT hit) {
    switch (hit) {
        case HTLEFT:
        case HTRIGHT: return LoadCursor(0, IDC_SIZEWE);
        case HTTOP:
        case HTBOTTOM: return LoadCursor(0, IDC_SIZENS);
        case HTTOPLEFT:
        case HTBOTTOMRIGHT: return LoadCursor(0, IDC_SIZENWSE);
        case HTTOPRIGHT:
        case HTBOTTOMLEFT: return LoadCursor(0, IDC_SIZENESW);
        default: return LoadCursor(0, IDC_ARROW);
    }
}

bool hasCloseBox(HWND hwnd) {
    const DWORD style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
    return hasCaption(style) && (style & WS_SYSMENU);
}

// A press on a scroll bar runs its tracking loop; false for other hit codes.
bool trackScrollHit(HWND hwnd, WPARAM hit, LPARAM screen) {
    if (hit != static_cast<WPARAM>(HTVSCROLL) && hit != static_cast<WPARAM>(HTHSCROLL)) return false;
    TrackScrollBar(hwnd, hit == static_cast<WPARAM>(HTVSCROLL) ? SB_VERT : SB_HORZ,
                   POINT{GET_X_LPARAM(screen), GET_Y_LPARAM(screen)});
    return true;
}

// Alt pressed and released alone, F10 pressed and released, or Alt with a character: the menu
// bar of the top-level window takes the keyboard (SC_KEYMENU).
void keyMenu(HWND hwnd, UINT msg, WPARAM key) {
    thread_local WPARAM pending = 0;  // Alt or F10 down with no other key since
    const HWND root = GetAncestor(hwnd, GA_ROOT);
    if (msg == WM_SYSKEYDOWN) {
        pending = key == VK_MENU || key == VK_F10 ? key : 0;
        return;
    }
    if (msg == WM_SYSKEYUP) {
        const bool alone = pending == key;
        pending = 0;
        if (alone) SendMessage(root, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return;
    }
    pending = 0;
    SendMessage(root, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(key));
}

}  // namespace

RECT NonClientInsets(DWORD style, DWORD exStyle) {
    int f = frameWidth(style);
    RECT r{f, f, f, f};
    if (hasCaption(style)) r.top += GetSystemMetrics(SM_CYCAPTION);
    int edge = (exStyle & WS_EX_CLIENTEDGE) ? 2 : (exStyle & WS_EX_STATICEDGE) ? 1 : 0;
    r.left += edge;
    r.top += edge;
    r.right += edge;
    r.bottom += edge;
    if (style & WS_VSCROLL) r.right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) r.bottom += GetSystemMetrics(SM_CYHSCROLL);
    return r;
}

RECT MenuBarArea(const WindowState& s) {
    if (!s.menu || s.isChild()) return RECT{};
    const int f = frameWidth(s.style);
    const int top = f + (hasCaption(s.style) ? GetSystemMetrics(SM_CYCAPTION) : 0);
    return RECT{f, top, s.width() - f, top + GetSystemMetrics(SM_CYMENU)};
}

LRESULT DefaultWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
            RECT rect;
            {
                Lock lock(TreeMutex());
                WindowState* s = State(hwnd);
                if (!s) return FALSE;
                if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) s->text = cs->lpszName;
                rect = s->rect;
            }
            RECT client = rect;
            SendMessage(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
            Lock lock(TreeMutex());
            if (WindowState* s = State(hwnd)) {
                OffsetRect(&client, -rect.left, -rect.top);
                client.right = std::max(client.left, client.right);
                client.bottom = std::max(client.top, client.bottom);
                s->clientRect = client;
            }
            return TRUE;
        }
        case WM_NCCALCSIZE: {
            auto* r = reinterpret_cast<RECT*>(lParam);  // also rgrc[0] of NCCALCSIZE_PARAMS
            Lock lock(TreeMutex());
            WindowState* s = State(hwnd);
            if (!s || !r) return 0;
            RECT in = NonClientInsets(s->style, s->exStyle);
            if (s->menu && !s->isChild()) in.top += GetSystemMetrics(SM_CYMENU);
            r->left += in.left;
            r->top += in.top;
            r->right = std::max(r->left, r->right - in.right);
            r->bottom = std::max(r->top, r->bottom - in.bottom);
            return 0;
        }
        case WM_NCHITTEST: return hitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        case WM_NCPAINT: paintFrame(hwnd); return 0;
        case WM_NCACTIVATE: RedrawWindow(hwnd, nullptr, 0, RDW_FRAME); return TRUE;
        case WM_ERASEBKGND: {
            HBRUSH brush;
            {
                Lock lock(TreeMutex());
                WindowState* s = State(hwnd);
                brush = s ? s->background : 0;
            }
            if (!brush) return 0;
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(static_cast<HDC>(wParam), &r, brush);
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_SETTEXT: {
            bool topLevel;
            std::wstring text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
            {
                Lock lock(TreeMutex());
                WindowState* s = State(hwnd);
                if (!s) return FALSE;
                s->text = text;
                topLevel = !s->isChild();
                if (hasCaption(s->style)) s->ncPaintNeeded = true;
            }
            if (topLevel) {
                Backend().windowTitle(hwnd, text);
                PublishTopLevelWindows();
            }
            return TRUE;
        }
        case WM_GETTEXT: {
            auto* out = reinterpret_cast<LPWSTR>(lParam);
            if (!out || wParam == 0) return 0;
            Lock lock(TreeMutex());
            WindowState* s = State(hwnd);
            if (!s) return 0;
            size_t n = std::min(s->text.size(), static_cast<size_t>(wParam) - 1);
            std::wmemcpy(out, s->text.data(), n);
            out[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH: {
            Lock lock(TreeMutex());
            WindowState* s = State(hwnd);
            return s ? static_cast<LRESULT>(s->text.size()) : 0;
        }
        case WM_CLOSE: DestroyWindow(hwnd); return 0;
        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0) {
                case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); break;
                case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
                case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); break;
                case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
                case SC_KEYMENU: TrackMenuBarByKey(hwnd, static_cast<wchar_t>(lParam)); break;
                default: break;
            }
            return 0;
        case WM_NCLBUTTONDBLCLK:  // on a scroll bar, a second press
            trackScrollHit(hwnd, wParam, lParam);
            return 0;
        case WM_NCLBUTTONDOWN: {
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // Codes of the window's own (a toolkit's caption buttons, pins, tab rows) do nothing
            // here; the close code closes only a window that has a close box.
            if (trackScrollHit(hwnd, wParam, lParam)) return 0;
            if (wParam == HTMENU) {
                TrackMenuBarByMouse(hwnd, at);
            } else if (wParam == HTCLOSE) {
                if (hasCloseBox(hwnd)) PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
            } else if (!IsZoomed(hwnd) && IsMoveSizeHit(static_cast<LRESULT>(wParam))) {
                TrackMoveSize(hwnd, static_cast<LRESULT>(wParam), at);
            }
            return 0;
        }
        case WM_WINDOWPOSCHANGED: {
            auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (!wp) return 0;
            RECT rect, client;
            bool maximized;
            {
                Lock lock(TreeMutex());
                WindowState* s = State(hwnd);
                if (!s) return 0;
                rect = s->rect;
                client = s->clientRect;
                maximized = (s->style & WS_MAXIMIZE) != 0;
            }
            if (!(wp->flags & SWP_NOMOVE))
                SendMessage(hwnd, WM_MOVE, 0,
                            MAKELPARAM(static_cast<WORD>(rect.left + client.left),
                                       static_cast<WORD>(rect.top + client.top)));
            if (!(wp->flags & SWP_NOSIZE) || (wp->flags & SWP_FRAMECHANGED))
                SendMessage(hwnd, WM_SIZE, maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
                            MAKELPARAM(static_cast<WORD>(client.right - client.left),
                                       static_cast<WORD>(client.bottom - client.top)));
            return 0;
        }
        case WM_SETREDRAW: {
            Lock lock(TreeMutex());
            if (WindowState* s = State(hwnd)) s->redrawEnabled = wParam != 0;
            return 0;
        }
        case WM_SETCURSOR: {
            HWND parent = 0;
            HCURSOR classCursor = 0;
            {
                Lock lock(TreeMutex());
                WindowState* s = State(hwnd);
                if (!s) return FALSE;
                if (s->isChild()) parent = s->parent;
                classCursor = s->classCursor;
            }
            if (parent && SendMessage(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
            LRESULT hit = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam)));
            if (hit == HTCLIENT) {
                if (classCursor) SetCursor(classCursor);
                return classCursor ? TRUE : FALSE;
            }
            SetCursor(cursorForHit(hit));
            return TRUE;
        }
        case WM_MOUSEACTIVATE: {
            HWND parent = GetAncestor(hwnd, GA_PARENT);
            if (parent) {
                LRESULT r = SendMessage(parent, WM_MOUSEACTIVATE, wParam, lParam);
                if (r) return r;
            }
            return MA_ACTIVATE;
        }
        case WM_MOUSEWHEEL: {
            HWND parent = GetAncestor(hwnd, GA_PARENT);
            return parent ? SendMessage(parent, msg, wParam, lParam) : 0;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd)) SetFocus(hwnd);
            return 0;
        case WM_CANCELMODE:
            if (GetCapture() == hwnd) ReleaseCapture();
            return 0;
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_SYSCHAR: keyMenu(hwnd, msg, wParam); return 0;
        case WM_GETMINMAXINFO:
        case WM_SHOWWINDOW:
        default: return 0;
    }
}

}  // namespace px::win
