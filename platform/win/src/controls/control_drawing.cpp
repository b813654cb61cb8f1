#include "control_drawing.h"

#include <string>

namespace px::win::controls {

void FillSolidRect(HDC dc, const RECT& r, COLORREF colour) {
    COLORREF old = SetBkColor(dc, colour);
    ExtTextOut(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

void DrawLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(DC_PEN));
    COLORREF oldColour = SetDCPenColor(dc, colour);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SetDCPenColor(dc, oldColour);
    SelectObject(dc, oldPen);
}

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
    if (!checked) return;
    // The classic 7 x 7 tick, three pixels thick: down to the third column, then up.
    const COLORREF ink = GetSysColor(grey ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
    const int left = box.left + 1, top = box.top + 1;
    for (int i = 0; i < 7; ++i) {
        int rowTop = i <= 2 ? i + 2 : 6 - i;
        DrawLine(dc, left + i, top + rowTop, left + i, top + rowTop + 3, ink);
    }
}

void DrawRadioMark(HDC dc, int x, int y, bool checked, bool grey) {
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(DC_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(DC_BRUSH));
    SetDCPenColor(dc, GetSysColor(COLOR_BTNSHADOW));
    SetDCBrushColor(dc, GetSysColor(grey ? COLOR_BTNFACE : COLOR_WINDOW));
    Ellipse(dc, x, y, x + kRadioSize, y + kRadioSize);
    if (checked) {
        COLORREF ink = GetSysColor(grey ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
        SetDCPenColor(dc, ink);
        SetDCBrushColor(dc, ink);
        Ellipse(dc, x + 4, y + 4, x + 8, y + 8);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

void DrawArrow(HDC dc, const RECT& cell, Arrow direction, int width, COLORREF colour) {
    const int rows = (width + 1) / 2;
    if (direction == Arrow::kLeft || direction == Arrow::kRight) {
        const int left = cell.left + (cell.right - cell.left - rows) / 2;
        const int top = cell.top + (cell.bottom - cell.top - width) / 2;
        for (int i = 0; i < rows; ++i) {
            const int column = direction == Arrow::kRight ? i : rows - 1 - i;
            DrawLine(dc, left + column, top + i, left + column, top + width - i, colour);
        }
        return;
    }
    const int left = cell.left + (cell.right - cell.left - width) / 2;
    const int top = cell.top + (cell.bottom - cell.top - rows) / 2;
    for (int i = 0; i < rows; ++i) {
        int row = direction == Arrow::kDown ? i : rows - 1 - i;
        DrawLine(dc, left + i, top + row, left + width - i, top + row, colour);
    }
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
    DrawText(dc, s.c_str(), static_cast<int>(s.size()), &shifted, format);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawText(dc, s.c_str(), static_cast<int>(s.size()), &r, format);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

int FontLineHeight(HFONT font) {
    MeasureDc measure(font);
    TEXTMETRIC tm;
    GetTextMetrics(measure.dc(), &tm);
    return tm.tmHeight;
}

int TextWidth(HFONT font, std::wstring_view text) {
    MeasureDc measure(font);
    SIZE size{};
    GetTextExtentPoint32(measure.dc(), text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

}  // namespace px::win::controls
