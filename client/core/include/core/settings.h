// The software settings block of the main window: SoftConfig (recording and disk clean-up,
// capture folder) followed by LocalSettings (the local settings page). The stored fields live
// in the one row of tbSoftConfig (the disk-full action, the delete mode and the lock time as
// "key=value" lines in its fdExpandData); the others return to the defaults below at every
// start.
#pragma once

#include "cstring.h"

// Disk-full actions and delete modes of SoftConfig.
constexpr int kDiskFullStopRecording = 1;
constexpr int kDiskFullDeleteOldest = 2;
constexpr int kDeleteByDay = 3;
constexpr int kDeleteByFile = 4;

// The record disks and the capture folder hold at most this many characters; a longer stored
// text is not taken.
constexpr int kSoftConfigTextLength = 127;

// The longest automatic-lock time taken from the store (a stored value beyond it is not taken).
constexpr int kMaxLockMinutes = 24 * 60;

struct SoftConfig {
    int id = 0;                                  // ID of the tbSoftConfig row
    int recordDuration = 30;                     // minutes per record file       (stored)
    int diskFullAction = kDiskFullDeleteOldest;  // (stored)
    int deleteMode = kDeleteByFile;              // (stored)
    int recordRetentionDays = 0;                 // 0: as long as space allows  (stored)
    int alarmRecordRetentionDays = 0;            // 0: always; not stored
    int deleteVolumeLimitGB = 20;                // (stored)
    int reservedSpaceGB = 1;                     // free space kept per disk     (stored)
    CString recordDisks;                         // one drive letter each, in list order (stored)
    CString captureDir;                          // snapshot folder, ending with '\' (stored)
};

struct LocalSettings {
    int videoReconnectCount = -1;
    int alarmLogRetentionDays = 30;  // (stored)
    int operLogRetentionDays = 30;   // (stored)
    int startWithSystem = 0;
    int defaultWindowCount = 9;
    int lockMinutes = 0;  // 0: no automatic lock (stored)
    int watchdogOn = 0;
    int mainStreamLayout = 4;  // the largest tile count that still shows the main stream
    int mainAndSubStream = 1;
};
