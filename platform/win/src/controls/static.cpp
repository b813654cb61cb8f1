/*
 * Paints a control whose type bits choose between text, a picture, a plain shape and drawing by
 * the parent. Images arrive by message or from the window's name at creation, and all go through
 * SetImage, which stores the handle, fits the window and asks for a repaint. OnPaint then branches
 * on the type, after giving a video presenter the first chance. Image handles are held but never
 * deleted here.
 */
#include "static.h"

#include <utility>

#include "control_drawing.h"
#include "win_video_target.h"

namespace px::win::controls {

// The bits under SS_TYPEMASK hold one number and not separate flags, so types are listed one by
// one and compared whole. The last entry joins flags that combine freely.
const StyleSupport Static::kStyles{
    SS_TYPEMASK,
    {SS_LEFT, SS_CENTER, SS_RIGHT, SS_ICON, SS_BLACKRECT, SS_GRAYRECT, SS_WHITERECT, SS_BLACKFRAME,
     SS_GRAYFRAME, SS_WHITEFRAME, SS_SIMPLE, SS_LEFTNOWORDWRAP, SS_OWNERDRAW, SS_BITMAP, SS_ETCHEDHORZ,
     SS_ETCHEDVERT, SS_ETCHEDFRAME},
    SS_NOPREFIX | SS_NOTIFY | SS_CENTERIMAGE | SS_SUNKEN | SS_ENDELLIPSIS};

namespace {

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info;
    if (!bitmap || !GetObject(bitmap, sizeof info, &info)) return SIZE{};
    return SIZE{info.bmWidth, info.bmHeight};
}

// GetIconInfo hands out new copies of both bitmaps, which must be deleted here or each call would
// leak them. Without a colour bitmap the mask is measured: 32 by 64 means an icon of 32 by 32. A
// null or unreadable icon gives 0 by 0.
SIZE IconSize(HICON icon) {
    ICONINFO info;
    if (!icon || !GetIconInfo(icon, &info)) return SIZE{};
    SIZE size = info.hbmColor ? BitmapSize(info.hbmColor) : BitmapSize(info.hbmMask);
    if (!info.hbmColor) size.cy /= 2;  // a monochrome icon's mask holds both of its halves
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return size;
}

}  // namespace

std::optional<LRESULT> Static::OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_NCCREATE:
            // A sunken static is a static edge around its client area.
            if (Style() & SS_SUNKEN)
                SetWindowLong(Hwnd(), GWL_EXSTYLE, GetWindowLong(Hwnd(), GWL_EXSTYLE) | WS_EX_STATICEDGE);
            // Returning no result lets the normal handling of the message go on.
            return std::nullopt;
        case WM_CREATE: {
            // An icon static made with a name (a dialog template's ICON line) shows that icon of
            // the creating module.
            const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
            // IS_INTRESOURCE must be tested first: a resource number is not a pointer, and reading
            // its first character would fault. An empty name, or an icon that fails to load,
            // leaves the control without a picture.
            if (Kind() == SS_ICON && cs->lpszName && (IS_INTRESOURCE(cs->lpszName) || cs->lpszName[0]))
                if (HICON icon = LoadIcon(cs->hInstance, cs->lpszName)) SetImage(IMAGE_ICON, icon);
            return std::nullopt;
        }
        case STM_SETICON: return static_cast<LRESULT>(SetImage(IMAGE_ICON, static_cast<HANDLE>(wParam)));
        case STM_GETICON: return icon_;
        case STM_SETIMAGE:
            // Other types are turned away here because SetImage takes everything that is not
            // IMAGE_ICON for a bitmap.
            if (wParam != IMAGE_ICON && wParam != IMAGE_BITMAP) return 0;
            return static_cast<LRESULT>(SetImage(static_cast<UINT>(wParam), static_cast<HANDLE>(lParam)));
        case STM_GETIMAGE: return wParam == IMAGE_ICON ? icon_ : wParam == IMAGE_BITMAP ? bitmap_ : 0;
        default: return std::nullopt;
    }
}

// The replaced handle goes back to the caller undeleted. The repaint is requested separately,
// because a new picture of the same size, or a centred one, does not resize the window.
HANDLE Static::SetImage(UINT type, HANDLE image) {
    HANDLE previous;
    if (type == IMAGE_ICON) {
        previous = std::exchange(icon_, image);
    } else {
        previous = std::exchange(bitmap_, image);
    }
    FitToImage();
    Invalidate();
    return previous;
}

// Icon and bitmap statics take the size of their picture, unless they centre it.
void Static::FitToImage() {
    if (Style() & SS_CENTERIMAGE) return;
    SIZE size{};
    if (Kind() == SS_ICON)
        size = IconSize(icon_);
    else if (Kind() == SS_BITMAP)
        size = BitmapSize(bitmap_);
    else
        return;
    // Without a picture the window keeps its present size and does not collapse to nothing.
    if (size.cx <= 0 || size.cy <= 0) return;
    RECT window, client;
    GetWindowRect(Hwnd(), &window);
    GetClientRect(Hwnd(), &client);
    // What the borders add, so that the client area and not the whole window matches the picture.
    // A window 102 wide with a client area of 100 has a frame of 2, and an icon 32 wide makes it
    // 34.
    const int frameX = (window.right - window.left) - client.right;
    const int frameY = (window.bottom - window.top) - client.bottom;
    SetWindowPos(Hwnd(), 0, 0, 0, size.cx + frameX, size.cy + frameY,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Clears the window's video target while its handle is still valid.
void Static::OnDestroy() { SetVideoTarget(Hwnd(), nullptr, nullptr); }

LRESULT Static::OnNcHitTest(LPARAM lParam) {
    if (!(Style() & SS_NOTIFY)) return HTTRANSPARENT;
    return Default(WM_NCHITTEST, 0, lParam);
}

void Static::OnLButtonDown(POINT, WPARAM) {
    // Checked again here, since a mouse message sent straight to the window does not pass through
    // the hit test.
    if (Style() & SS_NOTIFY) NotifyCommand(STN_CLICKED);
}

void Static::OnLButtonDblClk(POINT, WPARAM) {
    if (Style() & SS_NOTIFY) NotifyCommand(STN_DBLCLK);
}

// Shapes and owner-drawn statics return before ControlColours, so the parent is asked for colours
// only when text or a picture is to be drawn.
void Static::OnPaint(HDC dc) {
    // A video target's client area shows its presenter's picture.
    if (PresentVideoTargetAgain(Hwnd())) return;
    const RECT client = ClientRect();
    switch (Kind()) {
        case SS_OWNERDRAW: DrawByParent(ODT_STATIC, 0, dc); return;
        case SS_BLACKRECT: FillSolidRect(dc, client, GetSysColor(COLOR_WINDOWFRAME)); return;
        case SS_GRAYRECT: FillSolidRect(dc, client, GetSysColor(COLOR_BTNSHADOW)); return;
        case SS_WHITERECT: FillSolidRect(dc, client, GetSysColor(COLOR_WINDOW)); return;
        case SS_BLACKFRAME: FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
        case SS_GRAYFRAME: FrameRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW)); return;
        case SS_WHITEFRAME: FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOW)); return;
        case SS_ETCHEDHORZ:
        case SS_ETCHEDVERT:
        case SS_ETCHEDFRAME: {
            RECT r = client;
            // The two line types draw a single side of the client area, its top or its left,
            // whatever the control's other dimension is.
            const UINT sides = Kind() == SS_ETCHEDHORZ ? BF_TOP : Kind() == SS_ETCHEDVERT ? BF_LEFT : BF_RECT;
            DrawEdge(dc, &r, EDGE_ETCHED, sides);
            return;
        }
        default: break;
    }
    // Asked for before any drawing, so that text colours the parent sets on the DC are in effect
    // for PaintText.
    HBRUSH background = ControlColours(WM_CTLCOLORSTATIC, dc, COLOR_BTNFACE);
    if (Kind() == SS_ICON || Kind() == SS_BITMAP)
        PaintImage(dc, background);
    else
        PaintText(dc, background);
}

void Static::PaintText(HDC dc, HBRUSH background) {
    const RECT client = ClientRect();
    FillRect(dc, &client, background);
    const DWORD style = Style();
    UINT format = DT_EXPANDTABS;
    switch (Kind()) {
        case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
        case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
        case SS_SIMPLE: format |= DT_SINGLELINE; break;
        // Neither wrapped nor a single line: line breaks in the text still count, but long lines
        // run on.
        case SS_LEFTNOWORDWRAP: break;
        default: format |= DT_WORDBREAK; break;
    }
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    // DT_VCENTER works only together with DT_SINGLELINE, so wrapping is taken out again. SS_CENTER
    // with SS_CENTERIMAGE ends up as one line centred both ways.
    if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    if (style & SS_ENDELLIPSIS) format = (format & ~DT_WORDBREAK) | DT_END_ELLIPSIS;
    DrawControlText(dc, Text(), client, format, Enabled());
}

void Static::PaintImage(HDC dc, HBRUSH background) {
    const RECT client = ClientRect();
    FillRect(dc, &client, background);
    const bool centre = (Style() & SS_CENTERIMAGE) != 0;
    const SIZE size = Kind() == SS_ICON ? IconSize(icon_) : BitmapSize(bitmap_);
    // A picture larger than the client area gets a negative offset: 100 in 60 starts at -20, which
    // crops both sides equally.
    const int x = centre ? (client.right - size.cx) / 2 : 0;
    const int y = centre ? (client.bottom - size.cy) / 2 : 0;
    if (Kind() == SS_ICON) {
        if (icon_) DrawIconEx(dc, x, y, icon_, size.cx, size.cy, 0, 0, DI_NORMAL);
        return;
    }
    if (!bitmap_) return;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap_);
    BitBlt(dc, x, y, size.cx, size.cy, source, 0, 0, SRCCOPY);
    // The bitmap must leave the DC before that is deleted. It stays owned outside and can be
    // selected into only one DC at a time.
    SelectObject(source, old);
    DeleteDC(source);
}

}  // namespace px::win::controls
