// An epoll loop that owns non-blocking sockets and dispatches their events to handlers. The
// library runs one for the whole process; p2pd runs its own.
#pragma once

#include "socket_util.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <unordered_map>
#include <vector>

namespace px::p2p {

class IoHandler {
public:
    virtual ~IoHandler() = default;
    // fd: which of the handler's sockets the events or the deadline are for.
    virtual void OnEvents(int fd, uint32_t events) = 0;
    virtual void OnDeadline(int /*fd*/) {}
};

class IoLoop {
public:
    IoLoop();
    ~IoLoop();  // stops and joins the loop thread started by Start()
    IoLoop(const IoLoop&) = delete;
    IoLoop& operator=(const IoLoop&) = delete;

    // The process-wide loop of the library, running on its own thread from the first use on.
    static IoLoop& Shared();

    void Start();  // runs the loop on a thread of its own
    void Run();    // runs the loop on the calling thread until Stop()
    void Stop();   // any thread
    // Instead of Run(), for driving the loop step by step on the calling thread: one round
    // without waiting (ready events, posted tasks, due deadlines); the number of events handled.
    int RunReady();
    // Handles every deadline as if its time had come.
    void ExpireDeadlines();
    // Sockets registered. Loop thread only.
    size_t Registered() const { return handlers_.size(); }

    // Runs task on the loop thread. Any thread.
    void Post(std::function<void()> task);

    // A buffer for handlers to receive into (they run one at a time on the loop thread). Not a
    // thread_local: that would be zeroed memory in every thread of every program linking us.
    std::span<uint8_t> Scratch() { return {scratch_.get(), kScratchSize}; }

    // Loop thread only. A handler stays alive while it is registered.
    void Add(int fd, uint32_t events, std::shared_ptr<IoHandler> handler);
    void Remove(int fd);
    // Any thread, while the handler keeps fd registered.
    void Modify(int fd, uint32_t events);
    void SetDeadline(int fd, SteadyTime when);
    void ClearDeadline(int fd);

private:
    static constexpr size_t kScratchSize = 256 * 1024;

    // One round: waits up to timeoutMs for events; the number handled, -1 when the wait failed.
    int Dispatch(int timeoutMs);
    void DispatchDeadlines(SteadyTime now);
    int WaitMs() const;

    Fd epoll_;
    Fd wakeup_;
    std::mutex tasksLock_;
    std::vector<std::function<void()>> tasks_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::unordered_map<int, std::shared_ptr<IoHandler>> handlers_;
    std::multimap<SteadyTime, int> deadlines_;
    std::unique_ptr<uint8_t[]> scratch_ = std::make_unique_for_overwrite<uint8_t[]>(kScratchSize);
    std::unordered_map<int, std::multimap<SteadyTime, int>::iterator> deadlineOf_;
};

}  // namespace px::p2p
