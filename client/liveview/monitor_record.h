// A monitor as the monitor dialog finds it and the pane manager places its panes on it.
#pragma once

#include "wintypes.h"

namespace liveview {

struct MonitorRecord {
    int number = 0;  // 1-based, in the order the monitors were found
    RECT rect{};     // virtual-screen coordinates
};

// The grid the monitor preview draws for an output count: columns x rows, 0 x 0 for a count
// it draws nothing for.
struct SplitGrid {
    int columns = 0;
    int rows = 0;
};
SplitGrid GridOfSplit(int split);

// Sorts the records by top, then by left; the numbers stay in their places.
void SortMonitorRecords(MonitorRecord* records, int count);

}  // namespace liveview
