// The main window's settings commands: the local settings dialog and what follows its OK.
#include "core/program_launcher.h"
#include "core/settings_accept.h"
#include "haldor_app.h"
#include "main_frame.h"
#include "ostrel_resource.h"
#include "system_config_dlg.h"

// What the rest of the program does when the operator accepts new local settings.
class CMainFrame::SettingsFollower final : public IAcceptedSettings {
public:
    explicit SettingsFollower(CMainFrame& frame) : frame_(frame) {}

    void AddLogListItem(const OperLogRecord& record) override { frame_.AddLogListItem(record); }
    void SetLockMinutes(int minutes) override { frame_.idleLock_.SetLockMinutes(minutes); }
    void StartGuardian() override { ::StartGuardian(); }
    void StopGuardian() override { frame_.StopGuardian(); }
    void UpdateStreams() override { frame_.m_paneManager.UpdateStreams(); }
    // The disk check reads the retention from the settings at each of its runs.
    void RetentionChanged() override {}
    void MoveRecordDrive(wchar_t drive) override {
        frame_.m_chRecordDrive = drive;
        frame_.RestartAllRecordings();
    }

private:
    CMainFrame& frame_;
};

void CMainFrame::OnLocalSettings() {
    if (!HasRight(kRightLocalSettings, true)) return;
    SoftConfig soft = m_recordSettings;
    LocalSettings local = m_localSettings;
    CSystemConfig dialog(soft, local, this);
    if (dialog.DoModal() != IDOK) return;
    SettingsFollower follower(*this);
    AcceptLocalSettings(m_recordSettings, m_localSettings, soft, local, m_chRecordDrive,
                        HaldorApp().m_strUser, CTime::GetCurrentTime().GetTime(), follower);
}

void CMainFrame::RestartAllRecordings() {
    for (const auto& [id, device] : registry_.GetDeviceMap()) {
        if (!device || !device->IsRecording()) continue;
        // The stream stays connected between the two files.
        device->SetKeepStreamOnStopRecord(1);
        m_paneManager.SetRecord(device, false, false);
        device->SetKeepStreamOnStopRecord(0);
        m_paneManager.SetRecord(device, true, false);
    }
}
