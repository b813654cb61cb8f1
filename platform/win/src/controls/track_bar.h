// "msctls_trackbar32", horizontal: a thumb on a sunken channel between a minimum and a
// maximum. The parent hears of every move through WM_HSCROLL (TB_THUMBTRACK while the thumb is
// dragged, TB_THUMBPOSITION at its release, TB_LINE*/TB_PAGE*/TB_TOP/TB_BOTTOM from keys and
// clicks beside the thumb, each press ending with TB_ENDTRACK); TBM_SETPOS moves it silently.
#pragma once

#include "control.h"

namespace px::win::controls {

class TrackBar : public Control {
public:
    using Control::Control;
    // What the control reads of its style; the template style marks of its styles agree.
    static const StyleSupport kStyles;

protected:
    std::optional<LRESULT> OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(HDC dc) override;
    void OnLButtonDown(POINT pt, WPARAM keys) override;
    void OnMouseMove(POINT pt, WPARAM keys) override;
    void OnLButtonUp(POINT pt, WPARAM keys) override;
    void OnKeyDown(UINT vk) override;
    void OnKeyUp(UINT vk) override;
    void OnCaptureChanged() override { dragging_ = false; }
    LRESULT OnGetDlgCode(const MSG*) override { return DLGC_WANTARROWS; }
    HFONT DefaultFont() const override { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

private:
    RECT Channel() const;
    RECT Thumb() const;
    int PositionAt(int x) const;
    void SetRange(int low, int high, bool redraw);
    // Moves to a position (kept in range) and tells the parent with `code`.
    void Move(int position, WORD code);
    void Scroll(WORD code);

    int low_ = 0;
    int high_ = 100;
    int position_ = 0;
    int line_ = 1;
    int page_ = 20;
    bool pageSet_ = false;  // until set, a page is a fifth of the range
    bool dragging_ = false;
    int grab_ = 0;  // where in the thumb the press was
};

}  // namespace px::win::controls
