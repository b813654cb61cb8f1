// What the host sets about a client's picture through the view exports, read by the display
// thread and its presenter.
#pragma once

#include <atomic>
#include <cstdint>

namespace pallox {

struct DisplaySettings {
    std::atomic<int> viewOn{0};
    std::atomic<uint32_t> videoWnd{0};
    std::atomic<int> verticalFlip{0};
    std::atomic<int> rotate180{0};  // stored; the picture is not rotated
    std::atomic<int> showZoom{0};
    std::atomic<int> zoomX{0}, zoomY{0}, zoomWidth{0}, zoomHeight{0};
    // The host's latency (NET_SetLiveViewPerformance or the start record), and the jitter
    // buffer's threshold in ms that it gives; -1 until the host sets one (then every connection
    // starts at the default).
    std::atomic<int> latencyMs{0};
    std::atomic<int> hostRestoreLevel{-1};
    std::atomic<int> restoreLevel{0};
    std::atomic<uint32_t> bufferedMs{0};
    std::atomic<uint32_t> pictureWidth{0}, pictureHeight{0};
};

// The jitter buffer's threshold when the host set none.
inline constexpr int kDefaultRestoreLevelMs = 500;

// Automatic latency for a stream rate.
int AutomaticLatencyMs(uint32_t streamRate);

}  // namespace pallox
