/*
 * Turns a menu tree into owner-drawn items and paints them. The conversion walks the tree depth
 * first, takes one table entry per item for its kind and text, and stores that entry's address as
 * the item's data. Measuring and drawing later get only that address back, so the table must stay
 * in place while a converted menu is in use.
 */
#include "xp_menu.h"

#include <algorithm>

namespace {

constexpr int kGutter = 25;
constexpr COLORREF kMenuBack = RGB(253, 253, 253);
constexpr COLORREF kSeparatorLine = RGB(192, 192, 192);
constexpr COLORREF kGreyText = RGB(192, 192, 192);

const CXPMenu::Entry* EntryOf(ULONG_PTR itemData) {
    return reinterpret_cast<const CXPMenu::Entry*>(itemData);
}

// The band at the left of an item: 2-pixel columns from (253,253,253) one step darker each,
// down to (241,241,241), then the menu's background.
void DrawGutter(CDC& dc, const CRect& rect) {
    dc.FillSolidRect(&rect, kMenuBack);
    // The 25 pixels give 13 columns: x = 0 is shade 253 and x = 24 is shade 241, clipped to one
    // pixel wide by the gutter's edge.
    for (int x = 0, shade = 253; x < kGutter; x += 2, shade = std::max(241, shade - 1)) {
        CRect column(rect.left + x, rect.top, rect.left + std::min(x + 2, kGutter), rect.bottom);
        dc.FillSolidRect(&column, RGB(shade, shade, shade));
    }
}

}  // namespace

CXPMenu::~CXPMenu() {
    // The menu goes first because its items hold addresses of these entries.
    DestroyMenu();
    for (Entry& entry : entries_) entry.text.Empty();
}

CXPMenu::Entry* CXPMenu::NextFree() {
    for (Entry& entry : entries_)
        if (entry.id == kFree) return &entry;
    return nullptr;
}

const CXPMenu::Entry* CXPMenu::EntryOfData(ULONG_PTR itemData) const {
    // Compares addresses without dereferencing the data, so a foreign value simply yields null.
    const auto found = std::find_if(entries_.begin(), entries_.end(), [itemData](const Entry& entry) {
        return reinterpret_cast<ULONG_PTR>(&entry) == itemData;
    });
    return found != entries_.end() && found->id != kFree ? &*found : nullptr;
}

int CXPMenu::EntriesUsed() const {
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.id != kFree; }));
}

void CXPMenu::MakeOwnerDraw(CMenu* menu) {
    // Frees the whole table, so it backs one converted tree at a time.
    for (Entry& entry : entries_) entry = Entry{};
    if (menu && menu->GetSafeHmenu()) Convert(menu->GetSafeHmenu(), true);
}

void CXPMenu::Convert(HMENU menu, bool bar) {
    CMenu* wrapped = CMenu::FromHandle(menu);
    const int count = wrapped->GetMenuItemCount();
    for (int position = 0; position < count; ++position) {
        Entry* entry = NextFree();
        // With the table full, the callers' loops stop here too, leaving the remaining items
        // unconverted.
        if (!entry) return;
        MENUITEMINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_SUBMENU | MIIM_ID;
        if (!::GetMenuItemInfo(menu, static_cast<UINT>(position), TRUE, &info)) continue;
        // The bar is tested first: its items usually have a sub-menu as well and would otherwise
        // be measured and drawn with a gutter.
        if (bar)
            entry->id = kDropDown;
        else if (info.hSubMenu)
            entry->id = kSubMenuItem;
        else
            entry->id = (info.fType & MFT_SEPARATOR) ? kSeparator : static_cast<int>(info.wID);
        wchar_t text[1024] = {};
        if (!(info.fType & MFT_SEPARATOR))
            wrapped->GetMenuString(static_cast<UINT>(position), text, 1024, MF_BYPOSITION);
        entry->text = text;
        MENUITEMINFO change{};
        change.cbSize = sizeof(change);
        change.fMask = MIIM_FTYPE | MIIM_DATA;
        // Adding the flag keeps the other type bits, such as the separator's; id, state and
        // sub-menu are outside the mask and stay unchanged.
        change.fType = info.fType | MFT_OWNERDRAW;
        change.dwItemData = reinterpret_cast<ULONG_PTR>(entry);
        ::SetMenuItemInfo(menu, static_cast<UINT>(position), TRUE, &change);
        // A bar of File with two plain items, then Edit, fills entries 0 for File, 1 and 2 for its
        // items, and 3 for Edit.
        if (info.hSubMenu) Convert(info.hSubMenu, false);
    }
}

void CXPMenu::MeasureItem(MEASUREITEMSTRUCT* item) {
    item->itemWidth = 150;
    item->itemHeight = 22;
    const Entry* entry = EntryOf(item->itemData);
    if (!entry) return;
    if (entry->id == kSeparator) {
        item->itemHeight = 1;
        return;
    }
    // Stays null when a measuring DC was set, so only a DC obtained here is released below.
    const HDC screen = measureDc_ ? 0 : ::GetDC(0);
    CDC* dc = CDC::FromHandle(measureDc_ ? measureDc_ : screen);
    const CSize extent = dc->GetTextExtent(entry->text);
    if (screen) ::ReleaseDC(0, screen);
    // A text 60 pixels wide gives 85 in a drop-down and 60 on the bar.
    item->itemWidth = static_cast<UINT>(extent.cx + (entry->id == kDropDown ? 0 : kGutter));
}

void CXPMenu::DrawItem(DRAWITEMSTRUCT* item) {
    const Entry* entry = EntryOf(item->itemData);
    if (!entry) return;
    CDC* dc = CDC::FromHandle(item->hDC);
    const CRect rect(item->rcItem);
    if (entry->id == kSeparator) {
        DrawGutter(*dc, rect);
        CPen pen(PS_SOLID, 1, kSeparatorLine);
        CPen* previous = dc->SelectObject(&pen);
        const int y = rect.top + rect.Height() / 2;
        // 33 is the gutter's 25 plus 8, which lines the separator up with the item texts.
        dc->MoveTo(rect.left + 33, y);
        dc->LineTo(rect.right, y);
        // The pen must leave the DC before its destructor deletes it.
        dc->SelectObject(previous);
        return;
    }
    const bool dropDown = entry->id == kDropDown;
    const bool greyed = (item->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    // A greyed item gets its ordinary background even while selected.
    if ((item->itemState & ODS_SELECTED) && !greyed) {
        dc->FillSolidRect(&rect, RGB(51, 154, 254));
        CRect inner = rect;
        // Leaves one pixel of the darker fill visible as the frame.
        inner.DeflateRect(1, 1);
        dc->FillSolidRect(&inner, RGB(194, 224, 255));
    } else if (dropDown) {
        dc->FillSolidRect(&rect, ::GetSysColor(COLOR_MENUBAR));
    } else {
        DrawGutter(*dc, rect);
    }
    if (item->itemState & ODS_CHECKED) {
        // LoadIcon returns a shared icon, so it is not destroyed here; no id or a failed load
        // falls back to the text mark.
        const HICON icon = checkIcon_ ? ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(checkIcon_)) : 0;
        if (icon) {
            dc->DrawIconEx(rect.left + 1, rect.top + 1, icon, 20, 20, 0, 0, DI_NORMAL);
        } else {
            CRect mark(rect.left, rect.top, rect.left + kGutter, rect.bottom);
            dc->SetBkMode(TRANSPARENT);
            dc->DrawText(L"√", &mark, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }
    // Needed on each path, since the icon branch does not set it and opaque text would paint a box
    // over the background.
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(greyed ? kGreyText : ::GetSysColor(COLOR_MENUTEXT));
    CRect text = rect;
    text.left += (dropDown ? 0 : kGutter) + 8;
    dc->DrawText(entry->text, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}
