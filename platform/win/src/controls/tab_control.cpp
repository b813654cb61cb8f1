/*
 * Keeps a list of tabs, each with a text, an image index and a caller's value, and answers the
 * TCM_ messages that edit, query and select them. ItemRect measures the tabs anew from texts, font
 * and image list on each call, and painting, hit testing and TCM_GETITEMRECT all take their
 * positions from it. Clicks and arrow keys go through UserSelect, which asks the parent before it
 * moves the selection, while messages set it directly. selected_ is -1 or a valid index, and
 * inserting or deleting tabs must keep it so.
 */
#include "tab_control.h"

#include <algorithm>
#include <utility>

#include "control_drawing.h"

namespace px::win::controls {

const StyleSupport TabControl::kStyles{0, {}, 0};  // one row of tabs along the top

namespace {
// Must not be less than kRaise: the selected tab's top moves up by that much, here from 2 to 0,
// and would leave the window otherwise.
constexpr int kRowTop = 2;      // room for the selected tab, drawn 2 pixels larger
constexpr int kTabPadding = 6;  // text from a tab's sides
constexpr int kRaise = 2;       // the selected tab stands out by this much
constexpr int kPageInset = 4;   // the display area inside the page's edge
}  // namespace

std::optional<LRESULT> TabControl::OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case TCM_INSERTITEM: return InsertItem(wParam, reinterpret_cast<const TCITEMW*>(lParam));
        case TCM_GETITEM: return GetItem(wParam, reinterpret_cast<TCITEMW*>(lParam));
        case TCM_SETITEM: return SetItem(wParam, reinterpret_cast<const TCITEMW*>(lParam));
        case TCM_GETITEMCOUNT: return static_cast<LRESULT>(items_.size());
        case TCM_DELETEITEM: {
            if (!Valid(wParam)) return FALSE;
            const int index = static_cast<int>(wParam);
            items_.erase(items_.begin() + index);
            // The selection follows its tab, not its position: with tab 2 selected, deleting tab 0
            // makes it 1. Deleting the selected tab itself leaves none selected, and the parent
            // gets no notification.
            if (selected_ == index)
                selected_ = -1;
            else if (selected_ > index)
                --selected_;
            Invalidate();
            return TRUE;
        }
        case TCM_DELETEALLITEMS:
            items_.clear();
            selected_ = -1;
            Invalidate();
            return TRUE;
        case TCM_GETCURSEL:
        case TCM_GETCURFOCUS: return selected_;
        case TCM_SETCURSEL: {
            // An index out of range, -1 included, leaves the selection as it is, so this message
            // cannot clear it.
            if (!Valid(wParam)) return -1;
            const int previous = std::exchange(selected_, static_cast<int>(wParam));
            Invalidate();
            return previous;
        }
        case TCM_GETITEMRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            if (!Valid(wParam) || !rect) return FALSE;
            *rect = ItemRect(static_cast<int>(wParam));
            return TRUE;
        }
        case TCM_HITTEST: {
            auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
            if (!info) return -1;
            const int at = ItemAt(info->pt);
            info->flags = at < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
            return at;
        }
        case TCM_ADJUSTRECT: AdjustRect(wParam != 0, reinterpret_cast<RECT*>(lParam)); return 0;
        case TCM_GETIMAGELIST: return images_;
        case TCM_SETIMAGELIST: {
            // The list is only referred to: the caller gets the old handle back, and this class
            // destroys neither.
            const HIMAGELIST previous = std::exchange(images_, static_cast<HIMAGELIST>(lParam));
            Invalidate();
            return previous;
        }
        default: return std::nullopt;
    }
}

LRESULT TabControl::InsertItem(WPARAM index, const TCITEMW* item) {
    if (!item || index > items_.size()) return -1;
    Item added;
    if ((item->mask & TCIF_TEXT) && item->pszText) added.text = item->pszText;
    if (item->mask & TCIF_IMAGE) added.image = item->iImage;
    if (item->mask & TCIF_PARAM) added.lParam = item->lParam;
    items_.insert(items_.begin() + static_cast<ptrdiff_t>(index), std::move(added));
    // Inserting at or before the selected tab moves it right: with 1 selected, a tab inserted at 1
    // makes it 2. The cast keeps the comparison signed, otherwise -1 would count as a huge index.
    if (selected_ >= static_cast<int>(index)) ++selected_;
    if (selected_ < 0) selected_ = 0;  // the first tab is selected
    Invalidate();
    return static_cast<LRESULT>(index);
}

LRESULT TabControl::GetItem(WPARAM index, TCITEMW* item) const {
    if (!Valid(index) || !item) return FALSE;
    const Item& from = items_[index];
    // A negative cchTextMax counts as 0, since the cast to size_t would turn it into a huge buffer
    // size.
    if (item->mask & TCIF_TEXT)
        CopyText(from.text, item->pszText, static_cast<size_t>(std::max(0, item->cchTextMax)));
    if (item->mask & TCIF_IMAGE) item->iImage = from.image;
    if (item->mask & TCIF_PARAM) item->lParam = from.lParam;
    return TRUE;
}

LRESULT TabControl::SetItem(WPARAM index, const TCITEMW* item) {
    if (!Valid(index) || !item) return FALSE;
    Item& to = items_[index];
    if ((item->mask & TCIF_TEXT) && item->pszText) to.text = item->pszText;
    if (item->mask & TCIF_IMAGE) to.image = item->iImage;
    if (item->mask & TCIF_PARAM) to.lParam = item->lParam;
    Invalidate();
    return TRUE;
}

// Leaves three pixels above and below the text line, which is drawn vertically centred: a line
// height of 13 gives a row of 19.
int TabControl::RowHeight() const { return FontLineHeight(Font()) + 6; }

// Adds up the widths of the tabs to the left, starting at kRaise so the first tab has room to grow
// when selected. The loop ends only at index, so callers must pass a valid one. Room for an image
// counts only for tabs that have one while the list gives a size; OnPaint moves the text by the
// same cx + 3.
RECT TabControl::ItemRect(int index) const {
    int cx = 0, cy = 0;
    const int imageWidth = images_ && ImageList_GetIconSize(images_, &cx, &cy) ? cx + 3 : 0;
    int left = kRaise;
    for (int i = 0;; ++i) {
        const Item& item = items_[static_cast<size_t>(i)];
        const int width = TextWidth(Font(), item.text) + 2 * kTabPadding + (item.image >= 0 ? imageWidth : 0);
        if (i == index) return RECT{left, kRowTop, left + width, kRowTop + RowHeight()};
        left += width;
    }
}

int TabControl::ItemAt(POINT pt) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        RECT r = ItemRect(static_cast<int>(i));
        if (static_cast<int>(i) == selected_) InflateRect(&r, kRaise, 0), r.top -= kRaise;
        if (PtInRect(&r, pt)) return static_cast<int>(i);
    }
    return -1;
}

// With larger set, turns a display area into the window rectangle around it, otherwise the
// reverse. With a row of 19 the top offset is 2 + 19 + 4 = 25, so a window of 0, 0, 200, 100 has
// the display area 4, 25, 196, 96.
void TabControl::AdjustRect(bool larger, RECT* rect) const {
    if (!rect) return;
    const int top = kRowTop + RowHeight() + kPageInset;
    if (larger) {
        rect->left -= kPageInset;
        rect->top -= top;
        rect->right += kPageInset;
        rect->bottom += kPageInset;
    } else {
        rect->left += kPageInset;
        rect->top += top;
        rect->right -= kPageInset;
        rect->bottom -= kPageInset;
    }
}

bool TabControl::UserSelect(int index) {
    if (index == selected_ || !Valid(static_cast<WPARAM>(index))) return false;
    NMHDR header;
    if (Notify(TCN_SELCHANGING, header)) return false;
    // Set between the two notifications: a parent that sends TCM_GETCURSEL gets the old tab during
    // TCN_SELCHANGING and the new one during TCN_SELCHANGE.
    selected_ = index;
    Invalidate();
    Notify(TCN_SELCHANGE, header);
    return true;
}

void TabControl::OnLButtonDown(POINT pt, WPARAM) {
    const int at = ItemAt(pt);
    if (at < 0) return;
    pressed_ = true;
    if (GetFocus() != Hwnd()) SetFocus(Hwnd());
    UserSelect(at);
}

void TabControl::OnLButtonUp(POINT, WPARAM) {
    if (!std::exchange(pressed_, false)) return;
    NMHDR header;
    Notify(NM_CLICK, header);
}

// Stops at both ends without wrapping. With no tab selected, Right takes tab 0 and Left does
// nothing.
void TabControl::OnKeyDown(UINT vk) {
    if (vk == VK_LEFT && selected_ > 0) UserSelect(selected_ - 1);
    if (vk == VK_RIGHT && selected_ + 1 < static_cast<int>(items_.size())) UserSelect(selected_ + 1);
}

void TabControl::OnPaint(HDC dc) {
    const RECT client = ClientRect();
    HBRUSH face = ControlColours(WM_CTLCOLORSTATIC, dc, COLOR_BTNFACE);
    if (face != GetStockObject(HOLLOW_BRUSH)) FillRect(dc, &client, face);
    const int rowBottom = kRowTop + RowHeight();
    RECT page{client.left, rowBottom, client.right, client.bottom};
    DrawEdge(dc, &page, EDGE_RAISED, BF_RECT);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW),
                   dark = GetSysColor(COLOR_3DDKSHADOW);
    SetBkMode(dc, TRANSPARENT);
    // The others first, the selected one last and larger, joined to the page.
    std::vector<int> order;
    for (int i = 0; i < static_cast<int>(items_.size()); ++i)
        if (i != selected_) order.push_back(i);
    if (selected_ >= 0) order.push_back(selected_);
    for (int i : order) {
        RECT r = ItemRect(i);
        const bool selected = i == selected_;
        if (selected) {
            InflateRect(&r, kRaise, 0);
            r.top -= kRaise;
            // Reaches one pixel over the page's top edge, which was drawn before, so that tab and
            // page appear joined.
            r.bottom += 1;
        }
        FillSolidRect(dc, RECT{r.left, r.top, r.right, r.bottom}, GetSysColor(COLOR_BTNFACE));
        DrawLine(dc, r.left, r.bottom - 1, r.left, r.top + 2, light);
        DrawLine(dc, r.left, r.top + 2, r.left + 2, r.top, light);
        DrawLine(dc, r.left + 2, r.top, r.right - 2, r.top, light);
        DrawLine(dc, r.right - 2, r.top + 1, r.right - 2, r.bottom - (selected ? 0 : 1), shadow);
        DrawLine(dc, r.right - 1, r.top + 2, r.right - 1, r.bottom - (selected ? 0 : 1), dark);
        const Item& item = items_[static_cast<size_t>(i)];
        RECT text{r.left + kTabPadding, r.top, r.right - kTabPadding, r.bottom};
        if (selected) OffsetRect(&text, 0, -1);
        if (item.image >= 0 && images_) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(images_, &cx, &cy);
            ImageList_Draw(images_, item.image, dc, text.left, (text.top + text.bottom - cy) / 2,
                           ILD_TRANSPARENT);
            text.left += cx + 3;
        }
        DrawControlText(dc, item.text, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, Enabled());
        if (selected && Focused()) {
            RECT focus{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
            DrawFocusRect(dc, &focus);
        }
    }
}

}  // namespace px::win::controls
