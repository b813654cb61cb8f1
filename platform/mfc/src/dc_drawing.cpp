// CDC's composite drawing: images in states (DrawState), the halftone brush and drag frames.
#include <algorithm>

#include "afx_drag_traces.h"
#include "afx_gdi.h"
#include "winuser.h"

// Draws images and text in a given state, hands out one shared checkerboard brush, and shows drag
// outlines by inverting pixels. The DrawState forms replace the low four bits of the flags with
// the kind of image or text they settle on, then call the system function. DrawDragRect turns each
// rectangle into a frame-shaped region and paints through it as a clip, so a second identical call
// takes the frame off again. Each of its calls is also noted in a per-thread trace, which restarts
// when a frame is drawn with none to erase.
BOOL CDC::DrawState(CPoint pt, CSize size, HANDLE hImage, UINT nFlags, HBRUSH hBrush) {
    UINT kind = nFlags & 0x000F;
    if (kind != DST_BITMAP && kind != DST_ICON)
        kind = ::GetObjectType(hImage) == OBJ_BITMAP ? DST_BITMAP : DST_ICON;
    return ::DrawState(m_hDC, hBrush, nullptr, static_cast<LPARAM>(hImage), 0, pt.x, pt.y, size.cx, size.cy,
                       (nFlags & ~0x000Fu) | kind);
}

BOOL CDC::DrawState(CPoint pt, CSize size, CBitmap* pBitmap, UINT nFlags, CBrush* pBrush) {
    // Stray kind bits do no harm: DST_ICON (3) combined with DST_BITMAP (4) gives 7, which is
    // neither kind, so the handle overload asks GetObjectType and still arrives at a bitmap.
    return pBitmap && DrawState(pt, size, static_cast<HANDLE>(pBitmap->m_hObject), nFlags | DST_BITMAP,
                                pBrush ? static_cast<HBRUSH>(*pBrush) : 0);
}

BOOL CDC::DrawState(CPoint pt, CSize size, LPCTSTR lpszText, UINT nFlags, BOOL bPrefixText, int nTextLen,
                    HBRUSH hBrush) {
    // A length of 0 makes the system measure the terminated string itself, so negative lengths are
    // turned into 0 too.
    return lpszText && ::DrawState(m_hDC, hBrush, nullptr, reinterpret_cast<LPARAM>(lpszText),
                                   static_cast<WPARAM>(nTextLen > 0 ? nTextLen : 0), pt.x, pt.y, size.cx,
                                   size.cy, (nFlags & ~0x000Fu) | (bPrefixText ? DST_PREFIXTEXT : DST_TEXT));
}

CBrush* CDC::GetHalftoneBrush() {
    // Made once and kept for the process's life (no destruction order to worry about at exit).
    static CBrush* const brush = [] {
        WORD rows[8];
        // Neighbouring rows are shifted by one pixel, which gives the checkerboard. Each row takes
        // a whole WORD although only 8 pixels are used, since bitmap rows are WORD-aligned.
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
    // Clip regions are in device units, so the rectangle is converted first; `size` is not, and
    // stays a thickness in device pixels.
    dc.LPtoDP(&outer);
    CRect inner = outer;
    inner.DeflateRect(size.cx, size.cy);
    // A frame thicker than the rectangle leaves no hole: a width of 10 deflated by 6 runs from 6
    // to 4, the intersection is empty, and the whole rectangle becomes frame.
    inner.IntersectRect(&inner, &outer);
    CRgn outside;
    CRgn inside;
    outside.CreateRectRgnIndirect(&outer);
    inside.CreateRectRgnIndirect(&inner);
    // CombineRgn needs a destination region that already exists.
    frame.CreateRectRgn(0, 0, 0, 0);
    frame.CombineRgn(&outside, &inside, RGN_XOR);
}

// PATINVERT XORs the brush into the pixels, so the same region and brush applied twice restore
// them. The device context is left with no clip region selected.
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

namespace px::mfc {
namespace {

std::vector<DragRectCall>& RectTrace() {
    thread_local std::vector<DragRectCall> trace;
    return trace;
}

void Trace(LPCRECT rect, SIZE size, LPCRECT last, SIZE sizeLast) {
    DragRectCall call;
    if (rect) call.drawn = DragFeedbackFrame{CRect(rect), CSize(size)};
    if (last) call.erased = DragFeedbackFrame{CRect(last), CSize(sizeLast)};
    if (rect && !last) RectTrace().clear();
    RectTrace().push_back(call);
}

}  // namespace

const std::vector<DragRectCall>& DragRectTrace() { return RectTrace(); }

}  // namespace px::mfc

void CDC::DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast, CBrush* pBrush,
                       CBrush* pBrushLast) {
    px::mfc::Trace(lpRect, size, lpRectLast, sizeLast);
    CBrush* brush = pBrush ? pBrush : GetHalftoneBrush();
    // Without a brush of its own the old frame is taken to have been drawn with the current one,
    // not with the halftone brush.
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
    // With different brushes the shared pixels do not cancel out, so the old frame is removed with
    // its own brush and the new one drawn separately. This path also serves the first call of a
    // drag (nothing to erase) and the last (nothing to draw).
    if (lpRectLast) InvertThrough(*this, last, brushLast);
    if (lpRect) InvertThrough(*this, now, brush);
}
