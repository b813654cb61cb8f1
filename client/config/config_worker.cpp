/*
 * Runs camera commands one at a time on a background thread and hands their results back by
 * number. Queue adds a numbered job and wakes the thread, which sends it unlocked, stores the
 * result and posts the number; Take then removes the result. Worker and thread share the state
 * through a shared_ptr, so the destructor can return while a command still runs. The thread handle
 * then passes to a process-wide reaper that joins it.
 */
#include "config_worker.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "winuser.h"

struct ConfigWorker::State {
    // Guards the fields below once the thread runs, except sender, which is set before the start
    // and only read afterwards.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::pair<int, ConfigJob>> queue;
    std::map<int, ConfigResult> results;
    HWND notify = 0;  // 0 once the dialog has gone
    UINT message = 0;
    int lastNumber = 0;
    bool busy = false;      // a command is running
    bool stopping = false;  // the dialog has gone
    bool finished = false;  // the thread has left its loop
    ConfigSender sender;
};

namespace {

// The threads of workers whose dialog has gone: joined when they are seen finished, the rest
// when the program ends.
class WorkerReaper {
public:
    static WorkerReaper& Instance() {
        static WorkerReaper reaper;
        return reaper;
    }
    void Adopt(std::thread thread, std::shared_ptr<ConfigWorker::State> state) {
        std::lock_guard lock(mutex_);
        std::erase_if(threads_, [](Entry& entry) {
            std::lock_guard stateLock(entry.state->mutex);
            if (!entry.state->finished) return false;
            // The thread sets finished while holding this mutex and releases it on leaving, so a
            // join made under the lock cannot deadlock.
            entry.thread.join();
            return true;
        });
        threads_.push_back({std::move(thread), std::move(state)});
    }
    ~WorkerReaper() {
        for (Entry& entry : threads_) entry.thread.join();
    }

private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<ConfigWorker::State> state;
    };
    std::mutex mutex_;
    std::vector<Entry> threads_;
};

void RunWorker(const std::shared_ptr<ConfigWorker::State>& state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->changed.wait(lock, [&] { return state->stopping || !state->queue.empty(); });
        if (state->stopping) break;
        // Taking the job and setting busy share one lock, so WaitIdle cannot see an empty queue
        // and an idle worker in between.
        auto [number, job] = std::move(state->queue.front());
        state->queue.pop_front();
        state->busy = true;
        // Unlocked during the send, so Queue, Take and the destructor do not wait for the camera.
        lock.unlock();
        std::vector<char> buffer(job.replySize, 0);
        ConfigResult result;
        result.sent = state->sender(job.target.deviceId, job.request.c_str(), buffer.data(), job.replySize);
        // The bounded length also covers a reply that fills the buffer without a terminator.
        if (result.sent) result.reply.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
        lock.lock();
        state->busy = false;
        // The result is stored before its number is posted, so Take finds it. With the window
        // cleared, it is dropped.
        if (state->notify) {
            state->results.emplace(number, std::move(result));
            ::PostMessage(state->notify, state->message, number, 0);
        }
        state->changed.notify_all();
    }
    state->finished = true;
}

}  // namespace

ConfigWorker::ConfigWorker(HWND notify, UINT message) : state_(std::make_shared<State>()) {
    state_->notify = notify;
    state_->message = message;
    state_->sender = CurrentConfigSender();
    WorkerReaper::Instance();  // made before the thread, so it outlives every worker
    thread_ = std::thread(RunWorker, state_);
}

ConfigWorker::~ConfigWorker() {
    {
        std::lock_guard lock(state_->mutex);
        state_->notify = 0;
        state_->stopping = true;
        state_->queue.clear();
        state_->results.clear();
        state_->changed.notify_all();
    }
    // Destroying a joinable std::thread would terminate the program; the move leaves thread_
    // empty.
    WorkerReaper::Instance().Adopt(std::move(thread_), state_);
}

int ConfigWorker::Queue(ConfigJob job) {
    std::lock_guard lock(state_->mutex);
    const int number = ++state_->lastNumber;
    state_->queue.emplace_back(number, std::move(job));
    state_->changed.notify_all();
    return number;
}

std::optional<ConfigResult> ConfigWorker::Take(int number) {
    std::lock_guard lock(state_->mutex);
    const auto found = state_->results.find(number);
    if (found == state_->results.end()) return std::nullopt;
    ConfigResult result = std::move(found->second);
    state_->results.erase(found);
    return result;
}

void ConfigWorker::WaitIdle() {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return state_->queue.empty() && !state_->busy; });
}
