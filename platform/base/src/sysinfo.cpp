/*
 * Answers the Win32 calls GetSystemTimes and GetIfTable from Linux's /proc and /sys. The work goes
 * in stages: a parser turns file text into plain counters, a reader finds the files below a given
 * root and adds what /sys knows, and the Win32 function packs the result into the caller's
 * structures. A failure travels up as nullopt and becomes an error code only in that last stage.
 * No results are kept between calls, so each call reads the files anew.
 */
#include "sysinfo.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>

#include "codepage.h"
#include "native_file.h"

namespace {

// A FILETIME counts units of 100 nanoseconds.
constexpr uint64_t kFileTimeUnitsPerSecond = 10000000;

bool IsSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; }

// The unsigned decimal numbers of a line, in order; stops at the first word that is not one.
std::vector<uint64_t> NumbersOf(std::string_view line) {
    std::vector<uint64_t> numbers;
    size_t i = 0;
    while (true) {
        while (i < line.size() && IsSpace(line[i])) ++i;
        if (i == line.size()) break;
        uint64_t value = 0;
        const auto [end, error] = std::from_chars(line.data() + i, line.data() + line.size(), value);
        // A number counts only when white space or the end of the line follows it, so "12 7x 3"
        // yields just 12. A value too large for 64 bits ends the list too, as from_chars reports
        // it as an error.
        if (error != std::errc() || (end != line.data() + line.size() && !IsSpace(*end))) break;
        numbers.push_back(value);
        i = static_cast<size_t>(end - line.data());
    }
    return numbers;
}

// The results are views into `text`, which must outlive them. A text that ends in a newline yields
// no empty last line, while an empty line in the middle is kept.
std::vector<std::string_view> LinesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// A whole positive number in a /sys attribute; nullopt for anything else ("-1", an error).
std::optional<uint64_t> ReadPositive(const std::string& path) {
    const auto text = px::ReadFile(path);
    if (!text) return std::nullopt;
    // Only the first line is looked at; without a newline, npos makes substr take the whole text.
    const std::vector<uint64_t> numbers = NumbersOf(std::string_view(*text).substr(0, text->find('\n')));
    if (numbers.size() != 1 || numbers[0] == 0) return std::nullopt;
    return numbers[0];
}

// A name that stays one component below /sys/class/net.
bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

DWORD Low32(uint64_t value) { return static_cast<DWORD>(value & 0xFFFFFFFFu); }

// The low half comes first in the structure.
FILETIME FileTimeOf(uint64_t value) { return FILETIME{Low32(value), static_cast<DWORD>(value >> 32)}; }

}  // namespace

namespace px {

std::optional<SystemTimes> ParseProcStat(std::string_view text, long ticksPerSecond) {
    // The tick rate is a divisor below, and a rate above ten million would make the whole-number
    // quotient zero.
    if (ticksPerSecond <= 0 || static_cast<uint64_t>(ticksPerSecond) > kFileTimeUnitsPerSecond)
        return std::nullopt;
    for (std::string_view line : LinesOf(text)) {
        // The white space after "cpu" tells the line of totals from the lines of single
        // processors, "cpu0", "cpu1" and so on.
        if (line.size() < 4 || line.substr(0, 3) != "cpu" || !IsSpace(line[3])) continue;
        // user nice system idle iowait irq softirq steal guest guest_nice; kernels before 2.6
        // give the first four only.
        std::vector<uint64_t> ticks = NumbersOf(line.substr(3));
        if (ticks.size() < 4) return std::nullopt;
        // Padding with zeros up to index 6 lets the sums below read iowait, irq and softirq even
        // from a line of four numbers.
        ticks.resize(std::max<size_t>(ticks.size(), 7), 0);
        const auto units = [&](uint64_t count) {
            // Tick counts of a real system stay far below the overflow; input that does not is
            // clamped rather than wrapped.
            const uint64_t perTick = kFileTimeUnitsPerSecond / static_cast<uint64_t>(ticksPerSecond);
            // The cap of an eighth of the range keeps the sums below from wrapping, since the
            // longest one, kernel, adds up five such terms. At 100 ticks per second perTick is
            // 100000, so 250 ticks become 25000000 units, which is 2.5 seconds.
            return count > UINT64_MAX / 8 / perTick ? UINT64_MAX / 8 : count * perTick;
        };
        SystemTimes times;
        times.idle = units(ticks[3]) + units(ticks[4]);
        // Windows counts idle time as part of kernel time, so a caller gets the total as kernel
        // plus user and the busy part by taking idle off.
        times.kernel = units(ticks[2]) + units(ticks[5]) + units(ticks[6]) + times.idle;
        times.user = units(ticks[0]) + units(ticks[1]);
        return times;
    }
    return std::nullopt;
}

std::optional<std::vector<NetDevCounters>> ParseNetDev(std::string_view text) {
    const std::vector<std::string_view> lines = LinesOf(text);
    // The two heading lines divide their columns with '|'. Text without them is refused as a
    // whole, so that it is not mistaken for a list with no devices.
    if (lines.size() < 2 || lines[0].find('|') == std::string_view::npos ||
        lines[1].find('|') == std::string_view::npos)
        return std::nullopt;
    std::vector<NetDevCounters> devices;
    for (size_t i = 2; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = line.substr(0, colon);
        while (!name.empty() && IsSpace(name.front())) name.remove_prefix(1);
        // Splitting at the colon rather than at white space also handles a first counter that
        // follows the colon directly, as in "eth0:1234".
        const std::vector<uint64_t> fields = NumbersOf(line.substr(colon + 1));
        // Twelve numbers are the least that reach index 11 below: the receive counters fill
        // columns 0 to 7 and the transmit counters start at 8.
        if (name.empty() || fields.size() < 12) continue;
        NetDevCounters device;
        device.name = std::string(name);
        device.inOctets = fields[0];
        device.inPackets = fields[1];
        device.inErrors = fields[2];
        device.inDrops = fields[3];
        device.outOctets = fields[8];
        device.outPackets = fields[9];
        device.outErrors = fields[10];
        device.outDrops = fields[11];
        devices.push_back(std::move(device));
    }
    return devices;
}

std::optional<SystemTimes> ReadSystemTimes(const std::string& root) {
    const auto text = px::ReadFile(root + "/proc/stat");
    if (!text) return std::nullopt;
    // sysconf gives -1 when it cannot tell the rate, which ParseProcStat refuses.
    return ParseProcStat(*text, ::sysconf(_SC_CLK_TCK));
}

std::optional<std::vector<MIB_IFROW>> ReadInterfaceRows(const std::string& root) {
    const auto text = px::ReadFile(root + "/proc/net/dev");
    if (!text) return std::nullopt;
    const auto devices = ParseNetDev(*text);
    if (!devices) return std::nullopt;
    std::vector<MIB_IFROW> rows;
    for (const NetDevCounters& device : *devices) {
        if (!IsPlainName(device.name)) continue;
        const std::string folder = root + "/sys/class/net/" + device.name;
        // Older kernels report an unknown speed as (unsigned) -1.
        const auto megabits = ReadPositive(folder + "/speed");
        // A device without a usable speed gets no row at all, so the result can be shorter than
        // the list of devices, or empty.
        if (!megabits || *megabits >= 0xFFFFFFFFu) continue;
        MIB_IFROW row;
        const std::wstring wide = FromUtf8(device.name);
        std::copy_n(wide.begin(), std::min<size_t>(wide.size(), MAX_INTERFACE_NAME_LEN - 1), row.wszName);
        row.dwDescrLen = static_cast<DWORD>(std::min<size_t>(device.name.size(), MAXLEN_IFDESCR - 1));
        std::memcpy(row.bDescr, device.name.data(), row.dwDescrLen);
        // An index that cannot be read becomes 0 and the row stays.
        row.dwIndex = static_cast<DWORD>(ReadPositive(folder + "/ifindex").value_or(0));
        // dwSpeed holds bits per second in 32 bits, so 4294 megabits is the most that fits: 1000
        // becomes 1000000000, while 10000 is reported as the largest value.
        row.dwSpeed = *megabits > 0xFFFFFFFFu / 1000000 ? 0xFFFFFFFFu : Low32(*megabits * 1000000);
        // The counters keep only their low 32 bits: 4294967301 octets show as 5. Differences
        // between two readings must therefore be taken modulo 2^32.
        row.dwInOctets = Low32(device.inOctets);
        row.dwInUcastPkts = Low32(device.inPackets);
        row.dwInErrors = Low32(device.inErrors);
        row.dwInDiscards = Low32(device.inDrops);
        row.dwOutOctets = Low32(device.outOctets);
        row.dwOutUcastPkts = Low32(device.outPackets);
        row.dwOutErrors = Low32(device.outErrors);
        row.dwOutDiscards = Low32(device.outDrops);
        rows.push_back(row);
    }
    return rows;
}

}  // namespace px

BOOL GetSystemTimes(LPFILETIME lpIdleTime, LPFILETIME lpKernelTime, LPFILETIME lpUserTime) {
    const auto times = px::ReadSystemTimes("");
    if (!times) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // Each pointer may be null when the caller does not want that value; on failure none of them
    // is written.
    if (lpIdleTime) *lpIdleTime = FileTimeOf(times->idle);
    if (lpKernelTime) *lpKernelTime = FileTimeOf(times->kernel);
    if (lpUserTime) *lpUserTime = FileTimeOf(times->user);
    return TRUE;
}

DWORD GetIfTable(PMIB_IFTABLE pIfTable, PULONG pdwSize, BOOL bOrder) {
    if (!pdwSize) return ERROR_INVALID_PARAMETER;
    auto rows = px::ReadInterfaceRows("");
    if (!rows) return ERROR_NOT_SUPPORTED;
    // The structure itself already declares one row, so an empty table still needs its full size.
    const size_t needed =
        std::max(sizeof(MIB_IFTABLE), offsetof(MIB_IFTABLE, table) + rows->size() * sizeof(MIB_IFROW));
    // A caller may pass a null table to learn the size and then call again. The interfaces are
    // read anew each time, so the second call can also find the buffer too small.
    if (!pIfTable || *pdwSize < needed) {
        *pdwSize = static_cast<ULONG>(needed);
        return ERROR_INSUFFICIENT_BUFFER;
    }
    // Rows that share an index, such as the fallback 0, keep the order in which the devices were
    // read.
    if (bOrder)
        std::stable_sort(rows->begin(), rows->end(),
                         [](const MIB_IFROW& a, const MIB_IFROW& b) { return a.dwIndex < b.dwIndex; });
    pIfTable->dwNumEntries = static_cast<DWORD>(rows->size());
    // Rows go past the one the structure declares, into the rest of the caller's buffer.
    auto* first = reinterpret_cast<unsigned char*>(pIfTable) + offsetof(MIB_IFTABLE, table);
    for (size_t i = 0; i < rows->size(); ++i)
        std::memcpy(first + i * sizeof(MIB_IFROW), &(*rows)[i], sizeof(MIB_IFROW));
    return NO_ERROR;
}
