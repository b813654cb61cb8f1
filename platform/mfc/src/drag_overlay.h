// The feedback of a dock drag: a frame drawn on a pop-up above every window, shaped to the frame
// (a window region) and transparent to the mouse, so the drag sees the windows below it.
#pragma once

#include "afx_docking.h"

namespace px::mfc {

class DragOverlay : public CWnd {
public:
    DragOverlay() = default;
    ~DragOverlay() override;
    DragOverlay(const DragOverlay&) = delete;
    DragOverlay& operator=(const DragOverlay&) = delete;

    // Shows the frame between rect and rect deflated by size (screen); a zero size hides it.
    // Either way the frame is added to the thread's DragFeedbackTrace.
    void Show(const CRect& rect, CSize size);

    // Starts the trace of a new drag.
    static void BeginTrace();

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

}  // namespace px::mfc
