/*
 * Forwards menu calls to the Windows functions of the same names and copies a menu template out of
 * the program's resources. The methods hold no state.
 */
#include "common/window_menu_text.h"

#include "resources.h"
#include "winuser.h"

int WindowMenuTextAccess::GetMenuItemCount(HMENU menu) { return ::GetMenuItemCount(menu); }

UINT WindowMenuTextAccess::GetMenuItemID(HMENU menu, int position) {
    const UINT id = ::GetMenuItemID(menu, position);
    return id == static_cast<UINT>(-1) ? 0 : id;  // pop-ups and positions out of range
}

HMENU WindowMenuTextAccess::GetSubMenu(HMENU menu, int position) { return ::GetSubMenu(menu, position); }

// `byPosition` decides whether `item` is a position or a command id.
BOOL WindowMenuTextAccess::SetMenuItemText(HMENU menu, UINT item, BOOL byPosition, LPCWSTR text) {
    MENUITEMINFO info;
    info.fMask = MIIM_STRING;
    // The structure has no const text pointer; setting an item only reads it.
    info.dwTypeData = const_cast<LPWSTR>(text);
    return ::SetMenuItemInfo(menu, item, byPosition, &info);
}

bool WindowMenuTextAccess::LoadMenuTemplate(UINT menuId, std::vector<uint8_t>& bytes) {
    const px::ResourceEntry* entry =
        px::ResourceOf(FindResource(GetModuleHandle(nullptr), MAKEINTRESOURCE(menuId), RT_MENU));
    if (!entry) return false;
    const auto* data = static_cast<const uint8_t*>(entry->data);
    // The caller gets its own copy; without the resource `bytes` stays as it was.
    bytes.assign(data, data + entry->size);
    return true;
}
