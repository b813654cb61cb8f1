// CDC and the DCs of windows.
#include <algorithm>

#include "afx_gdi.h"
#include "afx_wnd.h"
#include "thread_state.h"
#include "winuser.h"

// Wraps GDI device contexts: drawing, selection and coordinate calls pass m_hDC on to the GDI
// function of the same purpose. A CDC deletes the handle it still holds when it is destroyed, so
// borrowed handles must be taken out first. FromHandle wrappers clear theirs through a release
// function, and the paint, client and window DCs hand theirs back in their own destructors.
// Selecting an object or moving an origin returns the previous one, which lets callers restore the
// DC after drawing.
IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CDC::~CDC() {
    // This suits DCs made by CreateCompatibleDC. One obtained from a window has to be released
    // instead, so the derived classes detach it before this destructor runs.
    if (m_hDC) ::DeleteDC(m_hDC);
}

// Gives a CDC for a handle that somebody else owns, taken from the current thread's temporaries.
// Do not keep the pointer for later use. A zero handle gives null.
CDC* CDC::FromHandle(HDC hDC) {
    if (!hDC) return nullptr;
    return px::mfc::CurrentThreadState().temporaries.Get<CDC>(
        hDC,
        [](uint32_t h) {
            auto* dc = new CDC;
            dc->m_hDC = dc->m_hAttribDC = h;
            // The second function clears both handles. As ~CDC skips a zero m_hDC, a wrapper
            // emptied this way leaves the borrowed DC alive.
            return dc;
        },
        [](CDC& dc) { dc.m_hDC = dc.m_hAttribDC = 0; });
}

// Takes over a handle for drawing and attributes alike. It refuses zero, and it refuses a second
// handle while one is held, which would otherwise be lost without being deleted.
BOOL CDC::Attach(HDC hDC) {
    if (!hDC || m_hDC) return FALSE;
    m_hDC = m_hAttribDC = hDC;
    return TRUE;
}

// Clears both members and hands ownership to the caller, who must now delete or release the DC in
// the way it was obtained.
HDC CDC::Detach() {
    const HDC dc = m_hDC;
    m_hDC = m_hAttribDC = 0;
    return dc;
}

BOOL CDC::DeleteDC() {
    if (!m_hDC) return FALSE;
    // Emptying the object first keeps the destructor from deleting the same handle again.
    return ::DeleteDC(Detach());
}

// Makes a memory DC matching pDC, or the screen when pDC is null. It starts with a bitmap of one
// pixel, so select a real one before drawing into it. The object must not hold a DC yet.
BOOL CDC::CreateCompatibleDC(CDC* pDC) {
    const HDC dc = ::CreateCompatibleDC(pDC ? pDC->m_hDC : 0);
    return dc ? Attach(dc) : FALSE;
}

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

// Returns a number that RestoreDC accepts to come back to this state; -1 there means the latest
// save.
int CDC::SaveDC() { return ::SaveDC(m_hDC); }
BOOL CDC::RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }

// ---- selection ----------------------------------------------------------------------------------

CGdiObject* CDC::SelectStockObject(int nIndex) {
    // Stock objects belong to the system and need no deleting. The result wraps the object that
    // was selected before.
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}

// Returns the pen that was in use. Keep it and select it back before the new pen is destroyed, as
// a selected object must not be deleted. A null argument changes nothing and gives null; brushes,
// fonts and bitmaps follow the same pattern.
CPen* CDC::SelectObject(CPen* pPen) {
    return pPen ? CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pPen->m_hObject))) : nullptr;
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
    return pBrush ? CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, pBrush->m_hObject)))
                  : nullptr;
}

CFont* CDC::SelectObject(CFont* pFont) {
    return pFont ? CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, pFont->m_hObject))) : nullptr;
}

// Works for memory DCs only, and a bitmap can be in one DC at a time. The call fails while it is
// selected elsewhere.
CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
    return pBitmap ? CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, pBitmap->m_hObject)))
                   : nullptr;
}

// A region becomes the clipping region. GDI copies it, so there is no previous object to return;
// the result is a code for the region's shape.
int CDC::SelectObject(CRgn* pRgn) { return SelectClipRgn(pRgn); }

CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
    return pObject ? CGdiObject::FromHandle(::SelectObject(m_hDC, pObject->m_hObject)) : nullptr;
}

HGDIOBJ CDC::SelectObject(HGDIOBJ hObject) { return ::SelectObject(m_hDC, hObject); }

// ---- attributes ---------------------------------------------------------------------------------

COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hDC); }
COLORREF CDC::SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hDC); }
int CDC::SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }
COLORREF CDC::SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
UINT CDC::SetTextAlign(UINT nFlags) { return ::SetTextAlign(m_hDC, nFlags); }
// Sets how StretchBlt merges pixels when it shrinks a picture, so call it before the blit.
int CDC::SetStretchBltMode(int nStretchMode) { return ::SetStretchBltMode(m_hDC, nStretchMode); }
int CDC::GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }
COLORREF CDC::GetNearestColor(COLORREF crColor) const { return ::GetNearestColor(m_hDC, crColor); }
DWORD CDC::SetLayout(DWORD) { return 0; }

int CDC::SetMapMode(int nMapMode) { return ::SetMapMode(m_hDC, nMapMode); }
int CDC::GetMapMode() const { return ::GetMapMode(m_hDC); }

CPoint CDC::GetViewportOrg() const {
    CPoint point;
    ::GetViewportOrgEx(m_hDC, &point);
    return point;
}

// The old origin is returned, so a caller can shift drawing for a while and then pass the same
// point back.
CPoint CDC::SetViewportOrg(int x, int y) {
    CPoint previous;
    ::SetViewportOrgEx(m_hDC, x, y, &previous);
    return previous;
}

CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight) {
    CPoint previous;
    ::OffsetViewportOrgEx(m_hDC, nWidth, nHeight, &previous);
    return previous;
}

CPoint CDC::GetWindowOrg() const {
    CPoint point;
    ::GetWindowOrgEx(m_hDC, &point);
    return point;
}

CPoint CDC::SetWindowOrg(int x, int y) {
    CPoint previous;
    ::SetWindowOrgEx(m_hDC, x, y, &previous);
    return previous;
}

CPoint CDC::SetBrushOrg(int x, int y) {
    CPoint previous;
    ::SetBrushOrgEx(m_hDC, x, y, &previous);
    return previous;
}

void CDC::DPtoLP(LPPOINT lpPoints, int nCount) const { ::DPtoLP(m_hDC, lpPoints, nCount); }
void CDC::LPtoDP(LPPOINT lpPoints, int nCount) const { ::LPtoDP(m_hDC, lpPoints, nCount); }

namespace {

// Converts a rectangle by treating its top-left and bottom-right corners as two points. With the
// viewport origin at (10, 20) and one unit per pixel, LPtoDP turns {0, 0, 5, 5} into {10, 20, 15,
// 25}. The corners are not reordered, so a mapping whose y axis points up can leave top greater
// than bottom.
template <class Convert>
void ConvertRect(LPRECT rect, Convert convert) {
    POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    convert(corners);
    *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

}  // namespace

void CDC::DPtoLP(LPRECT lpRect) const {
    ConvertRect(lpRect, [this](POINT* p) { ::DPtoLP(m_hDC, p, 2); });
}

void CDC::LPtoDP(LPRECT lpRect) const {
    ConvertRect(lpRect, [this](POINT* p) { ::LPtoDP(m_hDC, p, 2); });
}

// A point outside the clipping region gives CLR_INVALID.
COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
COLORREF CDC::SetPixel(int x, int y, COLORREF crColor) { return ::SetPixel(m_hDC, x, y, crColor); }

// ---- lines and shapes ---------------------------------------------------------------------------

CPoint CDC::GetCurrentPosition() const {
    CPoint point;
    ::GetCurrentPositionEx(m_hDC, &point);
    return point;
}

CPoint CDC::MoveTo(int x, int y) {
    CPoint previous;
    ::MoveToEx(m_hDC, x, y, &previous);
    return previous;
}

// Draws from the current position up to, but not including, the end point, which then becomes the
// current position. Set the start with MoveTo.
BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
// Outlines with the selected pen and fills with the selected brush. The right and bottom edges are
// exclusive: 0 to 10 covers pixels 0 to 9.
BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
BOOL CDC::Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
    return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3);
}
// The point holds the width and height of the ellipse that rounds the corners, not a position.
BOOL CDC::RoundRect(LPCRECT r, POINT point) {
    return ::RoundRect(m_hDC, r->left, r->top, r->right, r->bottom, point.x, point.y);
}
BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
BOOL CDC::Ellipse(LPCRECT r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
// Joins the last point to the first and fills the inside. Polyline draws the same points open and
// unfilled.
BOOL CDC::Polygon(const POINT* lpPoints, int nCount) { return ::Polygon(m_hDC, lpPoints, nCount); }
BOOL CDC::Polyline(const POINT* lpPoints, int nCount) { return ::Polyline(m_hDC, lpPoints, nCount); }

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush) { ::FillRect(m_hDC, lpRect, pBrush ? *pBrush : 0); }
void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush) { ::FrameRect(m_hDC, lpRect, pBrush ? *pBrush : 0); }
// Inverting twice restores the original pixels, so the same call can remove a highlight.
void CDC::InvertRect(LPCRECT lpRect) { ::InvertRect(m_hDC, lpRect); }
// A missing region or brush returns FALSE before GDI is called.
BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush) { return pRgn && pBrush && ::FillRgn(m_hDC, *pRgn, *pBrush); }
BOOL CDC::FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight) {
    return pRgn && pBrush && ::FrameRgn(m_hDC, *pRgn, *pBrush, nWidth, nHeight);
}

// Fills without creating a brush: text output with no characters but ETO_OPAQUE paints the
// rectangle in the background colour. That colour stays set to clr afterwards, which affects later
// opaque text.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
    ::SetBkColor(m_hDC, clr);
    ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    const RECT rect{x, y, x + cx, y + cy};
    FillSolidRect(&rect, clr);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
               clrTopLeft, clrBottomRight);
}

// Draws a frame one pixel thick inside the given area and leaves the middle alone. Width and
// height are sizes, not the far corner.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    // The top-right and bottom-left corner pixels belong to the bottom-right colour.
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    // For an area at (0, 0) of 10 by 5, the top line covers x 0 to 8 and the left line y 0 to 3.
    // The two lines below take column 9 and row 4 in full.
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, clrBottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, clrBottomRight);
}

// lpRect is writable because the BF_ADJUST flag shrinks it to the area inside the edge.
BOOL CDC::DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags) {
    return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags);
}
// The dotted frame is drawn by inverting, so a second call with the same rectangle removes it.
void CDC::DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }

// ---- blits --------------------------------------------------------------------------------------

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop) {
    // A null source suits raster operations that read no source, such as BLACKNESS. SRCCOPY needs
    // a real one.
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : 0, xSrc, ySrc, dwRop);
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop) {
    return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : 0, xSrc, ySrc, nSrcWidth,
                        nSrcHeight, dwRop);
}

BOOL CDC::TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc,
                         int ySrc, int nSrcWidth, int nSrcHeight, UINT clrTransparent) {
    // Pixels of clrTransparent are left out of the copy. Unlike BitBlt, a source is required, and
    // null gives FALSE.
    return pSrcDC && ::TransparentBlt(m_hDC, xDest, yDest, nDestWidth, nDestHeight, pSrcDC->m_hDC, xSrc, ySrc,
                                      nSrcWidth, nSrcHeight, clrTransparent);
}

BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) {
    return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop);
}

// ---- text ---------------------------------------------------------------------------------------

int CDC::DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
    // An nCount of -1 means the text ends at its terminator. With DT_CALCRECT nothing is drawn and
    // lpRect receives the size needed.
    return ::DrawText(m_hDC, lpszString, nCount, lpRect, nFormat);
}

int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat) {
    // The explicit length avoids a search for the terminator, so embedded null characters do not
    // cut the text short.
    return ::DrawText(m_hDC, str, str.GetLength(), lpRect, nFormat);
}

BOOL CDC::TextOut(int x, int y, LPCTSTR lpszString, int nCount) {
    return ::TextOut(m_hDC, x, y, lpszString, nCount);
}
BOOL CDC::TextOut(int x, int y, const CString& str) { return ::TextOut(m_hDC, x, y, str, str.GetLength()); }

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount,
                     int* lpDxWidths) {
    // lpDxWidths gives the distance from one character to the next. Null uses the font's own
    // spacing.
    return ::ExtTextOut(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
}

// Measures in logical units with the font now selected, so select the drawing font first. Line
// breaks are not taken into account.
CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const {
    CSize size;
    ::GetTextExtentPoint32(m_hDC, lpszString, nCount, &size);
    return size;
}

CSize CDC::GetTextExtent(const CString& str) const { return GetTextExtent(str, str.GetLength()); }
BOOL CDC::GetTextMetrics(TEXTMETRIC* lpMetrics) const { return ::GetTextMetrics(m_hDC, lpMetrics); }

BOOL CDC::DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }

// ---- clipping -----------------------------------------------------------------------------------

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }
int CDC::ExcludeClipRect(LPCRECT r) { return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) {
    return ::IntersectClipRect(m_hDC, x1, y1, x2, y2);
}
int CDC::IntersectClipRect(LPCRECT r) {
    return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom);
}
// Null removes the clipping region. A given region is copied, so the caller may delete it
// afterwards.
int CDC::SelectClipRgn(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, pRgn ? static_cast<HRGN>(*pRgn) : 0); }
int CDC::SelectClipRgn(CRgn* pRgn, int nMode) {
    // nMode says how the region combines with the current one. A null region is accepted only with
    // RGN_COPY, where it removes the clipping.
    return ::ExtSelectClipRgn(m_hDC, pRgn ? static_cast<HRGN>(*pRgn) : 0, nMode);
}
int CDC::GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }

// ---- window DCs ---------------------------------------------------------------------------------

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd) { Attach(::BeginPaint(m_hWnd, &m_ps)); }

// EndPaint needs the same window and PAINTSTRUCT that BeginPaint used, which is why both are
// members. The object should live within one WM_PAINT handler.
CPaintDC::~CPaintDC() {
    ::EndPaint(m_hWnd, &m_ps);
    // EndPaint has already given the DC back, so the handle is dropped before ~CDC could delete
    // it.
    Detach();
}

// A null window gives a DC for the whole screen. The window handle is stored because the release
// has to name the same one.
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : 0) { Attach(::GetDC(m_hWnd)); }

// Detach supplies the handle for the release and empties the object in one step, leaving ~CDC
// nothing to delete.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

// Covers the entire window with its caption and borders, and the origin is the window's corner
// rather than that of the client area.
CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : 0) { Attach(::GetWindowDC(m_hWnd)); }

CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
