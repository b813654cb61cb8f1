// A frame whose docked page bars can be pinned: it keeps an auto-hide edge bar on each side
// (ids 59435-59438), which takes a pinned page bar over as a tab group.
#pragma once

#include "auto_hide_bar.h"

class CAutoHideFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CAutoHideFrame)

public:
    // Makes the four edge bars (outside the dock bars) and enables docking on every side; the
    // argument is not used. FALSE when an edge bar could not be made: the frame's creation fails.
    BOOL EnableDocking(DWORD dwDockStyle);
    // pWnd is a page of a pinned page bar.
    BOOL IsAutoHidden(const CWnd* pWnd) const;
    // Puts the pinned page bar holding pWnd back where it was docked; nothing for another window.
    void ShowAutoHiddenPane(const CWnd* pWnd);

protected:
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CAutoHideBar* EdgeBar(UINT nID) const;
};
