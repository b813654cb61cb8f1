// A scripted stand-in for the P2P sessions: each channel of each session holds the bytes the
// device will send, with time-outs and errors placed between them, and records what was written.
#pragma once

#include "p2p_transport.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace pallox::testing {

class FakeTransport : public P2PTransport {
public:
    FakeTransport() { previous_ = SetTransport(this); }
    ~FakeTransport() override { SetTransport(previous_); }

    // Bytes the device sends on a channel.
    void Feed(int session, int channel, std::string bytes) {
        std::lock_guard lock(mutex_);
        Chan(session, channel).steps.push_back({std::move(bytes), 0});
    }
    // A read that reaches this point returns result (-3 time-out or an error) once.
    void FeedResult(int session, int channel, int result) {
        std::lock_guard lock(mutex_);
        Chan(session, channel).steps.push_back({{}, result});
    }
    void SetBacklog(int session, int channel, unsigned bytes) {
        std::lock_guard lock(mutex_);
        Chan(session, channel).backlog = bytes;
    }
    std::string Written(int session, int channel) {
        std::lock_guard lock(mutex_);
        return Chan(session, channel).written;
    }
    // The time-outs of reads that ended in a time-out, in order.
    std::vector<unsigned> TimedOutReads() {
        std::lock_guard lock(mutex_);
        return timedOut_;
    }
    // Holds the reads of a channel (-1: of every channel) until released, to catch a call in
    // the middle of an exchange.
    void HoldReads(bool hold, int channel = -1) {
        std::lock_guard lock(mutex_);
        holdReads_ = hold;
        holdChannel_ = channel;
        readsChanged_.notify_all();
    }
    void WaitForHeldRead() {
        std::unique_lock lock(mutex_);
        readsChanged_.wait(lock, [&] { return heldReads_ > 0; });
    }
    std::vector<std::string> Connects() {
        std::lock_guard lock(mutex_);
        return connects_;
    }
    std::vector<int> Closed() {
        std::lock_guard lock(mutex_);
        return closed_;
    }
    int CallCount() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::atomic<int> connectResult{1};
    std::atomic<int> maxWrite{1 << 30};  // larger writes are cut short (the rest is for the caller)
    int writeCalls = 0;

    int Connect(const char* did) override {
        std::lock_guard lock(mutex_);
        ++calls_;
        connects_.push_back(did);
        return connectResult.load();
    }
    int Check(int) override { return 0; }
    int Close(int session) override {
        std::lock_guard lock(mutex_);
        ++calls_;
        closed_.push_back(session);
        return 0;
    }
    int CheckBuffer(int session, int channel, unsigned* writeBuffered, unsigned* readBuffered) override {
        std::lock_guard lock(mutex_);
        ++calls_;
        if (writeBuffered) *writeBuffered = Chan(session, channel).backlog;
        if (readBuffered) *readBuffered = 0;
        return 0;
    }
    int Write(int session, int channel, const char* data, int size) override {
        std::lock_guard lock(mutex_);
        ++calls_;
        ++writeCalls;
        int taken = std::min(size, maxWrite.load());
        Chan(session, channel).written.append(data, static_cast<size_t>(taken));
        return taken;
    }
    // Delivers queued bytes; an empty queue is a silent device (time-out).
    int Read(int session, int channel, char* buffer, int* size, unsigned timeoutMs) override {
        std::unique_lock lock(mutex_);
        ++calls_;
        if (holdReads_ && (holdChannel_ < 0 || holdChannel_ == channel)) {
            ++heldReads_;
            readsChanged_.notify_all();
            readsChanged_.wait(lock, [&] { return !holdReads_; });
            --heldReads_;
        }
        auto& steps = Chan(session, channel).steps;
        int want = *size, got = 0;
        while (got < want) {
            if (steps.empty() || steps.front().result != 0) {
                int result = kPpcsTimeout;
                if (!steps.empty()) {
                    result = steps.front().result;
                    steps.pop_front();
                }
                if (result == kPpcsTimeout) timedOut_.push_back(timeoutMs);
                *size = got;
                return result;
            }
            std::string& bytes = steps.front().bytes;
            int n = std::min<int>(want - got, static_cast<int>(bytes.size()));
            std::memcpy(buffer + got, bytes.data(), static_cast<size_t>(n));
            bytes.erase(0, static_cast<size_t>(n));
            got += n;
            if (bytes.empty()) steps.pop_front();
        }
        *size = got;
        return 0;
    }

private:
    struct Step {
        std::string bytes;
        int result;
    };
    struct Channel {
        std::deque<Step> steps;
        std::string written;
        unsigned backlog = 0;
    };
    Channel& Chan(int session, int channel) { return channels_[{session, channel}]; }

    std::mutex mutex_;
    std::condition_variable readsChanged_;
    bool holdReads_ = false;
    int holdChannel_ = -1;
    int heldReads_ = 0;
    int calls_ = 0;
    std::vector<std::string> connects_;
    std::vector<int> closed_;
    std::map<std::pair<int, int>, Channel> channels_;
    std::vector<unsigned> timedOut_;
    P2PTransport* previous_;
};

// A frame as the device sends it: 12-byte little-endian header and payload.
inline std::string Frame(uint32_t code, const std::string& payload, uint32_t reserved = 0) {
    std::string out;
    for (uint32_t v : {static_cast<uint32_t>(payload.size()), code, reserved})
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out + payload;
}

}  // namespace pallox::testing
