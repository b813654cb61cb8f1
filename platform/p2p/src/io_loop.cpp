/*
 * Runs an epoll loop in rounds: Dispatch waits for events, passes them to the handler registered
 * for the socket, runs the posted tasks and then fires the deadlines that are due. WaitMs sizes
 * the wait in Run from the earliest deadline, and an eventfd cuts the wait short when Post or Stop
 * writes to it. The task list has a mutex and the stop flag is atomic, while the handler and
 * deadline maps have no lock.
 */
#include "io_loop.h"

#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace px::p2p {

IoLoop::IoLoop() : epoll_(epoll_create1(EPOLL_CLOEXEC)), wakeup_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!epoll_ || !wakeup_) throw std::runtime_error("p2p: cannot create the event loop");
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = wakeup_.Get();
    epoll_ctl(epoll_.Get(), EPOLL_CTL_ADD, wakeup_.Get(), &event);
}

IoLoop::~IoLoop() {
    Stop();
    if (thread_.joinable()) thread_.join();
}

IoLoop& IoLoop::Shared() {
    static IoLoop* loop = [] {
        auto* created = new IoLoop;  // lives until exit: sessions may be in use by any thread
        created->Start();
        return created;
    }();
    return *loop;
}

void IoLoop::Start() {
    thread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "p2p-io");
        Run();
    });
}

void IoLoop::Stop() {
    // Set before the write, so that the round this wake-up ends finds the flag already true.
    stopping_ = true;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(wakeup_.Get(), &one, sizeof one);
}

void IoLoop::Post(std::function<void()> task) {
    {
        std::lock_guard lock(tasksLock_);
        tasks_.push_back(std::move(task));
    }
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(wakeup_.Get(), &one, sizeof one);
}

void IoLoop::Add(int fd, uint32_t events, std::shared_ptr<IoHandler> handler) {
    epoll_event event{};
    event.events = events;
    event.data.fd = fd;
    epoll_ctl(epoll_.Get(), EPOLL_CTL_ADD, fd, &event);
    handlers_[fd] = std::move(handler);
}

void IoLoop::Modify(int fd, uint32_t events) {
    epoll_event event{};
    event.events = events;
    event.data.fd = fd;
    epoll_ctl(epoll_.Get(), EPOLL_CTL_MOD, fd, &event);
}

void IoLoop::Remove(int fd) {
    epoll_ctl(epoll_.Get(), EPOLL_CTL_DEL, fd, nullptr);
    // Goes with the handler, so a later socket with the same number does not inherit the deadline.
    ClearDeadline(fd);
    handlers_.erase(fd);
}

void IoLoop::SetDeadline(int fd, SteadyTime when) {
    ClearDeadline(fd);
    deadlineOf_[fd] = deadlines_.emplace(when, fd);
}

void IoLoop::ClearDeadline(int fd) {
    auto found = deadlineOf_.find(fd);
    if (found == deadlineOf_.end()) return;
    deadlines_.erase(found->second);
    deadlineOf_.erase(found);
}

int IoLoop::WaitMs() const {
    if (deadlines_.empty()) return -1;
    // Rounded up: with 0.4 ms left, rounding down would give 0 and spin until the deadline. The
    // cap of 60000 only means a longer wait takes several rounds.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadlines_.begin()->first -
                                                             std::chrono::steady_clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 60000));
}

void IoLoop::DispatchDeadlines(SteadyTime now) {
    while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
        int fd = deadlines_.begin()->second;
        // Cleared before the call, so a new deadline set inside OnDeadline is kept.
        ClearDeadline(fd);
        auto found = handlers_.find(fd);
        if (found == handlers_.end()) continue;
        std::shared_ptr<IoHandler> handler = found->second;
        handler->OnDeadline(fd);
    }
}

int IoLoop::Dispatch(int timeoutMs) {
    epoll_event events[64];
    int count = epoll_wait(epoll_.Get(), events, 64, timeoutMs);
    if (count < 0) return errno == EINTR ? 0 : -1;
    int handled = 0;
    for (int i = 0; i < count; ++i) {
        int fd = events[i].data.fd;
        if (fd == wakeup_.Get()) {
            uint64_t value;
            // Resets the counter to zero; left unread, it would end every later wait at once.
            [[maybe_unused]] ssize_t got = read(wakeup_.Get(), &value, sizeof value);
            continue;
        }
        auto found = handlers_.find(fd);
        // A handler called earlier in this batch may have removed this socket.
        if (found == handlers_.end()) continue;
        std::shared_ptr<IoHandler> handler = found->second;  // may remove itself
        handler->OnEvents(fd, events[i].events);
        ++handled;
    }
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(tasksLock_);
        // The tasks run outside the lock, so a task may call Post; what it posts waits for the
        // next round, which its own write wakes.
        tasks.swap(tasks_);
    }
    for (auto& task : tasks) task();
    DispatchDeadlines(std::chrono::steady_clock::now());
    return handled;
}

int IoLoop::RunReady() { return Dispatch(0); }

void IoLoop::ExpireDeadlines() { DispatchDeadlines(SteadyTime::max()); }

void IoLoop::Run() {
    while (!stopping_) {
        if (Dispatch(WaitMs()) < 0) break;
    }
    // Handlers own their sockets; dropping them here closes what is left.
    handlers_.clear();
    deadlines_.clear();
    deadlineOf_.clear();
}

}  // namespace px::p2p
