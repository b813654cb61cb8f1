// The pop-out window: a page of the main view (the first monitor's video pane, the e-map page,
// the device-status page) in a resizable top-level window of its own, and the holder of the
// video pane in full screen. The main window hands it the page it took off its tab window and
// gets the page back by WM_PANE_RETURNED.
#pragma once

#include "afxwin.h"

namespace liveview {

// To the main window: wParam the page window given back, which goes back into the view.
inline constexpr UINT WM_PANE_RETURNED = WM_USER + 41;

// The pop-out window cannot be made smaller than this.
inline constexpr int kPopOutMinWidth = 800;
inline constexpr int kPopOutMinHeight = 600;

}  // namespace liveview

class CPopWndPane : public CDialog {
public:
    CPopWndPane();
    ~CPopWndPane() override;

    // Makes the window (hidden), owned by `mainWindow`, which receives WM_PANE_RETURNED.
    BOOL Create(CWnd* mainWindow);

    // The page fills the window; a page hosted before goes back to the main window (posted).
    void AttachPane(CWnd* page);
    HWND Page() const { return page_; }

    // Full screen: no caption or frame, the primary screen's size; leaving it restores the
    // window's place hidden and gives the page back (sent, so it is back on return).
    void EnterFullScreen();
    void ExitFullScreen();
    bool FullScreen() const { return fullScreen_; }

protected:
    BOOL OnInitDialog() override;
    // Enter closes nothing; Escape is the close command.
    void OnOK() override {}
    void OnCancel() override { OnClose(); }

    afx_msg void OnClose();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    HWND mainWindow_ = 0;
    HWND page_ = 0;
    bool fullScreen_ = false;
    WINDOWPLACEMENT placement_{};
    HICON fileIcon_ = 0;  // "Soft.ico" when it was found, owned here
};
