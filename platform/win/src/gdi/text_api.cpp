// TextOut, ExtTextOut, DrawText and text measurement.
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

#include "raster.h"
#include "text_layout.h"

using namespace px::win;

namespace {

// A negative count means zero-terminated text, which DrawText accepts; TextOut and the extent
// functions turn negative counts away first. Null gives an empty view whatever the count. The view
// borrows the caller's buffer, so DrawText copies it before editing.
std::wstring_view TextOf(LPCWSTR text, int count) {
    if (!text) return {};
    if (count < 0) return std::wstring_view(text);
    return std::wstring_view(text, static_cast<size_t>(count));
}

void SetColour(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Draws one layout with its reference point at logical (x, y), honouring the DC's text
// alignment, background mode and the font's escapement. Returns the text's advance.
int DrawLayout(DeviceContext& dc, FontObject& font, const TextLayout& layout, int x, int y,
               const RECT* clipTo) {
    const DcState& s = dc.State();
    const FontMetrics& m = GetFontMetrics(font);
    int w = layout.Width(), h = layout.Height();
    double ox = 0, oy = 0;
    // TA_CENTER contains the TA_RIGHT bit, so the field is masked and compared as a whole;
    // TA_BASELINE and TA_BOTTOM are related in the same way. With w = 40, TA_CENTER gives ox = -20
    // and TA_RIGHT gives -40.
    switch (s.textAlign & TA_CENTER) {
        case TA_CENTER: ox = -w / 2; break;
        case TA_RIGHT: ox = -w; break;
        default: break;
    }
    switch (s.textAlign & TA_BASELINE) {
        case TA_BOTTOM: oy = -h; break;
        case TA_BASELINE: oy = -m.ascent; break;
        default: break;
    }
    CairoDraw draw(dc);
    // The advance is returned even when nothing is painted, so TextOut still moves the current
    // position.
    if (draw.empty()) return w;
    cairo_t* cr = draw.Cr();
    // The clip is set before the translation and rotation, so its rectangle stays upright and in
    // logical coordinates while the text turns.
    if (clipTo) {
        cairo_rectangle(cr, clipTo->left, clipTo->top, clipTo->right - clipTo->left,
                        clipTo->bottom - clipTo->top);
        cairo_clip(cr);
    }
    cairo_translate(cr, x, y);
    int escapement = font.logfont.lfEscapement;
    // lfEscapement is in tenths of a degree, so 900 becomes -pi/2 and the text runs upwards.
    // Rotating after the translation turns the text about its reference point, and ox and oy then
    // count along the turned axes.
    if (escapement % 3600 != 0) cairo_rotate(cr, -escapement * M_PI / 1800.0);  // counter-clockwise on screen
    if (s.bkMode == OPAQUE) {
        SetColour(cr, s.bkColor);
        cairo_rectangle(cr, ox, oy, w, h);
        cairo_fill(cr);
    }
    SetColour(cr, s.textColor);
    layout.Draw(cr, ox, oy);
    int reach = std::max(w, h) + 2;
    if (escapement % 3600 != 0)
        draw.Touched(RECT{x - reach, y - reach, x + reach, y + reach});
    else
        draw.Touched(RECT{x + static_cast<int>(ox) - 2, y + static_cast<int>(oy),
                          x + static_cast<int>(ox) + w + 2, y + static_cast<int>(oy) + h});
    return w;
}

// Removes '&' prefixes: "&&" stands for '&', "&x" underlines x. Returns the underlined index.
int StripPrefixes(std::wstring& text) {
    std::wstring out;
    int underline = -1;
    // A lone '&' at the end is dropped. With several prefixes the last one wins, and the index
    // counts characters of the stripped text: "&File && E&xit" becomes "File & Exit" with index 8,
    // the x.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != L'&') underline = static_cast<int>(out.size());
        } else if (text[i] == L'&') {
            continue;
        }
        out.push_back(text[i]);
    }
    text = std::move(out);
    return underline;
}

}  // namespace

BOOL TextOut(HDC hdc, int x, int y, LPCWSTR text, int c) {
    auto dc = GetDC_(hdc);
    if (!dc || !text || c < 0) return FALSE;
    auto font = dc->State().font;
    const TextLayout layout = TextLayout::Shaped(font, TextOf(text, c));
    DcState& s = dc->State();
    // With TA_UPDATECP the caller's x and y are ignored: the text starts at the DC's current
    // position, which afterwards moves by the advance, to the left for TA_RIGHT.
    if (s.textAlign & TA_UPDATECP) {
        x = s.curPos.x;
        y = s.curPos.y;
    }
    int advance = DrawLayout(*dc, *font, layout, x, y, nullptr);
    if (s.textAlign & TA_UPDATECP) s.curPos.x += (s.textAlign & TA_CENTER) == TA_RIGHT ? -advance : advance;
    return TRUE;
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR text, UINT c, const INT*) {
    auto dc = GetDC_(hdc);
    if (!dc) return FALSE;
    // This comes before the empty-text return, so a call without text still fills the rectangle.
    if ((options & ETO_OPAQUE) && lprect) FillSolid(*dc, *lprect, dc->State().bkColor);
    if (!text || c == 0) return TRUE;
    auto font = dc->State().font;
    const TextLayout layout = TextLayout::Shaped(font, TextOf(text, static_cast<int>(c)));
    DrawLayout(*dc, *font, layout, x, y, (options & ETO_CLIPPED) ? lprect : nullptr);
    return TRUE;
}

BOOL GetTextExtentPoint32(HDC hdc, LPCWSTR text, int c, LPSIZE psz) {
    auto dc = GetDC_(hdc);
    if (!dc || !psz || (!text && c > 0) || c < 0) return FALSE;
    auto font = dc->State().font;
    const FontMetrics& m = GetFontMetrics(*font);
    // Empty text has no width but keeps the font's line height, and a null pointer is accepted for
    // it.
    psz->cx = c == 0 ? 0 : TextLayout::Shaped(font, TextOf(text, c)).Width();
    psz->cy = m.ascent + m.descent;
    return TRUE;
}

BOOL GetTextExtentExPoint(HDC hdc, LPCWSTR text, int c, int nMaxExtent, int* lpnFit, int* lpnDx,
                          LPSIZE lpSize) {
    auto dc = GetDC_(hdc);
    if (!dc || !lpSize || (!text && c > 0) || c < 0) return FALSE;
    auto font = dc->State().font;
    const FontMetrics& m = GetFontMetrics(*font);
    lpSize->cy = m.ascent + m.descent;
    lpSize->cx = 0;
    if (lpnFit) *lpnFit = 0;
    if (c == 0) return TRUE;
    const TextLayout layout(*font, TextOf(text, c));
    const std::vector<int> edges = layout.CharacterEdges();
    lpSize->cx = edges.back();
    bool fits = true;
    // edges starts with 0, so character i ends at edges[i]. With edges 0, 7, 14, 20 and nMaxExtent
    // 15, lpnDx gets 7, 14, 20, the fit count is 2 and cx is 20: widths cover the whole text, not
    // just the part that fits. Once an edge is too far, fits stays false.
    for (size_t i = 1; i < edges.size(); ++i) {
        if (lpnDx) lpnDx[i - 1] = edges[i];
        fits = fits && edges[i] <= nMaxExtent;
        if (lpnFit && fits) *lpnFit = static_cast<int>(i);
    }
    return TRUE;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRICW* tm) {
    auto dc = GetDC_(hdc);
    if (!dc || !tm) return FALSE;
    auto font = dc->State().font;
    const FontMetrics& m = GetFontMetrics(*font);
    *tm = TEXTMETRICW{};
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmHeight = m.ascent + m.descent;
    // A height of 16 with an em of 12 gives 4; the floor covers fonts whose ascent and descent add
    // up to less than the em.
    tm->tmInternalLeading = std::max(0, tm->tmHeight - m.emHeight);
    tm->tmAveCharWidth = m.aveCharWidth;
    tm->tmMaxCharWidth = m.maxCharWidth;
    tm->tmWeight = font->logfont.lfWeight ? font->logfont.lfWeight : FW_NORMAL;
    tm->tmItalic = font->logfont.lfItalic;
    tm->tmUnderlined = font->logfont.lfUnderline;
    tm->tmStruckOut = font->logfont.lfStrikeOut;
    tm->tmPitchAndFamily = font->logfont.lfPitchAndFamily;
    tm->tmCharSet = font->logfont.lfCharSet;
    return TRUE;
}

int DrawText(HDC hdc, LPCWSTR text, int cchText, LPRECT lprc, UINT format) {
    auto dc = GetDC_(hdc);
    if (!dc || !lprc || (!text && cchText != 0)) return 0;
    std::wstring str(TextOf(text, cchText));
    int underline = -1;
    if (!(format & DT_NOPREFIX)) {
        // Prefixes are stripped even with DT_HIDEPREFIX, which merely drops the underline. The
        // replacements below swap one character for one, so the index stays right.
        underline = StripPrefixes(str);
        if (format & DT_HIDEPREFIX) underline = -1;
    }
    if (format & DT_SINGLELINE)
        for (wchar_t& ch : str)
            if (ch == L'\r' || ch == L'\n') ch = L' ';
    if (!(format & DT_EXPANDTABS))
        for (wchar_t& ch : str)
            if (ch == L'\t') ch = L' ';
    auto font = dc->State().font;
    const RECT r = *lprc;
    const int boxWidth = r.right - r.left;
    const bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
    // Text fitted to its box is shaped for that box; the rest is the same every time.
    TextLayout layout = wrap || (format & DT_END_ELLIPSIS) ? TextLayout(*font, str, underline)
                                                           : TextLayout::Shaped(font, str, underline);
    // Wrapping takes precedence over the ellipsis. Both change how the text is broken, so they are
    // set before the width and height are read.
    if (wrap)
        layout.SetWrapWidth(boxWidth);
    else if (format & DT_END_ELLIPSIS)
        layout.SetEllipsizeWidth(boxWidth);
    if (wrap)
        layout.SetAlignment((format & DT_CENTER)  ? PANGO_ALIGN_CENTER
                            : (format & DT_RIGHT) ? PANGO_ALIGN_RIGHT
                                                  : PANGO_ALIGN_LEFT);
    const int w = layout.Width(), h = layout.Height();

    if (format & DT_CALCRECT) {
        lprc->right = lprc->left + w;
        lprc->bottom = lprc->top + h;
        return h;
    }

    int x = r.left, y = r.top;
    // Wrapped lines are aligned by Pango within boxWidth, so x stays at the left edge; shifting it
    // here as well would move them twice.
    if (!wrap) {
        if (format & DT_CENTER)
            x = r.left + (boxWidth - w) / 2;
        else if (format & DT_RIGHT)
            x = r.right - w;
    }
    // Vertical placement applies to single-line text. In a box 30 high, text 16 high with
    // DT_VCENTER starts 7 down, and the function returns 23.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = r.top + (r.bottom - r.top - h) / 2;
        else if (format & DT_BOTTOM)
            y = r.bottom - h;
    }
    // DrawLayout applies the DC's text alignment, but x and y are already the top-left corner
    // here, so the alignment is made neutral for the call and then put back.
    UINT savedAlign = std::exchange(dc->State().textAlign, TA_LEFT | TA_TOP);
    DrawLayout(*dc, *font, layout, x, y, (format & DT_NOCLIP) ? nullptr : &r);
    dc->State().textAlign = savedAlign;
    // The height of the text; for text moved down, measured from the rectangle's top.
    return (format & (DT_VCENTER | DT_BOTTOM)) && (format & DT_SINGLELINE) ? y - r.top + h : h;
}
