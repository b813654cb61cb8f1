// The display state in Data\config.ini, as plain data: [DISPLAY] "Layout<monitor>" holds each
// pane's layout count; [Device <n>] (n counting the device map's entries from 1) "ID" the
// device's id, "Live view" its tile as position x 256 + monitor while it has a live view, and
// "Manual record" "1" while it records by hand. The file is edited by people and other versions,
// so the reader takes only what names a real tile of a real pane: positions from 36, monitors
// without a pane, negative, huge or non-numeric values are skipped, and a layout not offered
// reads as 9.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace liveview {

// Data\config.ini of the program folder: the display state, and [MONITOR] "ShowMonitors", the
// output count the pane manager set up last, which the monitor dialog offers again.
std::wstring ProgramConfigIni();

// Written for a device whose live view no tile of its monitor's pane shows.
inline constexpr int kNoTilePosition = 36;

// "Live view" of a tile: position x 256 + monitor.
int EncodeLiveView(int position, int monitor);

struct TilePlace {
    int position = 0;
    int monitor = 0;
};
// The tile a stored "Live view" names, when it names one of a pane's 36 tiles on one of
// `monitorCount` monitors. Only plain decimal numbers count.
std::optional<TilePlace> DecodeLiveView(std::wstring_view value, int monitorCount);

// A stored device id (decimal, 1 .. INT_MAX), else nothing.
std::optional<int> DecodeDeviceId(std::wstring_view value);

// A stored layout count: an offered layout, else 9.
int DecodeLayout(std::wstring_view value);

// One device-map entry as saved.
struct SavedDevice {
    bool present = false;  // the entry holds a device
    int id = 0;
    std::optional<TilePlace> liveView;  // set while the device has a live view
    bool manualRecord = false;          // recording by hand (no record schedule)
};

struct DisplaySnapshot {
    std::vector<int> layouts;          // per monitor with a pane, in monitor order
    std::vector<SavedDevice> devices;  // the device map's entries in order
};

// Writes the state. "Manual record" is written or deleted only with `saveRecord`. A section of
// an entry without a device, and the sections after the last entry that an earlier save left,
// are deleted, so they never start a device. FALSE when the file cannot be written.
bool SaveDisplayState(const std::wstring& iniPath, const DisplaySnapshot& state, bool saveRecord);

struct DisplayPlacement {
    int id = 0;
    TilePlace tile;
};
struct LoadedDisplay {
    std::vector<int> layouts;                  // per monitor, 9 where nothing usable is stored
    std::vector<DisplayPlacement> placements;  // in section order
};

// Reads the layouts of `monitorCount` panes and the placements of sections 1 .. entryCount.
LoadedDisplay LoadDisplayState(const std::wstring& iniPath, int monitorCount, int entryCount);

}  // namespace liveview
