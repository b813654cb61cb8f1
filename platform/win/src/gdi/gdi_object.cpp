// Object creation, stock objects, SelectObject, DeleteObject and GetObject.
#include "gdi_object.h"

#include <pango/pango.h>

#include <cstring>

#include "device_context.h"

namespace px::win {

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
uint32_t addStock(std::shared_ptr<T> obj) {
    obj->stock = true;
    return GdiObjects().Add(std::move(obj));
}

std::shared_ptr<PenObject> makePen(int style, int width, COLORREF color) {
    auto p = std::make_shared<PenObject>();
    p->style = style;
    p->width = width < 0 ? 1 : width;
    p->color = color & 0xFFFFFF;
    return p;
}

std::shared_ptr<BrushObject> makeSolid(COLORREF color) {
    auto b = std::make_shared<BrushObject>();
    b->color = color & 0xFFFFFF;
    return b;
}

std::shared_ptr<FontObject> makeFont(const LOGFONTW& lf) {
    auto f = std::make_shared<FontObject>();
    f->logfont = lf;
    f->logfont.lfFaceName[LF_FACESIZE - 1] = 0;
    return f;
}

struct StockObjects {
    uint32_t objects[DC_PEN + 1] = {};
    HBITMAP defaultBitmap = 0;
    HBRUSH sysBrushes[31] = {};

    StockObjects() {
        objects[WHITE_BRUSH] = addStock(makeSolid(RGB(255, 255, 255)));
        objects[LTGRAY_BRUSH] = addStock(makeSolid(RGB(192, 192, 192)));
        objects[GRAY_BRUSH] = addStock(makeSolid(RGB(128, 128, 128)));
        objects[DKGRAY_BRUSH] = addStock(makeSolid(RGB(64, 64, 64)));
        objects[BLACK_BRUSH] = addStock(makeSolid(RGB(0, 0, 0)));
        auto nullBrush = std::make_shared<BrushObject>();
        nullBrush->style = BS_NULL;
        objects[NULL_BRUSH] = addStock(nullBrush);
        objects[WHITE_PEN] = addStock(makePen(PS_SOLID, 1, RGB(255, 255, 255)));
        objects[BLACK_PEN] = addStock(makePen(PS_SOLID, 1, RGB(0, 0, 0)));
        objects[NULL_PEN] = addStock(makePen(PS_NULL, 1, 0));
        LOGFONTW gui{};
        gui.lfHeight = -11;  // 8 points at 96 dpi
        gui.lfWeight = FW_NORMAL;
        std::wcscpy(gui.lfFaceName, L"MS Shell Dlg");
        uint32_t guiFont = addStock(makeFont(gui));
        LOGFONTW sys = gui;
        sys.lfHeight = 16;
        sys.lfWeight = FW_BOLD;
        std::wcscpy(sys.lfFaceName, L"System");
        uint32_t sysFont = addStock(makeFont(sys));
        LOGFONTW fixed = gui;
        fixed.lfHeight = 12;
        fixed.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        std::wcscpy(fixed.lfFaceName, L"Courier New");
        uint32_t fixedFont = addStock(makeFont(fixed));
        objects[OEM_FIXED_FONT] = fixedFont;
        objects[ANSI_FIXED_FONT] = fixedFont;
        objects[SYSTEM_FIXED_FONT] = fixedFont;
        objects[ANSI_VAR_FONT] = guiFont;
        objects[DEFAULT_GUI_FONT] = guiFont;
        objects[SYSTEM_FONT] = sysFont;
        objects[DEVICE_DEFAULT_FONT] = sysFont;
        auto dcBrush = makeSolid(RGB(255, 255, 255));
        dcBrush->dcBrush = true;
        objects[DC_BRUSH] = addStock(dcBrush);
        auto dcPen = makePen(PS_SOLID, 1, 0);
        dcPen->dcPen = true;
        objects[DC_PEN] = addStock(dcPen);
        auto bmp = std::make_shared<BitmapObject>();
        bmp->surface = std::make_shared<Surface>(1, 1, Surface::Format::Mono);
        defaultBitmap = addStock(bmp);
        for (int i = 0; i < 31; ++i) sysBrushes[i] = addStock(makeSolid(GetSysColor(i)));
    }
};

StockObjects& stock() {
    static StockObjects s;
    return s;
}

}  // namespace

std::shared_ptr<BrushObject> GetBrush(HBRUSH h) {
    if (h >= 1 && h <= 31) return GetGdiObject<BrushObject>(stock().sysBrushes[h - 1], GdiKind::Brush);
    return GetGdiObject<BrushObject>(h, GdiKind::Brush);
}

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
    std::lock_guard lock(r->mutex);
    return r->region;
}

HBITMAP DefaultBitmap() { return stock().defaultBitmap; }
HFONT DefaultFont() { return stock().objects[SYSTEM_FONT]; }

}  // namespace px::win

using namespace px::win;

HGDIOBJ GetStockObject(int i) {
    if (i < 0 || i > DC_PEN) return 0;
    return stock().objects[i];
}

HBRUSH GetSysColorBrush(int nIndex) {
    if (nIndex < 0 || nIndex >= 31) return 0;
    return stock().sysBrushes[nIndex];
}

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return 0;
    return GdiObjects().Add(makePen(style, width, color));
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
    if (!lp) return 0;
    return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) { return GdiObjects().Add(makeSolid(color)); }

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return 0;
    auto b = makeSolid(color);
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
        std::make_shared<Surface>(bmp->surface->width(), bmp->surface->height(), bmp->surface->format());
    {
        std::lock_guard lock(bmp->surface->mutex());
        bmp->surface->beginRaw();
        copy->beginRaw();
        for (int y = 0; y < copy->height(); ++y)
            std::memcpy(copy->row(y), bmp->surface->row(y), sizeof(uint32_t) * copy->width());
        copy->endRaw();
    }
    b->pattern = std::move(copy);
    return GdiObjects().Add(std::move(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb) return 0;
    switch (lb->lbStyle) {
        case BS_SOLID: return CreateSolidBrush(lb->lbColor);
        case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
        case BS_PATTERN: return CreatePatternBrush(static_cast<HBITMAP>(lb->lbHatch));
        default: return 0;
    }
}

HFONT CreateFontIndirect(const LOGFONTW* lplf) {
    if (!lplf) return 0;
    return GdiObjects().Add(makeFont(*lplf));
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
    if (w <= 0 || h <= 0 || planes != 1 || (bitCount != 1 && bitCount != 32) || !ImageSizeAllowed(w, h)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    bool mono = bitCount == 1;
    auto surface = std::make_shared<Surface>(w, h, mono ? Surface::Format::Mono : Surface::Format::Rgb);
    bool alpha = false;
    if (bits) {
        surface->beginRaw();
        const auto* src = static_cast<const uint8_t*>(bits);
        size_t stride = mono ? ((static_cast<size_t>(w) + 15) / 16) * 2 : static_cast<size_t>(w) * 4;
        for (int y = 0; y < h; ++y) {
            uint32_t* dst = surface->row(y);
            const uint8_t* row = src + y * stride;
            for (int x = 0; x < w; ++x) {
                if (mono) {
                    dst[x] = ((row[x / 8] >> (7 - x % 8)) & 1) ? 0xFFFFFF : 0;
                } else {
                    uint32_t p = static_cast<uint32_t>(row[4 * x]) | (row[4 * x + 1] << 8) |
                                 (row[4 * x + 2] << 16) | (static_cast<uint32_t>(row[4 * x + 3]) << 24);
                    alpha = alpha || (p >> 24) != 0;
                    dst[x] = p;
                }
            }
        }
        surface->endRaw();
    }
    return AddBitmap(std::move(surface), alpha);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    auto dc = GetDC_(hdc);
    if (!dc || cx < 0 || cy < 0 || !ImageSizeAllowed(std::max(cx, 1), std::max(cy, 1))) return 0;
    // A memory DC makes bitmaps of the format of the bitmap it holds (monochrome when new).
    bool mono = dc->kind() == DeviceContext::Kind::Memory && dc->surface()->monochrome();
    return AddBitmap(std::make_shared<Surface>(std::max(cx, 1), std::max(cy, 1),
                                               mono ? Surface::Format::Mono : Surface::Format::Rgb));
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    auto dc = GetDC_(hdc);
    auto obj = GdiObjects().Get(h);
    if (!obj) {
        if (h >= 1 && h <= 31) obj = GetBrush(static_cast<HBRUSH>(h));
        if (!obj) return 0;
    }
    if (!dc) return 0;
    DcState& s = dc->state();
    HGDIOBJ old = 0;
    switch (obj->kind) {
        case GdiKind::Pen:
            old = s.hpen;
            s.hpen = h;
            s.pen = std::static_pointer_cast<PenObject>(obj);
            break;
        case GdiKind::Brush:
            old = s.hbrush;
            s.hbrush = h;
            s.brush = std::static_pointer_cast<BrushObject>(obj);
            break;
        case GdiKind::Font:
            old = s.hfont;
            s.hfont = h;
            s.font = std::static_pointer_cast<FontObject>(obj);
            break;
        case GdiKind::Bitmap:
            if (dc->kind() != DeviceContext::Kind::Memory) return 0;
            old = s.hbitmap;
            s.hbitmap = h;
            s.bitmap = std::static_pointer_cast<BitmapObject>(obj);
            dc->setSurface(s.bitmap->surface);
            break;
        case GdiKind::Region: {
            // Selecting a region sets the clip region; the result is the region's complexity.
            int r = SelectClipRgn(hdc, h);
            return static_cast<HGDIOBJ>(r);
        }
    }
    return old;
}

BOOL DeleteObject(HGDIOBJ h) {
    auto obj = GdiObjects().Get(h);
    if (!obj) return FALSE;
    if (obj->stock) return TRUE;
    GdiObjects().Remove(h);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ h) {
    if (GetDC_(h)) return GetDC_(h)->kind() == DeviceContext::Kind::Memory ? OBJ_MEMDC : OBJ_DC;
    auto obj = GdiObjects().Get(h);
    if (!obj) return 0;
    switch (obj->kind) {
        case GdiKind::Pen: return OBJ_PEN;
        case GdiKind::Brush: return OBJ_BRUSH;
        case GdiKind::Font: return OBJ_FONT;
        case GdiKind::Bitmap: return OBJ_BITMAP;
        case GdiKind::Region: return OBJ_REGION;
    }
    return 0;
}

int GetObject(HGDIOBJ h, int c, LPVOID pv) {
    auto obj = GdiObjects().Get(h);
    if (!obj && h >= 1 && h <= 31) obj = GetBrush(static_cast<HBRUSH>(h));
    if (!obj) return 0;
    auto give = [&](const auto& value) -> int {
        int size = static_cast<int>(sizeof value);
        if (!pv) return size;
        if (c < size) return 0;
        std::memcpy(pv, &value, sizeof value);
        return size;
    };
    switch (obj->kind) {
        case GdiKind::Pen: {
            auto& p = static_cast<PenObject&>(*obj);
            LOGPEN lp;
            lp.lopnStyle = static_cast<UINT>(p.style);
            lp.lopnWidth.x = p.width;
            lp.lopnColor = p.color;
            return give(lp);
        }
        case GdiKind::Brush: {
            auto& b = static_cast<BrushObject&>(*obj);
            LOGBRUSH lb;
            lb.lbStyle = b.style;
            lb.lbColor = b.color;
            lb.lbHatch = static_cast<ULONG_PTR>(b.hatch);
            return give(lb);
        }
        case GdiKind::Font: return give(static_cast<FontObject&>(*obj).logfont);
        case GdiKind::Bitmap: {
            auto& b = static_cast<BitmapObject&>(*obj);
            BITMAP bm;
            bm.bmWidth = b.surface->width();
            bm.bmHeight = b.surface->height();
            bm.bmBitsPixel = b.surface->monochrome() ? 1 : 32;
            bm.bmWidthBytes = b.surface->monochrome() ? ((bm.bmWidth + 15) / 16) * 2 : bm.bmWidth * 4;
            return give(bm);
        }
        case GdiKind::Region: return 0;
    }
    return 0;
}
