/*
 * Joins two DeviceLink ends through one shared block of byte queues, a pair for each channel. What
 * one end writes is appended to the queue the other end reads, with a single mutex and condition
 * variable guarding all of it. Closing either end stops writing on both, while the end that did
 * not close can still drain what was queued.
 */
#include "support/memory_link.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace camsim::testing {
namespace {

constexpr int kChannels = 8;
constexpr int kClosed = -12;

// Owned jointly by both ends, so it outlives whichever is destroyed first. Channel numbers index
// the arrays directly and must be 0 to 7.
struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<uint8_t> to_device[kChannels];
    std::deque<uint8_t> to_client[kChannels];
    bool closed = false;
};

class MemoryEnd final : public DeviceLink {
public:
    MemoryEnd(std::shared_ptr<Shared> shared, bool device) : shared_(std::move(shared)), device_(device) {}
    ~MemoryEnd() override { Close(); }

    int Read(int channel, uint8_t* data, int* size, int timeoutMs) override {
        std::unique_lock lock(shared_->mutex);
        // As with a P2P session, the end that closed reads nothing more; the other end still
        // reads what was sent before.
        if (closedHere_) {
            *size = 0;
            return kClosed;
        }
        auto& in = Incoming(channel);
        // *size is the number of bytes wanted on entry and the number delivered on return.
        const size_t wanted = static_cast<size_t>(*size);
        // Waits for the full amount, not for the first byte. If 20 are wanted and 12 are there
        // when time runs out, those 12 are removed and delivered with kLinkTimeout; if the other
        // end has closed, the same 12 come at once with kClosed.
        shared_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return in.size() >= wanted || shared_->closed; });
        // The wait releases the mutex, so another thread may have closed this end in the meantime.
        if (closedHere_) {
            *size = 0;
            return kClosed;
        }
        const size_t got = std::min(wanted, in.size());
        std::copy_n(in.begin(), got, data);
        in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(got));
        *size = static_cast<int>(got);
        shared_->changed.notify_all();
        // A complete read succeeds even after the other end closed; the closure shows once the
        // queue falls short.
        if (got == wanted) return 0;
        return shared_->closed ? kClosed : kLinkTimeout;
    }

    int Write(int channel, const uint8_t* data, int size) override {
        std::lock_guard lock(shared_->mutex);
        if (shared_->closed) return kClosed;
        Outgoing(channel).insert(Outgoing(channel).end(), data, data + size);
        shared_->changed.notify_all();
        return size;
    }

    // Counts what this end wrote and the other has not read yet, whereas Unread looks at the
    // opposite direction.
    int64_t Queued(int channel) override {
        std::lock_guard lock(shared_->mutex);
        return static_cast<int64_t>(Outgoing(channel).size());
    }

    int64_t Unread(int channel) {
        std::lock_guard lock(shared_->mutex);
        return shared_->closed ? 0 : static_cast<int64_t>(Incoming(channel).size());
    }

    void Close() override {
        std::lock_guard lock(shared_->mutex);
        closedHere_ = true;
        shared_->closed = true;
        // Wakes a Read blocked on either end, which would otherwise sit out its timeout.
        shared_->changed.notify_all();
    }

private:
    std::deque<uint8_t>& Incoming(int channel) {
        return device_ ? shared_->to_device[channel] : shared_->to_client[channel];
    }
    std::deque<uint8_t>& Outgoing(int channel) {
        // The mirror image of Incoming: the two must stay opposite, or an end would read back its
        // own bytes.
        return device_ ? shared_->to_client[channel] : shared_->to_device[channel];
    }

    std::shared_ptr<Shared> shared_;
    bool device_;
    bool closedHere_ = false;  // guarded by shared_->mutex
};

}  // namespace

std::pair<std::unique_ptr<DeviceLink>, std::unique_ptr<DeviceLink>> MakeMemoryLinks() {
    auto shared = std::make_shared<Shared>();
    return {std::make_unique<MemoryEnd>(shared, true), std::make_unique<MemoryEnd>(shared, false)};
}

int64_t UnreadBytes(DeviceLink& end, int channel) {
    auto* memory = dynamic_cast<MemoryEnd*>(&end);
    return memory ? memory->Unread(channel) : 0;
}

}  // namespace camsim::testing
