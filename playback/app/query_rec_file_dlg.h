// CQueryRecFileDlg, the query panel at the left of Brindle's frame: the cameras of the store in
// a check-box tree (each registered with the device library), a calendar that marks the days
// the clicked camera's memory card holds recordings, and the record search for the day picked
// in the calendar, on the card (remote query, the default) or on the local drives. The panel is
// a child page: it ignores Enter and Escape, and scrolls when its page is shorter than it.
#pragma once

#include <vector>

#include "afxwin.h"
#include "check_box_tree.h"
#include "common/device_info.h"
#include "common/record_queries.h"
#include "nvr_channel_dlg.h"
#include "zu_date_table.h"

class CPlayerView;

class CQueryRecFileDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 131;
    static constexpr int kCalendarHeight = 220;

    CQueryRecFileDlg();
    ~CQueryRecFileDlg() override;

    void SetView(CPlayerView* view) { view_ = view; }

    BOOL OnInitDialog() override;
    void LoadRecorderConfig();
    void LoadDevices();
    // Asks the camera for its recording days on a worker; the calendar's marks are cleared now
    // and set when the answer comes.
    void QueryRecordDates(const DeviceInfo& camera);
    void OnSearch();

    // The device command the recording days are asked with (the device library's by default);
    // tests give a camera of their own.
    static void SetDeviceCommand(record_queries::DeviceCommand command);

    CCheckBoxTree& DeviceTree() { return deviceTree_; }
    ZUDateTable& Calendar() { return calendar_; }
    const std::vector<DeviceInfo>& Cameras() const { return cameras_; }
    bool IsAskingDays() const { return daysSerial_ != 0; }
    int PanelHeight() const { return panelHeight_; }
    int ScrollPosition() const { return scrollPos_; }

protected:
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg LRESULT OnTreeCheck(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDayPicked(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRecordDays(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSearchButton() { OnSearch(); }
    afx_msg void OnOpenFile();
    afx_msg void OnExport();
    afx_msg void OnGetDeviceNames();
    afx_msg void OnResend();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    afx_msg void OnPaint();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnDestroy();
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    void ScrollBy(int step);
    void PlaceCalendar();
    CRect WaitTextRect() const;

    CPlayerView* view_ = nullptr;
    CString iniPath_;
    CNVRChannelDlg channelPicker_;
    int panelHeight_ = 0;
    int scrollPos_ = 0;
    int clientHeight_ = 0;
    int scrollOffset_ = 0;
    CCheckBoxTree deviceTree_;
    CString recorderAddress_;
    int recorderPort_ = 5000;
    CCheckBoxTree secondTree_;
    BOOL remoteQuery_ = TRUE;
    BOOL resend_ = FALSE;
    ZUDateTable calendar_{0};
    std::vector<DeviceInfo> cameras_;
    int daysSerial_ = 0;
};
