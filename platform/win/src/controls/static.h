// "Static": text (left, centred, right; wrapped at words unless SS_LEFTNOWORDWRAP or
// SS_SIMPLE), icons (the one a dialog template names, STM_SETICON) and bitmaps (STM_SETIMAGE),
// filled and etched rectangles and frames, owner-drawn statics (WM_DRAWITEM ODT_STATIC), and
// video targets, whose exposed client area is handed back to their presenter
// (win_video_target.h).
//
// Without SS_NOTIFY a static answers HTTRANSPARENT, so clicks fall to the window below; with
// it (also when set later) it takes the mouse and sends STN_CLICKED on a press and STN_DBLCLK.
// Backgrounds come from the parent's WM_CTLCOLORSTATIC answer; a hollow brush leaves the
// background as the parent drew it.
#pragma once

#include "control.h"

namespace px::win::controls {

class Static : public Control {
public:
    using Control::Control;
    // What the control reads of its style; the template style marks of its styles agree.
    static const StyleSupport kStyles;

protected:
    std::optional<LRESULT> OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;
    void OnPaint(HDC dc) override;
    void OnLButtonDown(POINT pt, WPARAM keys) override;
    void OnLButtonDblClk(POINT pt, WPARAM keys) override;
    void OnSetFocus() override {}
    void OnKillFocus() override {}
    LRESULT OnGetDlgCode(const MSG*) override { return DLGC_STATIC; }
    LRESULT OnNcHitTest(LPARAM lParam) override;

private:
    DWORD Kind() const { return Style() & SS_TYPEMASK; }
    // Keeps an icon or bitmap; returns the one it replaces.
    HANDLE SetImage(UINT type, HANDLE image);
    void FitToImage();

    void PaintText(HDC dc, HBRUSH background);
    void PaintImage(HDC dc, HBRUSH background);

    HICON icon_ = 0;
    HBITMAP bitmap_ = 0;
};

}  // namespace px::win::controls
