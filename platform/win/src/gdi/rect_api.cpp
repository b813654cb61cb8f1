/*
 * Rectangle arithmetic on plain structs, plus a rounded multiply and divide, with no state kept
 * between calls. Rectangles are half-open: the left and top edges belong to them, the right and
 * bottom ones do not. A null pointer gives FALSE, except in IsRectEmpty, which counts it as empty.
 * The calls that combine rectangles rest on that test and write all zeros when nothing is left.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "winrect.h"

BOOL SetRect(LPRECT r, int l, int t, int rt, int b) {
    if (!r) return FALSE;
    *r = RECT{l, t, rt, b};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT dst, const RECT* src) {
    if (!dst || !src) return FALSE;
    *dst = *src;
    return TRUE;
}

// Negative amounts shrink, and the edges may cross: 0 to 4 with dx = -3 becomes 3 to 1, which
// IsRectEmpty then reports as empty.
BOOL InflateRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}

BOOL OffsetRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }

// Compares coordinates only, so two empty rectangles at different places are not equal.
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL PtInRect(const RECT* r, POINT pt) {
    return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}

BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    // Rectangles that merely touch do not intersect: 0 to 10 and 10 to 20 give left = right = 10.
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    if (IsRectEmpty(a) && IsRectEmpty(b)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    // An empty rectangle adds nothing, so its position must not stretch the union.
    if (IsRectEmpty(a)) {
        *dst = *b;
        return TRUE;
    }
    if (IsRectEmpty(b)) {
        *dst = *a;
        return TRUE;
    }
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return TRUE;
}

// The result is a rectangle only when b covers a whole side strip of a; otherwise a itself.
BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    // Working on a copy lets dst be the same rectangle as a or b.
    RECT r = *a;
    RECT i;
    if (IntersectRect(&i, a, b)) {
        // Taking 5 to 20 off 0 to 10 at full height leaves 0 to 5. A strip in the middle touches
        // neither side and changes nothing; a b that covers all of a leaves an empty result.
        if (i.top == r.top && i.bottom == r.bottom) {
            if (i.left == r.left)
                r.left = i.right;
            else if (i.right == r.right)
                r.right = i.left;
        } else if (i.left == r.left && i.right == r.right) {
            if (i.top == r.top)
                r.top = i.bottom;
            else if (i.bottom == r.bottom)
                r.bottom = i.top;
        }
    }
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    // The product of two 32-bit numbers always fits in 64 bits, so only the quotient can be out of
    // range.
    int64_t product = static_cast<int64_t>(number) * numerator;
    // Rounds half away from zero, as the Windows call does.
    int64_t half = std::llabs(static_cast<long long>(denominator)) / 2;
    // Works on magnitudes and puts the sign back: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5 * 1 / 2
    // gives -3.
    int64_t q = (product >= 0) == (denominator > 0)
                    ? (std::llabs(product) + half) / std::llabs(static_cast<long long>(denominator))
                    : -((std::llabs(product) + half) / std::llabs(static_cast<long long>(denominator)));
    // An overflow returns -1 like a zero denominator, so callers cannot tell either from a true
    // result of -1.
    if (q > INT32_MAX || q < INT32_MIN) return -1;
    return static_cast<int>(q);
}
