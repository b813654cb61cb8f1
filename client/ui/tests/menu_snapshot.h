// A menu as its items stand, pop-ups below included: what the toolkit's menu tests compare
// before and after a menu is converted, shown and restored.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "menu_item_text.h"

namespace ui_test {

// Equality covers everything here, including the item data, the pop-up handles and the nested
// items. Two snapshots match only if the menu still has the same handles and records; a second
// menu loaded from the same resource would differ.
struct MenuItemSnapshot {
    UINT type = 0;
    UINT state = 0;  // without the loop's highlight
    UINT id = 0;
    std::wstring text;
    ULONG_PTR data = 0;
    HMENU subMenu = 0;
    std::vector<MenuItemSnapshot> items;  // a pop-up's

    bool operator==(const MenuItemSnapshot&) const = default;
};

// Walks by position, since separators and pop-ups have no id of their own to go by. An invalid
// handle gives a count of -1 and so an empty list.
inline std::vector<MenuItemSnapshot> SnapshotMenu(HMENU menu) {
    std::vector<MenuItemSnapshot> items;
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA;
        ::GetMenuItemInfo(menu, static_cast<UINT>(i), TRUE, &info);
        MenuItemSnapshot item;
        item.type = info.fType;
        item.state = info.fState & ~MFS_HILITE;
        item.id = info.wID;
        item.text = static_cast<LPCWSTR>(GetMenuItemText(menu, static_cast<UINT>(i)));
        item.data = info.dwItemData;
        item.subMenu = info.hSubMenu;
        if (info.hSubMenu) item.items = SnapshotMenu(info.hSubMenu);
        items.push_back(std::move(item));
    }
    return items;
}

inline void PrintTo(const MenuItemSnapshot& item, std::ostream* os) {
    std::string text;
    for (wchar_t c : item.text) text += c < 128 ? static_cast<char>(c) : '?';
    *os << "{type " << item.type << " state " << item.state << " id " << item.id << " \"" << text
        << "\" data " << item.data;
    for (const MenuItemSnapshot& below : item.items) {
        *os << "\n    ";
        PrintTo(below, os);
    }
    *os << "}";
}

}  // namespace ui_test
