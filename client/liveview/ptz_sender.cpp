/*
 * Hands PTZ commands from the calling thread to worker threads, one per device id, through a queue
 * guarded by the worker's lock. Send creates the worker on first use and wakes it; Run takes one
 * command at a time, makes the exchange without holding the lock and reports the outcome. The map
 * and the thread share the Worker, so Retire can let go of a thread that is still busy.
 */
#include "ptz_sender.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "log.h"

namespace liveview {
namespace {

// The reply buffer of a device command, one byte more kept for the terminator.
constexpr int kReplyBytes = 4096;

struct Command {
    int code = 0;
    std::string text;
};

}  // namespace

void LogPtzOutcome(int deviceId, int code, PtzReply outcome, int result) {
    switch (outcome) {
        case PtzReply::kDone: break;
        case PtzReply::kFailed: Log("PTZ command %d failed! device:%d", code, deviceId); break;
        case PtzReply::kNotJson:
            Log("PTZ command %d: the reply is not JSON! device:%d", code, deviceId);
            break;
        case PtzReply::kRefused:
            Log("PTZ command %d refused, result %d! device:%d", code, result, deviceId);
            break;
    }
}

struct PtzSender::Worker {
    explicit Worker(int id) : deviceId(id) {}

    const int deviceId;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Command> queue;  // guarded by lock
    bool stop = false;          // guarded by lock
    // True from taking a command until its report has returned; Retire reads it to choose between
    // joining and detaching.
    bool exchanging = false;    // guarded by lock
    std::thread thread;
};

PtzSender::PtzSender(Exchange exchange, Report report)
    : exchange_(std::move(exchange)), report_(std::move(report)) {}

PtzSender::~PtzSender() {
    for (auto& [id, worker] : workers_) Retire(worker);
}

void PtzSender::Send(int deviceId, int code, std::string command) {
    // A reference to the map's own slot, so the worker made below is stored by assigning it. After
    // Forget the slot is gone and the next Send starts a new worker.
    std::shared_ptr<Worker>& worker = workers_[deviceId];
    if (!worker) {
        worker = std::make_shared<Worker>(deviceId);
        worker->thread = std::thread(&PtzSender::Run, worker, exchange_, report_);
    }
    {
        std::lock_guard guard(worker->lock);
        worker->queue.push_back({code, std::move(command)});
    }
    worker->wake.notify_one();
}

void PtzSender::Forget(int deviceId) {
    const auto found = workers_.find(deviceId);
    if (found == workers_.end()) return;
    Retire(found->second);
    workers_.erase(found);
}

void PtzSender::Retire(const std::shared_ptr<Worker>& worker) {
    bool exchanging = false;
    {
        std::lock_guard guard(worker->lock);
        // Set under the same lock that reads exchanging: if that is false, the thread can take no
        // further command and returns as soon as it sees stop, so the join is short.
        worker->stop = true;
        worker->queue.clear();
        exchanging = worker->exchanging;
    }
    worker->wake.notify_one();
    // An idle worker ends at once; one waiting for a camera's reply keeps its own share of the
    // worker and ends when the exchange does.
    if (exchanging)
        worker->thread.detach();
    else
        worker->thread.join();
}

// Works on copies of the callbacks and never on the PtzSender, because a detached worker can
// outlive it.
void PtzSender::Run(std::shared_ptr<Worker> worker, Exchange exchange, Report report) {
    std::vector<char> reply(kReplyBytes + 1);
    for (;;) {
        Command command;
        {
            std::unique_lock guard(worker->lock);
            worker->wake.wait(guard, [&] { return worker->stop || !worker->queue.empty(); });
            if (worker->stop) return;
            command = std::move(worker->queue.front());
            worker->queue.pop_front();
            worker->exchanging = true;
        }
        // Clears the previous reply's tail; the extra last byte lies beyond the size given to the
        // exchange and so ends the text for strlen.
        std::fill(reply.begin(), reply.end(), 0);
        const bool exchanged = exchange(worker->deviceId, command.text.c_str(), reply.data(), kReplyBytes);
        int result = 0;
        const PtzReply outcome = ReadPtzReply(exchanged, reply.data(), std::strlen(reply.data()), &result);
        report(worker->deviceId, command.code, outcome, result);
        std::lock_guard guard(worker->lock);
        worker->exchanging = false;
    }
}

}  // namespace liveview
