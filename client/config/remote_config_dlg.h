// The remote configuration dialog of one camera: nine pages in a tab window, each read from the
// camera when its tab is chosen and written when OK is pressed. The dialog opens on the device
// status page.
//
// The camera's commands run on one worker of the dialog, in order; while a page is read it is
// disabled under the wait cursor (another tab may be chosen), while a write runs the tabs and
// buttons wait too. Cancel and the close box end the dialog at once.
#pragma once

#include <map>
#include <memory>
#include <optional>

#include "account_pane.h"
#include "afxwin.h"
#include "alarm_pane.h"
#include "audio_pane.h"
#include "config_pane.h"
#include "config_worker.h"
#include "device_status_pane.h"
#include "gui_tab_wnd.h"
#include "record_pane.h"
#include "tf_manage_pane.h"
#include "time_zone_pane.h"
#include "video_mode_pane.h"
#include "wifi_pane.h"

class CIDevice;

class CRemoteConfigDlg : public CDialog, private IConfigHost {
public:
    // `pParent` is not used: the main window owns the dialog.
    CRemoteConfigDlg(CIDevice* device, CWnd* pParent = nullptr);
    ~CRemoteConfigDlg() override;

    // The page of a tab, in tab order; null for an index beyond the last.
    CConfigPane* PageOfTab(int index);
    // Blocks until the worker has run every queued command (tests; the results are still to be
    // handled by the message loop).
    void WaitForCommands();

    CGuiTabWnd m_tabs;
    CWifiConfigPane m_wifiPane;
    CAlarmConfigPane m_alarmPane;
    CRecordConfigPane m_recordPane;
    CAudioConfigPane m_audioPane;
    CTFManagePane m_tfPane;
    CTimeZoneConfigPane m_timeZonePane;
    CAcountConfigPane m_accountPane;
    CDeviceStatusPane m_statusPane;
    CVideoModeConfigPane m_videoModePane;

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnBnClickedOk();
    afx_msg void OnBnClickedAdd();
    afx_msg void OnBnClickedDelete();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg LRESULT OnCommandDone(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    struct Pending {
        CConfigPane* page = nullptr;
        int generation = 0;
        ConfigCommandKind kind = ConfigCommandKind::kRead;
        int command = 0;
        ConfigReplyHandler handler;
    };

    void QueueCommand(CConfigPane& page, ConfigCommandKind kind, const ConfigTarget& target,
                      const ConfigRequest& request, ConfigReplyHandler handler) override;
    void EnableHostButton(int id, bool enable) override;
    void CloseHost() override;

    void OnTabSelected(int index);
    // Disables what waits for the pending commands and gives back what no longer waits.
    void UpdateWaiting();
    bool Waiting() const { return !pending_.empty(); }
    void LayoutTabs();

    CIDevice* device_;  // not owned
    std::unique_ptr<ConfigWorker> worker_;
    std::map<int, Pending> pending_;
    // While a write runs: whether OK, Add and Delete were enabled before, and what the pages
    // asked for meanwhile.
    std::optional<std::map<int, bool>> heldButtons_;
};
