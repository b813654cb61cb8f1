// What the menu windows and the menu loop read of the menu objects: a copy of a menu's items,
// taken under the menu lock, so that drawing and tracking never hold it while messages run.
#pragma once

#include <string>
#include <vector>

#include "winuser.h"

namespace px::win::menus {

struct ItemView {
    UINT type = 0;
    UINT state = 0;
    UINT id = 0;
    HMENU submenu = 0;
    std::wstring text;
    ULONG_PTR data = 0;

    bool Separator() const { return (type & MFT_SEPARATOR) != 0; }
    bool OwnerDrawn() const { return (type & MFT_OWNERDRAW) != 0; }
    bool Grey() const { return (state & (MF_GRAYED | MF_DISABLED)) != 0; }
    bool Checked() const { return (state & MF_CHECKED) != 0; }
};

// The items of a menu in order; empty for a handle that is not a menu.
std::vector<ItemView> Items(HMENU menu);

// Sets or clears MFS_HILITE of the item at `position` (the menu loop's highlight, which owners
// read back through GetMenuState and GetMenuItemInfo); nothing for -1 or a menu that is gone.
void SetItemHighlight(HMENU menu, int position, bool on);

// The character after the item text's '&' (upper case), 0 without one; "&&" is a plain '&'.
wchar_t Mnemonic(const std::wstring& text);

}  // namespace px::win::menus
