// The classic look of menus: how pop-ups and the menu bar lay out their items, how items are
// drawn (owner-drawn ones by their owner through WM_MEASUREITEM / WM_DRAWITEM), and where a
// pop-up goes on the screen.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "menu_internal.h"

namespace px::win::menus {

// Fixed metrics of the look (pixels).
constexpr int kPopupBorder = 3;      // a raised edge and one pixel of face
constexpr int kCheckColumn = 17;     // left of the text: check marks
constexpr int kArrowColumn = 17;     // right of the text: the arrow of a pop-up item
constexpr int kCheckMarkCell = 13;   // SM_CXMENUCHECK: the symbol cell of check marks and bullets
constexpr int kAcceleratorGap = 16;  // between an item's text and its key text
constexpr int kSeparatorHeight = 9;  // an etched line across the middle
constexpr int kBarItemPadding = 6;   // either side of a menu-bar item's text
constexpr int kSubmenuOverlap = 3;   // a submenu's frame overlaps its parent's
constexpr UINT kHoverDelayMs = 400;  // pointing at a pop-up item this long opens it

HFONT MenuFont();

// Sizes of owner-drawn items, asked of the owner once each (by menu and position).
using MeasureCache = std::map<std::pair<HMENU, int>, SIZE>;
SIZE MeasureOwnerDrawn(HWND owner, HMENU menu, int position, const ItemView& item, MeasureCache& cache);

struct PopupLayout {
    std::vector<RECT> rects;  // client coordinates of the pop-up window
    SIZE size{};              // the whole window
    int acceleratorX = 0;     // where key texts start
};
PopupLayout LayoutPopup(HWND owner, HMENU menu, const std::vector<ItemView>& items, MeasureCache& cache);

// Items of a menu bar from `bar.left`, one row (what does not fit is cut off at the right).
std::vector<RECT> LayoutBar(HWND owner, HMENU menu, const std::vector<ItemView>& items, const RECT& bar,
                            MeasureCache& cache);

void DrawPopupFrame(HDC dc, SIZE size);
// One item; owner-drawn ones by WM_DRAWITEM to `owner` with `action` (ODA_DRAWENTIRE, ODA_SELECT).
void DrawPopupItem(HDC dc, HWND owner, HMENU menu, const ItemView& item, const RECT& r, bool selected,
                   UINT action, int acceleratorX);

enum class BarLook { kPlain, kHot, kOpen };
void DrawBarItem(HDC dc, HWND owner, HMENU menu, const ItemView& item, const RECT& r, BarLook look,
                 UINT action);

// Where a pop-up of `size` asked at `at` goes: TPM_ alignment to the point; flipped to the
// other side of the point when it does not fit; beside an exclusion rectangle it would cover
// (TPM_VERTICAL: below or above it first); last, moved inside the work area.
RECT PlacePopup(SIZE size, POINT at, UINT flags, const RECT* exclude, const RECT& work);

}  // namespace px::win::menus
