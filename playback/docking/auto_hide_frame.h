// Brindle's frame base: the auto-hide edge bars (59435-59438) outside the dock bars, and
// WM_AUTOHIDE_BAR, which pins a page bar docked at a side.
#pragma once

#include "auto_hide_bar.h"

namespace brindle {

// wParam a dock bar id (59419-59422), lParam a page bar of the frame.
constexpr UINT WM_AUTOHIDE_BAR = WM_USER + 30000;

class CAutoHideFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CAutoHideFrame)

public:
    // Makes the edge bars and enables docking on every side; FALSE when an edge bar could not
    // be made (the frame's creation fails).
    BOOL EnableDocking(DWORD dwDockStyle);

protected:
    afx_msg LRESULT OnAutoHideBar(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CAutoHideBar* EdgeBar(UINT nID);
};

}  // namespace brindle
