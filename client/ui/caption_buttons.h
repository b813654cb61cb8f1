// The buttons of the docking captions: close (a Marlett cross) and pin (a pin lying or
// standing), drawn 13 x 13 px from an origin in the coordinates of the window that draws them
// (the page bars' captions, the auto-hide slide-out window). Both programs draw them alike.
#pragma once

#include "afxwin.h"

namespace docking {

class CMyButton {
public:
    virtual ~CMyButton() = default;

    // The 13 x 13 square from the origin.
    virtual CRect GetRect() const;
    // A sunken frame while pushed, a raised one while hovered; the glyph white when bActive is
    // exactly TRUE, black otherwise.
    virtual void Paint(CDC* pDC, BOOL bActive);

    BOOL m_bPushed = FALSE;
    BOOL m_bHover = FALSE;
    int m_x = 0;
    int m_y = 0;

protected:
    void PaintFrame(CDC* pDC) const;
};

class CCloseButton : public CMyButton {
public:
    void Paint(CDC* pDC, BOOL bActive) override;
};

class CStudButton : public CMyButton {
public:
    void Paint(CDC* pDC, BOOL bActive) override;

    BOOL m_bLying = FALSE;
};

// The caption of an auto-hide slide-out window in band (window coordinates): active, filled dark
// blue with white text; otherwise a grey outline with cut corners and black text. The caption is
// shortened to leave 30 px for the buttons, which are placed at the band's right end and painted
// when the window (nWindowWidth; 0: always) has room for the text and them.
void PaintSlideCaption(CDC* pDC, const CRect& band, const CString& caption, BOOL bActive, CFont* pFont,
                       CCloseButton& close, CStudButton& pin, int nWindowWidth);

}  // namespace docking
