#include "core/sys_process.h"

#include <algorithm>
#include <utility>

namespace {

uint64_t ValueOf(const FILETIME& time) { return (uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime; }

// The difference of two readings of a counter that only grows; a reading that went back (a
// reader that changed its mind) counts as no time at all.
uint64_t Grown(uint64_t now, uint64_t before) { return now >= before ? now - before : 0; }

}  // namespace

CSysProcess::CSysProcess() : clock_(&px::CurrentClock()) {}

CSysProcess::CSysProcess(std::string root, px::Clock& clock) : root_(std::move(root)), clock_(&clock) {}

std::optional<px::SystemTimes> CSysProcess::ReadTimes() const {
    if (root_) return px::ReadSystemTimes(*root_);
    FILETIME idle, kernel, user;
    if (!GetSystemTimes(&idle, &kernel, &user)) return std::nullopt;
    return px::SystemTimes{ValueOf(idle), ValueOf(kernel), ValueOf(user)};
}

std::optional<std::vector<MIB_IFROW>> CSysProcess::ReadInterfaces() const {
    if (root_) return px::ReadInterfaceRows(*root_);
    ULONG size = 0;
    if (GetIfTable(nullptr, &size, TRUE) != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
    // Rows as storage keep the table aligned; the count is rounded up past the size asked for.
    std::vector<MIB_IFROW> storage(size / sizeof(MIB_IFROW) + 2);
    ULONG capacity = static_cast<ULONG>(storage.size() * sizeof(MIB_IFROW));
    auto* table = reinterpret_cast<PMIB_IFTABLE>(storage.data());
    if (GetIfTable(table, &capacity, TRUE) != NO_ERROR) return std::nullopt;
    return std::vector<MIB_IFROW>(table->table, table->table + table->dwNumEntries);
}

BOOL CSysProcess::GetCpuUsage(int& percent) {
    const auto times = ReadTimes();
    if (!times) return FALSE;
    const uint64_t total = Grown(times->kernel, lastTimes_.kernel) + Grown(times->user, lastTimes_.user);
    const uint64_t idle = std::min(Grown(times->idle, lastTimes_.idle), total);
    percent = total == 0 ? 0 : static_cast<int>((total - idle) * 100 / total);
    lastTimes_ = *times;
    return TRUE;
}

BOOL CSysProcess::GetNetUsage(int& percent) {
    const auto rows = ReadInterfaces();
    if (!rows) return FALSE;
    const uint64_t now = clock_->Now();
    const uint64_t elapsedMs = lastNetSample_ ? now - *lastNetSample_ : 0;

    std::map<std::wstring, Octets> octets;
    uint64_t bytes = 0;
    uint64_t bitsPerSecond = 0;
    for (const MIB_IFROW& row : *rows) {
        if (row.dwSpeed == 0 || row.dwInOctets == 0 || row.dwOutOctets == 0) continue;
        const std::wstring name(row.wszName);
        octets[name] = Octets{row.dwInOctets, row.dwOutOctets};
        const auto last = lastOctets_.find(name);
        if (last == lastOctets_.end()) continue;
        // Modulo 2^32, so a counter that wrapped since the last reading still gives its traffic.
        const DWORD in = row.dwInOctets - last->second.in;
        const DWORD out = row.dwOutOctets - last->second.out;
        bytes += uint64_t{in} + out;
        bitsPerSecond += row.dwSpeed;
    }
    lastOctets_ = std::move(octets);
    lastNetSample_ = now;

    if (bitsPerSecond == 0 || elapsedMs == 0) {
        percent = 0;
        return TRUE;
    }
    // Bits sent and received per second as a share of the summed speeds; beyond 100 (both
    // directions of a full-duplex link busy) the meter shows full.
    const double share =
        static_cast<double>(bytes) * 8.0 * 1000.0 * 100.0 / (static_cast<double>(bitsPerSecond) * elapsedMs);
    percent = static_cast<int>(std::min(share, 100.0));
    return TRUE;
}
