// The modeless error box (dialog 268): messages that must not stop the operator (a device that
// does not connect, a disk message) are shown here one at a time, each replacing the last. The
// box has no caption bar, centres itself and stays above the other windows; OK hides it, and
// the next message shows it again, made anew when its window was destroyed meanwhile.
#pragma once

#include "afxwin.h"

class CErrorMsgBox : public CDialog {
public:
    explicit CErrorMsgBox(CWnd* pParent = nullptr);

    // Shows `text` at once and returns; creates the window (without a parent) when it has none.
    void ShowMessage(LPCTSTR text);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
};
