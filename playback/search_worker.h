// Record searches off the user-interface thread: a camera's memory card may take the library's
// whole reply time-out to answer, and a network drive may hang, so each search runs on a worker
// of its own. When it is done the worker posts WM_SEARCH_DONE to the window that started it,
// carrying only the search's serial number; the window takes the pieces by that number. Only
// the latest search's pieces are kept: a superseded search's are dropped, and a message for a
// window that is gone meanwhile is lost with nothing held for it.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "channel_timeline.h"
#include "wintypes.h"

namespace record_search {

using Work = std::function<std::vector<RecordSegment>()>;

// Starts `work` on a worker; returns the search's serial number (from 1 upward).
int Start(HWND window, Work work);
// The pieces of the search `serial` once it is done and while it is the latest; taken once.
std::optional<std::vector<RecordSegment>> Take(int serial);
// The serial of the latest search started, 0 before any.
int LatestSerial();
// Waits for every worker still running (the program's end, before the device library goes).
void WaitForAll();

}  // namespace record_search
