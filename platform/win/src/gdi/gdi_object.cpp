// Object creation, stock objects, SelectObject, DeleteObject and GetObject.
#include "gdi_object.h"

#include <pango/pango.h>

#include <cstring>

#include "device_context.h"

namespace px::win {

// Creates pens, brushes, fonts, bitmaps and regions and keeps them as shared pointers in one
// handle table. SelectObject stores both the handle and the shared pointer in the device context,
// so an object that is deleted while selected stays alive for drawing. Stock objects and system
// colour brushes are built together on first use and carry a mark that makes DeleteObject leave
// them in place. The Make helpers build objects without a handle, and adding the result to the
// table is what publishes it.
FontObject::~FontObject() {
    if (description) pango_font_description_free(description);
}

HandleTable<GdiObject>& GdiObjects() {
    // Ids start well above 31, so that brush values 1..31 can stand for system colours.
    static HandleTable<GdiObject> table(0x00100000);
    return table;
}

namespace {

template <typename T>
uint32_t AddStock(std::shared_ptr<T> obj) {
    // The mark is set before the object enters the table, so it can't be deleted through its
    // handle in between.
    obj->stock = true;
    return GdiObjects().Add(std::move(obj));
}

std::shared_ptr<PenObject> MakePen(int style, int width, COLORREF color) {
    auto p = std::make_shared<PenObject>();
    p->style = style;
    // A negative width becomes 1, but 0 is kept and is drawn as one pixel too.
    p->width = width < 0 ? 1 : width;
    // Keeps the three colour bytes and drops the top one: 0x02FF0000 is stored as 0xFF0000.
    p->color = color & 0xFFFFFF;
    return p;
}

// The style isn't set here, so this depends on BrushObject starting out as a solid brush.
// CreateHatchBrush builds on the result and replaces the style.
std::shared_ptr<BrushObject> MakeSolid(COLORREF color) {
    auto b = std::make_shared<BrushObject>();
    b->color = color & 0xFFFFFF;
    return b;
}

std::shared_ptr<FontObject> MakeFont(const LOGFONTW& lf) {
    auto f = std::make_shared<FontObject>();
    f->logfont = lf;
    // The caller's name may fill the whole array without a terminator. Ending it here cuts such a
    // name by one character and keeps later string reads inside the array.
    f->logfont.lfFaceName[LF_FACESIZE - 1] = 0;
    return f;
}

struct StockObjects {
    // Indexed directly by the stock constants. Indexes that the constructor doesn't fill, such as
    // DEFAULT_PALETTE, stay 0, which GetStockObject then returns as its failure value.
    uint32_t objects[DC_PEN + 1] = {};
    HBITMAP defaultBitmap = 0;
    HBRUSH sysBrushes[31] = {};

    StockObjects() {
        objects[WHITE_BRUSH] = AddStock(MakeSolid(RGB(255, 255, 255)));
        objects[LTGRAY_BRUSH] = AddStock(MakeSolid(RGB(192, 192, 192)));
        objects[GRAY_BRUSH] = AddStock(MakeSolid(RGB(128, 128, 128)));
        objects[DKGRAY_BRUSH] = AddStock(MakeSolid(RGB(64, 64, 64)));
        objects[BLACK_BRUSH] = AddStock(MakeSolid(RGB(0, 0, 0)));
        auto nullBrush = std::make_shared<BrushObject>();
        nullBrush->style = BS_NULL;
        objects[NULL_BRUSH] = AddStock(nullBrush);
        objects[WHITE_PEN] = AddStock(MakePen(PS_SOLID, 1, RGB(255, 255, 255)));
        objects[BLACK_PEN] = AddStock(MakePen(PS_SOLID, 1, RGB(0, 0, 0)));
        objects[NULL_PEN] = AddStock(MakePen(PS_NULL, 1, 0));
        LOGFONTW gui{};
        gui.lfHeight = -11;  // 8 points at 96 dpi
        gui.lfWeight = FW_NORMAL;
        std::wcscpy(gui.lfFaceName, L"MS Shell Dlg");
        uint32_t guiFont = AddStock(MakeFont(gui));
        // The other two fonts start as copies of this one and override only what differs, so a
        // field added to the first one reaches them as well. A negative height is a character
        // height and a positive one a cell height.
        LOGFONTW sys = gui;
        sys.lfHeight = 16;
        sys.lfWeight = FW_BOLD;
        std::wcscpy(sys.lfFaceName, L"System");
        uint32_t sysFont = AddStock(MakeFont(sys));
        LOGFONTW fixed = gui;
        fixed.lfHeight = 12;
        fixed.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        std::wcscpy(fixed.lfFaceName, L"Courier New");
        uint32_t fixedFont = AddStock(MakeFont(fixed));
        // Several indexes share one font, so their handles compare equal.
        objects[OEM_FIXED_FONT] = fixedFont;
        objects[ANSI_FIXED_FONT] = fixedFont;
        objects[SYSTEM_FIXED_FONT] = fixedFont;
        objects[ANSI_VAR_FONT] = guiFont;
        objects[DEFAULT_GUI_FONT] = guiFont;
        objects[SYSTEM_FONT] = sysFont;
        objects[DEVICE_DEFAULT_FONT] = sysFont;
        auto dcBrush = MakeSolid(RGB(255, 255, 255));
        // With this flag set, solid fills use the colour held by the device context. The white
        // stored in the brush is what GetObject reports.
        dcBrush->dcBrush = true;
        objects[DC_BRUSH] = AddStock(dcBrush);
        auto dcPen = MakePen(PS_SOLID, 1, 0);
        dcPen->dcPen = true;
        objects[DC_PEN] = AddStock(dcPen);
        auto bmp = std::make_shared<BitmapObject>();
        bmp->surface = std::make_shared<Surface>(1, 1, Surface::Format::kMono);
        defaultBitmap = AddStock(bmp);
        // The colours are read once, when the stock is built. A system colour that changes
        // afterwards doesn't reach these brushes.
        for (int i = 0; i < 31; ++i) sysBrushes[i] = AddStock(MakeSolid(GetSysColor(i)));
    }
};

StockObjects& Stock() {
    // Built on the first call, with initialization that C++ makes thread-safe. The constructor
    // must not call Stock(), directly or through GetBrush, because it would re-enter its own
    // initialization. It does call GdiObjects(), so the table is complete first and is destroyed
    // after the stock.
    static StockObjects s;
    return s;
}

}  // namespace

std::shared_ptr<BrushObject> GetBrush(HBRUSH h) {
    // Windows lets a system colour index plus one stand for a brush, hence the subtraction: 16
    // selects entry 15, COLOR_BTNFACE. Zero is not in the range and goes to the normal lookup.
    if (h >= 1 && h <= 31) return GetGdiObject<BrushObject>(Stock().sysBrushes[h - 1], GdiKind::kBrush);
    return GetGdiObject<BrushObject>(h, GdiKind::kBrush);
}

// The bitmap shares the surface it is given, so drawing through another holder of that surface
// shows up in the bitmap.
HBITMAP AddBitmap(SurfacePtr surface, bool alpha) {
    auto b = std::make_shared<BitmapObject>();
    b->surface = std::move(surface);
    b->alpha = alpha;
    return GdiObjects().Add(std::move(b));
}

HRGN AddRegion(Region region) {
    auto r = std::make_shared<RegionObject>();
    r->region = std::move(region);
    return GdiObjects().Add(std::move(r));
}

Region CopyRegion(HRGN h) {
    auto r = GetRegion(h);
    if (!r) return {};
    // The copy is made under the region's lock, and callers can then walk their own copy without
    // holding it.
    std::lock_guard lock(r->mutex);
    return r->region;
}

HBITMAP DefaultBitmap() { return Stock().defaultBitmap; }
HFONT DefaultFont() { return Stock().objects[SYSTEM_FONT]; }

}  // namespace px::win

using namespace px::win;

HGDIOBJ GetStockObject(int i) {
    if (i < 0 || i > DC_PEN) return 0;
    return Stock().objects[i];
}

HBRUSH GetSysColorBrush(int nIndex) {
    if (nIndex < 0 || nIndex >= 31) return 0;
    return Stock().sysBrushes[nIndex];
}

HPEN CreatePen(int style, int width, COLORREF color) {
    // The accepted range includes PS_NULL, so a null pen can be created here as well as taken from
    // stock.
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return 0;
    return GdiObjects().Add(MakePen(style, width, color));
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
    if (!lp) return 0;
    // Only the x part of the width is used.
    return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) { return GdiObjects().Add(MakeSolid(color)); }

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return 0;
    auto b = MakeSolid(color);
    b->style = BS_HATCHED;
    b->hatch = hatch;
    return GdiObjects().Add(std::move(b));
}

HBRUSH CreatePatternBrush(HBITMAP hbm) {
    auto bmp = GetBitmap(hbm);
    if (!bmp) return 0;
    auto b = std::make_shared<BrushObject>();
    b->style = BS_PATTERN;
    // The brush keeps its own copy: the caller may delete or draw into the bitmap afterwards.
    auto copy =
        std::make_shared<Surface>(bmp->surface->Width(), bmp->surface->Height(), bmp->surface->PixelFormat());
    {
        // Only the source needs the lock, because no one else can reach the copy yet.
        std::lock_guard lock(bmp->surface->Mutex());
        bmp->surface->BeginRaw();
        copy->BeginRaw();
        // Rows are copied one at a time through Row(), so nothing is assumed about how they follow
        // each other in memory. Monochrome surfaces also hold 32 bits per pixel, so one size fits
        // both formats.
        for (int y = 0; y < copy->Height(); ++y)
            std::memcpy(copy->Row(y), bmp->surface->Row(y), sizeof(uint32_t) * copy->Width());
        copy->EndRaw();
    }
    b->pattern = std::move(copy);
    return GdiObjects().Add(std::move(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb) return 0;
    switch (lb->lbStyle) {
        case BS_SOLID: return CreateSolidBrush(lb->lbColor);
        // Hands out the shared stock brush instead of a new one. A caller may still delete it,
        // since DeleteObject reports success for stock objects and keeps them.
        case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
        // For a pattern the hatch field carries the bitmap handle.
        case BS_PATTERN: return CreatePatternBrush(static_cast<HBITMAP>(lb->lbHatch));
        default: return 0;
    }
}

HFONT CreateFontIndirect(const LOGFONTW* lplf) {
    if (!lplf) return 0;
    return GdiObjects().Add(MakeFont(*lplf));
}

HFONT CreateFont(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                 DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision,
                 DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName) {
    LOGFONTW lf;
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    // The flags are compared with 0 before narrowing. A plain cast would turn 256 into 0 and lose
    // the setting.
    lf.lfItalic = static_cast<BYTE>(bItalic != 0);
    lf.lfUnderline = static_cast<BYTE>(bUnderline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    if (pszFaceName) std::wcsncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bitCount, const void* bits) {
    // Accepts one plane with 1 or 32 bits per pixel. The size is checked before the surface is
    // allocated.
    if (w <= 0 || h <= 0 || planes != 1 || (bitCount != 1 && bitCount != 32) || !ImageSizeAllowed(w, h)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    bool mono = bitCount == 1;
    auto surface = std::make_shared<Surface>(w, h, mono ? Surface::Format::kMono : Surface::Format::kRgb);
    bool alpha = false;
    if (bits) {
        surface->BeginRaw();
        const auto* src = static_cast<const uint8_t*>(bits);
        // Monochrome source rows are padded to 16-bit words, so 17 pixels take (32 / 16) * 2 = 4
        // bytes. Rows of 32-bit pixels have no padding.
        size_t stride = mono ? ((static_cast<size_t>(w) + 15) / 16) * 2 : static_cast<size_t>(w) * 4;
        for (int y = 0; y < h; ++y) {
            uint32_t* dst = surface->Row(y);
            const uint8_t* row = src + y * stride;
            for (int x = 0; x < w; ++x) {
                if (mono) {
                    // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1. A set
                    // bit becomes white.
                    dst[x] = ((row[x / 8] >> (7 - x % 8)) & 1) ? 0xFFFFFF : 0;
                } else {
                    // Bytes arrive as blue, green, red, alpha and are combined independently of
                    // the machine's byte order: 10 20 30 FF in hex gives 0xFF302010.
                    uint32_t p = static_cast<uint32_t>(row[4 * x]) | (row[4 * x + 1] << 8) |
                                 (row[4 * x + 2] << 16) | (static_cast<uint32_t>(row[4 * x + 3]) << 24);
                    // A single pixel with a non-zero top byte marks the whole bitmap as having
                    // alpha. If they are all zero, the bitmap counts as opaque colour data.
                    alpha = alpha || (p >> 24) != 0;
                    dst[x] = p;
                }
            }
        }
        surface->EndRaw();
    }
    return AddBitmap(std::move(surface), alpha);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    auto dc = GetDC_(hdc);
    // A zero dimension is accepted and raised to 1, while a negative one fails.
    if (!dc || cx < 0 || cy < 0 || !ImageSizeAllowed(std::max(cx, 1), std::max(cy, 1))) return 0;
    // A memory DC makes bitmaps of the format of the bitmap it holds (monochrome when new).
    bool mono = dc->ContextKind() == DeviceContext::Kind::kMemory && dc->Surface()->Monochrome();
    return AddBitmap(std::make_shared<Surface>(std::max(cx, 1), std::max(cy, 1),
                                               mono ? Surface::Format::kMono : Surface::Format::kRgb));
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    auto dc = GetDC_(hdc);
    auto obj = GdiObjects().Get(h);
    if (!obj) {
        // Brush values 1 to 31 aren't table entries, so they are tried after the lookup. The small
        // value itself is stored as the current brush and returned later as the old one, and
        // selecting it again works the same way.
        if (h >= 1 && h <= 31) obj = GetBrush(static_cast<HBRUSH>(h));
        if (!obj) return 0;
    }
    if (!dc) return 0;
    DcState& s = dc->State();
    HGDIOBJ old = 0;
    switch (obj->kind) {
        case GdiKind::kPen:
            old = s.hpen;
            // The handle is kept so that the next selection can return it, and the pointer is what
            // drawing uses. Both must change together.
            s.hpen = h;
            s.pen = std::static_pointer_cast<PenObject>(obj);
            break;
        case GdiKind::kBrush:
            old = s.hbrush;
            s.hbrush = h;
            s.brush = std::static_pointer_cast<BrushObject>(obj);
            break;
        case GdiKind::kFont:
            old = s.hfont;
            s.hfont = h;
            s.font = std::static_pointer_cast<FontObject>(obj);
            break;
        case GdiKind::kBitmap:
            // Only a memory device context can hold a bitmap. The others return 0 and keep their
            // state.
            if (dc->ContextKind() != DeviceContext::Kind::kMemory) return 0;
            old = s.hbitmap;
            s.hbitmap = h;
            s.bitmap = std::static_pointer_cast<BitmapObject>(obj);
            // Redirects drawing to the bitmap's own surface. Without this call the state would
            // name the new bitmap while output still went to the old one.
            dc->SetSurface(s.bitmap->surface);
            break;
        case GdiKind::kRegion: {
            // Selecting a region sets the clip region; the result is the region's complexity.
            int r = SelectClipRgn(hdc, h);
            // This is not an old handle and must not be selected back: SIMPLEREGION is 2, which
            // would be taken for a system colour brush.
            return static_cast<HGDIOBJ>(r);
        }
    }
    return old;
}

BOOL DeleteObject(HGDIOBJ h) {
    auto obj = GdiObjects().Get(h);
    if (!obj) return FALSE;
    if (obj->stock) return TRUE;
    // Removes only the table's reference. Later lookups of the handle fail, while a device context
    // that has the object selected keeps its own pointer.
    GdiObjects().Remove(h);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ h) {
    // Device contexts are looked up through GetDC_, apart from the object table, so they are
    // tested first.
    if (GetDC_(h)) return GetDC_(h)->ContextKind() == DeviceContext::Kind::kMemory ? OBJ_MEMDC : OBJ_DC;
    auto obj = GdiObjects().Get(h);
    if (!obj) return 0;
    switch (obj->kind) {
        case GdiKind::kPen: return OBJ_PEN;
        case GdiKind::kBrush: return OBJ_BRUSH;
        case GdiKind::kFont: return OBJ_FONT;
        case GdiKind::kBitmap: return OBJ_BITMAP;
        case GdiKind::kRegion: return OBJ_REGION;
    }
    return 0;
}

int GetObject(HGDIOBJ h, int c, LPVOID pv) {
    auto obj = GdiObjects().Get(h);
    if (!obj && h >= 1 && h <= 31) obj = GetBrush(static_cast<HBRUSH>(h));
    if (!obj) return 0;
    // Common ending for each kind: a null buffer asks for the size, a buffer that is too small
    // gets 0 and is left untouched, and otherwise the structure is copied and its size returned.
    auto give = [&](const auto& value) -> int {
        int size = static_cast<int>(sizeof value);
        if (!pv) return size;
        if (c < size) return 0;
        std::memcpy(pv, &value, sizeof value);
        return size;
    };
    switch (obj->kind) {
        case GdiKind::kPen: {
            auto& p = static_cast<PenObject&>(*obj);
            LOGPEN lp;
            lp.lopnStyle = static_cast<UINT>(p.style);
            lp.lopnWidth.x = p.width;
            lp.lopnColor = p.color;
            return give(lp);
        }
        case GdiKind::kBrush: {
            auto& b = static_cast<BrushObject&>(*obj);
            LOGBRUSH lb;
            lb.lbStyle = b.style;
            lb.lbColor = b.color;
            lb.lbHatch = static_cast<ULONG_PTR>(b.hatch);
            return give(lb);
        }
        case GdiKind::kFont: return give(static_cast<FontObject&>(*obj).logfont);
        case GdiKind::kBitmap: {
            auto& b = static_cast<BitmapObject&>(*obj);
            BITMAP bm;
            bm.bmWidth = b.surface->Width();
            bm.bmHeight = b.surface->Height();
            bm.bmBitsPixel = b.surface->Monochrome() ? 1 : 32;
            // Uses the same word padding as CreateBitmap, so 17 monochrome pixels report 4 bytes.
            // This describes the GDI layout, not the 32-bit pixels held in the surface.
            bm.bmWidthBytes = b.surface->Monochrome() ? ((bm.bmWidth + 15) / 16) * 2 : bm.bmWidth * 4;
            return give(bm);
        }
        case GdiKind::kRegion: return 0;
    }
    return 0;
}
