/*
 * Implements per-thread message queues and the Windows message calls on top of them. A queue is
 * made on its thread's first use and listed by thread id, so that other threads can post to it or
 * send it calls; at thread exit it is unlisted and closed. A reading thread runs its sent calls,
 * looks for a matching message, and otherwise sleeps on its waiter until a poke or the next timer.
 * A thread that sends to another keeps answering calls to itself meanwhile, so two threads can
 * send to each other without deadlock.
 */
#include "message_queue.h"

#include <unistd.h>
#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>

#include "cstring.h"

namespace px {

namespace {

// A filter of 0 accepts everything, and -1 only messages without a window, such as those from
// PostThreadMessage.
bool MatchesWindow(HWND hwnd, HWND filterWindow) {
    if (filterWindow == 0) return true;
    if (filterWindow == static_cast<HWND>(-1)) return hwnd == 0;
    return hwnd == filterWindow;
}

// Two zeros mean no filter. Otherwise the range includes both ends, and a minimum above the
// maximum matches nothing.
bool MatchesMessage(UINT message, UINT filterMin, UINT filterMax) {
    return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

std::mutex g_queuesMutex;

// Function-local, so it exists whenever a queue is first made, even during static start-up.
std::unordered_map<DWORD, std::weak_ptr<MessageQueue>>& Queues() {
    static std::unordered_map<DWORD, std::weak_ptr<MessageQueue>> map;
    return map;
}

// Holds the thread's queue; at thread exit the queue closes and the thread's windows go.
struct QueueSlot {
    std::shared_ptr<MessageQueue> queue;

    ~QueueSlot() {
        if (!queue) return;
        {
            // Unlisted before it is closed, so no new lookup finds it. A thread that already holds
            // the queue gets a refusal from Post or Send once Close has run.
            std::lock_guard lock(g_queuesMutex);
            Queues().erase(queue->ThreadId());
        }
        queue->Close();
        ReleaseWindowsOfThread(queue->ThreadId());
    }
};

QueueSlot& ThisThreadSlot() {
    CurrentWaiter();  // constructed first, so the thread's waiter outlives its queue
    thread_local QueueSlot slot;
    return slot;
}

}  // namespace

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    if (WindowSystem* system = InstalledWindowSystem()) msg.pt = system->CursorPos();
    return msg;
}

namespace {

// What GetMessagePos and GetMessageTime report: the last message the thread took.
struct LastMessage {
    POINT pt;
    DWORD time = 0;
};
thread_local LastMessage t_lastMessage;

// Returns true so that callers can chain it behind Retrieve with &&; it then runs only when there
// was a message.
bool Taken(const MSG& msg) {
    t_lastMessage = LastMessage{msg.pt, msg.time};
    return true;
}

std::atomic<MessageObserver> g_observer{nullptr};
thread_local DWORD t_senderProcess = 0;  // 0: this process

}  // namespace

DWORD SenderProcess() { return t_senderProcess ? t_senderProcess : static_cast<DWORD>(getpid()); }

void ObserveMessage(const MSG& msg, MessageDelivery delivery, DWORD senderProcess) {
    // Read once into a local, so that clearing the observer at the same moment cannot leave a null
    // between the test and the call.
    if (const MessageObserver observer = g_observer.load(std::memory_order_acquire))
        observer(msg, delivery, senderProcess);
}

void SetMessageObserver(MessageObserver observer) { g_observer.store(observer, std::memory_order_release); }

// Scopes nest: each one puts back the value it found, so they must end on the same thread in
// reverse order.
ScopedSenderProcess::ScopedSenderProcess(DWORD processId) : previous_(t_senderProcess) {
    t_senderProcess = processId;
}

ScopedSenderProcess::~ScopedSenderProcess() { t_senderProcess = previous_; }

void SentCall::Complete(LRESULT value) {
    std::lock_guard lock(mutex);
    result = value;
    done = true;
    sender->Poke();
}

bool SentCall::IsDone() {
    std::lock_guard lock(mutex);
    return done;
}

bool MessageQueue::Post(const MSG& msg) {
    std::lock_guard lock(m_mutex);
    if (!m_owner) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return false;
    }
    if (m_posted.size() >= kPostLimit) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return false;
    }
    m_posted.push_back(PostedMessage{msg, SenderProcess()});
    // Poked with the mutex held: Close needs that mutex before the owner thread can end, so the
    // waiter is still there.
    m_owner->Poke();
    return true;
}

bool MessageQueue::Send(const std::shared_ptr<SentCall>& call) {
    std::lock_guard lock(m_mutex);
    if (!m_owner) return false;
    m_sent.push_back(call);
    m_owner->Poke();
    return true;
}

// Quit is a flag and not a queue entry, so posted messages that match go first, and a second call
// before retrieval replaces the exit code. No poke is needed, as PostQuitMessage calls this on the
// thread's own queue.
void MessageQueue::PostQuit(int exitCode) {
    std::lock_guard lock(m_mutex);
    m_quitPosted = true;
    m_quitCode = exitCode;
}

void MessageQueue::Wake() {
    std::lock_guard lock(m_mutex);
    if (m_owner) m_owner->Poke();
}

bool MessageQueue::ProcessSentCalls() {
    // The step also runs on continue, so a call whose window is gone counts as one that ran.
    for (bool ran = false;; ran = true) {
        std::shared_ptr<SentCall> call;
        {
            std::lock_guard lock(m_mutex);
            if (m_sent.empty()) return ran;
            // Taken out under the mutex but run without it, because the window procedure may post,
            // send or come back into this method; a nested run then goes on with the next call.
            call = std::move(m_sent.front());
            m_sent.pop_front();
        }
        const auto window = WindowFromHandle(call->msg.hwnd);
        if (!window) {
            call->Complete(0);
            continue;
        }
        ObserveMessage(call->msg, MessageDelivery::kSent, call->senderProcess);
        call->Complete(CallWindow(*window, call->msg.message, call->msg.wParam, call->msg.lParam));
    }
}

bool MessageQueue::Retrieve(MSG& msg, HWND filterWindow, UINT filterMin, UINT filterMax, bool remove) {
    std::optional<DWORD> takenFrom;  // a posted message taken out of the queue: its sender
    {
        std::lock_guard lock(m_mutex);
        // Finds the oldest match; messages that the filter skips keep their place.
        const auto found = std::find_if(m_posted.begin(), m_posted.end(), [&](const PostedMessage& m) {
            return MatchesWindow(m.msg.hwnd, filterWindow) &&
                   MatchesMessage(m.msg.message, filterMin, filterMax);
        });
        if (found != m_posted.end()) {
            msg = found->msg;
            // A message that is only looked at is not reported to the observer, which hears of it
            // once, when it is taken.
            if (!remove) return true;
            takenFrom = found->senderProcess;
            m_posted.erase(found);
        } else if (m_quitPosted) {
            // The filter is not applied here: WM_QUIT comes back even when the range excludes it.
            msg = MakeMessage(0, WM_QUIT, static_cast<WPARAM>(m_quitCode), 0);
            if (remove) m_quitPosted = false;
            return true;
        }
    }
    if (takenFrom) {
        // Outside the queue's lock: the observer takes its own.
        ObserveMessage(msg, MessageDelivery::kPosted, *takenFrom);
        return true;
    }
    WindowSystem* system = InstalledWindowSystem();
    // Called with the mutex free, so the window system can post to this queue without locking it
    // twice.
    if (system && system->Synthesize(msg, filterWindow, filterMin, filterMax, remove)) return true;

    std::lock_guard lock(m_mutex);
    const uint64_t now = CurrentClock().Now();
    Timer* due = nullptr;
    // Picks the timer that has been due longest; on a tie the earlier one in the list wins.
    for (auto& timer : m_timers) {
        if (timer.due <= now && MatchesWindow(timer.hwnd, filterWindow) &&
            MatchesMessage(WM_TIMER, filterMin, filterMax) && (!due || timer.due < due->due))
            due = &timer;
    }
    if (!due) return false;
    msg = MakeMessage(due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc));
    // Counts from now and not from the old due time, so missed ticks merge into one: a timer of
    // period 100 due at 1000 and taken at 1350 is next due at 1450.
    if (remove) due->due = now + due->period;
    return true;
}

// Uses the same filter as Retrieve. A due timer that the filter excludes would otherwise end every
// sleep at once and make the reading loop spin.
uint64_t MessageQueue::NextTimerDue(HWND filterWindow, UINT filterMin, UINT filterMax) {
    std::lock_guard lock(m_mutex);
    uint64_t next = Clock::kNever;
    if (!MatchesMessage(WM_TIMER, filterMin, filterMax)) return next;
    for (const auto& timer : m_timers) {
        if (MatchesWindow(timer.hwnd, filterWindow)) next = std::min(next, timer.due);
    }
    return next;
}

UINT_PTR MessageQueue::SetTimer(HWND hwnd, UINT_PTR id, UINT period, TIMERPROC proc) {
    // A period of 0 is raised to the minimum, so a timer just taken is not due again at the same
    // instant.
    period = std::clamp(period, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    std::lock_guard lock(m_mutex);
    const auto find = [&](UINT_PTR timerId) {
        return std::find_if(m_timers.begin(), m_timers.end(),
                            [&](const Timer& t) { return t.hwnd == hwnd && t.id == timerId; });
    };
    auto existing = find(id);
    // Without a window the caller's id counts only if it names an existing timer; otherwise a new
    // one is given out. The first SetTimer(0, 7) on a queue returns 1, not 7. With a window the id
    // is used as it is, even 0.
    if (hwnd == 0 && (id == 0 || existing == m_timers.end())) {
        do {
            // Skips 0, which the public SetTimer returns for failure, and ids still in use should
            // the counter wrap.
            id = m_nextThreadTimerId++;
        } while (id == 0 || find(id) != m_timers.end());
        existing = m_timers.end();
    }
    // Setting an existing timer again restarts its countdown as well.
    const uint64_t due = CurrentClock().Now() + period;
    if (existing != m_timers.end())
        *existing = Timer{hwnd, id, period, proc, due};
    else
        m_timers.push_back(Timer{hwnd, id, period, proc, due});
    return id;
}

bool MessageQueue::KillTimer(HWND hwnd, UINT_PTR id) {
    std::lock_guard lock(m_mutex);
    // WM_TIMER is made at retrieval and not queued by the timer, so no leftover tick has to be
    // removed.
    return std::erase_if(m_timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; }) > 0;
}

bool MessageQueue::HasTimerProc(HWND hwnd, UINT_PTR id, TIMERPROC proc) {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [&](const Timer& t) { return t.hwnd == hwnd && t.id == id && t.proc == proc; });
}

// Sent calls stay queued: their senders are waiting, and ProcessSentCalls answers them with 0 once
// the window cannot be found.
void MessageQueue::ForgetWindow(HWND hwnd) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_posted, [&](const PostedMessage& m) { return m.msg.hwnd == hwnd; });
    std::erase_if(m_timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

void MessageQueue::Close() {
    std::deque<std::shared_ptr<SentCall>> pending;
    {
        std::lock_guard lock(m_mutex);
        // The owner is cleared and the calls are taken in one hold of the mutex. A Send thus
        // either lands in pending and is answered below or is refused, and no sender is left
        // waiting.
        m_owner = nullptr;
        pending.swap(m_sent);
        m_posted.clear();
        m_timers.clear();
    }
    for (const auto& call : pending) call->Complete(0);
}

// The reference is valid until the calling thread ends, since its slot holds the queue; the map
// has only a weak reference.
MessageQueue& CurrentQueue() {
    QueueSlot& slot = ThisThreadSlot();
    if (!slot.queue) {
        slot.queue = std::make_shared<MessageQueue>(GetCurrentThreadId(), CurrentWaiter());
        std::lock_guard lock(g_queuesMutex);
        Queues()[slot.queue->ThreadId()] = slot.queue;
    }
    return *slot.queue;
}

MessageQueue* CurrentQueueIfAny() { return ThisThreadSlot().queue.get(); }

// The result keeps the queue alive even if its thread ends meanwhile; it is then closed and
// refuses work.
std::shared_ptr<MessageQueue> QueueOfThread(DWORD threadId) {
    std::lock_guard lock(g_queuesMutex);
    const auto found = Queues().find(threadId);
    return found == Queues().end() ? nullptr : found->second.lock();
}

void WakeMessageLoop(DWORD threadId) {
    if (const auto queue = QueueOfThread(threadId)) queue->Wake();
}

}  // namespace px

using px::CurrentQueue;

DWORD GetCurrentThreadId() {
    thread_local const DWORD id = static_cast<DWORD>(gettid());
    return id;
}

BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd == 0) return PostThreadMessage(GetCurrentThreadId(), msg, wParam, lParam);
    const auto window = px::WindowFromHandle(hWnd);
    const auto queue = window ? px::QueueOfThread(window->ThreadId()) : nullptr;
    if (!queue) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!queue->Post(px::MakeMessage(hWnd, msg, wParam, lParam))) {
        // The owner thread ended between the lookup and the post. The caller named a window, so
        // the error is put in those terms.
        if (GetLastError() == ERROR_INVALID_THREAD_ID) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL PostMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return PostMessage(hWnd, msg, wParam, lParam);
}

BOOL PostThreadMessage(DWORD idThread, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Posting does not create a queue. The target, even the calling thread itself, must have made
    // one before, for example with PeekMessage.
    const auto queue = px::QueueOfThread(idThread);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return queue->Post(px::MakeMessage(0, msg, wParam, lParam)) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto window = px::WindowFromHandle(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Called directly, since a thread that queued the call to itself and then slept would never
    // wake to run it.
    if (window->ThreadId() == GetCurrentThreadId()) {
        px::ObserveMessage(MSG{hWnd, msg, wParam, lParam, 0, {}}, px::MessageDelivery::kSent,
                           px::SenderProcess());
        return px::CallWindow(*window, msg, wParam, lParam);
    }
    const auto target = px::QueueOfThread(window->ThreadId());
    px::Waiter& waiter = px::CurrentWaiter();
    // Shared by the sender and the target queue, so neither depends on the other letting go first.
    auto call = std::make_shared<px::SentCall>();
    call->msg = px::MakeMessage(hWnd, msg, wParam, lParam);
    call->sender = &waiter;
    call->senderProcess = px::SenderProcess();
    // A target thread that has ended gives 0, which looks the same as a window procedure's own 0.
    if (!target || !target->Send(call)) return 0;
    // A thread without a queue cannot have been sent anything, so there is nothing to answer while
    // it waits.
    px::MessageQueue* own = px::CurrentQueueIfAny();
    for (;;) {
        if (own) own->ProcessSentCalls();
        // The result can be read without the mutex here, because Complete stored it before setting
        // done under the mutex that IsDone takes.
        if (call->IsDone()) return call->result;
        // The waiter serves both this call and the thread's queue, so a wake-up may concern either
        // and the loop checks both again. There is no timeout.
        px::CurrentClock().Wait(waiter, px::Clock::kNever);
    }
}

void PostQuitMessage(int nExitCode) { CurrentQueue().PostQuit(nExitCode); }

// Errors give -1 and WM_QUIT gives 0, so a loop that tests only for non-zero goes on after an
// error.
BOOL GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (!lpMsg || (hWnd != 0 && hWnd != static_cast<HWND>(-1) && !IsWindow(hWnd))) {
        SetLastError(lpMsg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return -1;
    }
    px::MessageQueue& queue = CurrentQueue();
    px::Waiter& waiter = px::CurrentWaiter();
    for (;;) {
        // Runs before each look at the queue, since a window procedure called here may post a
        // message or request quit.
        queue.ProcessSentCalls();
        if (queue.Retrieve(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true) && px::Taken(*lpMsg))
            return lpMsg->message == WM_QUIT ? FALSE : TRUE;
        px::CurrentClock().Wait(waiter, queue.NextTimerDue(hWnd, wMsgFilterMin, wMsgFilterMax));
    }
}

BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (!lpMsg) return FALSE;
    px::MessageQueue& queue = CurrentQueue();
    queue.ProcessSentCalls();
    // A message left in the queue also updates what GetMessagePos and GetMessageTime report.
    // WM_QUIT gives TRUE here, unlike in GetMessage.
    return queue.Retrieve(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0) &&
                   px::Taken(*lpMsg)
               ? TRUE
               : FALSE;
}

DWORD GetMessagePos() {
    const POINT& p = px::t_lastMessage.pt;
    // Each coordinate keeps its low 16 bits, so x = -1 becomes 0xFFFF and the reader must
    // sign-extend it.
    return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

LONG GetMessageTime() { return static_cast<LONG>(px::t_lastMessage.time); }

BOOL WaitMessage() {
    px::MessageQueue& queue = CurrentQueue();
    px::Waiter& waiter = px::CurrentWaiter();
    for (;;) {
        // Having run a sent call is enough to return, even if no message is waiting.
        if (queue.ProcessSentCalls()) return TRUE;
        MSG msg;
        // Only looks, so the message stays for the caller's next GetMessage or PeekMessage.
        if (queue.Retrieve(msg, 0, 0, 0, false)) return TRUE;
        px::CurrentClock().Wait(waiter, queue.NextTimerDue(0, 0, 0));
    }
}

BOOL TranslateMessage(const MSG* lpMsg) {
    px::WindowSystem* system = px::InstalledWindowSystem();
    return lpMsg && system ? system->Translate(*lpMsg) : FALSE;
}

LRESULT DispatchMessage(const MSG* lpMsg) {
    if (!lpMsg) return 0;
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        // Only a callback that a timer of this thread carries is called: a posted WM_TIMER
        // with a made-up lParam must not become a call to an arbitrary address.
        const auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
        if (px::MessageQueue* queue = px::CurrentQueueIfAny();
            queue && queue->HasTimerProc(lpMsg->hwnd, lpMsg->wParam, proc))
            proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
        // A timer message with a callback value never goes to the window procedure, even when its
        // timer has since been killed.
        return 0;
    }
    const auto window = lpMsg->hwnd ? px::WindowFromHandle(lpMsg->hwnd) : nullptr;
    return window ? px::CallWindow(*window, lpMsg->message, lpMsg->wParam, lpMsg->lParam) : 0;
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    if (hWnd) {
        const auto window = px::WindowFromHandle(hWnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // Timers live in the calling thread's queue, so one for another thread's window would fire
        // in the wrong thread.
        if (window->ThreadId() != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    return CurrentQueue().SetTimer(hWnd, nIDEvent, uElapse, lpTimerFunc);
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    px::MessageQueue* queue = px::CurrentQueueIfAny();
    if (!queue || !queue->KillTimer(hWnd, uIDEvent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

UINT RegisterWindowMessage(LPCWSTR lpString) {
    static std::mutex mutex;
    static std::map<std::wstring, UINT> ids;
    if (!lpString || !*lpString) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Lower-cased, so names that differ only in case share one id.
    std::wstring key = CString(lpString).MakeLower().Str();
    std::lock_guard lock(mutex);
    const auto found = ids.find(key);
    if (found != ids.end()) return found->second;
    // Entries are never removed, so the count gives the next free id: 0xC000 first, then 0xC001,
    // up to 0xFFFF after 16384 names.
    const UINT id = 0xC000 + static_cast<UINT>(ids.size());
    // Checked before the insert, so names already registered still resolve when the range is used
    // up.
    if (id > 0xFFFF) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return 0;
    }
    ids.emplace(std::move(key), id);
    return id;
}
