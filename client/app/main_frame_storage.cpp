// The main window's record disks and watchdog: the disk clean-up's threads start before the first
// disk check, timer 5002 asks for a check every four seconds and the decision that comes back is
// carried out on this thread (a switch of the record drive restarts the recordings there); the
// watchdog is started at creation, hears a heartbeat on timer 5004 while its setting is on, and
// is asked to quit by the exit sequence, which joins the clean-up's threads before anything they
// use goes.
#include <vector>

#include "core/frame_timers.h"
#include "core/program_launcher.h"
#include "log.h"
#include "main_frame.h"

// The settings, the drive and the recordings are touched on the UI thread only.
SoftConfig CMainFrame::DiskHost::RecordSettings() const { return frame_.m_recordSettings; }
wchar_t CMainFrame::DiskHost::RecordDrive() const { return frame_.m_chRecordDrive; }
void CMainFrame::DiskHost::SetRecordDrive(wchar_t drive) { frame_.m_chRecordDrive = drive; }
void CMainFrame::DiskHost::SetNoRecordDisk(BOOL noRecordDisk) { frame_.m_bNoRecordDisk = noRecordDisk; }
void CMainFrame::DiskHost::RestartAllRecordings() { frame_.RestartAllRecordings(); }
void CMainFrame::DiskHost::StopAllRecording() { frame_.StopAllRecording(); }
void CMainFrame::DiskHost::ShowErrorBox(LPCWSTR text) { frame_.ShowErrorBox(text); }

// The library's record writer holds the write lock of every file it writes, which the clean-up
// honours from any thread; the frame keeps no list of its own.
std::vector<CString> CMainFrame::DiskHost::RecordingFiles() const { return {}; }

// Sort thread.
void CMainFrame::DiskHost::DiskCheckDone() { ::PostMessage(window_, kDiskCheckDone, 0, 0); }

// Creation: the watchdog, then the clean-up's threads, then the first check of the record drive
// (the first record disk), then the timers of both.
void CMainFrame::StartStorage() {
    ::StartGuardian();
    diskHost_.SetWindow(m_hWnd);
    diskCleanup_ = std::make_unique<RecordDiskCleanup>(diskHost_, CurrentFreeSpace());
    if (!diskCleanup_->Start()) Log("Record disk clean-up threads not started");
    m_chRecordDrive = m_recordSettings.recordDisks.IsEmpty() ? 0 : m_recordSettings.recordDisks[0];
    CheckRecordDisk();
    SetTimer(kTimerDiskCheck, kDiskCheckPeriodMs, nullptr);
    SetTimer(kTimerGuardian, kGuardianPeriodMs, nullptr);
}

void CMainFrame::OnStorageTimer(UINT_PTR timer) {
    if (timer == kTimerDiskCheck)
        CheckRecordDisk();
    else if (timer == kTimerGuardian && m_localSettings.watchdogOn)
        NotifyGuardian(kGuardianHeartbeat);
}

// Without record disks there is nothing to check (and no drive whose failure to answer would be
// worth a log line every four seconds).
void CMainFrame::CheckRecordDisk() {
    if (diskCleanup_ && !exited_ && !m_recordSettings.recordDisks.IsEmpty()) diskCleanup_->CheckRecordDisk();
}

// A decision that comes in once the exit has begun is dropped: the recordings are ending.
LRESULT CMainFrame::OnDiskCheckDone(WPARAM, LPARAM) {
    if (diskCleanup_ && !exited_) diskCleanup_->ApplyCheckResult();
    return 0;
}

void CMainFrame::RestartAllRecordings() {
    std::vector<CIDevice*> recording;
    for (const auto& [id, device] : registry_.GetDeviceMap())
        if (device && device->IsRecording()) recording.push_back(device);
    for (CIDevice* device : recording) {
        // The stream stays connected: only the file changes.
        device->SetKeepStreamOnStopRecord(1);
        m_paneManager.SetRecord(device, false, false);
        device->SetKeepStreamOnStopRecord(0);
        m_paneManager.SetRecord(device, true, false);
    }
}

void CMainFrame::StopAllRecording() { registry_.StopAllRecording(); }

void CMainFrame::RequestWorkersStop() {
    if (diskCleanup_) diskCleanup_->RequestStop();
}

void CMainFrame::JoinWorkers() {
    if (diskCleanup_) diskCleanup_->Stop();
}
