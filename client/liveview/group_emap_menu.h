// The context menu of the group and map trees (menu 136): one pop-up of it, translated and
// owner-drawn, at the cursor, with the tree as the owner of its commands.
#pragma once

#include <functional>

#include "afxwin.h"
#include "menu_ex.h"

namespace liveview {

// Shows pop-up `popup` after `prepare` has set its states. While it is up `active` points to
// the menu, so the tree can pass its WM_MEASUREITEM on (MeasureTreeNodeMenuItem).
void ShowTreeNodeMenu(CWnd& tree, int popup, CMenuEx*& active, const std::function<void(CMenu&)>& prepare);
void MeasureTreeNodeMenuItem(CMenuEx* active, LPMEASUREITEMSTRUCT lpMeasureItemStruct);

}  // namespace liveview
