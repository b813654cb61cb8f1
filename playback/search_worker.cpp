/*
 * Runs searches on their own threads and keeps the result of the newest one only. Start numbers a
 * search and launches it; the thread works without the lock, stores its pieces if its serial is
 * still the latest and posts WM_SEARCH_DONE with that serial, after which Take hands them out
 * once. They share one static record, guarded by its mutex.
 */
#include "search_worker.h"

#include <list>
#include <memory>
#include <mutex>

#include "jthread.h"
#include "playback_messages.h"
#include "winmsg.h"

namespace record_search {

namespace {

class SearchThread : public JThread {
public:
    SearchThread(int serial, HWND window, Work work)
        : serial_(serial), window_(window), work_(std::move(work)) {}
    // Waits here because the running body still uses the members below.
    ~SearchThread() override { Wait(); }

protected:
    void* Thread() override;

private:
    int serial_;
    HWND window_;
    Work work_;
};

struct Searches {
    std::mutex mutex;
    int latest = 0;
    std::optional<std::vector<RecordSegment>> latestPieces;
    std::list<std::unique_ptr<SearchThread>> threads;
};

Searches& State() {
    static Searches searches;
    return searches;
}

void* SearchThread::Thread() {
    // Start of JThread waits for this call while the caller holds the mutex, so it must come
    // before the lock.
    ThreadStarted();
    std::vector<RecordSegment> pieces = work_();
    Searches& state = State();
    {
        const std::lock_guard<std::mutex> lock(state.mutex);
        if (serial_ != state.latest) return nullptr;  // superseded: nobody waits for it
        state.latestPieces = std::move(pieces);
    }
    ::PostMessage(window_, WM_SEARCH_DONE, static_cast<WPARAM>(serial_), 0);
    return nullptr;
}

}  // namespace

int Start(HWND window, Work work) {
    Searches& state = State();
    const std::lock_guard<std::mutex> lock(state.mutex);
    const int serial = ++state.latest;
    state.latestPieces.reset();
    // Only ended threads are removed: destroying a running one would wait for it under the mutex
    // it needs to finish.
    state.threads.remove_if([](const std::unique_ptr<SearchThread>& t) { return !t->IsRunning(); });
    // The worker takes the lock only after it has started, so it can be started under it.
    state.threads.emplace_back(std::make_unique<SearchThread>(serial, window, std::move(work)))->Start();
    return serial;
}

std::optional<std::vector<RecordSegment>> Take(int serial) {
    Searches& state = State();
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (serial != state.latest || !state.latestPieces) return std::nullopt;
    std::optional<std::vector<RecordSegment>> pieces = std::move(state.latestPieces);
    state.latestPieces.reset();
    return pieces;
}

int LatestSerial() {
    Searches& state = State();
    const std::lock_guard<std::mutex> lock(state.mutex);
    return state.latest;
}

void WaitForAll() {
    Searches& state = State();
    std::list<std::unique_ptr<SearchThread>> threads;
    {
        const std::lock_guard<std::mutex> lock(state.mutex);
        // Moved out so that the waiting happens without the lock.
        threads.swap(state.threads);
    }
    threads.clear();  // each waits for its body
}

}  // namespace record_search
