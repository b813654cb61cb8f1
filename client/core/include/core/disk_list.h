// The drives the local settings offer for recording: every drive of the volume table whose type
// is fixed, remote or removable, with its size and free space. Each drive is probed on a thread
// of its own, and the list is made from what the probes found within a time-out, so a drive
// that does not answer (a hung network mount) is listed without sizes rather than freezing the
// window that asked.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "wintypes.h"

// What a probe finds of one drive.
struct DriveProbeResult {
    UINT type = 0;  // GetDriveType
    bool sizesKnown = false;
    uint64_t totalBytes = 0;
    uint64_t freeBytes = 0;  // available to the program
};
using DriveProbe = std::function<DriveProbeResult(wchar_t letter)>;
// GetDriveType and GetDiskFreeSpaceEx of "X:\".
DriveProbeResult ProbeDrive(wchar_t letter);

struct RecordDiskRow {
    wchar_t letter = 0;
    bool sizesKnown = false;
    uint64_t totalBytes = 0;
    uint64_t freeBytes = 0;
};

// How long the list waits for the probes, on the current clock.
constexpr DWORD kDriveProbeTimeoutMs = 1000;

// The record-disk candidates in letter order: the drives whose probe answered with a fixed,
// remote or removable type, and those whose probe had not answered within `timeoutMs`.
std::vector<RecordDiskRow> ListRecordDisks(const DriveProbe& probe = ProbeDrive,
                                           DWORD timeoutMs = kDriveProbeTimeoutMs);
