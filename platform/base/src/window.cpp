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

std::wstring ClassKey(LPCWSTR name) { return CString(name).MakeLower().str(); }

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
    windowClass->info.lpszClassName = windowClass->name.c_str();
    windowClass->info.lpszMenuName = info.lpszMenuName ? windowClass->menuName.c_str() : nullptr;
    std::lock_guard lock(g_classesMutex);
    const std::wstring key = ClassKey(info.lpszClassName);
    if (Classes().count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    windowClass->atom = static_cast<ATOM>(0xC000 + Classes().size());
    Classes().emplace(key, windowClass);
    return windowClass->atom;
}

}  // namespace

Window::Window(HWND hwnd, std::shared_ptr<const WindowClass> windowClass, DWORD threadId)
    : m_hwnd(hwnd),
      m_class(std::move(windowClass)),
      m_threadId(threadId),
      m_wndProc(m_class->info.lpfnWndProc) {}

std::shared_ptr<Window> windowFromHandle(HWND hwnd) { return Windows().get(hwnd); }

std::shared_ptr<const WindowClass> findWindowClass(LPCWSTR name) {
    if (!name) return nullptr;
    std::lock_guard lock(g_classesMutex);
    const auto found = Classes().find(ClassKey(name));
    return found == Classes().end() ? nullptr : found->second;
}

void installWindowSystem(WindowSystem* system) { g_windowSystem = system; }

WindowSystem* windowSystem() { return g_windowSystem.load(std::memory_order_acquire); }

namespace {
std::atomic<WindowCreationHook> g_creationHook{nullptr};
}  // namespace

void SetWindowCreationHook(WindowCreationHook hook) { g_creationHook = hook; }

void releaseWindow(Window& window) {
    Windows().remove(window.hwnd());
    if (const auto queue = queueOfThread(window.threadId())) queue->forgetWindow(window.hwnd());
}

void releaseWindowsOfThread(DWORD threadId) {
    for (const auto& [hwnd, window] : Windows().snapshot()) {
        if (window->threadId() == threadId) releaseWindow(*window);
    }
}

LRESULT callWindow(const Window& window, UINT msg, WPARAM wParam, LPARAM lParam) {
    const WNDPROC proc = window.wndProc();
    return proc ? proc(window.hwnd(), msg, wParam, lParam) : 0;
}

}  // namespace px

namespace {

// The default destruction of a window without the window system.
void DestroyAlone(px::Window& window) {
    px::callWindow(window, WM_DESTROY, 0, 0);
    px::callWindow(window, WM_NCDESTROY, 0, 0);
    px::releaseWindow(window);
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
    if (!lpWndClass || lpWndClass->cbSize != sizeof(WNDCLASSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return px::AddWindowClass(*lpWndClass);
}

HWND CreateWindowEx(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                    LPVOID lpParam) {
    auto windowClass = px::findWindowClass(lpClassName);
    if (!windowClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return 0;
    }
    px::currentQueue();  // the owner thread gets its queue with its first window
    const DWORD threadId = GetCurrentThreadId();
    std::shared_ptr<px::Window> window;
    const HWND hwnd = px::Windows().addMade([&](HWND id) {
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
    px::WindowSystem* system = px::windowSystem();
    if (system && !system->CreateState(*window, create)) {
        px::releaseWindow(*window);
        return 0;
    }
    if (const px::WindowCreationHook hook = px::g_creationHook) hook(hwnd);
    if (!px::callWindow(*window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        window->beginDestroy();
        px::callWindow(*window, WM_NCDESTROY, 0, 0);
        px::releaseWindow(*window);
        return 0;
    }
    if (px::callWindow(*window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (system) system->Created(*window);
    return IsWindow(hwnd) ? hwnd : 0;
}

BOOL DestroyWindow(HWND hWnd) {
    const auto window = px::windowFromHandle(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (window->threadId() != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!window->beginDestroy()) return TRUE;
    if (px::WindowSystem* system = px::windowSystem())
        system->Destroy(*window);
    else
        DestroyAlone(*window);
    return TRUE;
}

BOOL IsWindow(HWND hWnd) { return px::windowFromHandle(hWnd) ? TRUE : FALSE; }

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    const auto window = px::windowFromHandle(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (lpdwProcessId) *lpdwProcessId = static_cast<DWORD>(getpid());
    return window->threadId();
}

namespace {

// Reads (set = false) or replaces (set = true) a window long; `value` carries the new value
// in and the previous one out.
bool WindowLong(HWND hWnd, int nIndex, LONG_PTR& value, bool set) {
    const auto window = px::windowFromHandle(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    LONG_PTR previous;
    switch (nIndex) {
        case GWLP_WNDPROC:
            previous = reinterpret_cast<LONG_PTR>(window->wndProc());
            if (set) window->setWndProc(reinterpret_cast<WNDPROC>(value));
            break;
        case GWLP_USERDATA:
            previous = window->userData();
            if (set) window->setUserData(value);
            break;
        default: {
            px::WindowSystem* system = px::windowSystem();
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

LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex) {
    LONG_PTR value = 0;
    return WindowLong(hWnd, nIndex, value, false) ? value : 0;
}

LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    LONG_PTR value = dwNewLong;
    return WindowLong(hWnd, nIndex, value, true) ? value : 0;
}

LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, msg, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (px::WindowSystem* system = px::windowSystem()) return system->DefaultProc(hWnd, msg, wParam, lParam);
    switch (msg) {
        case WM_NCCREATE: return TRUE;
        case WM_CLOSE: DestroyWindow(hWnd); return 0;
        default: return 0;
    }
}
