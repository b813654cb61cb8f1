// The library's transfer calls (start, wait, stop) as a script, for the firmware upload's and the
// SD-card download's tests: each start is recorded and gets a handle of its own unless refused;
// each wait takes the next step the test added, blocking until it adds one.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Pallox.h"

namespace config_test {

class ScriptedTransfer {
public:
    struct Step {
        bool ended = false;
        int percent = 0;
    };

    void Add(std::vector<Step> steps) {
        std::lock_guard lock(mutex_);
        steps_.insert(steps_.end(), steps.begin(), steps.end());
        changed_.notify_all();
    }
    // Blocks until the worker waits for a step the test has not added yet.
    void AwaitWorkerWaiting() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_ > 0 && steps_.empty(); });
    }
    // Blocks until Start has been called `count` times.
    void AwaitStarts(size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return starts_.size() >= count; });
    }
    // Each start's arguments joined by "|", in order.
    std::vector<std::string> Starts() {
        std::lock_guard lock(mutex_);
        return starts_;
    }
    int Stops() {
        std::lock_guard lock(mutex_);
        return stops_;
    }

protected:
    // What a refusal rule reads and changes is guarded by the script's lock.
    std::unique_lock<std::mutex> Lock() { return std::unique_lock(mutex_); }

    // Records a start; null when `refuse`, called under the lock, says so.
    NET_TRANSFER Start(std::string call, const std::function<bool()>& refuse) {
        std::lock_guard lock(mutex_);
        starts_.push_back(std::move(call));
        changed_.notify_all();
        return refuse() ? nullptr : reinterpret_cast<NET_TRANSFER>(starts_.size());
    }
    bool Wait(int* percent) {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !steps_.empty(); });
        --waiting_;
        const Step step = steps_.front();
        steps_.erase(steps_.begin());
        *percent = step.percent;
        return step.ended;
    }
    bool Stop() {
        std::lock_guard lock(mutex_);
        ++stops_;
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Step> steps_;
    std::vector<std::string> starts_;
    int stops_ = 0;
    int waiting_ = 0;
};

}  // namespace config_test
