// The symbol face ("Marlett"): no such font is installed, so the layer draws the glyphs the
// programs and its own controls use (caption buttons, arrows, the check mark) as rectangles
// scaled to the cell, one cell per character, square, as tall as the font's em.
#pragma once

#include <string_view>
#include <vector>

#include "wingdi.h"

namespace px::win {

bool IsSymbolFace(std::wstring_view face);

// The side of a character cell of a symbol font: the em height of lfHeight (negative: the em;
// positive: the cell, which for this face is the em; 0: the default 12).
int SymbolCellSize(const LOGFONTW& font);

// The rectangles that make up character `c` in a `cell` x `cell` square, relative to its top
// left: "0" minimise, "1" maximise, "2" restore, "r" close, "3" "4" "5" "6" left, right, up and
// down arrows, "a" check mark. Other characters are blank cells.
std::vector<RECT> SymbolGlyphRects(wchar_t c, int cell);

}  // namespace px::win
