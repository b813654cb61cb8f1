// The pieces of the controls' classic look, drawn with GDI from the system colours at fixed
// sizes: push-button frames, check-box and radio marks (their glyphs, like the controls' arrows,
// from the symbol face's table), greyed text, and the measurements of a font the layouts need.
#pragma once

#include <string_view>

#include "winuser.h"

namespace px::win::controls {

// Fixed metrics of the look (pixels).
constexpr int kCheckBoxSize = 13;  // SM_CXMENUCHECK
constexpr int kRadioSize = 12;
constexpr int kMarkTextGap = 4;        // between a check or radio mark and its text
constexpr int kFocusInset = 4;         // push button: focus rectangle inside the outer edge
constexpr int kArrowButtonWidth = 16;  // combo box button, SM_CXVSCROLL
constexpr int kArrowCell = 14;         // symbol cell of the controls' arrows: 7 pixels at the base
constexpr int kSmallArrowCell = 9;     // up-down halves: 5 pixels at the base
constexpr int kCheckBoxTickCell = kCheckBoxSize - 4;  // the tick inside the sunken edge

void FillSolidRect(HDC dc, const RECT& r, COLORREF colour);
void DrawLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour);

// A push button's frame; shrinks `r` to the face inside it. Default buttons (and focused
// ones) get a black outer frame; pressed ones are drawn flat and sunk.
void DrawPushFrame(HDC dc, RECT& r, bool pressed, bool isDefault);
// The sunken 13 x 13 check box at its top-left corner; grey: pressed or disabled.
void DrawCheckBoxMark(HDC dc, int x, int y, bool checked, bool grey);
// The 12 x 12 radio circle at its top-left corner.
void DrawRadioMark(HDC dc, int x, int y, bool checked, bool grey);

// Text in the DC's colours, or embossed grey when disabled (the classic greyed look).
void DrawControlText(HDC dc, std::wstring_view text, RECT r, UINT format, bool enabled);

// Height of one line of a font (ascent + descent) and a character's average width.
int FontLineHeight(HFONT font);
int TextWidth(HFONT font, std::wstring_view text);

// Selects a font into a DC for the life of the object.
class SelectedFont {
public:
    SelectedFont(HDC dc, HFONT font) : dc_(dc), old_(SelectObject(dc, font)) {}
    ~SelectedFont() { SelectObject(dc_, old_); }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// A memory DC for measuring text in a font.
class MeasureDc {
public:
    explicit MeasureDc(HFONT font) : dc_(CreateCompatibleDC(0)) { SelectObject(dc_, font); }
    ~MeasureDc() { DeleteDC(dc_); }
    MeasureDc(const MeasureDc&) = delete;
    MeasureDc& operator=(const MeasureDc&) = delete;
    HDC Dc() const { return dc_; }

private:
    HDC dc_;
};

}  // namespace px::win::controls
