// Menu texts from the language file, or back from the menu resource.
//
// The translation reaches menus through MenuTextAccess, the few menu calls it needs, so that it
// does not depend on how the window layer keeps menus; the program installs the access that
// its window layer provides. Without an installed access the calls below do nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "wintypes.h"

class MenuTextAccess {
public:
    virtual ~MenuTextAccess() = default;
    virtual int GetMenuItemCount(HMENU menu) = 0;
    // The command id of the item at the position; 0 for a separator.
    virtual UINT GetMenuItemID(HMENU menu, int position) = 0;
    // The pop-up the item at the position opens, 0 for a command or separator.
    virtual HMENU GetSubMenu(HMENU menu, int position) = 0;
    // Sets an item's text, by position in `menu` or by command id anywhere below `menu`.
    virtual BOOL SetMenuItemText(HMENU menu, UINT item, BOOL byPosition, LPCWSTR text) = 0;
    // The program's menu resource as a standard menu template (16-bit little-endian words:
    // a header of version and offset, then per item its option flags, for a command its id,
    // and its NUL-terminated UTF-16 text; MF_POPUP items are followed by their items, MF_END
    // marks the last item of a level). False when the program has no such menu.
    virtual bool LoadMenuTemplate(UINT menuId, std::vector<uint8_t>& bytes) = 0;
};

// Installed once at start-up by the program; the access outlives every menu call.
void SetMenuTextAccess(MenuTextAccess* access);

// With a language file: the texts of the menu from its section (the menu id in decimal, or the
// section name when `menuIdOrSection` is not an integer resource id). Without one: the texts
// of the menu resource of that id.
void TranslateMenu(HMENU menu, LPCWSTR menuIdOrSection);
inline void TranslateMenu(HMENU menu, UINT menuId) {
    TranslateMenu(menu, reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(static_cast<WORD>(menuId))));
}
// The recursive worker: a command item's key is its id in decimal, a pop-up's key its parent's
// key, '|' and its position. Separators are skipped; a pop-up is descended into whether or not
// its own text was found.
void TranslateMenuItems(HMENU menu, LPCWSTR section, LPCWSTR parentKey);
// Sets every item text of the menu back from the menu resource `menuId`.
void RestoreMenuText(HMENU menu, UINT menuId);
