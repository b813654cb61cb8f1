/*
 * Loads the tree node menu afresh for one call, translates it, makes it owner-drawn and tracks the
 * chosen pop-up at the cursor.
 */
#include "group_emap_menu.h"

#include "common/menu_translation.h"
#include "ostrel_resource.h"

namespace liveview {

void ShowTreeNodeMenu(CWnd& tree, int popup, CMenuEx*& active, const std::function<void(CMenu&)>& prepare) {
    CMenuEx menu;
    menu.m_bPopupMenu = 1;
    if (!menu.LoadMenu(IDR_TREE_NODE_MENU)) return;
    TranslateMenu(menu.m_hMenu, IDR_TREE_NODE_MENU);
    menu.ChangeToOwnerDraw();
    if (CMenu* items = menu.GetSubMenu(popup)) {
        if (prepare) prepare(*items);
        CPoint point;
        ::GetCursorPos(&point);
        // TrackPopupMenu returns only after the menu closes, so the pointer is set just while the
        // local menu is in use.
        active = &menu;
        items->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, &tree);
        active = nullptr;
    }
    menu.DestroyMenu();
}

void MeasureTreeNodeMenuItem(CMenuEx* active, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    if (active) active->MeasureMenuItem(lpMeasureItemStruct);
}

}  // namespace liveview
