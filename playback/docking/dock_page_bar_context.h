// Brindle's page bar dock context: the framework's drag with one more target, another page bar's
// caption (dock style 1), which takes the dragged page or, for a whole bar, all its pages. A page
// dragged out elsewhere lands in a new bar, "New Bar".
#pragma once

#include "afx_docking.h"

namespace brindle {

class CDockPageBar;

class CDockPageBarContext : public CDockContext {
public:
    // The dock style of a drop on another bar's caption.
    static constexpr DWORD kAddToBar = 1;

    explicit CDockPageBarContext(CControlBar* pBar) : CDockContext(pBar) {}

    void StartDrag(CPoint pt) override;
    void Move(CPoint pt) override;
    void EndDrag() override;
    // A bar of the frame (deleted with its window) holding the dragged bar's active page; null
    // when it cannot be made.
    CDockPageBar* CreateNewBar();

    BOOL m_bOverSelf = FALSE;
    BOOL m_bDetachPage = FALSE;
    CDockPageBar* m_pTargetBar = nullptr;
    CRect m_rcTarget;  // screen

private:
    CDockPageBar* DraggedBar() const;
    void ShowFeedback();
};

}  // namespace brindle
