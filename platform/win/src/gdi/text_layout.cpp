/*
 * Turns a LOGFONTW into a Pango font with whole-pixel metrics, and text in that font into a layout
 * that can be measured and drawn. A font's description and metrics are worked out on first use and
 * kept in its FontObject. Symbol text is kept as characters and drawn in square cells, while other
 * text goes through a PangoLayout; a null layout_ tells the methods which path applies. Pango
 * contexts and the cache of shaped layouts belong to one thread. Wrapping, ellipsis and alignment
 * must be set before measuring, and not on a layout that came from Shaped.
 */
#include "text_layout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <list>
#include <unordered_map>

#include "codepage.h"
#include "symbol_glyphs.h"

namespace px::win {
namespace {

// One Pango context per thread: Pango's default font map is per thread, and contexts are
// not shared between threads.
struct ThreadContext {
    PangoContext* context;
    // Hinted metrics round glyph advances to whole pixels, which suits callers that work in
    // integer positions. Pango copies the font options, so they can be destroyed at once.
    ThreadContext() {
        context = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(context, 96);
    }
    ~ThreadContext() { g_object_unref(context); }
};

PangoContext* ThreadPangoContext() {
    thread_local ThreadContext tc;
    return tc.context;
}

std::wstring Lower(const std::wstring& s) {
    std::wstring out = s;
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

constexpr const char* kSans = "DejaVu Sans";
constexpr const char* kSerif = "DejaVu Serif";
constexpr const char* kMono = "DejaVu Sans Mono";
constexpr const char* kChinese = "WenQuanYi Micro Hei";

// Ascent and descent are rounded up so that glyphs are not cut off at the cell's edge. The value
// returned in max is the approximate digit width, not a true maximum; GetFontMetrics widens it.
void MetricsOf(const PangoFontDescription* desc, int& ascent, int& descent, int& ave, int& max) {
    PangoFontMetrics* m =
        pango_context_get_metrics(ThreadPangoContext(), desc, pango_language_from_string("en"));
    ascent = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(m));
    descent = PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(m));
    ave = PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(m));
    max = PANGO_PIXELS_CEIL(pango_font_metrics_get_approximate_digit_width(m));
    pango_font_metrics_unref(m);
}

}  // namespace

// The result is a comma-separated list that Pango tries in order, so "Courier New" gives "DejaVu
// Sans Mono,WenQuanYi Micro Hei". Names are compared in lower case and must match in full. Chinese
// faces return first, because there the Chinese font has to lead and the Latin one to follow.
std::string FontFamiliesFor(const std::wstring& face, BYTE pitchAndFamily) {
    std::wstring f = Lower(face);
    static const wchar_t* const kChineseFaces[] = {
        L"宋体",   L"新宋体",  L"黑体",   L"微软雅黑",        L"楷体",  L"仿宋",
        L"simsun", L"nsimsun", L"simhei", L"microsoft yahei", L"kaiti", L"fangsong"};
    static const wchar_t* const kSerifFaces[] = {L"times new roman", L"times",        L"georgia",
                                                 L"garamond",        L"book antiqua", L"palatino linotype"};
    static const wchar_t* const kMonoFaces[] = {L"courier new",    L"courier",  L"consolas",
                                                L"lucida console", L"fixedsys", L"terminal"};
    for (const wchar_t* c : kChineseFaces)
        if (f == c) return std::string(kChinese) + "," + kSans;
    const char* latin = kSans;
    bool known = false;
    for (const wchar_t* c : kSerifFaces)
        if (f == c) {
            latin = kSerif;
            known = true;
        }
    for (const wchar_t* c : kMonoFaces)
        if (f == c) {
            latin = kMono;
            known = true;
        }
    // Pitch and family count only when no face is named; a named face missing from the tables
    // stays sans serif. The high four bits hold the family and the low ones the pitch.
    if (!known && f.empty()) {
        if ((pitchAndFamily & 0xF0) == FF_ROMAN)
            latin = kSerif;
        else if ((pitchAndFamily & 0x0F) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN)
            latin = kMono;
    }
    return std::string(latin) + "," + kChinese;
}

// The caller owns the returned description. Sizes are set as absolute, in pixels times
// PANGO_SCALE, so the context's resolution does not scale them.
PangoFontDescription* CreateFontDescription(const LOGFONTW& lf) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, FontFamiliesFor(lf.lfFaceName, lf.lfPitchAndFamily).c_str());
    // Pango uses the same weight scale as lfWeight (400 normal, 700 bold), so the number carries
    // over once 0 and out-of-range values are dealt with.
    int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 100, 1000);
    pango_font_description_set_weight(d, static_cast<PangoWeight>(weight));
    pango_font_description_set_style(d, lf.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Negative heights give the character (em) height, positive ones the cell height
    // (ascent + descent); 0 asks for a default size.
    double em = 12;
    if (lf.lfHeight < 0) {
        em = -static_cast<double>(lf.lfHeight);
    } else if (lf.lfHeight > 0) {
        // The ratio of cell to em is not known beforehand, so the font is first measured with
        // lfHeight as its em and then scaled down. If a height of 16 measures 15 + 4 = 19, the em
        // becomes 16 * 16 / 19, about 13.5.
        pango_font_description_set_absolute_size(d, lf.lfHeight * PANGO_SCALE);
        int ascent, descent, ave, max;
        MetricsOf(d, ascent, descent, ave, max);
        em = ascent + descent > 0 ? lf.lfHeight * static_cast<double>(lf.lfHeight) / (ascent + descent)
                                  : lf.lfHeight;
    }
    pango_font_description_set_absolute_size(d, std::max(1.0, em) * PANGO_SCALE);
    return d;
}

const PangoFontDescription* GetFontDescription(FontObject& font) {
    // call_once lets threads share a font: the first one builds the description and others wait
    // for it. The pointer belongs to the font, so callers must not free it, and later changes to
    // logfont would go unnoticed.
    std::call_once(font.descriptionOnce, [&font] { font.description = CreateFontDescription(font.logfont); });
    return font.description;
}

const FontMetrics& GetFontMetrics(FontObject& font) {
    // This runs GetFontDescription inside its own call_once, which works because the two flags
    // differ. CreateFontDescription measures through MetricsOf directly; calling back into this
    // function from there would wait on itself.
    std::call_once(font.metricsOnce, [&font] {
        FontMetrics& m = font.metrics;
        if (IsSymbolFace(font.logfont.lfFaceName)) {
            const int cell = SymbolCellSize(font.logfont);
            m = FontMetrics{cell, 0, cell, cell, cell};
            return;
        }
        const PangoFontDescription* d = GetFontDescription(font);
        MetricsOf(d, m.ascent, m.descent, m.aveCharWidth, m.maxCharWidth);
        m.emHeight = PANGO_PIXELS(pango_font_description_get_size(d));
        // The larger of the two widths is doubled as an estimate of the widest character: 8 and 7
        // give 16.
        m.maxCharWidth = std::max(m.maxCharWidth, m.aveCharWidth) * 2;
    });
    return font.metrics;
}

// The layout keeps a reference to the font, so the font must outlive it.
TextLayout::TextLayout(FontObject& font, std::wstring_view text, int underlineAt) : font_(font) {
    if (IsSymbolFace(font.logfont.lfFaceName)) {
        symbols_ = text;
        symbolCell_ = SymbolCellSize(font.logfont);
        return;
    }
    layout_ = pango_layout_new(ThreadPangoContext());
    pango_layout_set_font_description(layout_, GetFontDescription(font));
    std::string utf8 = px::ToUtf8(text);
    pango_layout_set_text(layout_, utf8.data(), static_cast<int>(utf8.size()));
    PangoAttrList* attrs = pango_attr_list_new();
    if (font.logfont.lfUnderline)
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.logfont.lfStrikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    if (underlineAt >= 0 && static_cast<size_t>(underlineAt) < text.size()) {
        PangoAttribute* a = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        // Pango attributes count UTF-8 bytes, not characters, so both ends are found by converting
        // the text before them. For "宋x" with underlineAt 1, the range is bytes 3 to 4.
        a->start_index =
            static_cast<guint>(px::ToUtf8(text.substr(0, static_cast<size_t>(underlineAt))).size());
        a->end_index =
            static_cast<guint>(px::ToUtf8(text.substr(0, static_cast<size_t>(underlineAt) + 1)).size());
        pango_attr_list_insert(attrs, a);
    }
    pango_layout_set_attributes(layout_, attrs);
    // The list owns the attributes inserted into it and the layout holds its own reference to the
    // list, so this releases the local one.
    pango_attr_list_unref(attrs);
}

TextLayout::TextLayout(FontObject& font, PangoLayout* layout) : font_(font), layout_(layout) {
    // The extra reference keeps the layout alive if the cache drops its entry while this object is
    // in use. The PangoLayout itself is shared with the cache, so changing its width or alignment
    // would alter later drawings of the same text.
    g_object_ref(layout_);
}

TextLayout::TextLayout(TextLayout&& other) noexcept
    : font_(other.font_),
      layout_(other.layout_),
      symbols_(std::move(other.symbols_)),
      symbolCell_(other.symbolCell_) {
    // Without this both destructors would release the same reference.
    other.layout_ = nullptr;
}

TextLayout::~TextLayout() {
    if (layout_) g_object_unref(layout_);
}

namespace {

// The shaped layouts of a thread, the least recently drawn dropped first. An entry holds its
// font, so no other font can come to live at the same address while the entry is kept.
class ShapedCache {
public:
    static constexpr size_t kCapacity = 256;

    PangoLayout* Find(const FontObject* font, std::wstring_view text, int underlineAt) {
        const auto it = index_.find(Key{font, std::wstring(text), underlineAt});
        if (it == index_.end()) return nullptr;
        // splice relinks the node without copying it, so the iterators stored in index_ stay
        // valid. The returned layout is borrowed: the caller takes its own reference.
        order_.splice(order_.begin(), order_, it->second);
        return it->second->layout;
    }

    // Call this only after Find has missed. A second entry with the same key would take over the
    // index, and dropping the older one would then erase the newer one's index.
    void Add(std::shared_ptr<FontObject> font, std::wstring_view text, int underlineAt, PangoLayout* layout) {
        Key key{font.get(), std::wstring(text), underlineAt};
        g_object_ref(layout);
        order_.push_front(Entry{key, std::move(font), layout});
        index_[std::move(key)] = order_.begin();
        if (order_.size() <= kCapacity) return;
        // The index entry goes first, because the key used to erase it lives in the list node that
        // pop_back destroys.
        index_.erase(order_.back().key);
        g_object_unref(order_.back().layout);
        order_.pop_back();
    }

    ~ShapedCache() {
        for (Entry& e : order_) g_object_unref(e.layout);
    }

private:
    struct Key {
        // Fonts are compared by address, so two font objects with equal settings have separate
        // entries.
        const FontObject* font;
        std::wstring text;
        int underlineAt;
        bool operator==(const Key& o) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<std::wstring>()(k.text) ^ (std::hash<const void*>()(k.font) * 31) ^
                   static_cast<size_t>(k.underlineAt);
        }
    };
    struct Entry {
        Key key;
        std::shared_ptr<FontObject> font;
        PangoLayout* layout;
    };
    std::list<Entry> order_;  // most recently drawn first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
};

ShapedCache& ThreadShapedCache() {
    thread_local ShapedCache cache;
    return cache;
}

}  // namespace

// A hit wraps the kept PangoLayout; a miss builds one, has it shaped and shares it with the cache.
// Symbol text bypasses the cache as it has no PangoLayout to keep.
TextLayout TextLayout::Shaped(const std::shared_ptr<FontObject>& font, std::wstring_view text,
                              int underlineAt) {
    if (IsSymbolFace(font->logfont.lfFaceName)) return TextLayout(*font, text, underlineAt);
    ShapedCache& cache = ThreadShapedCache();
    if (PangoLayout* layout = cache.Find(font.get(), text, underlineAt)) return TextLayout(*font, layout);
    TextLayout made(*font, text, underlineAt);
    made.Width();  // shaped now, once
    cache.Add(font, text, underlineAt, made.layout_);
    return made;
}

void TextLayout::SetWrapWidth(int width) {
    if (!layout_) return;
    // Pango reads a negative width as no limit, so an empty or inverted box is treated as one
    // pixel wide. A word too long for the line is broken between characters.
    pango_layout_set_width(layout_, std::max(width, 1) * PANGO_SCALE);
    pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
}

void TextLayout::SetEllipsizeWidth(int width) {
    if (!layout_) return;
    pango_layout_set_width(layout_, std::max(width, 1) * PANGO_SCALE);
    pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_END);
}

void TextLayout::SetAlignment(PangoAlignment alignment) {
    if (layout_) pango_layout_set_alignment(layout_, alignment);
}

// The logical width counts spaces and side bearings, not just the inked part. Three symbol
// characters in 16-pixel cells give 48.
int TextLayout::Width() const {
    if (!layout_) return static_cast<int>(symbols_.size()) * symbolCell_;
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout_, nullptr, &logical);
    return logical.width;
}

std::vector<int> TextLayout::CharacterEdges() const {
    std::vector<int> edges{0};
    if (!layout_) {
        for (size_t i = 1; i <= symbols_.size(); ++i) edges.push_back(static_cast<int>(i) * symbolCell_);
        return edges;
    }
    const char* text = pango_layout_get_text(layout_);
    // The walk goes by UTF-8 character. A character's right edge is taken as the x where the next
    // one starts, so advances of 7, 7 and 6 give 0, 7, 14, 20.
    for (const char* at = text; *at; at = g_utf8_next_char(at)) {
        const char* next = g_utf8_next_char(at);
        PangoRectangle position;
        pango_layout_index_to_pos(layout_, static_cast<int>(next - text), &position);
        // The end of the text has no character of its own: its edge is the text's width.
        edges.push_back(*next ? PANGO_PIXELS(position.x) : Width());
    }
    return edges;
}

int TextLayout::Height() const {
    const FontMetrics& m = GetFontMetrics(font_);
    // Uses the font's cell height rather than Pango's line spacing, to agree with where Draw puts
    // the lines.
    return LineCount() * (m.ascent + m.descent);
}

int TextLayout::LineCount() const { return layout_ ? pango_layout_get_line_count(layout_) : 1; }

void TextLayout::Draw(cairo_t* cr, double x, double y) const {
    if (!layout_) {
        for (size_t i = 0; i < symbols_.size(); ++i) {
            const double left = x + static_cast<double>(i) * symbolCell_;
            for (const RECT& r : SymbolGlyphRects(symbols_[i], symbolCell_))
                cairo_rectangle(cr, left + r.left, y + r.top, r.right - r.left, r.bottom - r.top);
        }
        // The cells of the whole text are gathered into one path and filled once, in the source
        // colour the caller has set.
        cairo_fill(cr);
        return;
    }
    // Lines are placed on GDI's grid: baseline at top + ascent, one cell height apart.
    const FontMetrics& m = GetFontMetrics(font_);
    PangoLayoutIter* it = pango_layout_get_iter(layout_);
    int line = 0;
    do {
        PangoLayoutLine* l = pango_layout_iter_get_line_readonly(it);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        // The line's logical x carries the offset from Pango's alignment. With ascent 13 and
        // descent 3, the baselines fall at y + 13, y + 29 and y + 45.
        cairo_move_to(cr, x + PANGO_PIXELS(logical.x), y + line * (m.ascent + m.descent) + m.ascent);
        pango_cairo_show_layout_line(cr, l);
        ++line;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
}

}  // namespace px::win
