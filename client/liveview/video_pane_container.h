// The holder of the second monitor's video pane: a borderless top-level window placed over that
// monitor. Where the pane does not cover it, it shows "Configuring...".
#pragma once

#include "afxwin.h"

class CVideoPaneContainer : public CDialog {
public:
    CVideoPaneContainer();

    // Makes the window (hidden, without a parent).
    BOOL Create();

protected:
    // A wall holder: Enter and Escape close nothing.
    void OnOK() override {}
    void OnCancel() override {}

    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CFont font_;  // made on the first paint
};
