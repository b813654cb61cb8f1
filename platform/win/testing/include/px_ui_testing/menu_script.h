// Pop-up menus in tests: while a script is alive, every TrackPopupMenu(Ex) is recorded (the
// items as the owner left them after WM_INITMENUPOPUP, position, exclusion rectangle, where the
// pop-up would show) and answered from the script instead of being shown; the owner still gets
// the menu loop's messages and the chosen command. A menu no entry is left for fails the test
// and is cancelled; an entry left unused fails it when the script ends.
#pragma once

#include <string>
#include <vector>

#include "px_ui_seams.h"

namespace px::ui_testing {

using TrackedMenu = win::seams::TrackedMenu;
using TrackedMenuItem = win::seams::TrackedMenuItem;

class MenuScript {
public:
    MenuScript();
    ~MenuScript();
    MenuScript(const MenuScript&) = delete;
    MenuScript& operator=(const MenuScript&) = delete;

    // The next menu picks the command `id`.
    MenuScript& Pick(UINT id);
    // The next menu picks the command whose text (without '&' and key text) is `text`, at any depth.
    MenuScript& PickText(const std::wstring& text);
    // The next menu is cancelled (Esc, a click outside).
    MenuScript& Cancel();

    // Every menu so far, in order.
    const std::vector<TrackedMenu>& Menus() const { return menus_; }

private:
    struct Entry {
        UINT id = 0;
        std::wstring text;
        bool used = false;
    };
    UINT Handle(const TrackedMenu& menu);

    std::vector<Entry> entries_;
    std::vector<TrackedMenu> menus_;
};

// An item's text as the user reads it: without '&' marks and the key text after a tab.
std::wstring PlainMenuText(const std::wstring& text);

}  // namespace px::ui_testing
