// Sending a control its message from a member of its object.
#pragma once

#include "afx_wnd.h"

namespace px::mfc {

template <class T = LRESULT>
T Send(const CWnd* wnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return static_cast<T>(::SendMessage(wnd->m_hWnd, message, wParam, lParam));
}

template <class T>
LPARAM Address(T* p) {
    return reinterpret_cast<LPARAM>(p);
}

}  // namespace px::mfc
