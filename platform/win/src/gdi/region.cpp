/*
 * Turns shapes into lists of half-open rectangles and does set arithmetic on them. Round and
 * polygonal shapes are first cut into one span list per pixel row; FromRows stacks those rows and
 * hands them to FromRects, which sweeps over rectangles in whatever order they come. FromRects and
 * Combine both emit their result through AppendBand from top to bottom, and that is where equal
 * neighbouring bands become one. The queries and the equality test do no sorting of their own:
 * they depend on the order and merging that the builders leave in rects_.
 */
#include "region.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace px::win {
namespace {

// Half-open like RECT: `left` is covered and `right` is the first column after the span.
struct Span {
    LONG left;
    LONG right;
};
using Spans = std::vector<Span>;

// Rejects empty and inverted rectangles alike, so a stored rectangle has a positive width and
// height when it is built.
bool ValidRect(const RECT& r) { return r.left < r.right && r.top < r.bottom; }

bool Inside(RegionOp op, bool a, bool b) {
    switch (op) {
        case RegionOp::kAnd: return a && b;
        case RegionOp::kOr: return a || b;
        case RegionOp::kXor: return a != b;
        case RegionOp::kDiff: return a && !b;
    }
    return false;
}

// The spans of one band of each side combined, in one sweep over their edges (both sorted left
// to right and not overlapping): O(spans of both).
void CombineSpans(const RECT* a, size_t na, const RECT* b, size_t nb, RegionOp op, Spans& out) {
    out.clear();
    // Stands in for the next edge of a side that has run out, so the other side's edges win the
    // min below.
    constexpr LONG kEnd = std::numeric_limits<LONG>::max();
    size_t i = 0, j = 0;
    bool inA = false, inB = false, on = false;
    LONG start = 0;
    // Each step goes to the nearest edge of either side and flips the side it belongs to. With
    // kDiff, [0,4) less [2,6) turns on at 0 and off at 2, giving [0,2); the edges at 4 and 6
    // change nothing.
    while (i < na || j < nb) {
        const LONG xa = i < na ? (inA ? a[i].right : a[i].left) : kEnd;
        const LONG xb = j < nb ? (inB ? b[j].right : b[j].left) : kEnd;
        const LONG x = std::min(xa, xb);
        // Both sides are tested, not one or the other: edges at the same x must flip together, or
        // a false change would show between them. [0,4) or [4,8) therefore stays on across 4 and
        // gives [0,8).
        if (xa == x) {
            // A span is used up only after its right edge; at the left edge the index stays, so
            // that `right` is read next.
            if (inA) ++i;
            inA = !inA;
        }
        if (xb == x) {
            if (inB) ++j;
            inB = !inB;
        }
        const bool now = Inside(op, inA, inB);
        if (now == on) continue;
        on = now;
        if (now) {
            start = x;
        } else if (!out.empty() && out.back().right == start) {
            out.back().right = x;  // touching spans are one
        } else {
            out.push_back({start, x});
        }
    }
}

// The end of the band (the run of rectangles with one top) that starts at `i`.
size_t BandEnd(const std::vector<RECT>& rects, size_t i) {
    size_t j = i + 1;
    while (j < rects.size() && rects[j].top == rects[i].top) ++j;
    return j;
}

// Appends one band of spans (anything with `left` and `right`), merging it into the previous
// band when that one ends at `top` with the same spans.
template <typename S>
void AppendBand(std::vector<RECT>& rects, size_t& lastBandStart, LONG top, LONG bottom, const S* spans,
                size_t n) {
    // An empty slab leaves lastBandStart alone. The gap it makes is noticed later, because the
    // previous band's bottom no longer equals the next top.
    if (n == 0) return;
    // The last band runs from lastBandStart to the end of the list, so bands must be appended from
    // top to bottom with the same counter throughout. On an empty list this is 0, which differs
    // from n and keeps the next test from reading rects[0].
    const size_t prevCount = rects.size() - lastBandStart;
    if (prevCount == n && rects[lastBandStart].bottom == top &&
        std::equal(spans, spans + n, rects.begin() + static_cast<ptrdiff_t>(lastBandStart),
                   [](const S& s, const RECT& p) { return p.left == s.left && p.right == s.right; })) {
        // The band grows downwards in place: rows 0..1 and 1..2 with the same spans become one
        // band 0..2.
        for (size_t i = lastBandStart; i < rects.size(); ++i) rects[i].bottom = bottom;
        return;
    }
    lastBandStart = rects.size();
    for (size_t i = 0; i < n; ++i) rects.push_back(RECT{spans[i].left, top, spans[i].right, bottom});
}

void AppendBand(std::vector<RECT>& rects, size_t& lastBandStart, LONG top, LONG bottom, const Spans& spans) {
    AppendBand(rects, lastBandStart, top, bottom, spans.data(), spans.size());
}

// Builds a region from one span list per row, starting at row `top`.
Region FromRows(LONG top, const std::vector<Spans>& rows) {
    std::vector<RECT> rects;
    size_t lastBandStart = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        LONG y = top + static_cast<LONG>(i);
        AppendBand(rects, lastBandStart, y, y + 1, rows[i]);
    }
    // The rows already form bands here; FromRects also joins touching spans within a row and wraps
    // the list as a Region.
    return Region::FromRects(rects);
}

}  // namespace

// An empty or inverted rectangle gives an empty region; its corners are not swapped here.
Region::Region(const RECT& r) {
    if (ValidRect(r)) rects_.push_back(r);
}

// Input may overlap, repeat or come in any order. {0,0,10,10} with {5,5,15,15} has the edges 0, 5,
// 10 and 15, and so gives the spans [0,10), [0,15) and [5,15) in three bands.
Region Region::FromRects(const std::vector<RECT>& rects) {
    // One sweep from top to bottom over the rectangles' edges; each slab between two edges
    // gets the merged spans of the rectangles that cover it.
    std::vector<RECT> sorted;
    std::vector<LONG> ys;
    for (const RECT& r : rects) {
        if (!ValidRect(r)) continue;
        sorted.push_back(r);
        ys.push_back(r.top);
        ys.push_back(r.bottom);
    }
    std::sort(sorted.begin(), sorted.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
    std::sort(ys.begin(), ys.end());
    // Repeated edges would make slabs of no height.
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    Region out;
    size_t lastBandStart = 0, next = 0;
    std::vector<RECT> active;
    Spans spans;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        const LONG y = ys[k];
        // Ended rectangles go before new ones come in, since a bottom equal to y no longer covers
        // the slab that starts there.
        std::erase_if(active, [y](const RECT& r) { return r.bottom <= y; });
        // Testing for equality is enough: every top is also in ys, so `next` cannot be left
        // behind.
        for (; next < sorted.size() && sorted[next].top == y; ++next) active.push_back(sorted[next]);
        // The span merge below looks only at the last span, which works only from left to right.
        std::sort(active.begin(), active.end(), [](const RECT& a, const RECT& b) { return a.left < b.left; });
        spans.clear();
        for (const RECT& r : active) {
            // `>=` joins touching spans as well as overlapping ones; the max keeps a wide span
            // from being cut short by a narrower one inside it.
            if (!spans.empty() && spans.back().right >= r.left)
                spans.back().right = std::max(spans.back().right, r.right);
            else
                spans.push_back({r.left, r.right});
        }
        AppendBand(out.rects_, lastBandStart, y, ys[k + 1], spans);
    }
    return out;
}

Region Region::Ellipse(int left, int top, int right, int bottom) {
    // An ellipse is a rounded rectangle whose corners take up the whole box. Reversed corners give
    // negative sizes here, which RoundRect makes positive.
    return RoundRect(left, top, right, bottom, right - left, bottom - top);
}

Region Region::RoundRect(int left, int top, int right, int bottom, int ew, int eh) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (right - left <= 0 || bottom - top <= 0) return {};
    // Corners no larger than the box keep the top and bottom curves from overlapping.
    ew = std::clamp(std::abs(ew), 0, right - left);
    eh = std::clamp(std::abs(eh), 0, bottom - top);
    // Below 2 the radius is under one pixel, so the corners stay square.
    if (ew < 2 || eh < 2) return Region(RECT{left, top, right, bottom});
    // Corner ellipse radii; every row is tested at its centre line.
    double rx = ew / 2.0, ry = eh / 2.0;
    std::vector<Spans> rows;
    for (int y = top; y < bottom; ++y) {
        double yc = y + 0.5;
        double dy = 0;
        if (yc < top + ry)
            dy = top + ry - yc;
        else if (yc > bottom - ry)
            dy = yc - (bottom - ry);
        // The inset is how far the curve lies from the side at this row. For a 4x4 ellipse, row 0
        // has dy 1.5 and t 0.75, so the inset is about 0.68, rounds to 1 and leaves [1,3); row 1
        // has about 0.06 and keeps [0,4).
        double inset = 0;
        if (dy > 0) {
            double t = dy / ry;
            inset = rx - rx * std::sqrt(std::max(0.0, 1.0 - t * t));
        }
        LONG l = left + static_cast<LONG>(std::lround(inset));
        LONG r = right - static_cast<LONG>(std::lround(inset));
        // An empty row is still pushed, because FromRows takes a row's y from its index.
        rows.push_back(l < r ? Spans{{l, r}} : Spans{});
    }
    return FromRows(top, rows);
}

Region Region::Polygon(const POINT* pts, int count, int fillMode) {
    if (!pts || count < 3) return {};
    LONG minY = pts[0].y, maxY = pts[0].y;
    for (int i = 1; i < count; ++i) {
        minY = std::min(minY, pts[i].y);
        maxY = std::max(maxY, pts[i].y);
    }
    std::vector<Spans> rows;
    for (LONG y = minY; y < maxY; ++y) {
        // Vertices have whole coordinates, so a centre line at y + 0.5 never passes through one
        // and each edge is either crossed or missed.
        double yc = y + 0.5;
        std::vector<std::pair<double, int>> crossings;  // x, winding direction
        for (int i = 0; i < count; ++i) {
            const POINT& a = pts[i];
            const POINT& b = pts[(i + 1) % count];
            if (a.y == b.y) continue;
            bool up = a.y < b.y;
            double y0 = up ? a.y : b.y, y1 = up ? b.y : a.y;
            if (yc < y0 || yc >= y1) continue;
            double x = a.x + (yc - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y);
            crossings.push_back({x, up ? 1 : -1});
        }
        // Going from left to right, each neighbouring pair of crossings bounds a stretch that is
        // wholly inside or outside.
        std::sort(crossings.begin(), crossings.end());
        Spans spans;
        int winding = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].second;
            // Alternate fills every second stretch. Winding fills while the directions crossed so
            // far do not cancel out, so an overlap drawn twice in the same direction stays filled.
            bool in = fillMode == 2 ? winding != 0 : (i % 2 == 0);
            if (!in) continue;
            // A pixel is inside when its centre is.
            LONG l = static_cast<LONG>(std::ceil(crossings[i].first - 0.5));
            LONG r = static_cast<LONG>(std::ceil(crossings[i + 1].first - 0.5));
            if (l >= r) continue;
            if (!spans.empty() && spans.back().right >= l)
                spans.back().right = std::max(spans.back().right, r);
            else
                spans.push_back({l, r});
        }
        rows.push_back(spans);
    }
    return FromRows(minY, rows);
}

Region Region::Combine(const Region& a, const Region& b, RegionOp op) {
    // Both sides band by band from the top: each slab where neither side changes is one band
    // of the result, so the cost is that of the two lists, not of their product.
    const std::vector<RECT>& ra = a.rects_;
    const std::vector<RECT>& rb = b.rects_;
    // Sides apart from top to bottom: nothing to merge.
    if (ra.empty() || rb.empty() || ra.front().top >= rb.back().bottom ||
        rb.front().top >= ra.back().bottom) {
        // And and Diff are settled here. Or and Xor of two non-empty sides go on to the sweep,
        // since bands that touch with the same spans still have to merge.
        switch (op) {
            case RegionOp::kAnd: return {};
            case RegionOp::kDiff: return a;
            default:
                if (ra.empty()) return b;
                if (rb.empty()) return a;
        }
    }
    // The result is built apart from both inputs, so `a` and `b` may be the same region.
    Region out;
    out.rects_.reserve(ra.size() + rb.size() + 2);
    size_t lastBandStart = 0, ia = 0, ib = 0;
    constexpr LONG kEnd = std::numeric_limits<LONG>::max();
    LONG y = std::min(ra.empty() ? kEnd : ra.front().top, rb.empty() ? kEnd : rb.front().top);
    Spans spans;
    // For the Or of {0,0,10,10} and {5,5,15,15}, the slabs are 0..5 from `a` alone, 5..10 combined
    // to [0,15), and 10..15 from `b` alone.
    while (ia < ra.size() || ib < rb.size()) {
        if ((op == RegionOp::kAnd && (ia == ra.size() || ib == rb.size())) ||
            (op == RegionOp::kDiff && ia == ra.size()))
            break;  // nothing more can come of it
        const size_t ea = ia < ra.size() ? BandEnd(ra, ia) : ia, eb = ib < rb.size() ? BandEnd(rb, ib) : ib;
        const LONG ta = ia < ra.size() ? ra[ia].top : kEnd, tb = ib < rb.size() ? rb[ib].top : kEnd;
        const bool inA = ta <= y, inB = tb <= y;
        if (!inA && !inB) {
            // Both sides are between bands, so the sweep jumps over the gap to the next top.
            y = std::min(ta, tb);
            continue;
        }
        // A slab ends where a current band ends or where the other side's next band begins,
        // whichever comes first.
        const LONG next = std::min(inA ? ra[ia].bottom : ta, inB ? rb[ib].bottom : tb);
        // Where one side alone has a band, it is the result (or nothing) as it stands.
        if (inA && inB) {
            CombineSpans(&ra[ia], ea - ia, &rb[ib], eb - ib, op, spans);
            AppendBand(out.rects_, lastBandStart, y, next, spans);
        } else if (inA && op != RegionOp::kAnd) {
            AppendBand(out.rects_, lastBandStart, y, next, &ra[ia], ea - ia);
        } else if (inB && (op == RegionOp::kOr || op == RegionOp::kXor)) {
            AppendBand(out.rects_, lastBandStart, y, next, &rb[ib], eb - ib);
        }
        y = next;
        // A band is left only when its bottom is reached; until then the same band serves several
        // slabs.
        if (inA && ra[ia].bottom == y) ia = ea;
        if (inB && rb[ib].bottom == y) ib = eb;
    }
    return out;
}

RECT Region::Bounds() const {
    if (rects_.empty()) return RECT{};
    // The first rectangle has the smallest top, so the loop leaves `top` alone.
    RECT b = rects_.front();
    for (const RECT& r : rects_) {
        b.left = std::min(b.left, r.left);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

bool Region::Contains(int x, int y) const {
    for (const RECT& r : rects_) {
        // Tops never decrease along the list, so no later rectangle can reach y.
        if (r.top > y) break;
        if (y < r.bottom && x >= r.left && x < r.right) return true;
    }
    return false;
}

bool Region::Intersects(const RECT& q) const {
    if (!ValidRect(q)) return false;
    for (const RECT& r : rects_) {
        // The edges are half-open, so a rectangle that only touches `q` does not count.
        if (r.top >= q.bottom) break;
        if (r.bottom > q.top && r.left < q.right && r.right > q.left) return true;
    }
    return false;
}

// Moving every rectangle by the same amount keeps order and merging intact, so nothing is rebuilt.
void Region::Offset(int dx, int dy) {
    for (RECT& r : rects_) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

// Comparing entry by entry is a comparison of areas only because the list form is unique for an
// area.
bool Region::operator==(const Region& o) const {
    if (rects_.size() != o.rects_.size()) return false;
    for (size_t i = 0; i < rects_.size(); ++i) {
        const RECT& a = rects_[i];
        const RECT& b = o.rects_[i];
        if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom) return false;
    }
    return true;
}

}  // namespace px::win
