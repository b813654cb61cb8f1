/*
 * Holds a DC's drawing state and clip, and turns them into a Cairo context ready for one drawing
 * call. A clip starts as the visible region and the program's clip region in device coordinates,
 * and is then shifted and cut into a cached surface clip. A change to the clip or surface must be
 * followed by ClipChanged, or drawing uses the old area. CairoDraw holds the surface lock from its
 * construction to its destruction, and the brush and pen functions set up sources on its context
 * from the DC's state.
 */
#include "device_context.h"

#include <algorithm>

namespace px::win {

// The origin and visible region are fixed for the life of the DC; an absent visible region means
// the whole surface.
DeviceContext::DeviceContext(Kind kind, SurfacePtr surface, POINT origin, std::optional<Region> visible)
    : kind_(kind), surface_(std::move(surface)), origin_(origin), visible_(std::move(visible)) {}

void DeviceContext::SetSurface(SurfacePtr s) {
    // The new surface may have another size, and the cached clip was cut to the old one.
    surface_ = std::move(s);
    ClipChanged();
}

int DeviceContext::Save() {
    // The whole state is copied, shared pointers included, so the selected objects stay alive
    // while a saved state refers to them.
    saved_.push_back(state_);
    return static_cast<int>(saved_.size());
}

bool DeviceContext::Restore(int saved) {
    // Negative values count back from the newest saved state.
    int index = saved < 0 ? static_cast<int>(saved_.size()) + saved + 1 : saved;
    // With three saved states, -1 gives 3 - 1 + 1 = 3, the newest, and -4 gives 0, which is
    // refused. A level of 0 is refused too.
    if (index < 1 || index > static_cast<int>(saved_.size())) return false;
    state_ = saved_[static_cast<size_t>(index) - 1];
    // The restored state and those saved after it are dropped: restoring level 2 of 3 leaves one.
    saved_.resize(static_cast<size_t>(index) - 1);
    // A memory DC draws into its selected bitmap, so its surface has to go back along with the
    // state. Window and screen DCs keep theirs.
    if (kind_ == Kind::kMemory && state_.bitmap) surface_ = state_.bitmap->surface;
    ClipChanged();
    return true;
}

RECT DeviceContext::ToSurface(const RECT& r) const {
    int dx = OffsetX(), dy = OffsetY();
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

Region DeviceContext::DeviceClip() const {
    // The surface's corner lies at minus the origin in device coordinates: with origin 30 and
    // width 200, x runs from -30 to 170.
    Region base = visible_ ? *visible_
                           : Region(RECT{-origin_.x, -origin_.y, surface_->Width() - origin_.x,
                                         surface_->Height() - origin_.y});
    if (state_.clip) base = Region::Combine(base, *state_.clip, RegionOp::kAnd);
    return base;
}

const Region& DeviceContext::SurfaceClip() {
    // The final cut to the surface lets callers index pixels from the result without further
    // bounds checks. The returned reference stays valid only until ClipChanged clears the cache.
    if (!surfaceClip_) {
        Region r = DeviceClip();
        r.Offset(origin_.x, origin_.y);
        surfaceClip_ =
            Region::Combine(r, Region(RECT{0, 0, surface_->Width(), surface_->Height()}), RegionOp::kAnd);
    }
    return *surfaceClip_;
}

HandleTable<DeviceContext>& DeviceContexts() {
    static HandleTable<DeviceContext> table(0x00200000);
    return table;
}

std::shared_ptr<DeviceContext> GetDC_(HDC hdc) { return DeviceContexts().Get(hdc); }

HDC AddDeviceContext(std::shared_ptr<DeviceContext> dc) { return DeviceContexts().Add(std::move(dc)); }

void SelectDefaultObjects(DeviceContext& dc) {
    DcState& s = dc.State();
    // Each handle is set together with its object: GetCurrentObject reports the handle, while
    // drawing uses the pointer. Changing one alone would make them disagree.
    s.hpen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    s.pen = GetPen(s.hpen);
    s.hbrush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    s.brush = GetBrush(s.hbrush);
    s.hfont = DefaultFont();
    s.font = GetFont(s.hfont);
    if (dc.ContextKind() == DeviceContext::Kind::kMemory) {
        s.hbitmap = DefaultBitmap();
        s.bitmap = GetBitmap(s.hbitmap);
    }
}

CairoDraw::CairoDraw(DeviceContext& dc) : dc_(dc), lock_(dc.Surface()->Mutex()) {
    const Region& clip = dc.SurfaceClip();
    // No Cairo context is made here, so Cr() is null and the caller must check empty() before
    // drawing. The lock is still held until destruction.
    if (clip.empty()) {
        empty_ = true;
        return;
    }
    clipBox_ = clip.Bounds();
    cr_ = cairo_create(dc.Surface()->Cairo());
    // The rectangles are in surface coordinates, so they must become the clip before the
    // translation to logical coordinates is applied.
    for (const RECT& r : clip.Rects())
        cairo_rectangle(cr_, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_clip(cr_);
    cairo_translate(cr_, dc.OffsetX(), dc.OffsetY());
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
}

void CairoDraw::Touched(const RECT& logical) {
    // Repeated calls grow one box around everything drawn. If the call is left out, the destructor
    // falls back to the clip box.
    RECT s = dc_.ToSurface(logical);
    UnionRect(&touched_, &touched_, &s);
}

CairoDraw::~CairoDraw() {
    if (!cr_) return;
    // The context is finished before the pixels are normalized. The lock is a member, so it's
    // released only after this body has run, and other threads don't see the step in between.
    cairo_destroy(cr_);
    // Without a known extent the whole clip box may have changed.
    RECT area = touched_.left < touched_.right ? touched_ : clipBox_;
    RECT cut{std::max(area.left, clipBox_.left), std::max(area.top, clipBox_.top),
             std::min(area.right, clipBox_.right), std::min(area.bottom, clipBox_.bottom)};
    if (cut.left >= cut.right || cut.top >= cut.bottom) return;
    if (dc_.Surface()->Monochrome()) dc_.Surface()->NormalizeMono(cut);
    dc_.Surface()->AddDirty(cut);
}

namespace {

void SetColor(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// An 8 x 8 tile of a hatch style: set pixels in the brush colour, the rest in the background
// colour or transparent.
cairo_surface_t* HatchTile(int hatch, COLORREF fg, std::optional<COLORREF> bg) {
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    // Cairo requires a flush before its pixels are written directly and a dirty mark afterwards.
    cairo_surface_flush(tile);
    auto* data = cairo_image_surface_get_data(tile);
    int stride = cairo_image_surface_get_stride(tile);
    uint32_t on = 0xFF000000u | ColorToPixel(fg);
    // Zero is a fully transparent pixel, so the gaps of the hatch leave the destination visible.
    uint32_t off = bg ? (0xFF000000u | ColorToPixel(*bg)) : 0;
    for (int y = 0; y < 8; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < 8; ++x) row[x] = HatchPixelSet(hatch, x, y) ? on : off;
    }
    cairo_surface_mark_dirty(tile);
    return tile;
}

// A monochrome pattern takes the DC's text colour for black and background colour for white.
cairo_surface_t* ColouredPattern(const Surface& pattern, COLORREF text, COLORREF bk) {
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pattern.Width(), pattern.Height());
    cairo_surface_flush(tile);
    auto* data = cairo_image_surface_get_data(tile);
    int stride = cairo_image_surface_get_stride(tile);
    for (int y = 0; y < pattern.Height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        const uint32_t* src = pattern.Row(y);
        for (int x = 0; x < pattern.Width(); ++x) row[x] = ColorToPixel((src[x] & 0xFFFFFF) ? bk : text);
    }
    cairo_surface_mark_dirty(tile);
    return tile;
}

}  // namespace

bool SetBrushSource(cairo_t* cr, const DeviceContext& dc, const BrushObject& brush) {
    const DcState& s = dc.State();
    cairo_surface_t* tile = nullptr;
    switch (brush.style) {
        case BS_SOLID: SetColor(cr, brush.dcBrush ? s.dcBrushColor : brush.color); return true;
        case BS_HATCHED:
            tile = HatchTile(brush.hatch, brush.color,
                             s.bkMode == OPAQUE ? std::optional<COLORREF>(s.bkColor) : std::nullopt);
            break;
        case BS_PATTERN:
            if (!brush.pattern) return false;
            // The extra reference lets both kinds of tile be released by the same destroy call
            // below.
            tile = brush.pattern->Monochrome() ? ColouredPattern(*brush.pattern, s.textColor, s.bkColor)
                                               : cairo_surface_reference(brush.pattern->Cairo());
            break;
        default: return false;
    }
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(tile);
    // The pattern holds its own reference to the tile, just as the context later holds one to the
    // pattern.
    cairo_surface_destroy(tile);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
    // The brush origin is in device coordinates; the Cairo context works in logical ones.
    cairo_matrix_t m;
    // The matrix maps logical to tile coordinates, hence the minus. With brush origin 3 and
    // viewport origin 10, the tile starts at logical -7, which is device 3.
    cairo_matrix_init_translate(&m, -(s.brushOrg.x - s.viewportOrg.x + s.windowOrg.x),
                                -(s.brushOrg.y - s.viewportOrg.y + s.windowOrg.y));
    cairo_pattern_set_matrix(pat, &m);
    cairo_set_source(cr, pat);
    cairo_pattern_destroy(pat);
    return true;
}

bool SetPenSource(cairo_t* cr, const DeviceContext& dc, const PenObject& pen) {
    // The context's source is left unchanged, so the caller must skip the stroke.
    if (pen.style == PS_NULL) return false;
    SetColor(cr, pen.dcPen ? dc.State().dcPenColor : pen.color);
    // A width of 0 still draws a line one pixel wide.
    double w = std::max(pen.width, 1);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, w > 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, w > 1 ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
    static const double kDash[] = {6, 2};
    static const double kDot[] = {1, 1};
    static const double kDashDot[] = {6, 2, 1, 2};
    static const double kDashDotDot[] = {6, 2, 1, 2, 1, 2};
    switch (pen.style) {
        case PS_DASH: cairo_set_dash(cr, kDash, 2, 0); break;
        case PS_DOT: cairo_set_dash(cr, kDot, 2, 0); break;
        case PS_DASHDOT: cairo_set_dash(cr, kDashDot, 4, 0); break;
        case PS_DASHDOTDOT: cairo_set_dash(cr, kDashDotDot, 6, 0); break;
        // Other styles clear the dash pattern and draw a solid line.
        default: cairo_set_dash(cr, nullptr, 0, 0); break;
    }
    return true;
}

}  // namespace px::win
