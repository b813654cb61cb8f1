// What the channel pane and the large pane share: the video window the library draws into, the
// tool strip along the bottom, double-buffered painting of the strip, the mouse on its buttons
// (a press records the button, the release acts on it) and its tooltips. A pane says what its
// buttons do, what their tips read and how its strip looks.
#pragma once

#include "afxwin.h"
#include "paint_buffer.h"
#include "pane_strip.h"
#include "pane_video.h"

class CPlaybackPane : public CDialog {
public:
    CPlaybackPane(UINT templateId, CWnd* parent, std::vector<PaneStrip::Button> buttons);

    const PaneVideo& Video() const { return video_; }
    const PaneStrip& Strip() const { return strip_; }

    // Every message also reaches the tooltip.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    // The released button's action.
    virtual void ActOn(int code) = 0;
    // A button's tip; empty for none.
    virtual CString TipOf(int code) const = 0;
    // The strip's icons, frames and texts over its background.
    virtual void PaintStrip(CDC& dc, const CRect& client) = 0;
    // The height of what lies between the video area and the strip (the large pane's bar).
    virtual int BarHeight() const { return 0; }

    // The video window and the strip's pictures; the derived OnInitDialog's first step.
    void CreatePaneParts();
    void RepaintButton(int code);

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

    PaneVideo video_;
    PaneStrip strip_;

private:
    PaintBuffer buffer_;
};
