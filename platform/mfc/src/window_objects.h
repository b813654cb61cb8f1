// The object of a window for a member that returns a particular class of window object.
#pragma once

#include "afx_wnd.h"
#include "thread_state.h"

namespace px::mfc {

// The window's permanent object when it is a T (of run-time class `kind`), else a temporary T
// of this thread.
template <class T>
T* WindowObject(HWND hwnd, const CRuntimeClass* kind) {
    if (!hwnd) return nullptr;
    if (CWnd* wnd = CWnd::FromHandlePermanent(hwnd); wnd && wnd->IsKindOf(kind)) return static_cast<T*>(wnd);
    return Temporary<T, &T::m_hWnd>(hwnd);
}

}  // namespace px::mfc
