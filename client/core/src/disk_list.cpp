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
#include "winclock.h"

namespace {

constexpr int kLetters = 26;

// What the probe threads share with the list; it lives as long as the last of them, so a
// probe that answers after the list was made writes into nothing anyone reads. A probe that
// hangs may end after the program's own objects at exit: the round holds no platform handle,
// and the list waits on the current clock through a slot the probes poke.
struct ProbeRound {
    std::mutex mutex;
    std::array<std::optional<DriveProbeResult>, kLetters> results;
    int waiting = 0;
    px::WaiterSlot listWaiting;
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
    round->listWaiting.Attach();
    for (int i = 0; i < kLetters; ++i) {
        if (!probed[i]) continue;
        std::thread([round, probe, i] {
            const DriveProbeResult result = probe(static_cast<wchar_t>(L'A' + i));
            std::lock_guard lock(round->mutex);
            round->results[i] = result;
            if (--round->waiting == 0) round->listWaiting.Poke();
        }).detach();
    }

    px::Clock& clock = px::CurrentClock();
    const uint64_t deadline = clock.DeadlineAfter(timeoutMs);
    std::unique_lock lock(round->mutex);
    while (round->waiting > 0 && clock.Now() < deadline) {
        lock.unlock();
        clock.Wait(px::CurrentWaiter(), deadline);  // a poke since the check returns at once
        lock.lock();
    }
    round->listWaiting.Detach();

    std::vector<RecordDiskRow> rows;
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
