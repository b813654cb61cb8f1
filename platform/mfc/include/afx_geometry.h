// CPoint, CSize and CRect: POINT, SIZE and RECT with the framework's members and operators.
// They add no data, so a CRect is a RECT wherever one is asked for (LPRECT / LPCRECT), and
// TopLeft()/BottomRight() are the rectangle's own corners, to read or assign. Emptiness,
// containment, intersection and union follow the window layer's rectangle calls (winrect.h):
// a rectangle holds left <= x < right, top <= y < bottom.
#pragma once

#include <utility>

#include "winrect.h"
#include "wintypes.h"

// Point, size and rectangle arithmetic, either in place or by value. The compound operators change
// their object and return it; CRect's binary operators copy the rectangle and run the matching
// compound operator on the copy. The operand's type chooses the operation on a rectangle: a point
// or size moves it, a RECT pointer is read as four margins that grow or shrink it, and a RECT
// reference intersects or unites. Operators whose result type is still incomplete inside the class
// are defined after CRect.
class CSize;
class CRect;

class CPoint : public POINT {
public:
    CPoint() = default;
    CPoint(int initX, int initY) { x = initX, y = initY; }
    CPoint(POINT initPt) : POINT(initPt) {}
    // Implicit, so a size can be given where a CPoint is wanted: cx becomes x and cy becomes y.
    CPoint(SIZE initSize) { x = initSize.cx, y = initSize.cy; }
    // Signed 16-bit coordinates packed as in mouse messages and GetMessagePos.
    CPoint(LPARAM dwPoint) { x = GET_X_LPARAM(dwPoint), y = GET_Y_LPARAM(dwPoint); }

    void Offset(int xOffset, int yOffset) { x += xOffset, y += yOffset; }
    void Offset(POINT point) { Offset(point.x, point.y); }
    void Offset(SIZE size) { Offset(size.cx, size.cy); }
    void SetPoint(int newX, int newY) { x = newX, y = newY; }

    bool operator==(POINT point) const { return x == point.x && y == point.y; }
    CPoint& operator+=(SIZE size) { return Offset(size), *this; }
    CPoint& operator-=(SIZE size) { return Offset(-size.cx, -size.cy), *this; }
    CPoint& operator+=(POINT point) { return Offset(point), *this; }
    CPoint& operator-=(POINT point) { return Offset(-point.x, -point.y), *this; }

    CPoint operator+(SIZE size) const { return CPoint(x + size.cx, y + size.cy); }
    CPoint operator-(SIZE size) const { return CPoint(x - size.cx, y - size.cy); }
    CPoint operator-() const { return CPoint(-x, -y); }
    CPoint operator+(POINT point) const { return CPoint(x + point.x, y + point.y); }
    // The distance between two points is a size: (10, 20) - (4, 5) gives cx 6, cy 15. Subtracting
    // a SIZE instead gives a point.
    inline CSize operator-(POINT point) const;
    inline CRect operator+(const RECT* lpRect) const;
    // The rectangle moved back by this point, despite the order of the operands: (5, 5) - {10, 10,
    // 30, 30} gives {5, 5, 25, 25}.
    inline CRect operator-(const RECT* lpRect) const;
};

class CSize : public SIZE {
public:
    CSize() = default;
    CSize(int initCX, int initCY) { cx = initCX, cy = initCY; }
    CSize(SIZE initSize) : SIZE(initSize) {}
    CSize(POINT initPt) { cx = initPt.x, cy = initPt.y; }
    // cx in the low word, cy in the high word.
    CSize(DWORD dwSize) { cx = static_cast<SHORT>(LOWORD(dwSize)), cy = static_cast<SHORT>(HIWORD(dwSize)); }

    void SetSize(int newCX, int newCY) { cx = newCX, cy = newCY; }

    bool operator==(SIZE size) const { return cx == size.cx && cy == size.cy; }
    CSize& operator+=(SIZE size) { return cx += size.cx, cy += size.cy, *this; }
    CSize& operator-=(SIZE size) { return cx -= size.cx, cy -= size.cy, *this; }

    CSize operator+(SIZE size) const { return CSize(cx + size.cx, cy + size.cy); }
    CSize operator-(SIZE size) const { return CSize(cx - size.cx, cy - size.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    CPoint operator+(POINT point) const { return CPoint(cx + point.x, cy + point.y); }
    // The point is taken from the size, so the order matters: (10, 10) - (3, 4) gives the point
    // (7, 6).
    CPoint operator-(POINT point) const { return CPoint(cx - point.x, cy - point.y); }
    inline CRect operator+(const RECT* lpRect) const;
    inline CRect operator-(const RECT* lpRect) const;
};

class CRect : public RECT {
public:
    CRect() = default;
    CRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    CRect(const RECT& srcRect) : RECT(srcRect) {}
    // Reads through the pointer without a check, so it must not be null.
    CRect(const RECT* lpSrcRect) : RECT(*lpSrcRect) {}
    // The right and bottom edges lie just outside the area: (10, 20) with size 30 x 40 gives {10,
    // 20, 40, 60}.
    CRect(POINT point, SIZE size) : CRect(point.x, point.y, point.x + size.cx, point.y + size.cy) {}
    CRect(POINT topLeft, POINT bottomRight) : CRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y) {}

    // Negative when right is less than left; NormalizeRect first if the edges may be reversed.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // The corners as points of this rectangle: assigning to them moves its edges.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    // The corner casts rely on RECT holding left, top, right, bottom in that order, with the type
    // of POINT's x and y, and on CPoint adding no data or virtual functions.
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    // Integer division drops the half towards zero: edges 1 and 4 give 2, edges -3 and 0 give -1.
    // The sum is formed before halving, so it must fit the coordinate type.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // Swaps whatever the order, unlike NormalizeRect, so a second call undoes the first.
    void SwapLeftRight() { std::swap(left, right); }

    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // Width or height zero or negative.
    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    // All four coordinates zero.
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    BOOL PtInRect(POINT point) const { return ::PtInRect(this, point); }

    void SetRect(int x1, int y1, int x2, int y2) { left = x1, top = y1, right = x2, bottom = y2; }
    void SetRect(POINT topLeft, POINT bottomRight) {
        SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(const RECT* lpSrcRect) { *static_cast<RECT*>(this) = *lpSrcRect; }
    // Compares coordinates exactly: two empty rectangles at different places are not equal.
    BOOL EqualRect(const RECT* lpRect) const { return *this == *lpRect; }

    void InflateRect(int x, int y) { InflateRect(x, y, x, y); }
    void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
    void InflateRect(const RECT* lpRect) {
        InflateRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    }
    // The other InflateRect and DeflateRect overloads end here. Positive amounts push each edge
    // outwards, so {10, 10, 20, 20} inflated by (2, 3) is {8, 7, 22, 23}: the width grows by 4,
    // not 2.
    void InflateRect(int l, int t, int r, int b) { left -= l, top -= t, right += r, bottom += b; }
    // Nothing stops the edges from crossing: {0, 0, 10, 10} deflated by (6, 6) becomes {6, 6, 4,
    // 4}, with width -2.
    void DeflateRect(int x, int y) { InflateRect(-x, -y); }
    void DeflateRect(SIZE size) { InflateRect(-size.cx, -size.cy); }
    void DeflateRect(const RECT* lpRect) {
        InflateRect(-lpRect->left, -lpRect->top, -lpRect->right, -lpRect->bottom);
    }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }

    void OffsetRect(int x, int y) { left += x, right += x, top += y, bottom += y; }
    void OffsetRect(POINT point) { OffsetRect(point.x, point.y); }
    void OffsetRect(SIZE size) { OffsetRect(size.cx, size.cy); }
    // right must be set first, because Width() still needs the old left. Edges 10 and 30 moved to
    // 5 give right 20 + 5 = 25; with left set first, right would stay at 30.
    void MoveToX(int x) { right = Width() + x, left = x; }
    void MoveToY(int y) { bottom = Height() + y, top = y; }
    void MoveToXY(int x, int y) { MoveToX(x), MoveToY(y); }
    void MoveToXY(POINT point) { MoveToXY(point.x, point.y); }
    // Left <= right and top <= bottom, by swapping.
    void NormalizeRect() {
        // Each axis is handled on its own: {30, 5, 10, 20} becomes {10, 5, 30, 20}.
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }

    // FALSE, and an empty rectangle (0, 0, 0, 0), when they do not meet.
    BOOL IntersectRect(const RECT* lpRect1, const RECT* lpRect2) {
        // The :: reaches the window layer's function; the bare name would find this two-argument
        // member.
        return ::IntersectRect(this, lpRect1, lpRect2);
    }
    // Empty rectangles take no part; FALSE when both are empty.
    BOOL UnionRect(const RECT* lpRect1, const RECT* lpRect2) { return ::UnionRect(this, lpRect1, lpRect2); }
    BOOL SubtractRect(const RECT* lpRectSrc1, const RECT* lpRectSrc2) {
        return ::SubtractRect(this, lpRectSrc1, lpRectSrc2);
    }

    bool operator==(const RECT& rect) const {
        return left == rect.left && top == rect.top && right == rect.right && bottom == rect.bottom;
    }
    CRect& operator+=(POINT point) { return OffsetRect(point), *this; }
    CRect& operator+=(SIZE size) { return OffsetRect(size), *this; }
    CRect& operator+=(const RECT* lpRect) { return InflateRect(lpRect), *this; }
    CRect& operator-=(POINT point) { return OffsetRect(-point.x, -point.y), *this; }
    CRect& operator-=(SIZE size) { return OffsetRect(-size.cx, -size.cy), *this; }
    CRect& operator-=(const RECT* lpRect) { return DeflateRect(lpRect), *this; }
    CRect& operator&=(const RECT& rect) {
        // This rectangle is both an operand and the destination, so the copy keeps the left
        // operand intact while the result is written. The BOOL is dropped; test IsRectEmpty()
        // afterwards to learn whether they met.
        const CRect self(*this);
        IntersectRect(&self, &rect);
        return *this;
    }
    CRect& operator|=(const RECT& rect) {
        // Copied for the same reason as in operator&=. As empty rectangles take no part, an empty
        // one can be the starting value when gathering bounds.
        const CRect self(*this);
        UnionRect(&self, &rect);
        return *this;
    }

    CRect operator+(POINT point) const { return CRect(*this) += point; }
    CRect operator-(POINT point) const { return CRect(*this) -= point; }
    CRect operator+(SIZE size) const { return CRect(*this) += size; }
    CRect operator-(SIZE size) const { return CRect(*this) -= size; }
    CRect operator+(const RECT* lpRect) const { return CRect(*this) += lpRect; }
    CRect operator-(const RECT* lpRect) const { return CRect(*this) -= lpRect; }
    CRect operator&(const RECT& rect) const { return CRect(*this) &= rect; }
    CRect operator|(const RECT& rect) const { return CRect(*this) |= rect; }
};

inline CSize CPoint::operator-(POINT point) const { return CSize(x - point.x, y - point.y); }
// The pointer constructor copies *lpRect, and CRect's own operator moves that copy; the caller's
// rectangle is unchanged.
inline CRect CPoint::operator+(const RECT* lpRect) const { return CRect(lpRect) + *this; }
inline CRect CPoint::operator-(const RECT* lpRect) const { return CRect(lpRect) - *this; }
inline CRect CSize::operator+(const RECT* lpRect) const { return CRect(lpRect) + *this; }
inline CRect CSize::operator-(const RECT* lpRect) const { return CRect(lpRect) - *this; }
