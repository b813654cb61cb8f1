// Text through Pango: fonts chosen by fontconfig for the face names the suite asks for,
// metrics in whole pixels like GDI's, and layouts measured and drawn in one place so that
// extents and drawing agree.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gdi_object.h"

namespace px::win {

// The fontconfig families for a face name: Latin faces map to DejaVu, Chinese faces to
// WenQuanYi Micro Hei, and every list ends with a CJK fallback.
std::string FontFamiliesFor(const std::wstring& face, BYTE pitchAndFamily);
PangoFontDescription* CreateFontDescription(const LOGFONTW& lf);
const PangoFontDescription* GetFontDescription(FontObject& font);
const FontMetrics& GetFontMetrics(FontObject& font);

// Text of the symbol face is not shaped: each character is one square cell of the layer's own
// glyphs (symbol_glyphs.h), never wrapped or ellipsized.
class TextLayout {
public:
    // underlineAt: index (in `text`) of a character to underline (an '&' prefix), or -1.
    TextLayout(FontObject& font, std::wstring_view text, int underlineAt = -1);
    // A layout drawn as it is (never wrapped, ellipsized or realigned): shaped once and kept,
    // per thread, for the next time the same text is drawn in the same font, as windows repaint
    // the same captions over and over.
    static TextLayout Shaped(const std::shared_ptr<FontObject>& font, std::wstring_view text,
                             int underlineAt = -1);
    ~TextLayout();
    TextLayout(TextLayout&& other) noexcept;
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Wraps at word boundaries (or ellipsizes the end) within the width in pixels.
    void SetWrapWidth(int width);
    void SetEllipsizeWidth(int width);
    void SetAlignment(PangoAlignment alignment);

    int Width() const;  // logical width in pixels
    // The x of every character boundary of the text (one more than its characters), in pixels
    // from the layout's left edge.
    std::vector<int> CharacterEdges() const;
    int Height() const;  // logical height in pixels (lines x cell height)
    int LineCount() const;

    // Draws with the layout's top-left at (x, y) of the current Cairo user space.
    void Draw(cairo_t* cr, double x, double y) const;

private:
    TextLayout(FontObject& font, PangoLayout* layout);  // takes a reference of its own

    FontObject& font_;
    PangoLayout* layout_ = nullptr;  // null for the symbol face
    std::wstring symbols_;           // the symbol face's text
    int symbolCell_ = 0;
};

}  // namespace px::win
