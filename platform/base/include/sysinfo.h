// Load figures of the computer: processor times (GetSystemTimes) and the counters of the
// network interfaces (GetIfTable), read from /proc and /sys.
//
// GetSystemTimes: the "cpu" line of /proc/stat. Idle is idle + iowait; kernel is system + irq
// + softirq and, as on Windows, the idle time too; user is user + nice (guest time is already
// inside user). Stolen time counts nowhere. In FILETIME units (100 ns).
//
// GetIfTable: one row per interface of /proc/net/dev that reports a link speed in
// /sys/class/net/<name>/speed (Mbit/s, given as bit/s in dwSpeed, at most 0xFFFFFFFF);
// interfaces without one (loopback, virtual devices, links that are down) are left out. The
// octet and packet counters are the low 32 bits of the kernel's, so they wrap at 2^32 as the
// Windows counters do. dwIndex is the interface index; bOrder sorts the rows by it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wintypes.h"

constexpr DWORD MAX_INTERFACE_NAME_LEN = 256;
constexpr DWORD MAXLEN_PHYSADDR = 8;
constexpr DWORD MAXLEN_IFDESCR = 256;
constexpr DWORD ANY_SIZE = 1;
constexpr DWORD NO_ERROR = 0;

struct MIB_IFROW {
    WCHAR wszName[MAX_INTERFACE_NAME_LEN] = {};
    DWORD dwIndex = 0;
    DWORD dwType = 0;
    DWORD dwMtu = 0;
    DWORD dwSpeed = 0;
    DWORD dwPhysAddrLen = 0;
    BYTE bPhysAddr[MAXLEN_PHYSADDR] = {};
    DWORD dwAdminStatus = 0;
    DWORD dwOperStatus = 0;
    DWORD dwLastChange = 0;
    DWORD dwInOctets = 0;
    DWORD dwInUcastPkts = 0;
    DWORD dwInNUcastPkts = 0;
    DWORD dwInDiscards = 0;
    DWORD dwInErrors = 0;
    DWORD dwInUnknownProtos = 0;
    DWORD dwOutOctets = 0;
    DWORD dwOutUcastPkts = 0;
    DWORD dwOutNUcastPkts = 0;
    DWORD dwOutDiscards = 0;
    DWORD dwOutErrors = 0;
    DWORD dwOutQLen = 0;
    DWORD dwDescrLen = 0;
    BYTE bDescr[MAXLEN_IFDESCR] = {};
};
using PMIB_IFROW = MIB_IFROW*;

struct MIB_IFTABLE {
    DWORD dwNumEntries = 0;
    MIB_IFROW table[ANY_SIZE];
};
using PMIB_IFTABLE = MIB_IFTABLE*;

// FALSE with ERROR_NOT_SUPPORTED when /proc/stat cannot be read or understood. Null
// arguments are skipped.
BOOL GetSystemTimes(LPFILETIME lpIdleTime, LPFILETIME lpKernelTime, LPFILETIME lpUserTime);

// NO_ERROR with the table; ERROR_INSUFFICIENT_BUFFER, *pdwSize set to the bytes needed, when
// pIfTable is NULL or *pdwSize too small; ERROR_INVALID_PARAMETER without pdwSize;
// ERROR_NOT_SUPPORTED when /proc/net/dev cannot be read.
DWORD GetIfTable(PMIB_IFTABLE pIfTable, PULONG pdwSize, BOOL bOrder);

namespace px {

// Processor times in 100-ns units, kernel including idle.
struct SystemTimes {
    uint64_t idle = 0;
    uint64_t kernel = 0;
    uint64_t user = 0;
};

// The text of /proc/stat read into system times; clock ticks are 1/ticksPerSecond s.
std::optional<SystemTimes> ParseProcStat(std::string_view text, long ticksPerSecond);

// One interface line of /proc/net/dev, with the kernel's 64-bit counters.
struct NetDevCounters {
    std::string name;
    uint64_t inOctets = 0, inPackets = 0, inErrors = 0, inDrops = 0;
    uint64_t outOctets = 0, outPackets = 0, outErrors = 0, outDrops = 0;
};
// Lines that cannot be read are skipped; nullopt when the header is not that of /proc/net/dev.
std::optional<std::vector<NetDevCounters>> ParseNetDev(std::string_view text);

// The readers behind GetSystemTimes and GetIfTable, over a file-system root ("/" on a live
// system, a folder of sample files in tests) that holds proc/ and sys/. Rows come in the
// order of /proc/net/dev.
std::optional<SystemTimes> ReadSystemTimes(const std::string& root);
std::optional<std::vector<MIB_IFROW>> ReadInterfaceRows(const std::string& root);

}  // namespace px
