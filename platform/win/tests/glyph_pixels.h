// Checks that a control drew a mark from the symbol-glyph table: the pixels of a glyph cell in a
// window, layer by layer, against the table's rectangles for that cell.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "gdi/symbol_glyphs.h"
#include "px_ui_testing/pixel_checks.h"

namespace px::win::test {

struct GlyphLayer {
    wchar_t glyph;
    COLORREF colour;
};

// Compares the `cell` x `cell` square at `origin` (window coordinates) with the layers painted in
// order over `background`; empty when every pixel matches, else the first that does not.
inline std::string GlyphCellMismatch(HWND window, POINT origin, int cell,
                                     const std::vector<GlyphLayer>& layers, COLORREF background) {
    std::vector<COLORREF> expected(static_cast<size_t>(cell) * cell, background);
    for (const GlyphLayer& layer : layers)
        for (const RECT& r : SymbolGlyphRects(layer.glyph, cell))
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    expected[static_cast<size_t>(y) * cell + x] = layer.colour;
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
            const COLORREF want = expected[static_cast<size_t>(y) * cell + x];
            const COLORREF got = px::ui_testing::WindowPixel(window, origin.x + x, origin.y + y);
            if (got == want) continue;
            std::ostringstream out;
            out << "at (" << x << ", " << y << ") of the cell: " << std::hex << got << ", expected " << want;
            return out.str();
        }
    return {};
}

}  // namespace px::win::test
