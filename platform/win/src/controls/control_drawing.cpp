/*
 * Draws the frames, marks and text that controls share, in system colours, and measures text for
 * their layout. The drawing functions work on the caller's DC, while the measuring ones take a
 * font and use a DC of their own.
 */
#include "control_drawing.h"

#include <string>

#include "gdi/symbol_glyphs.h"

namespace px::win::controls {

void FillSolidRect(HDC dc, const RECT& r, COLORREF colour) {
    COLORREF old = SetBkColor(dc, colour);
    // With no text, ETO_OPAQUE just fills the rectangle with the background colour, so no brush
    // has to be made and deleted.
    ExtTextOut(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

void DrawLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(DC_PEN));
    COLORREF oldColour = SetDCPenColor(dc, colour);
    MoveToEx(dc, x1, y1, nullptr);
    // LineTo leaves out the end point: from x 0 to x 5 it paints pixels 0 to 4.
    LineTo(dc, x2, y2);
    SetDCPenColor(dc, oldColour);
    SelectObject(dc, oldPen);
}

// Shrinks r to the area left for the content. A default button of 75 by 23 at the origin loses 1
// pixel a side to the frame and 2 to the raised edge, leaving 3,3 to 72,20.
void DrawPushFrame(HDC dc, RECT& r, bool pressed, bool isDefault) {
    if (isDefault || pressed) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    if (pressed) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        InflateRect(&r, -1, -1);
    } else {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    }
}

void DrawCheckBoxMark(HDC dc, int x, int y, bool checked, bool grey) {
    RECT box{x, y, x + kCheckBoxSize, y + kCheckBoxSize};
    DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillSolidRect(dc, box, GetSysColor(grey ? COLOR_BTNFACE : COLOR_WINDOW));
    if (checked)
        DrawSymbolGlyph(dc, symbol::kCheck, kCheckBoxTickCell, box,
                        GetSysColor(grey ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
}

void DrawRadioMark(HDC dc, int x, int y, bool checked, bool grey) {
    const RECT box{x, y, x + kRadioSize, y + kRadioSize};
    // Drawn from the back forwards: the face, then the ring, then the dot, each over the one
    // before.
    DrawSymbolGlyph(dc, symbol::kRadioFace, kRadioSize, box,
                    GetSysColor(grey ? COLOR_BTNFACE : COLOR_WINDOW));
    DrawSymbolGlyph(dc, symbol::kRadioRing, kRadioSize, box, GetSysColor(COLOR_BTNSHADOW));
    if (checked)
        DrawSymbolGlyph(dc, symbol::kRadioDot, kRadioSize, box,
                        GetSysColor(grey ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
}

void DrawControlText(HDC dc, std::wstring_view text, RECT r, UINT format, bool enabled) {
    const std::wstring s(text);
    if (enabled) {
        DrawText(dc, s.c_str(), static_cast<int>(s.size()), &r, format);
        return;
    }
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    RECT shifted = r;
    OffsetRect(&shifted, 1, 1);
    // The light copy, one pixel down and right, goes first so that the grey text lies over it and
    // looks engraved.
    DrawText(dc, s.c_str(), static_cast<int>(s.size()), &shifted, format);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawText(dc, s.c_str(), static_cast<int>(s.size()), &r, format);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

int FontLineHeight(HFONT font) {
    MeasureDc measure(font);
    TEXTMETRIC tm;
    GetTextMetrics(measure.Dc(), &tm);
    return tm.tmHeight;
}

int TextWidth(HFONT font, std::wstring_view text) {
    MeasureDc measure(font);
    SIZE size{};
    // The length is passed because a view need not be terminated; if measuring fails, the zeroed
    // size gives width 0.
    GetTextExtentPoint32(measure.Dc(), text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

}  // namespace px::win::controls
