// A device context: the drawing state of GDI (selected objects, colours, modes, origins and
// clipping) over a target surface. Memory DCs draw into their selected bitmap; window DCs into
// their top-level window's backbuffer, offset to the window and clipped to its visible region.
//
// Coordinates: logical -> device (+ viewport origin - window origin) -> surface (+ origin).
// Clip and visible regions are kept in device coordinates, as the calls report them.
#pragma once

#include <cairo.h>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "gdi_object.h"

namespace px::win {

struct DcState {
    HPEN hpen = 0;
    std::shared_ptr<PenObject> pen;
    HBRUSH hbrush = 0;
    std::shared_ptr<BrushObject> brush;
    HFONT hfont = 0;
    std::shared_ptr<FontObject> font;
    HBITMAP hbitmap = 0;
    std::shared_ptr<BitmapObject> bitmap;  // memory DCs only

    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    COLORREF dcBrushColor = 0xFFFFFF;
    COLORREF dcPenColor = 0;
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int polyFillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    POINT curPos;
    POINT viewportOrg;
    POINT windowOrg;
    POINT brushOrg;
    std::optional<Region> clip;
};

class DeviceContext {
public:
    enum class Kind { kMemory, kWindow, kScreen };

    DeviceContext(Kind kind, SurfacePtr surface, POINT origin, std::optional<Region> visible);

    Kind ContextKind() const { return kind_; }
    const SurfacePtr& Surface() const { return surface_; }
    void SetSurface(SurfacePtr s);  // a memory DC selecting a bitmap
    POINT Origin() const { return origin_; }

    DcState& State() { return state_; }
    const DcState& State() const { return state_; }
    int Save();
    bool Restore(int saved);

    // Logical -> surface coordinates.
    int OffsetX() const { return origin_.x + state_.viewportOrg.x - state_.windowOrg.x; }
    int OffsetY() const { return origin_.y + state_.viewportOrg.y - state_.windowOrg.y; }
    RECT ToSurface(const RECT& logical) const;

    // Device coordinates of the clip box (visible region and clip region together).
    Region DeviceClip() const;
    // The same in surface coordinates, cut to the surface. Cached until the clip changes.
    const Region& SurfaceClip();
    void ClipChanged() { surfaceClip_.reset(); }

    // The window a window DC belongs to (0 for memory and screen DCs).
    HWND hwnd = 0;

private:
    Kind kind_;
    SurfacePtr surface_;
    POINT origin_;
    std::optional<Region> visible_;
    DcState state_;
    std::vector<DcState> saved_;
    std::optional<Region> surfaceClip_;
};

HandleTable<DeviceContext>& DeviceContexts();
std::shared_ptr<DeviceContext> GetDC_(HDC hdc);
HDC AddDeviceContext(std::shared_ptr<DeviceContext> dc);
void SelectDefaultObjects(DeviceContext& dc);

// A Cairo context on a DC's surface for one drawing call: surface locked, clipped, translated
// to logical coordinates, no antialiasing (GDI draws aliased). On destruction the drawn area
// is recorded as dirty and monochrome targets are brought back to black and white.
class CairoDraw {
public:
    explicit CairoDraw(DeviceContext& dc);
    ~CairoDraw();
    CairoDraw(const CairoDraw&) = delete;
    CairoDraw& operator=(const CairoDraw&) = delete;

    cairo_t* Cr() const { return cr_; }
    bool empty() const { return empty_; }  // nothing visible: skip the drawing
    void Touched(const RECT& logical);     // the call's extent, for the dirty box

private:
    DeviceContext& dc_;
    std::unique_lock<PixelsMutex> lock_;
    cairo_t* cr_ = nullptr;
    bool empty_ = false;
    RECT clipBox_{};
    RECT touched_{};
};

// Brush and pen as Cairo sources. Both return false for null brushes and pens.
bool SetBrushSource(cairo_t* cr, const DeviceContext& dc, const BrushObject& brush);
bool SetPenSource(cairo_t* cr, const DeviceContext& dc, const PenObject& pen);

}  // namespace px::win
