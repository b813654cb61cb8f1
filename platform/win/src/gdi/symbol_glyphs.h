// The symbol face ("Marlett"): no such font is installed, so the layer draws the glyphs the
// programs and its own controls use (caption buttons, arrows, the check mark, the radio
// button's parts) as rectangles scaled to the cell, one cell per character, square, as tall as
// the font's em. The controls, menus and scroll bars draw their marks from the same table.
#pragma once

#include <string_view>
#include <vector>

#include "wingdi.h"

namespace px::win {

// The characters of the face the layer draws.
namespace symbol {
constexpr wchar_t kMinimise = L'0';
constexpr wchar_t kMaximise = L'1';
constexpr wchar_t kRestore = L'2';
constexpr wchar_t kArrowLeft = L'3';
constexpr wchar_t kArrowRight = L'4';
constexpr wchar_t kArrowUp = L'5';
constexpr wchar_t kArrowDown = L'6';
constexpr wchar_t kCheck = L'a';
constexpr wchar_t kBullet = L'h';     // a menu item's radio mark: a dot half the cell across
constexpr wchar_t kRadioDot = L'i';   // a checked radio button's dot, a third of the cell
constexpr wchar_t kRadioRing = L'j';  // the radio button's outline, the whole cell
constexpr wchar_t kRadioFace = L'n';  // the disc inside that outline
constexpr wchar_t kClose = L'r';
}  // namespace symbol

bool IsSymbolFace(std::wstring_view face);

// The side of a character cell of a symbol font: the em height of lfHeight (negative: the em;
// positive: the cell, which for this face is the em; 0: the default 12).
int SymbolCellSize(const LOGFONTW& font);

// The rectangles that make up character `c` in a `cell` x `cell` square, relative to its top
// left: "0" minimise, "1" maximise, "2" restore, "r" close, "3" "4" "5" "6" left, right, up and
// down arrows, "a" check mark, "h" bullet, "i" "j" "n" radio dot, outline and face (see symbol::).
// Other characters are blank cells.
std::vector<RECT> SymbolGlyphRects(wchar_t c, int cell);

// Fills glyph `c` of a `cell` x `cell` square centred in `box` (a smaller box cuts it off) with
// `colour`, as text of the face would be drawn, without a font.
void DrawSymbolGlyph(HDC dc, wchar_t c, int cell, const RECT& box, COLORREF colour);

}  // namespace px::win
