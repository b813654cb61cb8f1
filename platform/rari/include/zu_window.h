// ZUWindow: the base of the class library's windows. Create makes the window of the library's own
// class and hands each of its messages to the object's WindowProc; the object must outlive its
// window (the destructor destroys a window still open).
#pragma once

#include "winuser.h"

class ZUWindow {
public:
    ZUWindow() = default;
    virtual ~ZUWindow();
    ZUWindow(const ZUWindow&) = delete;
    ZUWindow& operator=(const ZUWindow&) = delete;

    // The class must be null (or the library's own, kClassName): a window of another class
    // would not reach the object, so it is refused (ERROR_CANNOT_FIND_WND_CLASS). FALSE too
    // when the object already has a window.
    BOOL Create(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, const RECT& rect, HWND parent,
                UINT id = 0);
    BOOL DestroyWindow();
    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    HWND GetSafeHwnd() const { return m_hWnd; }

    static constexpr const wchar_t* kClassName = L"ZUWindow";

protected:
    // The window's messages; the base answers with DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = 0;

private:
    static LRESULT Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};
