// What the menu loop asks of a window's menu bar.
#pragma once

#include <vector>

#include "menu_internal.h"

namespace px::win::menus {

// The bar's items (filled in) and their screen rectangles.
std::vector<RECT> BarItemRects(HWND hwnd, std::vector<ItemView>& items);
// The item drawn hot (-1: none), pressed in while its pop-up is open.
void SetBarHighlight(HWND hwnd, int hot, bool open);

}  // namespace px::win::menus
