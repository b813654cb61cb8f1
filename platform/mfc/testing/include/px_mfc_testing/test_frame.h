// A main frame for tests with one command handler and one update handler, so that tests see
// commands reach the frame (the call log's "open") and see a greyed command's state.
#pragma once

#include "afxwin.h"

namespace px::mfc::test {

constexpr UINT kCmdOpen = 0x8101, kCmdSave = 0x8102;

class CTestFrame : public CFrameWnd {
public:
    // Logs "open".
    afx_msg void OnOpen();
    // Greys save.
    afx_msg void OnUpdateSave(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};

}  // namespace px::mfc::test
