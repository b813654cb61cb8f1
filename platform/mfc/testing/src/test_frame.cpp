/*
 * Turns the open command into a line of the call log and keeps save greyed, through the frame's
 * message map.
 */
#include "px_mfc_testing/test_frame.h"

#include "px_mfc_testing/call_log.h"

namespace px::mfc::test {

BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
ON_COMMAND(kCmdOpen, &CTestFrame::OnOpen)
ON_UPDATE_COMMAND_UI(kCmdSave, &CTestFrame::OnUpdateSave)
END_MESSAGE_MAP()

void CTestFrame::OnOpen() { Calls().Add("open"); }

void CTestFrame::OnUpdateSave(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

}  // namespace px::mfc::test
