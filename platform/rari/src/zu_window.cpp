/*
 * Ties a C++ object to a native window. Create passes the object as the creation parameter,
 * Dispatch stores it in the window's user data at WM_NCCREATE, and later messages find it there
 * and go to WindowProc. The link is cut at WM_NCDESTROY, so the handle is cleared however the
 * window was destroyed.
 */
#include "zu_window.h"

#include <wchar.h>

#include <mutex>

namespace {

bool RegisterLibraryClass(WNDPROC proc) {
    static std::once_flag once;
    static bool registered = false;
    // The class is registered on the first call only, and later calls return that first outcome. A
    // class that already exists counts as success.
    std::call_once(once, [&] {
        WNDCLASS wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = proc;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.lpszClassName = ZUWindow::kClassName;
        registered = RegisterClass(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    });
    return registered;
}

}  // namespace

ZUWindow::~ZUWindow() { DestroyWindow(); }

BOOL ZUWindow::Create(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, const RECT& rect,
                      HWND parent, UINT id) {
    if (m_hWnd) return FALSE;
    // A null or empty name means the library's own class, the only one accepted.
    if (className && *className && ::wcscasecmp(className, kClassName) != 0) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    if (!RegisterLibraryClass(&ZUWindow::Dispatch)) return FALSE;
    // m_hWnd is set from WM_NCCREATE on, so the object answers the creation messages too.
    const HWND created = CreateWindowEx(exStyle, kClassName, title ? title : L"", style, rect.left, rect.top,
                                        rect.right - rect.left, rect.bottom - rect.top, parent,
                                        static_cast<HMENU>(id), 0, this);
    return created ? TRUE : FALSE;
}

BOOL ZUWindow::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

BOOL ZUWindow::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    return m_hWnd ? ::MoveWindow(m_hWnd, x, y, width, height, repaint) : FALSE;
}

LRESULT ZUWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(m_hWnd, message, wParam, lParam);
}

LRESULT ZUWindow::Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ZUWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        self = static_cast<ZUWindow*>(reinterpret_cast<const CREATESTRUCT*>(lParam)->lpCreateParams);
        SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->m_hWnd = hwnd;
    }
    // Messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO, have no object yet.
    if (!self) return DefWindowProc(hwnd, message, wParam, lParam);
    const LRESULT result = self->WindowProc(message, wParam, lParam);
    // This is the window's last message, so the handle is cleared after WindowProc has used it.
    // From then on Create can be called again.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
        self->m_hWnd = 0;
    }
    return result;
}
