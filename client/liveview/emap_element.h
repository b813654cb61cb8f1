// A device's icon on an e-map: a child window of the e-map view at its place on the picture,
// with a caption window centred below it.
#pragma once

#include "afxwin.h"

namespace liveview {

class CEMapElement : public CWnd {
public:
    static constexpr int kSize = 32;

    // The icon at `position` (picture pixels) in the view, with its caption; hidden until the
    // view shows its map.
    BOOL Create(CWnd* view, DWORD deviceId, CPoint position, LPCWSTR caption);
    // Destroys the caption first, then the icon.
    BOOL DestroyWindow() override;

    // Moves the icon to (x, y) in the view's client coordinates, its caption with it.
    void MoveEMapElement(int x, int y, UINT flags);
    // Shows or hides the icon and, when the caption flag says so, its caption.
    void ShowElement(bool show);

    int m_nX = 0;  // in picture pixels, not scrolled
    int m_nY = 0;
    int m_nShowCaption = 1;
    DWORD m_nDeviceId = 0;
    int m_nAlarm = 0;
    CStatic m_wndCaption;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

}  // namespace liveview
