// The device tree panel: a row of three buttons (search devices, add device, playback) above the
// device tree, a page of the left docking bar. The buttons post the main menu's commands to the
// main window; the tree is handed over before the panel is made and becomes its child.
#pragma once

#include "afxwin.h"

namespace liveview {

// The button row's height and where the buttons and the tree go in a client area: each button a
// third of the width (truncated), left to right; the tree fills the rest below the row.
inline constexpr int kTreeButtonHeight = 22;
struct TreePanelLayout {
    CRect buttons[3];
    CRect tree;
};
TreePanelLayout LayTreePanelOut(int width, int height);

}  // namespace liveview

class CDeviceTreeContainer : public CDialogEx {
public:
    CDeviceTreeContainer();

    // Set before the panel's window is made; the tree is moved into it then.
    void SetTree(CWnd* tree) { m_pTree = tree; }

protected:
    BOOL OnInitDialog() override;
    // A pane inside a frame: Enter and Escape hide nothing.
    void OnOK() override {}
    void OnCancel() override {}

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSearch();
    afx_msg void OnAdd();
    afx_msg void OnPlayback();
    DECLARE_MESSAGE_MAP()

private:
    void LayOut();
    static void PostToMainWindow(UINT command);

    CWnd* m_pTree = nullptr;
};
