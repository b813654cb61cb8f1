/*
 * Keeps a row of column items laid side by side from the left edge and answers the HDM_ messages
 * that insert, read, change, measure and hit-test them. No positions are stored: painting, hit
 * testing and dragging derive them from the item widths through ItemRect and HitTest, so a changed
 * width moves the items to its right at once. A mouse press starts either a divider drag
 * (tracking_) or a button press (pressed_), holds the capture until release, and reports to the
 * parent through NotifyItem. Losing the capture midway drops whichever was under way.
 */
#include "header.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "control_drawing.h"
#include "gdi/symbol_glyphs.h"

namespace px::win::controls {

namespace {

constexpr int kTextPadding = 6;      // text from an item's left and right edges
constexpr int kDividerSlack = 4;     // a divider can be taken this far either side of it
constexpr int kArrowWidth = 7;       // the sort arrow's base
constexpr int kArrowGap = 6;         // between the text and the sort arrow
constexpr int kVerticalPadding = 6;  // the height beyond one line of text

}  // namespace

int Header::Height() const { return FontLineHeight(Font()) + kVerticalPadding; }

// An empty result marks a message as not answered here, which differs from answering it with 0.
std::optional<LRESULT> Header::OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case HDM_GETITEMCOUNT: return static_cast<LRESULT>(items_.size());
        case HDM_INSERTITEM:
            return OnInsertItem(static_cast<int>(wParam), reinterpret_cast<const HDITEMW*>(lParam));
        case HDM_DELETEITEM: return OnDeleteItem(wParam);
        case HDM_GETITEM: return OnGetItem(wParam, reinterpret_cast<HDITEMW*>(lParam));
        case HDM_SETITEM: return OnSetItem(wParam, reinterpret_cast<const HDITEMW*>(lParam));
        case HDM_LAYOUT: return OnLayout(reinterpret_cast<HDLAYOUT*>(lParam));
        case HDM_HITTEST: return OnHitTest(reinterpret_cast<HDHITTESTINFO*>(lParam));
        case HDM_GETITEMRECT:
            if (!ValidIndex(wParam) || !lParam) return FALSE;
            *reinterpret_cast<RECT*>(lParam) = ItemRect(static_cast<int>(wParam));
            return TRUE;
        // The windows it hosts talk to the header's parent.
        case WM_COMMAND:
        case WM_NOTIFY: return SendMessage(Parent(), msg, wParam, lParam);
        case WM_SETCURSOR:
            // Outside the client area, or away from a divider with no drag running, the cursor
            // choice is left to others.
            if (LOWORD(lParam) == HTCLIENT && OnSetCursor()) return TRUE;
            return std::nullopt;
        default: return std::nullopt;
    }
}

// Sums the widths before the item: with widths 50, 80 and 30, item 1 spans x 50 to 130. The index
// is not checked, so callers must pass a valid one.
RECT Header::ItemRect(int index) const {
    int left = 0;
    for (int i = 0; i < index; ++i) left += items_[static_cast<size_t>(i)].width;
    return RECT{left, 0, left + items_[static_cast<size_t>(index)].width, ClientRect().bottom};
}

int Header::HitTest(POINT pt, bool* onDivider) const {
    *onDivider = false;
    const RECT client = ClientRect();
    if (pt.y < 0 || pt.y >= client.bottom) return -1;
    int found = -1, left = 0;
    // The last divider near the point wins, so that a column dragged to no width can be
    // dragged out again.
    for (size_t i = 0; i < items_.size(); ++i) {
        const int right = left + items_[i].width;
        // With widths 100, 0 and 60 the dividers lie at 100, 100 and 160. A point at x 98 matches
        // item 0, then item 1, and item 1 is returned. Once a divider has matched, the branch
        // below is closed, so the inside of a following item cannot replace it. The slack also
        // reaches past the last item's right edge.
        if (std::abs(pt.x - right) <= kDividerSlack) {
            found = static_cast<int>(i);
            *onDivider = true;
        } else if (!*onDivider && pt.x >= left && pt.x < right) {
            found = static_cast<int>(i);
        }
        left = right;
    }
    return found;
}

bool Header::OnSetCursor() {
    // The position is fetched here because WM_SETCURSOR does not carry it; HitTest needs client
    // coordinates.
    POINT pt;
    GetCursorPos(&pt);
    ScreenToClient(Hwnd(), &pt);
    bool onDivider = false;
    HitTest(pt, &onDivider);
    if (!onDivider && tracking_ < 0) return false;
    SetCursor(LoadCursor(0, IDC_SIZEWE));
    return true;
}

// ---- items ----------------------------------------------------------------------------------

LRESULT Header::OnInsertItem(int index, const HDITEMW* item) {
    if (!item || index < 0) return -1;
    // An index past the end appends: with 3 items, 10 becomes 3, and that actual position is what
    // the caller gets back.
    index = std::min(index, static_cast<int>(items_.size()));
    Item added;
    if ((item->mask & HDI_TEXT) && item->pszText) added.text = item->pszText;
    if (item->mask & HDI_WIDTH) added.width = std::max(0, item->cxy);
    if (item->mask & HDI_FORMAT) added.format = item->fmt;
    if (item->mask & HDI_LPARAM) added.lParam = item->lParam;
    items_.insert(items_.begin() + index, std::move(added));
    Invalidate();
    return index;
}

LRESULT Header::OnDeleteItem(WPARAM index) {
    if (!ValidIndex(index)) return FALSE;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    Invalidate();
    return TRUE;
}

LRESULT Header::OnGetItem(WPARAM index, HDITEMW* item) const {
    if (!ValidIndex(index) || !item) return FALSE;
    const Item& source = items_[index];
    if ((item->mask & HDI_TEXT) && item->pszText && item->cchTextMax > 0) {
        // One place is kept for the terminating null: "Column" read with cchTextMax 5 gives n = 4
        // and yields "Colu".
        const size_t n = std::min(source.text.size(), static_cast<size_t>(item->cchTextMax) - 1);
        source.text.copy(item->pszText, n);
        item->pszText[n] = 0;
    }
    if (item->mask & HDI_WIDTH) item->cxy = source.width;
    if (item->mask & HDI_FORMAT) item->fmt = source.format;
    if (item->mask & HDI_LPARAM) item->lParam = source.lParam;
    return TRUE;
}

LRESULT Header::OnSetItem(WPARAM index, const HDITEMW* item) {
    if (!ValidIndex(index) || !item) return FALSE;
    Item& target = items_[index];
    const int oldWidth = target.width;
    // A null text with HDI_TEXT set empties the title instead of leaving it as it was.
    if (item->mask & HDI_TEXT) target.text = item->pszText ? item->pszText : L"";
    if (item->mask & HDI_WIDTH) target.width = std::max(0, item->cxy);
    if (item->mask & HDI_FORMAT) target.format = item->fmt;
    if (item->mask & HDI_LPARAM) target.lParam = item->lParam;
    Invalidate();
    // Sent after all fields are stored, so a parent that reads the item back gets the new values.
    // Changes to text, format or lParam alone send nothing.
    if (target.width != oldWidth) NotifyItem(HDN_ITEMCHANGED, static_cast<int>(index));
    return TRUE;
}

LRESULT Header::OnLayout(HDLAYOUT* layout) const {
    if (!layout || !layout->prc || !layout->pwpos) return FALSE;
    RECT& room = *layout->prc;
    // A hidden header takes no height, which leaves the whole room to the content below.
    const int height = (Style() & WS_VISIBLE) ? Height() : 0;
    *layout->pwpos = WINDOWPOS{Hwnd(), 0, room.left, room.top, room.right - room.left, height, SWP_NOZORDER};
    // Must follow the filling of pwpos, which reads room.top. With a top of 0 and a height of 20,
    // the header is placed at 0 and the remaining room starts at 20.
    room.top += height;
    return TRUE;
}

LRESULT Header::OnHitTest(HDHITTESTINFO* info) const {
    if (!info) return -1;
    bool onDivider = false;
    info->iItem = HitTest(info->pt, &onDivider);
    info->flags = info->iItem < 0 ? HHT_NOWHERE : onDivider ? HHT_ONDIVIDER : HHT_ONHEADER;
    return info->iItem;
}

// Carries only the width, as the mask says, and returns the parent's answer, which HDN_BEGINTRACK
// depends on. The item data is a local, so pitem is valid only during the call. The index must be
// valid.
LRESULT Header::NotifyItem(UINT code, int index, int button) {
    HDITEMW item;
    item.mask = HDI_WIDTH;
    item.cxy = items_[static_cast<size_t>(index)].width;
    NMHEADERW header;
    header.iItem = index;
    header.iButton = button;
    header.pitem = &item;
    return Notify(code, header.hdr);
}

// ---- mouse ----------------------------------------------------------------------------------

void Header::OnLButtonDown(POINT pt, WPARAM) {
    bool onDivider = false;
    const int index = HitTest(pt, &onDivider);
    if (index < 0) return;
    if (onDivider) {
        // The parent is asked before any drag state or capture is set, so a refusal leaves nothing
        // to undo.
        if (NotifyItem(HDN_BEGINTRACK, index)) return;
        tracking_ = index;
        // Remembers how far from the divider it was taken, so that it does not jump to the
        // pointer. For a divider at 100 pressed at 103 the offset is 3; moving to 120 with the
        // item's left at 0 gives a width of 117.
        trackOffset_ = pt.x - ItemRect(index).right;
        SetCapture(Hwnd());
    } else if (Style() & HDS_BUTTONS) {
        pressed_ = index;
        pressedShown_ = true;
        SetCapture(Hwnd());
        Invalidate();
    }
}

void Header::OnMouseMove(POINT pt, WPARAM) {
    if (tracking_ >= 0) {
        // The item's left edge depends only on the items before it, so it stays put while this
        // width changes. Dragging beyond it stops at width 0.
        const int width = std::max<int>(0, pt.x - trackOffset_ - ItemRect(tracking_).left);
        Item& item = items_[static_cast<size_t>(tracking_)];
        if (width == item.width) return;
        item.width = width;
        Invalidate();
        NotifyItem(HDN_ITEMCHANGED, tracking_);
    } else if (pressed_ >= 0) {
        const RECT r = ItemRect(pressed_);
        const bool inside = PtInRect(&r, pt) != FALSE;
        // Repaints only when the pointer crosses the item's edge. The press itself stays alive
        // outside, so coming back shows it sunken again.
        if (inside == pressedShown_) return;
        pressedShown_ = inside;
        Invalidate();
    }
}

void Header::OnLButtonUp(POINT, WPARAM) {
    if (tracking_ >= 0) {
        // ReleaseCapture leads to OnCaptureChanged, which resets tracking_, so the index is taken
        // out first for the notification.
        const int index = std::exchange(tracking_, -1);
        if (GetCapture() == Hwnd()) ReleaseCapture();
        NotifyItem(HDN_ENDTRACK, index);
    } else if (pressed_ >= 0) {
        // Cleared before the capture is released, so OnCaptureChanged finds no press to cancel. A
        // release away from the item ends the press without a click.
        const int index = std::exchange(pressed_, -1);
        const bool inside = pressedShown_;
        if (GetCapture() == Hwnd()) ReleaseCapture();
        Invalidate();
        if (inside) NotifyItem(HDN_ITEMCLICK, index);
    }
}

// Cancels without HDN_ENDTRACK or HDN_ITEMCLICK; a dragged item keeps the width it has reached.
// Only a press needs repainting, since nothing drawn depends on tracking_.
void Header::OnCaptureChanged() {
    tracking_ = -1;
    if (pressed_ >= 0) {
        pressed_ = -1;
        Invalidate();
    }
}

// ---- painting -------------------------------------------------------------------------------

void Header::OnPaint(HDC dc) {
    const RECT client = ClientRect();
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    int right = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        RECT r = ItemRect(static_cast<int>(i));
        // Updated before the skips below, because the filler after the loop starts where the last
        // item seen ends.
        right = r.right;
        if (r.right <= r.left) continue;
        if (r.left >= client.right) break;
        const bool pressed = static_cast<int>(i) == pressed_ && pressedShown_;
        FillSolidRect(dc, r, GetSysColor(COLOR_BTNFACE));
        RECT edge = r;
        DrawEdge(dc, &edge, pressed ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT);
        RECT text{r.left + kTextPadding, r.top, r.right - kTextPadding, r.bottom};
        if (pressed) OffsetRect(&text, 1, 1);
        const bool arrow = (item.format & (HDF_SORTUP | HDF_SORTDOWN)) != 0;
        // Reserves the arrow's space before the text is drawn, so a long title is shortened with
        // an ellipsis rather than running under the arrow.
        if (arrow) text.right -= kArrowWidth + kArrowGap;
        UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
        format |= (item.format & HDF_JUSTIFYMASK) == HDF_CENTER  ? DT_CENTER
                  : (item.format & HDF_JUSTIFYMASK) == HDF_RIGHT ? DT_RIGHT
                                                                 : DT_LEFT;
        if (text.right > text.left)
            DrawText(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text, format);
        if (arrow) {
            // Right after the text, or at the right end when the text fills the item.
            const int textWidth =
                std::min<int>(TextWidth(Font(), item.text), std::max<LONG>(0, text.right - text.left));
            const bool leftAligned = (item.format & HDF_JUSTIFYMASK) == HDF_LEFT;
            // For an unpressed item from 0 to 100, the text area is 6 to 81. A left-aligned title
            // 30 wide puts the arrow at 42; one that fills the 75 available puts it at 87, ending
            // at 94. Centred and right-aligned titles use 87 whatever their length.
            const int at = leftAligned ? text.left + textWidth + kArrowGap : text.right + kArrowGap;
            const RECT cell{at, r.top, at + kArrowWidth, r.bottom};
            DrawSymbolGlyph(dc, (item.format & HDF_SORTUP) ? symbol::kArrowUp : symbol::kArrowDown,
                            kArrowCell, cell, GetSysColor(COLOR_BTNTEXT));
        }
    }
    // The rest of the header looks like an empty item.
    if (right < client.right) {
        RECT rest{right, 0, client.right, client.bottom};
        FillSolidRect(dc, rest, GetSysColor(COLOR_BTNFACE));
        DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT);
    }
}

}  // namespace px::win::controls
