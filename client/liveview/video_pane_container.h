// The holder of a video pane outside the main view: a borderless top-level window, placed over
// the second monitor for that monitor's pane. Where the pane does not cover it, it shows
// "Configuring...".
#pragma once

#include "afxwin.h"

class CVideoPaneContainer : public CDialog {
public:
    CVideoPaneContainer();

    // Makes the window (hidden); the second monitor's holder has no owner, the main window's
    // extra holder is owned by the main window.
    BOOL Create(CWnd* owner = nullptr);

protected:
    // A wall holder: Enter and Escape close nothing.
    void OnOK() override {}
    void OnCancel() override {}

    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CFont font_;  // made on the first paint
};
