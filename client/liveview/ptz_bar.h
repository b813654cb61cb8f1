// CPTZBar: the PTZ panel, a child dialog docked as the page "PTZ" of the main window's first
// docking bar. While one of its shaped buttons is held it moves, zooms or focuses the camera of
// the selected tile; it stores, calls and clears that camera's presets by number, chooses the
// PTZ speed, and (hidden in its template) carries the image sliders, the preset tour button and
// the tour's on/off box for the device bound with SetChannel.
//
// Commands go to the camera through a PtzSender, never on the UI thread: the window stays
// responsive whatever the camera does. The release of a button always sends its stop to the
// device its press moved, even when the selection or the stream changed meanwhile.
#pragma once

#include <memory>
#include <optional>

#include "afxwin.h"
#include "core/device.h"
#include "ptz_host.h"
#include "ptz_sender.h"
#include "uni_button.h"

class CPTZBar : public CDialog {
public:
    // `sender` carries the commands to the devices (over NET_KEConfig in the program).
    CPTZBar(liveview::IPtzHost& host, std::unique_ptr<liveview::PtzSender> sender);
    ~CPTZBar() override;

    // Binds the panel to a device (a further click on the selected, streaming tile): nothing
    // while the panel is hidden or for a device that is not streaming.
    void SetChannel(CIDevice* device);
    // The device is being deleted: the panel keeps no pointer to it and drops what it still
    // had to send it.
    void ReleaseDevice(CIDevice* device);

    // Read directly by the tile's drag-to-pan.
    int m_nSpeed = 1;
    UINT m_nPresetNum = 1;
    BOOL m_bAutoPoll = FALSE;
    CIDevice* m_pCurDevice = nullptr;
    CIDevice* m_pDevice = nullptr;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // A page inside a frame: Enter and Escape hide nothing.
    void OnOK() override {}
    void OnCancel() override {}

    afx_msg LRESULT OnUniButtonDown(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnUniButtonUp(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSpeedChange();
    afx_msg void OnPresetSet();
    afx_msg void OnPresetCall();
    afx_msg void OnPresetClear();
    afx_msg void OnPresetNumChange();
    afx_msg void OnImageDefault();
    afx_msg void OnTourConfig();
    afx_msg void OnAutoPollCheck();
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    // Who a held button's stop goes to, taken at its press.
    struct HeldMove {
        int deviceId = 0;
        CString user;
        CString password;
    };

    // The selected tile's device into m_pCurDevice; NULL unless it shows a streaming view.
    CIDevice* LookUpStreamingDevice();
    void SendCommand(int deviceId, LPCWSTR user, LPCWSTR password, int code);
    void SendCommand(CIDevice* device, int code);
    // The edit's preset number: empty, 0 or not a number keeps the current one.
    std::optional<UINT> ReadPresetNumber() const;
    void ReadImageParams(CIDevice* device);
    void ScrollContentTo(int position);

    liveview::IPtzHost& host_;
    std::unique_ptr<liveview::PtzSender> sender_;
    std::optional<HeldMove> held_;
    CUniButton buttons_[15];
    CComboBox speedBox_;
    CSliderCtrl brightness_, contrast_, saturation_;
    CBrush background_;
};
