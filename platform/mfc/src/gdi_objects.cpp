// CGdiObject and its kinds.
#include "afx_gdi.h"
#include "afx_wnd.h"
#include "thread_state.h"
#include "winuser.h"

// Wraps GDI handles in objects that own them. Each kind makes its handle with the system call of
// the same name and passes it through Hold to Attach, and the base class's destructor deletes it.
// The wrappers from FromHandle take another path, through the framework's temporary objects. An
// object holds one handle at a time, so a second Create needs a DeleteObject or Detach before it.
IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

namespace {

// T only picks the type of the wrapper; whether the handle really is of that kind is not checked
// here.
template <class T>
T* TemporaryObject(HGDIOBJ handle) {
    return px::mfc::Temporary<T, &T::m_hObject>(handle);
}

// Holds `handle` when it was made; FALSE (holding nothing new) when it failed.
BOOL Hold(CGdiObject& object, HGDIOBJ handle) { return handle ? object.Attach(handle) : FALSE; }

}  // namespace

// Whoever needs the handle to outlive the object has to Detach it first.
CGdiObject::~CGdiObject() { DeleteObject(); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) { return TemporaryObject<CGdiObject>(hObject); }

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
    // A held handle is never replaced, as nobody would be left to delete it.
    if (!hObject || m_hObject) return FALSE;
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    const HGDIOBJ handle = m_hObject;
    m_hObject = 0;
    return handle;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    // Detach empties the member before the system call, so the object is free for a new handle
    // even when the deletion fails, and a second call just returns FALSE.
    return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const {
    return ::GetObject(m_hObject, nCount, lpObject);
}
UINT CGdiObject::GetObjectType() const { return ::GetObjectType(m_hObject); }
// Stock objects are held like the others; the system ignores an attempt to delete one, so the
// destructor needs no special case.
BOOL CGdiObject::CreateStockObject(int nIndex) { return Hold(*this, ::GetStockObject(nIndex)); }

// A constructor cannot report failure: m_hObject then stays 0, which is what the caller has to
// test. The brush constructors behave the same way.
CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
CPen* CPen::FromHandle(HPEN hPen) { return TemporaryObject<CPen>(hPen); }
BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    return Hold(*this, ::CreatePen(nPenStyle, nWidth, crColor));
}
BOOL CPen::CreatePenIndirect(LOGPEN* lpLogPen) { return Hold(*this, ::CreatePenIndirect(lpLogPen)); }
int CPen::GetLogPen(LOGPEN* pLogPen) const { return GetObject(sizeof(LOGPEN), pLogPen); }

CBrush::CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
CBrush::CBrush(int nIndex, COLORREF crColor) { CreateHatchBrush(nIndex, crColor); }
CBrush::CBrush(CBitmap* pBitmap) { CreatePatternBrush(pBitmap); }
CBrush* CBrush::FromHandle(HBRUSH hBrush) { return TemporaryObject<CBrush>(hBrush); }
BOOL CBrush::CreateSolidBrush(COLORREF crColor) { return Hold(*this, ::CreateSolidBrush(crColor)); }
BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor) {
    return Hold(*this, ::CreateHatchBrush(nIndex, crColor));
}
BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
    // A missing bitmap gives FALSE without reaching the system call.
    return pBitmap ? Hold(*this, ::CreatePatternBrush(*pBitmap)) : FALSE;
}
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lpLogBrush) {
    return Hold(*this, ::CreateBrushIndirect(lpLogBrush));
}
// The colour is read once, now. The brush is an ordinary solid one that this object may delete,
// and it does not follow later changes of the system colours.
BOOL CBrush::CreateSysColorBrush(int nIndex) { return CreateSolidBrush(::GetSysColor(nIndex)); }
int CBrush::GetLogBrush(LOGBRUSH* pLogBrush) const { return GetObject(sizeof(LOGBRUSH), pLogBrush); }

CFont* CFont::FromHandle(HFONT hFont) { return TemporaryObject<CFont>(hFont); }

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision,
                       BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename) {
    return Hold(*this, ::CreateFont(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline,
                                    cStrikeOut, nCharSet, nOutPrecision, nClipPrecision, nQuality,
                                    nPitchAndFamily, lpszFacename));
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont) {
    return Hold(*this, ::CreateFontIndirect(lpLogFont));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC) {
    LOGFONT logFont;
    logFont.lfCharSet = DEFAULT_CHARSET;
    // The size is in tenths of a point, so 120 means 12 points. It travels in lfHeight, and
    // CreatePointFontIndirect turns it into device units.
    logFont.lfHeight = nPointSize;
    if (lpszFaceName) wcsncpy(logFont.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&logFont, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC) {
    // Without a device context the screen's resolution counts. That context is borrowed and
    // released below, whereas the caller's own is left alone.
    const HDC dc = pDC ? pDC->m_hDC : ::GetDC(0);
    LOGFONT logFont = *lpLogFont;
    // 720 is 72 points to the inch times 10. At 96 pixels per inch, 120 tenths give 96 * 120 / 720
    // = 16, stored as -16; the minus sign asks for the height of the characters instead of the
    // cell.
    logFont.lfHeight = -::MulDiv(::GetDeviceCaps(dc, LOGPIXELSY), lpLogFont->lfHeight, 720);
    if (!pDC) ::ReleaseDC(0, dc);
    return CreateFontIndirect(&logFont);
}

int CFont::GetLogFont(LOGFONT* pLogFont) const { return GetObject(sizeof(LOGFONT), pLogFont); }

CBitmap* CBitmap::FromHandle(HBITMAP hBitmap) { return TemporaryObject<CBitmap>(hBitmap); }
BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits) {
    return Hold(*this, ::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
}
BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
    // The bitmap takes its colour format from what the device context has selected, so a fresh
    // memory context yields a monochrome one.
    return pDC ? Hold(*this, ::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight)) : FALSE;
}
int CBitmap::GetBitmap(BITMAP* pBitMap) const { return GetObject(sizeof(BITMAP), pBitMap); }

CRgn* CRgn::FromHandle(HRGN hRgn) { return TemporaryObject<CRgn>(hRgn); }
BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) {
    return Hold(*this, ::CreateRectRgn(x1, y1, x2, y2));
}
BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect) { return Hold(*this, ::CreateRectRgnIndirect(lpRect)); }
BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2) {
    return Hold(*this, ::CreateEllipticRgn(x1, y1, x2, y2));
}
BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT lpRect) {
    return Hold(*this, ::CreateEllipticRgnIndirect(lpRect));
}
BOOL CRgn::CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3) {
    return Hold(*this, ::CreateRoundRectRgn(x1, y1, x2, y2, x3, y3));
}
BOOL CRgn::CreatePolygonRgn(const POINT* lpPoints, int nCount, int nMode) {
    return Hold(*this, ::CreatePolygonRgn(lpPoints, nCount, nMode));
}
int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode) {
    // The system writes the result into an existing region, so this object must already hold one.
    // A null operand becomes 0, which suits RGN_COPY, as it has no second source. The return value
    // is the kind of region, or ERROR.
    return ::CombineRgn(*this, pRgn1 ? static_cast<HRGN>(*pRgn1) : 0, pRgn2 ? static_cast<HRGN>(*pRgn2) : 0,
                        nCombineMode);
}
// Here too the target must already hold a region, and the source pointer must not be null.
int CRgn::CopyRgn(const CRgn* pRgnSrc) { return ::CombineRgn(*this, *pRgnSrc, 0, RGN_COPY); }
// Reshapes the held region in place, keeping the handle, where CreateRectRgn would make a new one.
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn(*this, x1, y1, x2, y2); }
void CRgn::SetRectRgn(LPCRECT lpRect) {
    ::SetRectRgn(*this, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}
int CRgn::OffsetRgn(int x, int y) { return ::OffsetRgn(*this, x, y); }
int CRgn::OffsetRgn(POINT point) { return ::OffsetRgn(*this, point.x, point.y); }
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
BOOL CRgn::PtInRegion(POINT point) const { return ::PtInRegion(*this, point.x, point.y); }
BOOL CRgn::RectInRegion(LPCRECT lpRect) const { return ::RectInRegion(*this, lpRect); }
// A null region counts as different.
BOOL CRgn::EqualRgn(const CRgn* pRgn) const { return pRgn && ::EqualRgn(*this, *pRgn); }
int CRgn::GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox(*this, lpRect); }
