#include "core/disk_list.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "fileapi.h"
#include "volumes.h"
#include "winsync.h"

namespace {

constexpr int kLetters = 26;

// What the probe threads share with the list; it lives as long as the last of them, so a
// probe that answers after the list was made writes into nothing anyone reads.
struct ProbeRound {
    ProbeRound() : done(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {}
    ~ProbeRound() { CloseHandle(done); }
    ProbeRound(const ProbeRound&) = delete;
    ProbeRound& operator=(const ProbeRound&) = delete;

    std::mutex mutex;
    std::array<std::optional<DriveProbeResult>, kLetters> results;
    int waiting = 0;
    const HANDLE done;
};

bool IsRecordDiskType(UINT type) {
    return type == DRIVE_FIXED || type == DRIVE_REMOTE || type == DRIVE_REMOVABLE;
}

}  // namespace

DriveProbeResult ProbeDrive(wchar_t letter) {
    const std::wstring root{letter, L':', L'\\'};
    DriveProbeResult result;
    result.type = GetDriveType(root.c_str());
    ULARGE_INTEGER available{}, total{};
    if (IsRecordDiskType(result.type) && GetDiskFreeSpaceEx(root.c_str(), &available, &total, nullptr)) {
        result.sizesKnown = true;
        result.totalBytes = total.QuadPart;
        result.freeBytes = available.QuadPart;
    }
    return result;
}

std::vector<RecordDiskRow> ListRecordDisks(const DriveProbe& probe, DWORD timeoutMs) {
    auto round = std::make_shared<ProbeRound>();
    std::array<bool, kLetters> probed{};
    for (int i = 0; i < kLetters; ++i)
        probed[i] = !px::VolumeDirectory(static_cast<wchar_t>(L'A' + i)).empty();
    round->waiting = static_cast<int>(std::count(probed.begin(), probed.end(), true));
    if (round->waiting == 0) SetEvent(round->done);
    for (int i = 0; i < kLetters; ++i) {
        if (!probed[i]) continue;
        std::thread([round, probe, i] {
            const DriveProbeResult result = probe(static_cast<wchar_t>(L'A' + i));
            std::lock_guard lock(round->mutex);
            round->results[i] = result;
            if (--round->waiting == 0) SetEvent(round->done);
        }).detach();
    }
    WaitForSingleObject(round->done, timeoutMs);

    std::vector<RecordDiskRow> rows;
    std::lock_guard lock(round->mutex);
    for (int i = 0; i < kLetters; ++i) {
        if (!probed[i]) continue;
        RecordDiskRow row;
        row.letter = static_cast<wchar_t>(L'A' + i);
        if (const auto& result = round->results[i]) {
            if (!IsRecordDiskType(result->type)) continue;
            row.sizesKnown = result->sizesKnown;
            row.totalBytes = result->totalBytes;
            row.freeBytes = result->freeBytes;
        }
        rows.push_back(row);
    }
    return rows;
}
