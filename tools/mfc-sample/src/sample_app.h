// The sample application: its main window is the sample dialog, run modally from InitInstance.
//
//   mfc-sample [-auto] [-save picture.png]
//
// -auto scans, converts and closes by itself; -save (with -auto) saves the dialog as a PNG
// picture before it closes. The exit code is 0, or 1 when an automatic run did not convert all
// its files. The display backend comes from PX_DISPLAY (headless or sdl).
#pragma once

#include "afxwin.h"

class CSampleApp : public CWinApp {
public:
    BOOL InitInstance() override;
    int ExitInstance() override;

private:
    int exitCode_ = 0;
};
