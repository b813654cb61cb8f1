/*
 * Computes the toolkit's blended colours from the system colours at each call, so a changed system
 * colour shows at the next call. The colour functions are static and need no object; making one
 * loads the glyphs and changes the process-wide style. None of the functions reads that style:
 * callers pass one where it matters.
 */
#include "gui_draw_layer.h"

#include <algorithm>

#include "ui_resource.h"

int g_nGuiStyle = kGuiStyleClassic;

namespace {

constexpr COLORREF kMagentaMask = RGB(255, 0, 255);
constexpr int kGlyphWidth = 9;
constexpr int kGlyphGrowth = 10;

BYTE Channel(int value) { return static_cast<BYTE>(std::clamp(value, 0, 255)); }

// The result of change is clamped, so a change that is meant to wrap has to do so itself, as
// GetHighlightPlus10 does.
COLORREF EachChannel(COLORREF colour, int (*change)(int)) {
    return RGB(Channel(change(GetRValue(colour))), Channel(change(GetGValue(colour))),
               Channel(change(GetBValue(colour))));
}

// The colour shifted right by `shift` in each channel, then lifted by what remains of the gap
// between its brightest channel and white once `share` of that gap is taken away.
COLORREF LiftTowardWhite(COLORREF colour, int shift, double share) {
    // For RGB(0, 120, 215) with shift 2 and share 0.21 the channels become 0, 30 and 53, the gap
    // is 202 and the lift 202 - 42 = 160, which gives RGB(160, 190, 213). One lift for all
    // channels keeps their differences.
    const int r = GetRValue(colour) >> shift, g = GetGValue(colour) >> shift, b = GetBValue(colour) >> shift;
    const int gap = 255 - std::max({r, g, b});
    const int lift = gap - static_cast<int>(share * gap);
    return RGB(Channel(r + lift), Channel(g + lift), Channel(b + lift));
}

}  // namespace

GuiDrawLayer::GuiDrawLayer() {
    // The destructor does not set the style back, so the blended look outlasts the object.
    g_nGuiStyle = kGuiStyleBlended;
    m_imgGlyphs.Create(IDB_GUI_DRAW_LAYER, kGlyphWidth, kGlyphGrowth, kMagentaMask);
    CBitmap glyphs;
    // The bitmap is loaded a second time only to measure it; if that fails, both sizes stay 0.
    glyphs.Attach(::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(IDB_GUI_DRAW_LAYER)));
    BITMAP info{};
    if (glyphs.GetSafeHandle() && glyphs.GetBitmap(&info)) {
        m_nBitmapWidth = info.bmWidth;
        m_nBitmapHeight = info.bmHeight;
    }
    m_nThumbWidth = ::GetSystemMetrics(SM_CXHTHUMB);
}

GuiDrawLayer::~GuiDrawLayer() = default;

COLORREF GuiDrawLayer::GetFaceBlend() {
    // A channel of 240 gives (960 >> 2) + 1 = 241; the range 0 to 255 maps to 61 to 252.
    return EachChannel(::GetSysColor(COLOR_BTNFACE), [](int c) { return ((c + 80) * 3 >> 2) + 1; });
}

COLORREF GuiDrawLayer::GetLightFaceColor() { return LiftTowardWhite(GetFaceBlend(), 0, 0.51); }

COLORREF GuiDrawLayer::GetHighlightPlus10() {
    // A channel of 250 wraps to 4.
    return EachChannel(::GetSysColor(COLOR_HIGHLIGHT), [](int c) { return (c + 10) % 256; });
}

COLORREF GuiDrawLayer::GetHighlightBlendStrong() {
    return LiftTowardWhite(::GetSysColor(COLOR_HIGHLIGHT), 2, 0.21);
}

COLORREF GuiDrawLayer::GetHighlightBlendLight() {
    return LiftTowardWhite(::GetSysColor(COLOR_HIGHLIGHT), 3, 0.47);
}

COLORREF GuiDrawLayer::GetHighlightBlendSoft() {
    return LiftTowardWhite(::GetSysColor(COLOR_HIGHLIGHT), 2, 0.14);
}

COLORREF GuiDrawLayer::GetThemeBackColor(int /*nStyle*/) { return RGB(231, 231, 250); }

COLORREF GuiDrawLayer::GetThemeShadowColor(int nStyle) {
    if (nStyle == kGuiStyleBlended) {
        // The nearest colour depends on the display, so it is asked of the screen's DC. Where the
        // display shows the colour exactly, only a highlight of RGB(178, 180, 191) matches.
        const HDC screen = ::GetDC(0);
        const COLORREF nearest = ::GetNearestColor(screen, GetHighlightPlus10());
        ::ReleaseDC(0, screen);
        if (nearest == RGB(188, 190, 201)) return RGB(124, 120, 141);
    }
    return ::GetSysColor(COLOR_BTNSHADOW);
}

void GuiDrawLayer::DrawMenuText(CDC* pDC, const CRect& rect) {
    CRect text = rect;
    text.left += 5;
    // Font and text colour are the caller's; the background mode is put back for it.
    const int previousMode = pDC->SetBkMode(TRANSPARENT);
    pDC->DrawText(L"\u221A", 1, &text, DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER);
    pDC->SetBkMode(previousMode);
}
