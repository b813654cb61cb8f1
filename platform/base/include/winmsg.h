// The message core: window classes and window ids with their window procedures, per-thread
// message queues, posting and sending across threads, the message loop calls and timers.
// It draws nothing; the window system (platform/win) builds the window tree, painting and
// input on top of it through the seam below.
//
// Behaviour the suite relies on:
// - A window belongs to the thread that created it; its messages go to that thread's queue.
//   A thread gets its queue on its first message call (GetMessage, PeekMessage, SetTimer,
//   CreateWindowEx...); PostThreadMessage to a thread without one fails, as on Windows.
// - Posting to a window that is gone (or whose thread has ended) is dropped and returns
//   FALSE. A queue holds at most 10000 posted messages; further posts fail with
//   ERROR_NOT_ENOUGH_QUOTA rather than grow without bound.
// - SendMessage calls the window procedure directly on the owner thread; from another
//   thread it queues the call to the owner and blocks until the owner's next GetMessage,
//   PeekMessage or SendMessage processes it, meanwhile processing calls sent to itself, so
//   two threads sending to each other do not deadlock. 0 when the window is gone.
// - WM_TIMER is produced when the queue has nothing else, at most one per timer, and its
//   next tick is counted from its delivery (missed ticks are not queued). Timer deadlines
//   and GetMessage's sleep are measured on px::CurrentClock(), so virtual time drives timers.
// - DestroyWindow drops the window's posted messages and timers.
//
// The seam for the window system: px::Window is the core's record (id, class, procedure,
// owner thread, user data) holding the window system's own per-window state (tree links,
// rectangles, styles, text, region, backbuffer) as its extension. The window system
// (platform/win) implements px::WindowSystem and installs itself when its library is loaded;
// the core then (1) has it build that state in CreateWindowEx before WM_NCCREATE and finish
// creation after WM_CREATE, (2) leaves DestroyWindow to it (WM_DESTROY, WM_NCDESTROY, children in
// order, px::ReleaseWindow for each window), (3) takes DefWindowProc, (4) TranslateMessage,
// (5) the messages it synthesizes when a thread's queue is otherwise empty (input, WM_PAINT;
// px::WakeMessageLoop when one becomes due from another thread), (6) window longs other than
// GWLP_WNDPROC and GWLP_USERDATA (styles, ids, extra bytes) and (7) the cursor position stamped
// on every message (MSG.pt, GetMessagePos) from it. Without a window system the core runs
// message-only windows on its own.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "wintypes.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

struct MSG {
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};
using LPMSG = MSG*;

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = 0;
    HICON hIcon = 0;
    HCURSOR hCursor = 0;
    HBRUSH hbrBackground = 0;
    LPCWSTR lpszMenuName = nullptr;
    LPCWSTR lpszClassName = nullptr;
};

struct WNDCLASSEX {
    UINT cbSize = sizeof(WNDCLASSEX);
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = 0;
    HICON hIcon = 0;
    HCURSOR hCursor = 0;
    HBRUSH hbrBackground = 0;
    LPCWSTR lpszMenuName = nullptr;
    LPCWSTR lpszClassName = nullptr;
    HICON hIconSm = 0;
};

struct CREATESTRUCT {
    LPVOID lpCreateParams = nullptr;
    HINSTANCE hInstance = 0;
    HMENU hMenu = 0;
    HWND hwndParent = 0;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    LPCWSTR lpszName = nullptr;
    LPCWSTR lpszClass = nullptr;
    DWORD dwExStyle = 0;
};
using LPCREATESTRUCT = CREATESTRUCT*;

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

constexpr HWND HWND_MESSAGE = static_cast<HWND>(-3);

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_USERDATA = -21;

constexpr UINT USER_TIMER_MINIMUM = 10;
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_INVALID_INDEX = 1413;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
constexpr DWORD ERROR_NOT_ENOUGH_QUOTA = 1816;

// Class names are case-insensitive and per process; registering a name twice fails with
// ERROR_CLASS_ALREADY_EXISTS.
ATOM RegisterClass(const WNDCLASS* lpWndClass);
ATOM RegisterClassEx(const WNDCLASSEX* lpWndClass);

HWND CreateWindowEx(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                    LPVOID lpParam);
// Only the owner thread may destroy a window (ERROR_ACCESS_DENIED otherwise).
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);
LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex);
LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Without the window system: WM_NCCREATE gives TRUE, WM_CLOSE destroys the window, others 0.
LRESULT DefWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

DWORD GetCurrentThreadId();

// hWnd 0 posts a thread message to the calling thread, as PostThreadMessage would.
BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD idThread, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);

// hWnd: 0 any message of the thread, (HWND)-1 thread messages only, else that window's.
// Both filter bounds 0: every message. WM_QUIT passes every filter.
// GetMessage: TRUE for a message, FALSE for WM_QUIT, -1 for a filter window that is not one.
BOOL GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
BOOL TranslateMessage(const MSG* lpMsg);
LRESULT DispatchMessage(const MSG* lpMsg);
// Where the cursor was and when, for the message the thread last took from its queue (every
// message carries both, timers and posted messages included); MAKELONG(x, y) of screen
// coordinates.
DWORD GetMessagePos();
LONG GetMessageTime();
// Blocks until the thread's queue holds a message (posted, input, paint, a due timer) or a
// call sent from another thread has been run; nested loops wait here when PeekMessage found
// nothing, and look again.
BOOL WaitMessage();

// Periods are clamped to USER_TIMER_MINIMUM..USER_TIMER_MAXIMUM. With hWnd 0 the result is a
// new thread-timer id (or nIDEvent when that thread timer exists and is reset).
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// 0xC000..0xFFFF; one id per name, compared case-insensitively.
UINT RegisterWindowMessage(LPCWSTR lpString);

namespace px {

// The window system's per-window state; owned by the window record.
class WindowExtension {
public:
    virtual ~WindowExtension() = default;
};

struct WindowClass {
    std::wstring name;
    std::wstring menuName;
    ATOM atom = 0;
    WNDCLASSEX info;  // lpszClassName and lpszMenuName point into the strings above
};

class Window {
public:
    Window(HWND hwnd, std::shared_ptr<const WindowClass> windowClass, DWORD threadId);

    HWND Hwnd() const { return m_hwnd; }
    const px::WindowClass& Class() const { return *m_class; }
    DWORD ThreadId() const { return m_threadId; }
    WNDPROC WndProc() const { return m_wndProc; }
    void SetWndProc(WNDPROC proc) { m_wndProc = proc; }
    LONG_PTR UserData() const { return m_userData; }
    void SetUserData(LONG_PTR value) { m_userData = value; }

    // True for the first caller only: destruction runs once even when a WM_DESTROY handler
    // destroys its own window again.
    bool BeginDestroy() { return !m_destroying.exchange(true); }

    // The window system's state, set once by it on the owner thread before WM_NCCREATE; it
    // lives as long as the record.
    WindowExtension* Extension() const { return m_extension.get(); }
    void SetExtension(std::unique_ptr<WindowExtension> extension) { m_extension = std::move(extension); }

private:
    const HWND m_hwnd;
    const std::shared_ptr<const WindowClass> m_class;
    const DWORD m_threadId;
    std::atomic<WNDPROC> m_wndProc;
    std::atomic<LONG_PTR> m_userData{0};
    std::atomic<bool> m_destroying{false};
    std::unique_ptr<WindowExtension> m_extension;
};

std::shared_ptr<Window> WindowFromHandle(HWND hwnd);
std::shared_ptr<const WindowClass> FindWindowClass(LPCWSTR name);

// What the window system does for the message core. Every member is called on the thread
// that owns the window concerned, except CursorPos (any thread).
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // In CreateWindowEx, after the id exists and before WM_NCCREATE: builds the window's state
    // (setExtension); false fails the creation.
    virtual bool CreateState(Window& window, CREATESTRUCT& create) = 0;
    // In CreateWindowEx after WM_CREATE succeeded (first WM_SIZE and WM_MOVE, showing a window
    // created visible).
    virtual void Created(Window& window) = 0;
    // Destroys the window (WM_DESTROY, WM_NCDESTROY, its children and owned windows) and ends
    // with px::ReleaseWindow for every window it destroyed.
    virtual void Destroy(Window& window) = 0;
    virtual LRESULT DefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual BOOL Translate(const MSG& msg) = 0;
    // Asked when the calling thread's queue holds nothing that matches the filter: may fill in
    // a message for one of the thread's windows (input, WM_PAINT), taking it out when asked.
    virtual bool Synthesize(MSG& msg, HWND filterWindow, UINT filterMin, UINT filterMax, bool remove) = 0;
    // Window longs other than GWLP_WNDPROC and GWLP_USERDATA: false for an unknown index. With
    // `set`, stores `value` and hands back the previous one in it.
    virtual bool WindowLong(Window& window, int index, LONG_PTR& value, bool set) = 0;
    // Screen position of the cursor, stamped on each message as it is queued or made.
    virtual POINT CursorPos() = 0;
};

// Called once by the window system as its library loads, before any window exists (null
// removes it again: tests of the core alone).
void InstallWindowSystem(WindowSystem* system);

// The class framework's attachment point: called on the creating thread for every window that
// CreateWindowEx makes, once the window system's state exists and before the window's first
// message (WM_NCCREATE), so the framework can subclass the window it is creating. Install once
// at start-up; null removes it.
using WindowCreationHook = void (*)(HWND hwnd);
void SetWindowCreationHook(WindowCreationHook hook);

// The message spy's attachment point (a test seam; programs install nothing): told of every
// message sent to a window, on the window's thread just before its procedure gets it, and of
// every posted message as its thread takes it out of the queue (GetMessage, PeekMessage with
// PM_REMOVE), before it is dispatched, so both come in the order the window gets them. What the
// queue makes itself (input, WM_PAINT, timers, WM_QUIT) is not reported. `senderProcess` is this
// process's id, or the other process's for what the window layer delivers on a peer's behalf.
// Install once per test; null removes it. The observer must not send or post.
enum class MessageDelivery { kSent, kPosted };
using MessageObserver = void (*)(const MSG& msg, MessageDelivery delivery, DWORD senderProcess);
void SetMessageObserver(MessageObserver observer);

// While it lives, what this thread sends and posts counts as sent by process `processId` (the
// window layer's listener delivering another process's request).
class ScopedSenderProcess {
public:
    explicit ScopedSenderProcess(DWORD processId);
    ~ScopedSenderProcess();
    ScopedSenderProcess(const ScopedSenderProcess&) = delete;
    ScopedSenderProcess& operator=(const ScopedSenderProcess&) = delete;

private:
    DWORD previous_;
};

// Makes the thread's GetMessage look again (for synthesized messages made due from another
// thread). Nothing happens for a thread without a queue.
void WakeMessageLoop(DWORD threadId);

// Takes a destroyed window out: its id stops working, its timers and posted messages go.
void ReleaseWindow(Window& window);

}  // namespace px
