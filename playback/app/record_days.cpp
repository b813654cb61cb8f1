/*
 * Asks for recording days on worker threads and hands the answer over through one slot guarded by
 * a mutex. Start numbers a question and launches its worker, the worker fills the slot and posts
 * the number, and Take empties the slot for that number. Raising `latest` is all that supersedes a
 * question: its worker still runs to its end, but its days are dropped.
 */
#include "record_days.h"

#include <list>
#include <memory>
#include <mutex>

#include "jthread.h"
#include "winmsg.h"

namespace record_days {

namespace {

class Question : public JThread {
public:
    Question(int serial, HWND window, Ask ask) : serial_(serial), window_(window), ask_(std::move(ask)) {}
    // Waits here because the running thread uses members that are gone once this destructor
    // returns.
    ~Question() override { Wait(); }

protected:
    void* Thread() override;

private:
    int serial_;
    HWND window_;
    Ask ask_;
};

struct Questions {
    std::mutex mutex;
    int latest = 0;
    std::optional<Days> latestDays;
    std::list<std::unique_ptr<Question>> workers;
};

Questions& State() {
    static Questions questions;
    return questions;
}

void* Question::Thread() {
    ThreadStarted();
    Days days = ask_();
    Questions& state = State();
    {
        const std::lock_guard<std::mutex> lock(state.mutex);
        if (serial_ != state.latest) return nullptr;
        state.latestDays = std::move(days);
    }
    ::PostMessage(window_, WM_RECORD_DAYS, static_cast<WPARAM>(serial_), 0);
    return nullptr;
}

}  // namespace

int Start(HWND window, Ask ask) {
    Questions& state = State();
    const std::lock_guard<std::mutex> lock(state.mutex);
    const int serial = ++state.latest;
    state.latestDays.reset();
    // Only finished workers are removed: destroying a running one would wait for it while holding
    // the mutex it needs to finish.
    state.workers.remove_if([](const std::unique_ptr<Question>& q) { return !q->IsRunning(); });
    state.workers.emplace_back(std::make_unique<Question>(serial, window, std::move(ask)))->Start();
    return serial;
}

std::optional<Days> Take(int serial) {
    Questions& state = State();
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (serial != state.latest || !state.latestDays) return std::nullopt;
    std::optional<Days> days = std::move(state.latestDays);
    state.latestDays.reset();
    return days;
}

void Forget() {
    Questions& state = State();
    const std::lock_guard<std::mutex> lock(state.mutex);
    ++state.latest;
    state.latestDays.reset();
}

void WaitForAll() {
    Questions& state = State();
    std::list<std::unique_ptr<Question>> workers;
    {
        const std::lock_guard<std::mutex> lock(state.mutex);
        // Swapped out so that the waiting in the destructors happens without the mutex.
        workers.swap(state.workers);
    }
    workers.clear();
}

}  // namespace record_days
