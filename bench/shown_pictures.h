// Pictures that reached their windows, for the benchmarks that show camsim's pictures through
// libPallox.so: the presenter layer's observer reads, from every picture presented into one of
// the given windows, the number camsim burns into its luma plane (the picture's place in
// camsim's loop), and keeps it with the moment of the presentation.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "wintypes.h"

namespace bench {

// The monotonic clock in ns; the same in every process of the machine.
int64_t MonotonicNs();

struct ShownPicture {
    int64_t ns = 0;
    int number = -1;  // -1: no number could be read
};

class ShownPictures {
public:
    // Observes the presenter layer from now until destruction; destroy it only when nothing
    // presents into the windows any more (the clients are stopped).
    explicit ShownPictures(const std::vector<HWND>& windows);
    ~ShownPictures();
    ShownPictures(const ShownPictures&) = delete;
    ShownPictures& operator=(const ShownPictures&) = delete;

    size_t WindowsShowing();
    uint64_t CountBetween(int64_t fromNs, int64_t toNs);
    // Every window's pictures, in the order shown.
    std::vector<std::vector<ShownPicture>> Snapshot();
    // The first picture shown into the window after `sinceNs`, waiting up to timeoutMs.
    std::optional<ShownPicture> FirstAfter(size_t window, int64_t sinceNs, int timeoutMs);

private:
    std::mutex lock_;
    std::condition_variable added_;
    std::map<HWND, size_t> indexOf_;
    std::vector<std::vector<ShownPicture>> shown_;
};

}  // namespace bench
