// The monitor dialog: finds the monitors (the first two found are kept, numbered 1 and 2), sorts
// them top to bottom and left to right, and lets the operator choose single or dual output
// (the four- to sixteen-screen choices stay disabled with two monitors at most), with a preview
// of the split. Not interactive, it closes itself with OK when there is no choice to make.
#pragma once

#include <span>

#include "afxwin.h"
#include "monitor_record.h"

// One monitor found: wParam the monitor, lParam a pointer to its rectangle, sent (the rectangle
// lives on the enumeration's stack).
inline constexpr UINT WM_MONITOR_FOUND = WM_USER + 201;

// The preview: the split's grid on the dialog's face colour.
class CMonitorTable : public CStatic {
public:
    void SetRecords(const liveview::MonitorRecord* records) { records_ = records; }
    void SetSplit(int split) { split_ = split; }
    int Split() const { return split_; }

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    const liveview::MonitorRecord* records_ = nullptr;
    int split_ = 1;
};

class CMonitorConfig : public CDialog {
public:
    // The dialog fills `records` (the caller's two) with the monitors it keeps, sorted.
    CMonitorConfig(std::span<liveview::MonitorRecord, 2> records, bool interactive, CWnd* parent = nullptr);

    // Before OK the monitors kept; after OK the chosen output count.
    int MonitorCount() const { return count_; }

protected:
    // Reports every monitor to the dialog with WM_MONITOR_FOUND; FALSE when that fails. A test
    // reports a monitor table of its own instead.
    virtual BOOL EnumerateMonitors();

    BOOL OnInitDialog() override;
    void OnCancel() override;

    afx_msg LRESULT OnMonitorFound(WPARAM monitor, LPARAM rect);
    afx_msg void OnSplitChosen(UINT id);
    afx_msg void OnComboChanged();
    DECLARE_MESSAGE_MAP()

private:
    void ShowSplit(int split);

    CComboBox combo_;
    int count_ = 0;
    std::span<liveview::MonitorRecord, 2> records_;
    bool interactive_;
    CMonitorTable preview_;
};
