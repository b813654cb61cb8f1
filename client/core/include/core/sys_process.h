// The load sampler behind the tool bar's meter: the computer's CPU load and network load as
// percentages, asked once a second by the main window's timer. The application object owns
// one; only the UI thread calls it.
//
// Each figure compares the counters read now with those of the previous call:
//  - CPU: busy time over total time between the two readings (kernel time includes idle).
//  - Network: the bytes received and sent on every active interface (one with a link speed and
//    traffic both ways) over what those interfaces could carry in the time that passed, so two
//    interfaces are weighed against their summed speeds and a saturated link reads 100 %.
//    The result is divided by the time that really passed, not by the timer's period.
//    Counters are 32-bit and wrap; a wrap is counted as the traffic it is. Interfaces are
//    matched by name between readings, so one that comes or goes changes nothing for the others
//    (it counts from its second reading on).
// The first network figure, without a previous reading, is 0; the first CPU figure is the
// average since the system started.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sysinfo.h"
#include "winclock.h"
#include "wintypes.h"

class CSysProcess {
public:
    // The live system, through GetSystemTimes and GetIfTable, timed on px::CurrentClock().
    CSysProcess();
    // The sample files below `root` (proc/stat, proc/net/dev, sys/class/net/<name>/...),
    // timed on `clock`.
    CSysProcess(std::string root, px::Clock& clock);

    // FALSE, `percent` unchanged, when the system times cannot be read.
    BOOL GetCpuUsage(int& percent);
    // FALSE, `percent` unchanged, when the interface table cannot be read; 0 without an active
    // interface.
    BOOL GetNetUsage(int& percent);

private:
    struct Octets {
        DWORD in = 0;
        DWORD out = 0;
    };

    std::optional<px::SystemTimes> ReadTimes() const;
    std::optional<std::vector<MIB_IFROW>> ReadInterfaces() const;

    std::optional<std::string> root_;  // none: the live system
    px::Clock* clock_;

    px::SystemTimes lastTimes_;
    std::map<std::wstring, Octets> lastOctets_;  // by interface name
    std::optional<uint64_t> lastNetSample_;      // clock time of the last network reading
};
