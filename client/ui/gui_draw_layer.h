// The drawing layer of the toolkit's owner-drawn classes (tab window, flat tool buttons, menu
// bar and cool menus): colours blended from the system colours, the menu check mark, and a
// small glyph list. The blends never leave 0..255 in a channel.
#pragma once

#include "afxwin.h"

// The looks the owner-drawn classes choose between (g_nGuiStyle).
constexpr int kGuiStyleClassic = 0x8001;  // at program start
constexpr int kGuiStyleBlended = 0x8002;  // once a GuiDrawLayer has been made
constexpr int kGuiStyleTheme = 0x8021;    // the flat tool button's theme face

// The process-wide look; user-interface thread only.
extern int g_nGuiStyle;

class GuiDrawLayer {
public:
    // Loads the glyphs (bitmap 434: three 9-pixel images on magenta) and switches the
    // process to the blended look.
    GuiDrawLayer();
    virtual ~GuiDrawLayer();
    GuiDrawLayer(const GuiDrawLayer&) = delete;
    GuiDrawLayer& operator=(const GuiDrawLayer&) = delete;

    // COLOR_BTNFACE, each channel ((c + 80) * 3 >> 2) + 1.
    static COLORREF GetFaceBlend();
    // GetFaceBlend lifted by 49 % of what its brightest channel lacks to white.
    static COLORREF GetLightFaceColor();
    // COLOR_HIGHLIGHT with 10 added to each channel, modulo 256.
    static COLORREF GetHighlightPlus10();
    // COLOR_HIGHLIGHT darkened by a shift, then lifted toward white (strong: >> 2 and 79 %
    // of the gap, light: >> 3 and 53 %, soft: >> 2 and 86 %).
    static COLORREF GetHighlightBlendStrong();
    static COLORREF GetHighlightBlendLight();
    static COLORREF GetHighlightBlendSoft();
    // RGB(231, 231, 250) whatever the style.
    static COLORREF GetThemeBackColor(int nStyle);
    // RGB(124, 120, 141) for the blended look on a screen whose nearest colour to
    // GetHighlightPlus10 is RGB(188, 190, 201); COLOR_BTNSHADOW otherwise.
    static COLORREF GetThemeShadowColor(int nStyle);
    // The owner-drawn menus' check mark "√", transparent, at the rectangle's left + 5,
    // vertically centred.
    static void DrawMenuText(CDC* pDC, const CRect& rect);

    CImageList m_imgGlyphs;
    int m_nBitmapWidth = 0;
    int m_nBitmapHeight = 0;
    int m_nThumbWidth = 0;  // SM_CXHTHUMB
};
