/*
 * Carries windows from class registration through creation and message calls to destruction.
 * Registered classes sit in a map keyed by lower-cased name, and live windows in a handle table
 * that hands out shared pointers, so a window stays valid for whoever holds one after its handle
 * is gone. CreateWindowEx looks up the class, enters the window in the table and then sends the
 * creation messages; DestroyWindow undoes this on the owner thread. An installed WindowSystem
 * takes over window state, destruction and default message handling, and without one a minimal
 * built-in behaviour applies.
 */
#include <unistd.h>
#include <atomic>
#include <map>
#include <mutex>

#include "cstring.h"
#include "handle_table.h"
#include "message_queue.h"

namespace px {

namespace {

// Window ids start above HWND_BROADCAST (0xFFFF) and the small special values.
HandleTable<Window>& Windows() {
    static HandleTable<Window> table(0x10000);
    return table;
}

// Set once while the window layer's library loads, read by every thread afterwards.
std::atomic<WindowSystem*> g_windowSystem{nullptr};

// Lower-casing makes class names case-insensitive: "Panel" and "PANEL" are the same class.
std::wstring ClassKey(LPCWSTR name) { return CString(name).MakeLower().Str(); }

std::mutex g_classesMutex;

std::map<std::wstring, std::shared_ptr<const WindowClass>>& Classes() {
    static std::map<std::wstring, std::shared_ptr<const WindowClass>> map;
    return map;
}

ATOM AddWindowClass(const WNDCLASSEX& info) {
    if (!info.lpszClassName || !*info.lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto windowClass = std::make_shared<WindowClass>();
    windowClass->name = info.lpszClassName;
    windowClass->menuName = info.lpszMenuName ? info.lpszMenuName : L"";
    windowClass->info = info;
    // The stored structure must point at the strings held beside it, because the caller's strings
    // may be gone after registration.
    windowClass->info.lpszClassName = windowClass->name.c_str();
    windowClass->info.lpszMenuName = info.lpszMenuName ? windowClass->menuName.c_str() : nullptr;
    std::lock_guard lock(g_classesMutex);
    const std::wstring key = ClassKey(info.lpszClassName);
    // The test and the insertion share one lock, so of two threads registering the same name just
    // one succeeds.
    if (Classes().count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    // The first class gets 0xC000 and the third 0xC002. Atoms stay distinct because classes are
    // never removed from the map; removal would let the size repeat.
    windowClass->atom = static_cast<ATOM>(0xC000 + Classes().size());
    Classes().emplace(key, windowClass);
    return windowClass->atom;
}

}  // namespace

// The procedure is read through m_class, as the parameter has been moved from by then. This needs
// m_class declared before m_wndProc, since members initialise in declaration order.
Window::Window(HWND hwnd, std::shared_ptr<const WindowClass> windowClass, DWORD threadId)
    : m_hwnd(hwnd),
      m_class(std::move(windowClass)),
      m_threadId(threadId),
      m_wndProc(m_class->info.lpfnWndProc) {}

std::shared_ptr<Window> WindowFromHandle(HWND hwnd) { return Windows().Get(hwnd); }

std::shared_ptr<const WindowClass> FindWindowClass(LPCWSTR name) {
    if (!name) return nullptr;
    std::lock_guard lock(g_classesMutex);
    const auto found = Classes().find(ClassKey(name));
    return found == Classes().end() ? nullptr : found->second;
}

void InstallWindowSystem(WindowSystem* system) { g_windowSystem = system; }

// The acquire load pairs with the store in InstallWindowSystem, so a thread that sees the pointer
// also sees the object's set-up.
WindowSystem* InstalledWindowSystem() { return g_windowSystem.load(std::memory_order_acquire); }

namespace {
std::atomic<WindowCreationHook> g_creationHook{nullptr};
}  // namespace

void SetWindowCreationHook(WindowCreationHook hook) { g_creationHook = hook; }

// Sends no messages. The caller must hold its own share of the window, because the window is read
// again after the table has dropped its entry. The owner's queue may already be gone.
void ReleaseWindow(Window& window) {
    Windows().Remove(window.Hwnd());
    if (const auto queue = QueueOfThread(window.ThreadId())) queue->ForgetWindow(window.Hwnd());
}

void ReleaseWindowsOfThread(DWORD threadId) {
    // Walks a snapshot because ReleaseWindow removes entries from the table during the loop. The
    // windows get no WM_DESTROY.
    for (const auto& [hwnd, window] : Windows().Snapshot()) {
        if (window->ThreadId() == threadId) ReleaseWindow(*window);
    }
}

// Calls the procedure directly on the current thread. A missing procedure answers 0, which
// CreateWindowEx takes as a refusal when the message is WM_NCCREATE.
LRESULT CallWindow(const Window& window, UINT msg, WPARAM wParam, LPARAM lParam) {
    const WNDPROC proc = window.WndProc();
    return proc ? proc(window.Hwnd(), msg, wParam, lParam) : 0;
}

}  // namespace px

namespace {

// The default destruction of a window without the window system.
void DestroyAlone(px::Window& window) {
    // The release comes last, so the handle still works while the procedure handles both messages.
    px::CallWindow(window, WM_DESTROY, 0, 0);
    px::CallWindow(window, WM_NCDESTROY, 0, 0);
    px::ReleaseWindow(window);
}

}  // namespace

ATOM RegisterClass(const WNDCLASS* lpWndClass) {
    if (!lpWndClass) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEX info;
    info.style = lpWndClass->style;
    info.lpfnWndProc = lpWndClass->lpfnWndProc;
    info.cbClsExtra = lpWndClass->cbClsExtra;
    info.cbWndExtra = lpWndClass->cbWndExtra;
    info.hInstance = lpWndClass->hInstance;
    info.hIcon = lpWndClass->hIcon;
    info.hCursor = lpWndClass->hCursor;
    info.hbrBackground = lpWndClass->hbrBackground;
    info.lpszMenuName = lpWndClass->lpszMenuName;
    info.lpszClassName = lpWndClass->lpszClassName;
    return px::AddWindowClass(info);
}

ATOM RegisterClassEx(const WNDCLASSEX* lpWndClass) {
    // The caller must set cbSize to the exact structure size, or nothing is registered.
    if (!lpWndClass || lpWndClass->cbSize != sizeof(WNDCLASSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return px::AddWindowClass(*lpWndClass);
}

HWND CreateWindowEx(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                    LPVOID lpParam) {
    auto windowClass = px::FindWindowClass(lpClassName);
    if (!windowClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return 0;
    }
    px::CurrentQueue();  // the owner thread gets its queue with its first window
    const DWORD threadId = GetCurrentThreadId();
    std::shared_ptr<px::Window> window;
    // The window is built inside the callback because it needs its own handle at construction. The
    // local share keeps it alive below even if a message handler destroys it.
    const HWND hwnd = px::Windows().AddMade([&](HWND id) {
        window = std::make_shared<px::Window>(id, std::move(windowClass), threadId);
        return window;
    });

    CREATESTRUCT create;
    create.lpCreateParams = lpParam;
    create.hInstance = hInstance;
    create.hMenu = hMenu;
    create.hwndParent = hWndParent;
    create.x = x;
    create.y = y;
    create.cx = nWidth;
    create.cy = nHeight;
    create.style = static_cast<LONG>(dwStyle);
    create.lpszName = lpWindowName;
    create.lpszClass = lpClassName;
    create.dwExStyle = dwExStyle;
    px::WindowSystem* system = px::InstalledWindowSystem();
    // No message has been sent yet, so a failure here needs only the release.
    if (system && !system->CreateState(*window, create)) {
        px::ReleaseWindow(*window);
        return 0;
    }
    // Runs before the first creation message, so a procedure the hook puts in place already
    // receives WM_NCCREATE.
    if (const px::WindowCreationHook hook = px::g_creationHook) hook(hwnd);
    if (!px::CallWindow(*window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        // Marks the destruction as begun, so that a DestroyWindow call from the WM_NCDESTROY
        // handler returns at once. A refused WM_NCCREATE is not followed by WM_DESTROY.
        window->BeginDestroy();
        px::CallWindow(*window, WM_NCDESTROY, 0, 0);
        px::ReleaseWindow(*window);
        return 0;
    }
    // From this point a refusal goes through the full DestroyWindow path, WM_DESTROY included when
    // no window system is installed.
    if (px::CallWindow(*window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (system) system->Created(*window);
    // A handler may have destroyed the window during creation, so the handle is looked up again
    // before it is returned.
    return IsWindow(hwnd) ? hwnd : 0;
}

BOOL DestroyWindow(HWND hWnd) {
    const auto window = px::WindowFromHandle(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Destruction calls the window procedure directly, so it is allowed on the owner thread alone.
    if (window->ThreadId() != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A nested call, such as one from a WM_DESTROY handler, reports success without sending the
    // messages a second time.
    if (!window->BeginDestroy()) return TRUE;
    if (px::WindowSystem* system = px::InstalledWindowSystem())
        system->Destroy(*window);
    else
        DestroyAlone(*window);
    return TRUE;
}

BOOL IsWindow(HWND hWnd) { return px::WindowFromHandle(hWnd) ? TRUE : FALSE; }

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    const auto window = px::WindowFromHandle(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (lpdwProcessId) *lpdwProcessId = static_cast<DWORD>(getpid());
    return window->ThreadId();
}

namespace {

// Reads (set = false) or replaces (set = true) a window long; `value` carries the new value
// in and the previous one out.
bool WindowLong(HWND hWnd, int nIndex, LONG_PTR& value, bool set) {
    const auto window = px::WindowFromHandle(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    LONG_PTR previous;
    switch (nIndex) {
        case GWLP_WNDPROC:
            previous = reinterpret_cast<LONG_PTR>(window->WndProc());
            if (set) window->SetWndProc(reinterpret_cast<WNDPROC>(value));
            break;
        case GWLP_USERDATA:
            previous = window->UserData();
            if (set) window->SetUserData(value);
            break;
        default: {
            px::WindowSystem* system = px::InstalledWindowSystem();
            // The window system reads and writes the value itself, so this path skips the
            // assignment at the end. Without a window system every index other than the two above
            // is refused.
            if (!system || !system->WindowLong(*window, nIndex, value, set)) {
                SetLastError(ERROR_INVALID_INDEX);
                return false;
            }
            return true;
        }
    }
    value = previous;
    return true;
}

}  // namespace

// A result of 0 can be a stored zero or a failure. Success does not clear the last error, so a
// caller who must tell them apart clears it first.
LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex) {
    LONG_PTR value = 0;
    return WindowLong(hWnd, nIndex, value, false) ? value : 0;
}

// For GWLP_WNDPROC the returned value is the replaced procedure, which the new one can pass to
// CallWindowProc.
LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    LONG_PTR value = dwNewLong;
    return WindowLong(hWnd, nIndex, value, true) ? value : 0;
}

LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, msg, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (px::WindowSystem* system = px::InstalledWindowSystem())
        return system->DefaultProc(hWnd, msg, wParam, lParam);
    switch (msg) {
        // Creation would fail without this TRUE, because CreateWindowEx treats 0 as a refusal.
        case WM_NCCREATE: return TRUE;
        case WM_CLOSE: DestroyWindow(hWnd); return 0;
        default: return 0;
    }
}
