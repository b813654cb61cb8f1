// The GDI objects behind the handles, and the table that issues their ids. Objects are
// immutable once created (regions excepted, which their calls change in place under the
// region's own lock), so a DC may keep a shared pointer to what it has selected while another
// thread deletes the handle.
#pragma once

#include <memory>
#include <mutex>

#include "handle_table.h"
#include "region.h"
#include "surface.h"
#include "wingdi.h"

typedef struct _PangoFontDescription PangoFontDescription;

namespace px::win {

enum class GdiKind { kPen, kBrush, kFont, kBitmap, kRegion };

struct GdiObject {
    explicit GdiObject(GdiKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    const GdiKind kind;
    bool stock = false;  // stock objects survive DeleteObject
};

struct PenObject : GdiObject {
    PenObject() : GdiObject(GdiKind::kPen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
    bool dcPen = false;  // DC_PEN: the colour is the DC's pen colour
};

struct BrushObject : GdiObject {
    BrushObject() : GdiObject(GdiKind::kBrush) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    SurfacePtr pattern;    // BS_PATTERN
    bool dcBrush = false;  // DC_BRUSH: the colour is the DC's brush colour
};

// Whether pixel (x, y) of the 8 x 8 tile of a hatch style is a line pixel.
constexpr bool HatchPixelSet(int hatch, int x, int y) {
    switch (hatch) {
        case HS_HORIZONTAL: return y == 7;
        case HS_VERTICAL: return x == 7;
        case HS_FDIAGONAL: return x == y;
        case HS_BDIAGONAL: return x == 7 - y;
        case HS_CROSS: return x == 7 || y == 7;
        default: return x == y || x == 7 - y;
    }
}

struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    int emHeight = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
};

struct FontObject : GdiObject {
    FontObject() : GdiObject(GdiKind::kFont) {}
    ~FontObject() override;
    LOGFONTW logfont;
    // Built on first use (both need the font map; see text_layout.h), read-only after.
    std::once_flag descriptionOnce;
    PangoFontDescription* description = nullptr;
    std::once_flag metricsOnce;
    FontMetrics metrics;
};

struct BitmapObject : GdiObject {
    BitmapObject() : GdiObject(GdiKind::kBitmap) {}
    SurfacePtr surface;
    bool alpha = false;  // the pixels' top bytes are real alpha (loaded from a picture with alpha)
};

struct RegionObject : GdiObject {
    RegionObject() : GdiObject(GdiKind::kRegion) {}
    std::mutex mutex;
    Region region;
};

HandleTable<GdiObject>& GdiObjects();

template <typename T>
std::shared_ptr<T> GetGdiObject(uint32_t h, GdiKind kind) {
    auto obj = GdiObjects().Get(h);
    if (!obj || obj->kind != kind) return nullptr;
    return std::static_pointer_cast<T>(obj);
}

inline std::shared_ptr<PenObject> GetPen(HPEN h) { return GetGdiObject<PenObject>(h, GdiKind::kPen); }
std::shared_ptr<BrushObject> GetBrush(HBRUSH h);  // also the system-colour brushes 1..31
inline std::shared_ptr<FontObject> GetFont(HFONT h) { return GetGdiObject<FontObject>(h, GdiKind::kFont); }
inline std::shared_ptr<BitmapObject> GetBitmap(HBITMAP h) {
    return GetGdiObject<BitmapObject>(h, GdiKind::kBitmap);
}
inline std::shared_ptr<RegionObject> GetRegion(HRGN h) {
    return GetGdiObject<RegionObject>(h, GdiKind::kRegion);
}

HBITMAP AddBitmap(SurfacePtr surface, bool alpha = false);
HRGN AddRegion(Region region);
Region CopyRegion(HRGN h);  // empty for an unknown handle

// The 1 x 1 monochrome bitmap that a new memory DC holds.
HBITMAP DefaultBitmap();
HFONT DefaultFont();

}  // namespace px::win
