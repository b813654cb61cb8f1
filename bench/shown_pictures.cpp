/*
 * Keeps, per window, a growing list of presentation times and the numbers read from the pictures,
 * and answers questions about it. The presenter's observer appends under the one mutex and wakes
 * waiters; the queries take the same mutex, so they may run while pictures arrive. A window is
 * addressed by its position in the constructor's list.
 */
#include "shown_pictures.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "camsim/overlay.h"
#include "video_presenter.h"

namespace bench {

int64_t MonotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

ShownPictures::ShownPictures(const std::vector<HWND>& windows) : shown_(windows.size()) {
    for (size_t i = 0; i < windows.size(); ++i) indexOf_[windows[i]] = i;
    px::media::SetPresentObserver([this](HWND window, const px::media::YuvPicture& p) {
        // Taken first, so that neither reading the digits nor waiting for the lock shifts the
        // recorded time.
        const int64_t now = MonotonicNs();
        const camsim::LumaPlane luma{const_cast<uint8_t*>(p.y), p.lumaStride, p.width, p.height};
        const auto text = camsim::ReadOverlayLine(luma, camsim::kOverlayLineFrame, 6);
        std::lock_guard guard(lock_);
        const auto found = indexOf_.find(window);
        // Pictures of windows outside the constructor's list are dropped.
        if (found == indexOf_.end()) return;
        shown_[found->second].push_back({now, text ? std::atoi(text->c_str()) : -1});
        added_.notify_all();
    });
}

// The observer holds this object's address, so it is replaced by an empty one.
ShownPictures::~ShownPictures() { px::media::SetPresentObserver({}); }

size_t ShownPictures::WindowsShowing() {
    std::lock_guard guard(lock_);
    return size_t(std::count_if(shown_.begin(), shown_.end(), [](const auto& s) { return !s.empty(); }));
}

uint64_t ShownPictures::CountBetween(int64_t fromNs, int64_t toNs) {
    std::lock_guard guard(lock_);
    uint64_t count = 0;
    for (const auto& window : shown_)
        count += uint64_t(std::count_if(window.begin(), window.end(), [&](const ShownPicture& s) {
            // Half-open, so adjoining intervals count a picture once.
            return s.ns >= fromNs && s.ns < toNs;
        }));
    return count;
}

std::vector<std::vector<ShownPicture>> ShownPictures::Snapshot() {
    std::lock_guard guard(lock_);
    return shown_;
}

std::optional<ShownPicture> ShownPictures::FirstAfter(size_t window, int64_t sinceNs, int timeoutMs) {
    std::unique_lock guard(lock_);
    std::optional<ShownPicture> first;
    // The condition is tested before any waiting, so a picture already kept is returned at once; a
    // timeout leaves the result empty.
    added_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        const auto& pictures = shown_.at(window);
        const auto after = std::find_if(pictures.begin(), pictures.end(),
                                        [&](const ShownPicture& s) { return s.ns > sinceNs; });
        if (after != pictures.end()) first = *after;
        return first.has_value();
    });
    return first;
}

}  // namespace bench
