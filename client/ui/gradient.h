// Gradients of the toolkit's faces, rendered once into a memory bitmap of the owner's size and
// then copied: an owner makes one on the stack with the size of the area, fills it and blits
// it (BlitTo), so a repaint does not compute the colours again.
#pragma once

#include "afxwin.h"

class CGradient {
public:
    explicit CGradient(int nWidth = 0, int nHeight = 0) : m_nWidth(nWidth), m_nHeight(nHeight) {}
    virtual ~CGradient();
    CGradient(const CGradient&) = delete;
    CGradient& operator=(const CGradient&) = delete;

    // Top to bottom in 256 bands, from the first colour toward the second, which is never
    // reached: band i covers rows i * height / 256 up to (i + 1) * height / 256 (so most bands
    // of a low gradient are empty) in channels c1 + i * (c2 - c1) / 256, low 8 bits.
    virtual void Fill(CDC* pDC, UINT r1, UINT g1, UINT b1, UINT r2, UINT g2, UINT b2);
    // From RGB(150, 150, 255) to white, top to bottom.
    virtual void GetThemeColors(CDC* pDC, int nStyle);
    // Left to right from c' - 30 to c', where c' is the colour plus 10 in each channel.
    virtual void DrawThemeGradient(CDC* pDC, int nStyle, COLORREF clr);
    // Left to right from c' to c' - 30.
    virtual void DrawThemeGradientReverse(CDC* pDC, int nStyle, COLORREF clr);

    // As Fill, in 256 columns from left to right.
    void FillHorizontal(CDC* pDC, UINT r1, UINT g1, UINT b1, UINT r2, UINT g2, UINT b2);
    // Top to bottom from c to c - 30: c is GuiDrawLayer::GetHighlightBlendStrong for the
    // blended look, COLOR_BTNSHADOW otherwise.
    void GetButtonFillColors(CDC* pDC, int nStyle);
    // Top to bottom from c' - 30 to c'.
    void DrawToolButtonFill(CDC* pDC, int nStyle, COLORREF clr);
    // The top-left cx x cy pixels of the gradient to (x, y) of the DC.
    void BlitTo(CDC* pDC, int x, int y, int cx, int cy);

    int m_nWidth;
    int m_nHeight;

private:
    enum class Direction { kDown, kRight };
    void FillBands(CDC* pDC, Direction direction, UINT r1, UINT g1, UINT b1, UINT r2, UINT g2, UINT b2);
    void FillBetween(CDC* pDC, Direction direction, COLORREF from, COLORREF to);
    // A fresh memory DC compatible with pDC holding a bitmap of the gradient's size.
    void NewSurface(CDC* pDC);
    void ReleaseSurface();

    CDC memDC_;
    CBitmap bitmap_;
    HGDIOBJ previousBitmap_ = 0;
};
