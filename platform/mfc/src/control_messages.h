// Sending a control its message from a member of its object.
#pragma once

#include "afx_time.h"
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

// A date-time picker's value as the framework's times, for its object and for data exchange.
// Reading a picker without a valid value gives FALSE (the COleDateTime turns null) or the
// picker's GDT_ code; writing a value that is not a valid time is refused.
BOOL ReadDateTime(HWND picker, COleDateTime& value);
DWORD ReadDateTime(HWND picker, CTime& value);
BOOL WriteDateTime(HWND picker, const COleDateTime& value);
BOOL WriteDateTime(HWND picker, const CTime& value);

}  // namespace px::mfc
