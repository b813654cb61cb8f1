// CColorCheckBox: a check box drawn as a picture and a coloured text (the time line's record-type
// filters). A click flips it and posts WM_FILTER_CHECK to the parent with the control id and
// the new state; the owner sets the pictures, the colour and the state directly.
#pragma once

#include "afxwin.h"
#include "png_image.h"

class CColorCheckBox : public CStatic {
public:
    CColorCheckBox() = default;

    PngImage uncheckedImage;
    PngImage checkedImage;
    int imageSize = 16;
    BOOL checked = FALSE;
    COLORREF textColor = RGB(0, 0, 0);

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    CFont font_;
};
