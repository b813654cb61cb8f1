// The classic look of pop-ups and the menu bar (menu_drawing.h).
#include "menu_drawing.h"

#include <algorithm>
#include <array>

#include "controls/control_drawing.h"
#include "gdi/symbol_glyphs.h"
#include "winuser_controls.h"

namespace px::win::menus {
namespace {

using controls::DrawLine;
using controls::FillSolidRect;

constexpr UINT kTextFormat = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
constexpr int kMinItemHeight = 17;

// Splits at the first tab: "Open\tCtrl+O" gives "Open" and "Ctrl+O". Without a tab the second part
// is empty, and LayoutPopup then reserves no room for it.
std::pair<std::wstring, std::wstring> SplitAtTab(const std::wstring& text) {
    const size_t tab = text.find(L'\t');
    if (tab == std::wstring::npos) return {text, {}};
    return {text.substr(0, tab), text.substr(tab + 1)};
}

int TextWidth(const std::wstring& text) {
    if (text.empty()) return 0;
    controls::MeasureDc measure(MenuFont());
    RECT r{0, 0, 0, 0};
    DrawText(measure.Dc(), text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
    return r.right - r.left;
}

// Four pixels more than the font's line, but at least 17: a 16-pixel line gives 20, a 12-pixel
// line gives 17.
int StringItemHeight() { return std::max(controls::FontLineHeight(MenuFont()) + 4, kMinItemHeight); }

// Translates the item's MF_ state into the ODS_ flags an owner expects. Greyed and disabled are
// reported separately here, while ItemView::Grey treats them as one.
UINT OwnerDrawState(const ItemView& item, bool selected) {
    UINT state = selected ? ODS_SELECTED : 0;
    if (item.state & MF_GRAYED) state |= ODS_GRAYED;
    if (item.state & MF_DISABLED) state |= ODS_DISABLED;
    if (item.Checked()) state |= ODS_CHECKED;
    return state;
}

void DrawByOwner(HDC dc, HWND owner, HMENU menu, const ItemView& item, const RECT& r, UINT state,
                 UINT action) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_MENU;
    dis.itemID = item.id;
    dis.itemAction = action;
    dis.itemState = state;
    // For menus, WM_DRAWITEM carries the menu handle in the window field.
    dis.hwndItem = static_cast<HWND>(menu);
    dis.hDC = dc;
    dis.rcItem = r;
    dis.itemData = item.data;
    // The owner may leave its own font, colours or clip in the DC; restoring keeps them from
    // leaking into the items drawn next.
    const int saved = SaveDC(dc);
    SendMessage(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    RestoreDC(dc, saved);
}

void DrawSeparator(HDC dc, const RECT& r) {
    FillSolidRect(dc, r, GetSysColor(COLOR_MENU));
    // Two one-pixel lines, dark above light, look etched: in a separator from y 0 to 9, mid is 3
    // and the lines take rows 3 and 4.
    const int mid = (r.top + r.bottom) / 2 - 1;
    DrawLine(dc, r.left + 1, mid, r.right - 1, mid, GetSysColor(COLOR_BTNSHADOW));
    DrawLine(dc, r.left + 1, mid + 1, r.right - 1, mid + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
}

// Text in the item's colours: greyed items embossed, or grey on the highlight when selected.
void DrawItemText(HDC dc, const std::wstring& text, RECT r, UINT format, bool grey, bool selected) {
    // A grey item under the highlight is passed on as if enabled, so that it is drawn flat in the
    // colour set here instead of embossed.
    if (grey && selected) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    controls::DrawControlText(dc, text, r, format, !grey || selected);
}

}  // namespace

HFONT MenuFont() {
    // Created on the first call and shared for the life of the process, so callers must not delete
    // it. Metrics that change later are not picked up.
    static const HFONT font = [] {
        NONCLIENTMETRICS metrics;
        SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
        return CreateFontIndirect(&metrics.lfMenuFont);
    }();
    return font;
}

SIZE MeasureOwnerDrawn(HWND owner, HMENU menu, int position, const ItemView& item, MeasureCache& cache) {
    // Sizes are kept by position, not by item id, so a cache that outlives a change of the menu
    // must be cleared, as DrawMenuBar does for the bar.
    const auto key = std::make_pair(menu, position);
    if (auto found = cache.find(key); found != cache.end()) return found->second;
    MEASUREITEMSTRUCT mis;
    mis.CtlType = ODT_MENU;
    mis.itemID = item.id;
    // Filled in beforehand, so an owner that sets nothing but the width gets the height of a text
    // item.
    mis.itemHeight = static_cast<UINT>(StringItemHeight());
    mis.itemData = item.data;
    SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
    const SIZE size{static_cast<LONG>(mis.itemWidth), static_cast<LONG>(mis.itemHeight)};
    cache.emplace(key, size);
    return size;
}

// Works in two passes, since every row gets the same width: the first finds the widest label, key
// text and owner-drawn item and collects the heights, the second stacks the rectangles inside the
// border.
PopupLayout LayoutPopup(HWND owner, HMENU menu, const std::vector<ItemView>& items, MeasureCache& cache) {
    PopupLayout layout;
    std::vector<int> heights;
    int labelWidth = 0, keyWidth = 0, ownerWidth = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const ItemView& item = items[i];
        if (item.OwnerDrawn()) {  // owner-drawn separators included
            const SIZE size = MeasureOwnerDrawn(owner, menu, static_cast<int>(i), item, cache);
            // A pop-up widens its owner-drawn items by a check mark, as owners expect (they
            // measure their text alone and leave the mark's room to the menu).
            ownerWidth = std::max<int>(ownerWidth, size.cx + GetSystemMetrics(SM_CXMENUCHECK));
            heights.push_back(size.cy);
        } else if (item.Separator()) {
            heights.push_back(kSeparatorHeight);
        } else {
            const auto [label, key] = SplitAtTab(item.text);
            labelWidth = std::max(labelWidth, TextWidth(label));
            keyWidth = std::max(keyWidth, TextWidth(key));
            heights.push_back(StringItemHeight());
        }
    }
    const int stringWidth =
        kCheckColumn + labelWidth + (keyWidth ? kAcceleratorGap + keyWidth : 0) + kArrowColumn;
    // With a label of 60 and a key text of 40, the strings need 17 + 60 + 16 + 40 + 17 = 150
    // pixels. Owner-drawn items of 120 then stretch to 150, and the window becomes 156 wide with
    // its border.
    const int width = std::max(stringWidth, ownerWidth);
    int y = kPopupBorder;
    for (int h : heights) {
        layout.rects.push_back(RECT{kPopupBorder, y, kPopupBorder + width, y + h});
        y += h;
    }
    layout.size = SIZE{width + 2 * kPopupBorder, y + kPopupBorder};
    // In the same example key texts start at 3 + 17 + 60 + 16 = 96, so the widest one ends at 136,
    // just where the arrow column begins.
    layout.acceleratorX = kPopupBorder + kCheckColumn + labelWidth + kAcceleratorGap;
    return layout;
}

std::vector<RECT> LayoutBar(HWND owner, HMENU menu, const std::vector<ItemView>& items, const RECT& bar,
                            MeasureCache& cache) {
    std::vector<RECT> rects;
    int x = bar.left;
    for (size_t i = 0; i < items.size(); ++i) {
        const ItemView& item = items[i];
        // Items touch each other and the padding is part of the item: a 30-pixel text takes 42
        // pixels, all of which react to the mouse. Owner-drawn items get the measured width
        // without padding.
        const int width =
            item.OwnerDrawn()
                ? static_cast<int>(MeasureOwnerDrawn(owner, menu, static_cast<int>(i), item, cache).cx)
                : TextWidth(item.text) + 2 * kBarItemPadding;
        rects.push_back(RECT{x, bar.top, x + width, bar.bottom});
        x += width;
    }
    return rects;
}

void DrawPopupFrame(HDC dc, SIZE size) {
    RECT r{0, 0, size.cx, size.cy};
    // BF_ADJUST shrinks the rectangle to the inside of the edge, so the fill below leaves the edge
    // standing.
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    FillSolidRect(dc, r, GetSysColor(COLOR_MENU));
}

void DrawPopupItem(HDC dc, HWND owner, HMENU menu, const ItemView& item, const RECT& r, bool selected,
                   UINT action, int acceleratorX) {
    // Tested before the separator case, so an owner-drawn separator goes to its owner too, as it
    // did when LayoutPopup measured it.
    if (item.OwnerDrawn()) {
        DrawByOwner(dc, owner, menu, item, r, OwnerDrawState(item, selected), action);
        // A pop-up item's arrow is the loop's, drawn over what the owner drew.
        if (item.submenu)
            DrawSymbolGlyph(dc, symbol::kArrowRight, controls::kArrowCell,
                            RECT{r.right - kArrowColumn, r.top, r.right, r.bottom},
                            GetSysColor(item.Grey() ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
        return;
    }
    if (item.Separator()) {
        DrawSeparator(dc, r);
        return;
    }
    const bool grey = item.Grey();
    // The whole row is filled first, because a change of selection draws the item again over its
    // former look.
    FillSolidRect(dc, r, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    const COLORREF ink = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    SelectObject(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    if (item.Checked())
        DrawSymbolGlyph(dc, (item.type & MFT_RADIOCHECK) ? symbol::kBullet : symbol::kCheck, kCheckMarkCell,
                        RECT{r.left, r.top, r.left + kCheckColumn, r.bottom},
                        grey ? GetSysColor(COLOR_GRAYTEXT) : ink);
    const auto [label, key] = SplitAtTab(item.text);
    DrawItemText(dc, label, RECT{r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom}, kTextFormat,
                 grey, selected);
    if (!key.empty()) {
        // Drawing the label may have changed the text colour, so the key text starts from the
        // item's ink again.
        SetTextColor(dc, ink);
        DrawItemText(dc, key, RECT{acceleratorX, r.top, r.right - kArrowColumn, r.bottom}, kTextFormat, grey,
                     selected);
    }
    if (item.submenu)
        DrawSymbolGlyph(dc, symbol::kArrowRight, controls::kArrowCell,
                        RECT{r.right - kArrowColumn, r.top, r.right, r.bottom},
                        grey && !selected ? GetSysColor(COLOR_GRAYTEXT) : ink);
}

void DrawBarItem(HDC dc, HWND owner, HMENU menu, const ItemView& item, const RECT& r, BarLook look,
                 UINT action) {
    if (item.OwnerDrawn()) {
        // Owners see an open bar item as selected and a merely highlighted one as hot.
        const UINT state =
            OwnerDrawState(item, look == BarLook::kOpen) | (look == BarLook::kHot ? ODS_HOTLIGHT : 0);
        DrawByOwner(dc, owner, menu, item, r, state, action);
        return;
    }
    FillSolidRect(dc, r, GetSysColor(COLOR_MENU));
    RECT text = r;
    if (look != BarLook::kPlain) {
        RECT edge = r;
        DrawEdge(dc, &edge, look == BarLook::kOpen ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        // The text moves one pixel right and down with the sunken edge, as a pressed button's
        // does.
        if (look == BarLook::kOpen) OffsetRect(&text, 1, 1);
    }
    SelectObject(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
    controls::DrawControlText(dc, item.text, text, DT_SINGLELINE | DT_VCENTER | DT_CENTER, !item.Grey());
}

// Aligns the pop-up to the point, flips it where it leaves the work area, tries the four sides of
// the exclusion rectangle if it covers that, and as a last resort pushes it inside.
RECT PlacePopup(SIZE size, POINT at, UINT flags, const RECT* exclude, const RECT& work) {
    auto place = [&](int x, int y) { return RECT{x, y, x + size.cx, y + size.cy}; };
    auto fits = [&](const RECT& r) {
        return r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom;
    };
    // Moves a rectangle inside the work area (its top left wins when it is larger).
    auto clamp = [&](RECT r) {
        // In a work area from 0 to 800, a rectangle from 700 to 900 moves by -100. One from 700 to
        // 1700 would move by -900 and start at -200, so the next line corrects the shift to -700
        // and its left edge lands on 0.
        int dx = r.right > work.right ? work.right - r.right : 0;
        if (r.left + dx < work.left) dx = work.left - r.left;
        int dy = r.bottom > work.bottom ? work.bottom - r.bottom : 0;
        if (r.top + dy < work.top) dy = work.top - r.top;
        OffsetRect(&r, dx, dy);
        return r;
    };

    int x = at.x, y = at.y;
    if (flags & TPM_RIGHTALIGN)
        x -= size.cx;
    else if (flags & TPM_CENTERALIGN)
        x -= size.cx / 2;
    if (flags & TPM_BOTTOMALIGN)
        y -= size.cy;
    else if (flags & TPM_VCENTERALIGN)
        y -= size.cy / 2;
    // What runs off one side of the point goes to its other side when it fits there.
    if (x + size.cx > work.right && at.x - size.cx >= work.left) x = at.x - size.cx;
    // The mirror case: right-aligned at x 50 with a width of 120, the pop-up would start at -70,
    // so it starts at 50 instead if 170 is still inside.
    if (x < work.left && at.x + size.cx <= work.right) x = at.x;
    if (y + size.cy > work.bottom && at.y - size.cy >= work.top) y = at.y - size.cy;
    if (y < work.top && at.y + size.cy <= work.bottom) y = at.y;
    RECT r = place(x, y);

    RECT overlap;
    // Rectangles that merely touch do not intersect, so a pop-up right beside the excluded area
    // stays where it is.
    if (exclude && IntersectRect(&overlap, &r, exclude)) {
        // Each candidate takes its other coordinate from the clamped rectangle, so it can fail to
        // fit only in the direction in which it was moved away.
        const RECT inside = clamp(r);
        const RECT below = place(inside.left, exclude->bottom);
        const RECT above = place(inside.left, exclude->top - size.cy);
        const RECT right = place(exclude->right, inside.top);
        const RECT left = place(exclude->left - size.cx, inside.top);
        const std::array vertical{below, above, right, left};
        const std::array horizontal{right, left, below, above};
        for (const RECT& candidate : (flags & TPM_VERTICAL) ? vertical : horizontal) {
            // The first side with room for the whole pop-up wins. If none has it, the clamped
            // position is used even though it covers the excluded area.
            if (fits(candidate)) return candidate;
        }
    }
    return clamp(r);
}

}  // namespace px::win::menus
