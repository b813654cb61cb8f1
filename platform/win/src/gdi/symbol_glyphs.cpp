#include "symbol_glyphs.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <utility>

namespace px::win {
namespace {

struct Cell {
    int size;
    int margin;  // blank border around a glyph
    int stroke;  // thickness of frames' title bars and of the close cross

    explicit Cell(int s) : size(s), margin(std::max(1, s / 5)), stroke(std::max(2, (s + 4) / 8)) {}
    int Inner() const { return size - 2 * margin; }
};

// A window frame with a title bar `stroke` thick.
void Frame(std::vector<RECT>& out, int left, int top, int right, int bottom, int stroke) {
    out.push_back({left, top, right, top + stroke});
    out.push_back({left, bottom - 1, right, bottom});
    out.push_back({left, top, left + 1, bottom});
    out.push_back({right - 1, top, right, bottom});
}

// A filled triangle pointing (dx, dy), its base the odd width nearest half the cell.
void Arrow(std::vector<RECT>& out, const Cell& c, int dx, int dy) {
    const int base = (c.size / 2) | 1, rows = (base + 1) / 2;
    const int along = (c.size - rows) / 2, across = (c.size - base) / 2;
    for (int i = 0; i < rows; ++i) {
        // Row i counted from the tip: 2i + 1 long.
        const int at = along + ((dx + dy) < 0 ? i : rows - 1 - i);
        const int from = across + rows - 1 - i, to = across + rows + i;
        if (dx != 0)
            out.push_back({at, from, at + 1, to});
        else
            out.push_back({from, at, to, at + 1});
    }
}

// Two strokes crossing from corner to corner of the inner square.
void Cross(std::vector<RECT>& out, const Cell& c) {
    const int rows = c.Inner() - (c.stroke - 1);
    for (int i = 0; i < rows; ++i) {
        const int y = c.margin + i + (c.stroke - 1) / 2;
        out.push_back({c.margin + i, y, c.margin + i + c.stroke, y + 1});
        out.push_back({c.size - c.margin - i - c.stroke, y, c.size - c.margin - i, y + 1});
    }
}

// A tick: down to its lowest column a third of the way across, then up to the top right.
void Tick(std::vector<RECT>& out, const Cell& c) {
    const int width = c.Inner(), low = (width - 1) / 3, thickness = std::max(2, c.size / 4);
    const int top = (c.size - (width - 1 - low + thickness)) / 2;
    for (int i = 0; i < width; ++i) {
        const int rowTop = i <= low ? width - 1 - low - (low - i) : width - 1 - i;
        out.push_back({c.margin + i, top + rowTop, c.margin + i + 1, top + rowTop + thickness});
    }
}

// The row `y` of a disc `diameter` across: its pixels whose centres lie inside the circle, as
// [from, to); empty when y is outside.
std::pair<int, int> DiscRow(int diameter, int y) {
    if (y < 0 || y >= diameter) return {0, 0};
    const double radius = diameter / 2.0, dy = y + 0.5 - radius;
    const double half = std::sqrt(std::max(0.0, radius * radius - dy * dy));
    return {static_cast<int>(std::lround(radius - half)), static_cast<int>(std::lround(radius + half))};
}

// A filled disc `diameter` across centred in the cell.
void Disc(std::vector<RECT>& out, int cell, int diameter) {
    const int at = (cell - diameter) / 2;
    for (int y = 0; y < diameter; ++y) {
        const auto [from, to] = DiscRow(diameter, y);
        if (to > from) out.push_back({at + from, at + y, at + to, at + y + 1});
    }
}

// The outline of the disc filling the cell, one pixel wide: the disc less the one inside it.
void Ring(std::vector<RECT>& out, int cell) {
    for (int y = 0; y < cell; ++y) {
        const auto [from, to] = DiscRow(cell, y);
        const auto [innerFrom, innerTo] = DiscRow(cell - 2, y - 1);
        if (innerTo <= innerFrom) {
            if (to > from) out.push_back({from, y, to, y + 1});
            continue;
        }
        out.push_back({from, y, innerFrom + 1, y + 1});
        out.push_back({innerTo + 1, y, to, y + 1});
    }
}

}  // namespace

bool IsSymbolFace(std::wstring_view face) {
    constexpr std::wstring_view kFace = L"marlett";
    return face.size() == kFace.size() &&
           std::equal(face.begin(), face.end(), kFace.begin(), [](wchar_t a, wchar_t b) {
               return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(a))) == b;
           });
}

int SymbolCellSize(const LOGFONTW& font) {
    if (font.lfHeight == 0) return 12;
    return std::min(std::abs(font.lfHeight), 1000);
}

std::vector<RECT> SymbolGlyphRects(wchar_t ch, int cell) {
    const Cell c(cell);
    const int m = c.margin, far = cell - m;
    std::vector<RECT> out;
    switch (ch) {
        case symbol::kMinimise: out.push_back({m, far - c.stroke, m + c.Inner() * 2 / 3, far}); break;
        case symbol::kMaximise: Frame(out, m, m, far, far, c.stroke); break;
        case symbol::kRestore: {
            const int shift = c.Inner() / 3;
            out.push_back({m + shift, m, far, m + c.stroke});  // the window behind, above and right
            out.push_back({far - 1, m, far, far - shift});
            out.push_back({m + shift, m, m + shift + 1, m + shift});
            out.push_back({far - shift, far - shift - 1, far, far - shift});
            Frame(out, m, m + shift, far - shift, far, c.stroke);
            break;
        }
        case symbol::kArrowLeft: Arrow(out, c, -1, 0); break;
        case symbol::kArrowRight: Arrow(out, c, 1, 0); break;
        case symbol::kArrowUp: Arrow(out, c, 0, -1); break;
        case symbol::kArrowDown: Arrow(out, c, 0, 1); break;
        case symbol::kCheck: Tick(out, c); break;
        case symbol::kBullet: Disc(out, cell, cell / 2); break;
        case symbol::kRadioDot: Disc(out, cell, cell / 3); break;
        case symbol::kRadioRing: Ring(out, cell); break;
        case symbol::kRadioFace: Disc(out, cell, cell); break;
        case symbol::kClose: Cross(out, c); break;
        default: break;
    }
    return out;
}

void DrawSymbolGlyph(HDC dc, wchar_t c, int cell, const RECT& box, COLORREF colour) {
    const int left = box.left + (box.right - box.left - cell) / 2,
              top = box.top + (box.bottom - box.top - cell) / 2;
    HBRUSH brush = CreateSolidBrush(colour);
    for (RECT r : SymbolGlyphRects(c, cell)) {
        OffsetRect(&r, left, top);
        IntersectRect(&r, &r, &box);
        FillRect(dc, &r, brush);
    }
    DeleteObject(brush);
}

}  // namespace px::win
