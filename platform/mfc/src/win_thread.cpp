// CWinThread: the message loop with idle work and pretranslation, and worker threads.
#include <algorithm>
#include <mutex>
#include <vector>

#include "afx_app.h"
#include "afx_wnd.h"
#include "jthread.h"
#include "thread_state.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

using px::mfc::CurrentThreadState;

// ---- worker threads ---------------------------------------------------------------------------

// The thread of AfxBeginThread. The body cannot free its own object (the thread still runs when
// the body returns), so an auto-deleting CWinThread whose thread has ended is freed by the next
// AfxBeginThread, or when the process ends.
class CWinThread::Worker : public JThread {
public:
    Worker(CWinThread& owner, AFX_THREADPROC proc, LPVOID param)
        : owner_(owner), proc_(proc), param_(param) {}
    ~Worker() override { Wait(); }

protected:
    void* Thread() override;

private:
    CWinThread& owner_;
    AFX_THREADPROC proc_;
    LPVOID param_;
};

namespace {

struct Finished {
    std::mutex mutex;
    std::vector<CWinThread*> threads;

    // Frees the auto-deleting objects among the finished ones; run where the program sets
    // m_bAutoDelete (the thread calling AfxBeginThread).
    void Reap() {
        std::vector<CWinThread*> done;
        {
            std::lock_guard lock(mutex);
            done.swap(threads);
        }
        for (CWinThread* thread : done) {
            if (thread->m_bAutoDelete) delete thread;
        }
    }

    ~Finished() { Reap(); }
};

Finished& FinishedThreads() {
    static Finished finished;
    return finished;
}

}  // namespace

void* CWinThread::Worker::Thread() {
    CurrentThreadState().thread = &owner_;
    owner_.m_nThreadID = ::GetCurrentThreadId();
    ThreadStarted();
    proc_(param_);
    CurrentThreadState().thread = nullptr;
    std::lock_guard lock(FinishedThreads().mutex);
    FinishedThreads().threads.push_back(&owner_);
    return nullptr;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int, UINT, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES) {
    FinishedThreads().Reap();
    auto* thread = new CWinThread;
    thread->worker_ = new CWinThread::Worker(*thread, pfnThreadProc, pParam);
    if ((dwCreateFlags & CREATE_SUSPENDED) == 0 && thread->ResumeThread() == static_cast<DWORD>(-1)) {
        delete thread;
        return nullptr;
    }
    return thread;
}

DWORD CWinThread::ResumeThread() {
    if (!worker_ || m_hThread) return 0;  // not a worker, or running already
    if (worker_->Start() != 0) return static_cast<DWORD>(-1);
    m_hThread = worker_->GetHandle();
    return 1;
}

// ---- the thread object ------------------------------------------------------------------------

CWinThread::CWinThread() = default;

CWinThread::~CWinThread() {
    delete worker_;  // waits for the thread
    {
        std::lock_guard lock(FinishedThreads().mutex);
        auto& threads = FinishedThreads().threads;
        threads.erase(std::remove(threads.begin(), threads.end(), this), threads.end());
    }
    if (CurrentThreadState().thread == this) CurrentThreadState().thread = nullptr;
}

BOOL CWinThread::InitInstance() { return FALSE; }

CWnd* CWinThread::GetMainWnd() { return m_pMainWnd; }

int CWinThread::Run() {
    bool idle = true;
    LONG idleCount = 0;
    MSG next;
    for (;;) {
        while (idle && !::PeekMessage(&next, 0, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++)) idle = false;
        }
        do {
            if (!PumpMessage()) return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                idle = true;
                idleCount = 0;
            }
        } while (::PeekMessage(&next, 0, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::PumpMessage() {
    if (!::GetMessage(&m_msgCur, 0, 0, 0)) return FALSE;
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessage(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
    if (!pMsg->hwnd) return FALSE;  // thread messages are nobody's to translate
    CWnd* main = GetMainWnd();
    const HWND mainHwnd = main ? main->m_hWnd : 0;
    if (CWnd::WalkPreTranslateTree(mainHwnd, pMsg)) return TRUE;
    if (!mainHwnd || !::IsWindow(mainHwnd)) return FALSE;
    // A window outside the main window's tree (a pop-up it does not own): the main window
    // still gets its turn (its accelerators).
    for (HWND hwnd = pMsg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
        if (hwnd == mainHwnd) return FALSE;
    }
    return main->PreTranslateMessage(pMsg);
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg) {
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
        // A move to where the mouse already was changes nothing an update handler could see.
        const bool same = pMsg->message == lastMouseMessage_ && pMsg->pt.x == lastMousePoint_.x &&
                          pMsg->pt.y == lastMousePoint_.y;
        lastMouseMessage_ = pMsg->message;
        lastMousePoint_ = pMsg->pt;
        return !same;
    }
    return pMsg->message != WM_PAINT && pMsg->message != WM_TIMER;
}

BOOL CWinThread::OnIdle(LONG lCount) {
    if (lCount <= 0) {
        const auto update = [](CWnd* wnd) {
            if (!wnd->m_hWnd || !::IsWindowVisible(wnd->m_hWnd)) return;
            AfxCallWndProc(wnd, wnd->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
            wnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        };
        CWnd* main = m_pMainWnd;
        if (main) update(main);
        // The other frames of the thread (floating bars' frames); the updates may end some.
        const std::vector<CWnd*> frames = CurrentThreadState().frames;
        for (CWnd* frame : frames) {
            const auto& live = CurrentThreadState().frames;
            const bool inMain =
                main && main->m_hWnd && frame->m_hWnd && ::IsChild(main->m_hWnd, frame->m_hWnd);
            if (frame != main && !inMain && std::find(live.begin(), live.end(), frame) != live.end())
                update(frame);
        }
        return TRUE;
    }
    CurrentThreadState().temporaries.Clear();
    return FALSE;
}

int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }
