// DefWindowProc is a table of handlers, one family of messages per file: whoever gives windows
// a new default (a family of the layer's own) adds its messages to the table instead of growing
// a switch. Messages without a handler are answered 0, also those below WM_USER that no family
// knows (a program's own numbers such as 400 pass through untouched).
#pragma once

#include <array>
#include <initializer_list>

#include "winuser.h"

namespace px::win {

using DefaultHandler = LRESULT (*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

class DefaultHandlers {
public:
    void Add(std::initializer_list<UINT> messages, DefaultHandler handler) {
        for (UINT m : messages)
            if (m < handlers_.size()) handlers_[m] = handler;
    }
    DefaultHandler Find(UINT message) const {
        return message < handlers_.size() ? handlers_[message] : nullptr;
    }

private:
    std::array<DefaultHandler, WM_USER> handlers_{};
};

// The families (each in its own file).
void AddFrameDefaults(DefaultHandlers& table);    // nc_frame.cpp: frame, caption, hit codes
void AddWindowDefaults(DefaultHandlers& table);   // def_window_proc.cpp: creation, text, position
void AddPaintDefaults(DefaultHandlers& table);    // def_window_proc.cpp: erasing, painting, colours
void AddCommandDefaults(DefaultHandlers& table);  // def_window_proc.cpp: close, system commands
void AddMouseDefaults(DefaultHandlers& table);    // def_window_proc.cpp: cursor, activation, wheel, menus

}  // namespace px::win
