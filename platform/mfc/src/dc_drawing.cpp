// CDC's composite drawing: images in states (DrawState), the halftone brush and drag frames.
#include <algorithm>

#include "afx_gdi.h"
#include "winuser.h"

namespace {

// Ternary raster operation: the brush where the source is black, the destination where white.
constexpr DWORD kBrushWhereSourceBlack = 0x00B8074A;

// The image's shape as a monochrome bitmap, black where the image draws, white elsewhere.
class Shape {
public:
    Shape(int width, int height) : width_(width), height_(height) {
        dc_.CreateCompatibleDC(nullptr);
        bitmap_.CreateBitmap(width, height, 1, 1, nullptr);
        previous_ = dc_.SelectObject(bitmap_.m_hObject);
        dc_.PatBlt(0, 0, width, height, WHITENESS);
    }
    ~Shape() { dc_.SelectObject(previous_); }
    Shape(const Shape&) = delete;
    Shape& operator=(const Shape&) = delete;

    CDC& Dc() { return dc_; }

    // Draws `colour` (a brush) on `target` through the shape at x, y.
    void Paint(HDC target, int x, int y, HBRUSH brush) {
        const HGDIOBJ oldBrush = ::SelectObject(target, brush);
        const COLORREF oldText = ::SetTextColor(target, RGB(0, 0, 0));
        const COLORREF oldBack = ::SetBkColor(target, RGB(255, 255, 255));
        ::BitBlt(target, x, y, width_, height_, dc_.m_hDC, 0, 0, kBrushWhereSourceBlack);
        ::SetBkColor(target, oldBack);
        ::SetTextColor(target, oldText);
        ::SelectObject(target, oldBrush);
    }

private:
    int width_;
    int height_;
    CDC dc_;
    CBitmap bitmap_;
    HGDIOBJ previous_ = 0;
};

// Draws the image of `render` (given a DC and the drawing position) in the state of nFlags.
template <class Render>
BOOL DrawInState(CDC& dc, CPoint pt, CSize size, UINT nFlags, HBRUSH brush, Render render) {
    if (!(nFlags & (DSS_DISABLED | DSS_MONO))) return render(dc.m_hDC, pt.x, pt.y);
    Shape shape(size.cx, size.cy);
    if (!render(shape.Dc().m_hDC, 0, 0)) return FALSE;
    if (nFlags & DSS_DISABLED) {
        // Embossed: the highlight one pixel down and right, the shadow on top of it.
        shape.Paint(dc.m_hDC, pt.x + 1, pt.y + 1, ::GetSysColorBrush(COLOR_3DHILIGHT));
        shape.Paint(dc.m_hDC, pt.x, pt.y, ::GetSysColorBrush(COLOR_3DSHADOW));
    } else {
        shape.Paint(dc.m_hDC, pt.x, pt.y, brush ? brush : ::GetSysColorBrush(COLOR_WINDOWTEXT));
    }
    return TRUE;
}

}  // namespace

namespace {

BOOL DrawIconState(CDC& dc, CPoint pt, CSize size, HICON hIcon, UINT nFlags, HBRUSH hBrush) {
    if (size.cx <= 0 || size.cy <= 0) {
        ICONINFO info;
        if (!::GetIconInfo(hIcon, &info)) return FALSE;
        BITMAP bm;
        ::GetObject(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm);
        size = CSize(bm.bmWidth, info.hbmColor ? bm.bmHeight : bm.bmHeight / 2);
        if (info.hbmColor) ::DeleteObject(info.hbmColor);
        if (info.hbmMask) ::DeleteObject(info.hbmMask);
    }
    const bool shaped = (nFlags & (DSS_DISABLED | DSS_MONO)) != 0;
    return DrawInState(dc, pt, size, nFlags, hBrush, [&](HDC target, int x, int y) {
        // For the shape, the icon's mask: black where the icon draws.
        return ::DrawIconEx(target, x, y, hIcon, size.cx, size.cy, 0, 0, shaped ? DI_MASK : DI_NORMAL);
    });
}

BOOL DrawBitmapState(CDC& dc, CPoint pt, CSize size, HBITMAP hBitmap, UINT nFlags, HBRUSH hBrush) {
    BITMAP bm;
    if (!::GetObject(hBitmap, sizeof(bm), &bm)) return FALSE;
    if (size.cx <= 0 || size.cy <= 0) size = CSize(bm.bmWidth, bm.bmHeight);
    CDC source;
    source.CreateCompatibleDC(&dc);
    const HGDIOBJ previous = source.SelectObject(static_cast<HGDIOBJ>(hBitmap));
    // For the shape, white pixels count as background (a colour blit into a monochrome bitmap
    // makes the source's background colour white).
    source.SetBkColor(RGB(255, 255, 255));
    const BOOL drawn = DrawInState(dc, pt, size, nFlags, hBrush, [&](HDC target, int x, int y) {
        return ::BitBlt(target, x, y, size.cx, size.cy, source.m_hDC, 0, 0, SRCCOPY);
    });
    source.SelectObject(previous);
    return drawn;
}

}  // namespace

BOOL CDC::DrawState(CPoint pt, CSize size, HANDLE hImage, UINT nFlags, HBRUSH hBrush) {
    const UINT kind = nFlags & 0x000F;
    const bool bitmap = kind == DST_BITMAP || (kind != DST_ICON && ::GetObjectType(hImage) == OBJ_BITMAP);
    nFlags &= ~0x000Fu;
    return bitmap ? DrawBitmapState(*this, pt, size, hImage, nFlags, hBrush)
                  : DrawIconState(*this, pt, size, hImage, nFlags, hBrush);
}

BOOL CDC::DrawState(CPoint pt, CSize size, CBitmap* pBitmap, UINT nFlags, CBrush* pBrush) {
    return pBitmap && DrawState(pt, size, static_cast<HANDLE>(pBitmap->m_hObject), nFlags | DST_BITMAP,
                                pBrush ? static_cast<HBRUSH>(*pBrush) : 0);
}

BOOL CDC::DrawState(CPoint pt, CSize size, LPCTSTR lpszText, UINT nFlags, BOOL bPrefixText, int nTextLen,
                    HBRUSH hBrush) {
    if (!lpszText) return FALSE;
    const int length = nTextLen > 0 ? nTextLen : static_cast<int>(wcslen(lpszText));
    const UINT format = DT_SINGLELINE | DT_LEFT | DT_TOP | DT_NOCLIP | (bPrefixText ? 0 : DT_NOPREFIX);
    if (size.cx <= 0 || size.cy <= 0) size = GetTextExtent(lpszText, length);
    const HGDIOBJ font = ::GetCurrentObject(m_hDC, OBJ_FONT);
    return DrawInState(*this, pt, size, nFlags, hBrush, [&](HDC target, int x, int y) {
        RECT rect{x, y, x + size.cx, y + size.cy};
        if (target == m_hDC) return ::DrawText(target, lpszText, length, &rect, format) != 0;
        // Into the shape: black text in the DC's font.
        const HGDIOBJ previousFont = ::SelectObject(target, font);
        ::SetBkMode(target, TRANSPARENT);
        ::SetTextColor(target, RGB(0, 0, 0));
        const int drawn = ::DrawText(target, lpszText, length, &rect, format);
        ::SelectObject(target, previousFont);
        return drawn != 0;
    });
}

CBrush* CDC::GetHalftoneBrush() {
    // Made once and kept for the process's life (no destruction order to worry about at exit).
    static CBrush* const brush = [] {
        WORD rows[8];
        for (int i = 0; i < 8; ++i) rows[i] = (i & 1) ? 0xAAAA : 0x5555;
        CBitmap pattern;
        pattern.CreateBitmap(8, 8, 1, 1, rows);
        return new CBrush(&pattern);
    }();
    return brush;
}

namespace {

// The frame between `rect` and `rect` deflated by `size`, in device coordinates.
void FrameRegion(CRgn& frame, const CDC& dc, LPCRECT rect, SIZE size) {
    CRect outer(rect);
    dc.LPtoDP(&outer);
    CRect inner = outer;
    inner.DeflateRect(size.cx, size.cy);
    inner.IntersectRect(&inner, &outer);
    CRgn outside;
    CRgn inside;
    outside.CreateRectRgnIndirect(&outer);
    inside.CreateRectRgnIndirect(&inner);
    frame.CreateRectRgn(0, 0, 0, 0);
    frame.CombineRgn(&outside, &inside, RGN_XOR);
}

void InvertThrough(CDC& dc, CRgn& region, CBrush* brush) {
    dc.SelectClipRgn(&region);
    CRect box;
    dc.GetClipBox(&box);
    CBrush* previous = dc.SelectObject(brush);
    dc.PatBlt(box.left, box.top, box.Width(), box.Height(), PATINVERT);
    dc.SelectObject(previous);
    dc.SelectClipRgn(nullptr);
}

}  // namespace

void CDC::DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast, CBrush* pBrush,
                       CBrush* pBrushLast) {
    CBrush* brush = pBrush ? pBrush : GetHalftoneBrush();
    CBrush* brushLast = pBrushLast ? pBrushLast : brush;
    CRgn now;
    CRgn last;
    if (lpRect) FrameRegion(now, *this, lpRect, size);
    if (lpRectLast) FrameRegion(last, *this, lpRectLast, sizeLast);
    if (lpRect && lpRectLast && brush->m_hObject == brushLast->m_hObject) {
        // Inverting twice gives the pixels back: the pixels in both frames stay as they are.
        CRgn changed;
        changed.CreateRectRgn(0, 0, 0, 0);
        changed.CombineRgn(&now, &last, RGN_XOR);
        InvertThrough(*this, changed, brush);
        return;
    }
    if (lpRectLast) InvertThrough(*this, last, brushLast);
    if (lpRect) InvertThrough(*this, now, brush);
}
