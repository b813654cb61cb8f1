// The video window of a playback pane: the child the device library draws pictures into, dark
// while nothing plays, and showing a notice when what was asked to play cannot be played.
#pragma once

#include "Pallox.h"
#include "afxwin.h"

class PaneVideo : public CStatic {
public:
    static constexpr UINT kControlId = 65535;

    BOOL Create(CWnd* parent);
    // The notice in the middle of the window (empty: none).
    void SetNotice(LPCWSTR text);
    CString Notice() const;

protected:
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    CBrush background_;
};

// The path as the device library takes it: in the system code page within 258 bytes, else
// empty.
std::string LibraryPath(LPCWSTR path);

// NET_OpenFile for a regular file, from `startSeconds` into it, drawn into `window`. Null
// without calling the library for anything else: a missing file, a folder, a FIFO (whose open
// would wait for a writer), a path too long for the library.
NET_CLIENT OpenPlayableFile(LPCWSTR path, HWND window, int startSeconds);
