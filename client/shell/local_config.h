// The software page of the local settings (dialog 141): video reconnects, log retention, start
// with the system, the default window count, the lock time, the watchdog, the streams of the
// video wall and the resend flag. It edits a copy of the main window's LocalSettings, and the
// resend flag, which the settings dialog applies when the whole dialog is accepted.
//
// The layout picker (1284) is a plain static standing in for the toolkit's picker: the
// main-stream layout (field 7) passes through unchanged.
#pragma once

#include "afxwin.h"
#include "core/settings.h"

class CLocalConfig : public CPropertyPage {
public:
    // `settings` is the copy the page edits; `resend` the resend flag it shows and edits.
    CLocalConfig(LocalSettings& settings, BOOL& resend);

    // The controls into the copy and the resend flag; TRUE.
    BOOL SaveSettings();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnStreamChoice();
    DECLARE_MESSAGE_MAP()

private:
    void EnableMainStreamLayout(BOOL enable);

    LocalSettings& settings_;
    BOOL& resend_;
    CComboBox reconnect_, alarmLogDays_, operLogDays_, windowCount_, lockMinutes_, mainStreamLayout_;
};
