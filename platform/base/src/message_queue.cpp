#include "message_queue.h"

#include <unistd.h>
#include <algorithm>
#include <map>
#include <unordered_map>

#include "cstring.h"

namespace px {

namespace {

bool matchesWindow(HWND hwnd, HWND filterWindow) {
    if (filterWindow == 0) return true;
    if (filterWindow == static_cast<HWND>(-1)) return hwnd == 0;
    return hwnd == filterWindow;
}

bool matchesMessage(UINT message, UINT filterMin, UINT filterMax) {
    return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

std::mutex g_queuesMutex;

// Function-local, so it exists whenever a queue is first made, even during static start-up.
std::unordered_map<DWORD, std::weak_ptr<MessageQueue>>& queues() {
    static std::unordered_map<DWORD, std::weak_ptr<MessageQueue>> map;
    return map;
}

// Holds the thread's queue; at thread exit the queue closes and the thread's windows go.
struct QueueSlot {
    std::shared_ptr<MessageQueue> queue;

    ~QueueSlot() {
        if (!queue) return;
        {
            std::lock_guard lock(g_queuesMutex);
            queues().erase(queue->threadId());
        }
        queue->close();
        releaseWindowsOfThread(queue->threadId());
    }
};

QueueSlot& queueSlot() {
    currentWaiter();  // constructed first, so the thread's waiter outlives its queue
    thread_local QueueSlot slot;
    return slot;
}

}  // namespace

MSG makeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    if (WindowSystem* system = windowSystem()) msg.pt = system->CursorPos();
    return msg;
}

namespace {

// What GetMessagePos and GetMessageTime report: the last message the thread took.
struct LastMessage {
    POINT pt;
    DWORD time = 0;
};
thread_local LastMessage t_lastMessage;

bool taken(const MSG& msg) {
    t_lastMessage = LastMessage{msg.pt, msg.time};
    return true;
}

}  // namespace

void SentCall::complete(LRESULT value) {
    std::lock_guard lock(mutex);
    result = value;
    done = true;
    sender->poke();
}

bool SentCall::isDone() {
    std::lock_guard lock(mutex);
    return done;
}

bool MessageQueue::post(const MSG& msg) {
    std::lock_guard lock(m_mutex);
    if (!m_owner) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return false;
    }
    if (m_posted.size() >= kPostLimit) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return false;
    }
    m_posted.push_back(msg);
    m_owner->poke();
    return true;
}

bool MessageQueue::send(const std::shared_ptr<SentCall>& call) {
    std::lock_guard lock(m_mutex);
    if (!m_owner) return false;
    m_sent.push_back(call);
    m_owner->poke();
    return true;
}

void MessageQueue::postQuit(int exitCode) {
    std::lock_guard lock(m_mutex);
    m_quitPosted = true;
    m_quitCode = exitCode;
}

void MessageQueue::wake() {
    std::lock_guard lock(m_mutex);
    if (m_owner) m_owner->poke();
}

bool MessageQueue::processSentCalls() {
    for (bool ran = false;; ran = true) {
        std::shared_ptr<SentCall> call;
        {
            std::lock_guard lock(m_mutex);
            if (m_sent.empty()) return ran;
            call = std::move(m_sent.front());
            m_sent.pop_front();
        }
        const auto window = windowFromHandle(call->msg.hwnd);
        call->complete(window ? callWindow(*window, call->msg.message, call->msg.wParam, call->msg.lParam)
                              : 0);
    }
}

bool MessageQueue::retrieve(MSG& msg, HWND filterWindow, UINT filterMin, UINT filterMax, bool remove) {
    {
        std::lock_guard lock(m_mutex);
        const auto found = std::find_if(m_posted.begin(), m_posted.end(), [&](const MSG& m) {
            return matchesWindow(m.hwnd, filterWindow) && matchesMessage(m.message, filterMin, filterMax);
        });
        if (found != m_posted.end()) {
            msg = *found;
            if (remove) m_posted.erase(found);
            return true;
        }
        if (m_quitPosted) {
            msg = makeMessage(0, WM_QUIT, static_cast<WPARAM>(m_quitCode), 0);
            if (remove) m_quitPosted = false;
            return true;
        }
    }
    WindowSystem* system = windowSystem();
    if (system && system->Synthesize(msg, filterWindow, filterMin, filterMax, remove)) return true;

    std::lock_guard lock(m_mutex);
    const uint64_t now = clock().now();
    Timer* due = nullptr;
    for (auto& timer : m_timers) {
        if (timer.due <= now && matchesWindow(timer.hwnd, filterWindow) &&
            matchesMessage(WM_TIMER, filterMin, filterMax) && (!due || timer.due < due->due))
            due = &timer;
    }
    if (!due) return false;
    msg = makeMessage(due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc));
    if (remove) due->due = now + due->period;
    return true;
}

uint64_t MessageQueue::nextTimerDue(HWND filterWindow, UINT filterMin, UINT filterMax) {
    std::lock_guard lock(m_mutex);
    uint64_t next = Clock::kNever;
    if (!matchesMessage(WM_TIMER, filterMin, filterMax)) return next;
    for (const auto& timer : m_timers) {
        if (matchesWindow(timer.hwnd, filterWindow)) next = std::min(next, timer.due);
    }
    return next;
}

UINT_PTR MessageQueue::setTimer(HWND hwnd, UINT_PTR id, UINT period, TIMERPROC proc) {
    period = std::clamp(period, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    std::lock_guard lock(m_mutex);
    const auto find = [&](UINT_PTR timerId) {
        return std::find_if(m_timers.begin(), m_timers.end(),
                            [&](const Timer& t) { return t.hwnd == hwnd && t.id == timerId; });
    };
    auto existing = find(id);
    if (hwnd == 0 && (id == 0 || existing == m_timers.end())) {
        do {
            id = m_nextThreadTimerId++;
        } while (id == 0 || find(id) != m_timers.end());
        existing = m_timers.end();
    }
    const uint64_t due = clock().now() + period;
    if (existing != m_timers.end())
        *existing = Timer{hwnd, id, period, proc, due};
    else
        m_timers.push_back(Timer{hwnd, id, period, proc, due});
    return id;
}

bool MessageQueue::killTimer(HWND hwnd, UINT_PTR id) {
    std::lock_guard lock(m_mutex);
    return std::erase_if(m_timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; }) > 0;
}

bool MessageQueue::hasTimerProc(HWND hwnd, UINT_PTR id, TIMERPROC proc) {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [&](const Timer& t) { return t.hwnd == hwnd && t.id == id && t.proc == proc; });
}

void MessageQueue::forgetWindow(HWND hwnd) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_posted, [&](const MSG& m) { return m.hwnd == hwnd; });
    std::erase_if(m_timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

void MessageQueue::close() {
    std::deque<std::shared_ptr<SentCall>> pending;
    {
        std::lock_guard lock(m_mutex);
        m_owner = nullptr;
        pending.swap(m_sent);
        m_posted.clear();
        m_timers.clear();
    }
    for (const auto& call : pending) call->complete(0);
}

MessageQueue& currentQueue() {
    QueueSlot& slot = queueSlot();
    if (!slot.queue) {
        slot.queue = std::make_shared<MessageQueue>(GetCurrentThreadId(), currentWaiter());
        std::lock_guard lock(g_queuesMutex);
        queues()[slot.queue->threadId()] = slot.queue;
    }
    return *slot.queue;
}

MessageQueue* currentQueueIfAny() { return queueSlot().queue.get(); }

std::shared_ptr<MessageQueue> queueOfThread(DWORD threadId) {
    std::lock_guard lock(g_queuesMutex);
    const auto found = queues().find(threadId);
    return found == queues().end() ? nullptr : found->second.lock();
}

void wakeMessageLoop(DWORD threadId) {
    if (const auto queue = queueOfThread(threadId)) queue->wake();
}

}  // namespace px

using px::currentQueue;

DWORD GetCurrentThreadId() {
    thread_local const DWORD id = static_cast<DWORD>(gettid());
    return id;
}

BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd == 0) return PostThreadMessage(GetCurrentThreadId(), Msg, wParam, lParam);
    const auto window = px::windowFromHandle(hWnd);
    const auto queue = window ? px::queueOfThread(window->threadId()) : nullptr;
    if (!queue) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!queue->post(px::makeMessage(hWnd, Msg, wParam, lParam))) {
        if (GetLastError() == ERROR_INVALID_THREAD_ID) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return PostMessage(hWnd, Msg, wParam, lParam);
}

BOOL PostThreadMessage(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    const auto queue = px::queueOfThread(idThread);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return queue->post(px::makeMessage(0, Msg, wParam, lParam)) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    const auto window = px::windowFromHandle(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (window->threadId() == GetCurrentThreadId()) return px::callWindow(*window, Msg, wParam, lParam);
    const auto target = px::queueOfThread(window->threadId());
    px::Waiter& waiter = px::currentWaiter();
    auto call = std::make_shared<px::SentCall>();
    call->msg = px::makeMessage(hWnd, Msg, wParam, lParam);
    call->sender = &waiter;
    if (!target || !target->send(call)) return 0;
    px::MessageQueue* own = px::currentQueueIfAny();
    for (;;) {
        if (own) own->processSentCalls();
        if (call->isDone()) return call->result;
        px::clock().wait(waiter, px::Clock::kNever);
    }
}

void PostQuitMessage(int nExitCode) { currentQueue().postQuit(nExitCode); }

BOOL GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (!lpMsg || (hWnd != 0 && hWnd != static_cast<HWND>(-1) && !IsWindow(hWnd))) {
        SetLastError(lpMsg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return -1;
    }
    px::MessageQueue& queue = currentQueue();
    px::Waiter& waiter = px::currentWaiter();
    for (;;) {
        queue.processSentCalls();
        if (queue.retrieve(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true) && px::taken(*lpMsg))
            return lpMsg->message == WM_QUIT ? FALSE : TRUE;
        px::clock().wait(waiter, queue.nextTimerDue(hWnd, wMsgFilterMin, wMsgFilterMax));
    }
}

BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (!lpMsg) return FALSE;
    px::MessageQueue& queue = currentQueue();
    queue.processSentCalls();
    return queue.retrieve(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0) &&
                   px::taken(*lpMsg)
               ? TRUE
               : FALSE;
}

DWORD GetMessagePos() {
    const POINT& p = px::t_lastMessage.pt;
    return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

LONG GetMessageTime() { return static_cast<LONG>(px::t_lastMessage.time); }

BOOL WaitMessage() {
    px::MessageQueue& queue = currentQueue();
    px::Waiter& waiter = px::currentWaiter();
    for (;;) {
        if (queue.processSentCalls()) return TRUE;
        MSG msg;
        if (queue.retrieve(msg, 0, 0, 0, false)) return TRUE;
        px::clock().wait(waiter, queue.nextTimerDue(0, 0, 0));
    }
}

BOOL TranslateMessage(const MSG* lpMsg) {
    px::WindowSystem* system = px::windowSystem();
    return lpMsg && system ? system->Translate(*lpMsg) : FALSE;
}

LRESULT DispatchMessage(const MSG* lpMsg) {
    if (!lpMsg) return 0;
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        // Only a callback that a timer of this thread carries is called: a posted WM_TIMER
        // with a made-up lParam must not become a call to an arbitrary address.
        const auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
        if (px::MessageQueue* queue = px::currentQueueIfAny();
            queue && queue->hasTimerProc(lpMsg->hwnd, lpMsg->wParam, proc))
            proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
        return 0;
    }
    const auto window = lpMsg->hwnd ? px::windowFromHandle(lpMsg->hwnd) : nullptr;
    return window ? px::callWindow(*window, lpMsg->message, lpMsg->wParam, lpMsg->lParam) : 0;
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    if (hWnd) {
        const auto window = px::windowFromHandle(hWnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (window->threadId() != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    return currentQueue().setTimer(hWnd, nIDEvent, uElapse, lpTimerFunc);
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    px::MessageQueue* queue = px::currentQueueIfAny();
    if (!queue || !queue->killTimer(hWnd, uIDEvent)) {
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
    std::wstring key = CString(lpString).MakeLower().str();
    std::lock_guard lock(mutex);
    const auto found = ids.find(key);
    if (found != ids.end()) return found->second;
    const UINT id = 0xC000 + static_cast<UINT>(ids.size());
    if (id > 0xFFFF) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return 0;
    }
    ids.emplace(std::move(key), id);
    return id;
}
