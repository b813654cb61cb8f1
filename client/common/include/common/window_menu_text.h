// The menu translation's access to the window layer's menus, which the programs install at
// start-up (SetMenuTextAccess): item texts are set through the item info, so an item keeps its
// command, pop-up, states and owner-drawn data, and menu templates come from the program's
// MENU resources.
#pragma once

#include "common/menu_translation.h"

class WindowMenuTextAccess : public MenuTextAccess {
public:
    int GetMenuItemCount(HMENU menu) override;
    UINT GetMenuItemID(HMENU menu, int position) override;
    HMENU GetSubMenu(HMENU menu, int position) override;
    BOOL SetMenuItemText(HMENU menu, UINT item, BOOL byPosition, LPCWSTR text) override;
    bool LoadMenuTemplate(UINT menuId, std::vector<uint8_t>& bytes) override;
};
