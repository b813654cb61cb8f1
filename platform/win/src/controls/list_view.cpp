/*
 * Keeps a report-style list of rows and draws it under a header child window that holds the
 * columns' widths, formats and headings. Column places are read back from the header when needed,
 * while columnSubItems_, kept in step with it, says which text each column shows. Changes that
 * affect the layout end in ScrollTo, which clamps the position, sets the scroll bars and repaints.
 * Mouse, keys and messages change the state of existing items through ChangeState, where the
 * parent can refuse. Notifications run the parent's code, which may alter the items, so several
 * methods check an index again after sending one.
 */
#include "list_view.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <numeric>
#include <utility>

#include "control_drawing.h"
#include "stable_sort.h"

namespace px::win::controls {

const StyleSupport ListView::kStyles{
    LVS_TYPEMASK, {LVS_REPORT}, LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER | LVS_NOSORTHEADER};

namespace {

constexpr int kItemPadding = 2;     // the first column's content from its left edge
constexpr int kStateIconSize = 16;  // the check box's cell
constexpr int kLabelPadding = 2;    // the first column's text from its label's edges
constexpr int kCellPadding = 6;     // the other columns' text from their edges, as in the header
constexpr int kWheelRows = 3;
constexpr int kScrollStep = 16;  // pixels per horizontal scroll line

// The sign bit of GetKeyState means the key is down, as of the message being handled.
bool KeyDown(UINT vk) { return GetKeyState(static_cast<int>(vk)) < 0; }

}  // namespace

bool ListView::OnCreate(const CREATESTRUCT& cs) {
    const DWORD style = Style();
    // The header is created even with LVS_NOCOLUMNHEADER, only not visible, because the columns'
    // widths and formats live in it.
    header_ = CreateWindowEx(0, WC_HEADER, L"",
                             WS_CHILD | HDS_HORZ | ((style & LVS_NOSORTHEADER) ? 0 : HDS_BUTTONS) |
                                 ((style & LVS_NOCOLUMNHEADER) ? 0 : WS_VISIBLE),
                             0, 0, cs.cx, 0, Hwnd(), 0, cs.hInstance, nullptr);
    if (!header_) return false;
    LayoutHeader();
    return true;
}

std::optional<LRESULT> ListView::OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case LVM_INSERTCOLUMN:
            return OnInsertColumn(static_cast<int>(wParam), reinterpret_cast<const LVCOLUMNW*>(lParam));
        case LVM_SETCOLUMN:
            return OnSetColumn(static_cast<int>(wParam), reinterpret_cast<const LVCOLUMNW*>(lParam));
        case LVM_GETCOLUMN:
            return OnGetColumn(static_cast<int>(wParam), reinterpret_cast<LVCOLUMNW*>(lParam));
        case LVM_DELETECOLUMN: return OnDeleteColumn(static_cast<int>(wParam));
        case LVM_GETCOLUMNWIDTH: {
            const auto columns = Columns();
            return wParam < columns.size() ? columns[wParam].width : 0;
        }
        case LVM_SETCOLUMNWIDTH: return OnSetColumnWidth(static_cast<int>(wParam), static_cast<int>(lParam));
        case LVM_GETHEADER: return header_;
        case LVM_INSERTITEM: return OnInsertItem(reinterpret_cast<const LVITEMW*>(lParam));
        case LVM_SETITEM: return OnSetItem(reinterpret_cast<const LVITEMW*>(lParam));
        case LVM_GETITEM: return OnGetItem(reinterpret_cast<LVITEMW*>(lParam));
        case LVM_SETITEMTEXT: return OnSetItemText(wParam, reinterpret_cast<const LVITEMW*>(lParam));
        case LVM_GETITEMTEXT: return OnGetItemText(wParam, reinterpret_cast<LVITEMW*>(lParam));
        case LVM_DELETEITEM: return OnDeleteItem(wParam);
        case LVM_DELETEALLITEMS: DeleteAll(); return TRUE;
        case LVM_GETITEMCOUNT: return static_cast<LRESULT>(items_.size());
        case LVM_SETITEMSTATE: {
            const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
            const int index = static_cast<int>(wParam);
            // Index -1 stands for all items and is the only invalid index let through.
            if (!item || (index != -1 && !ValidItem(wParam))) return FALSE;
            SetItemState(index, item->state, item->stateMask);
            return TRUE;
        }
        case LVM_GETITEMSTATE:
            // lParam is the mask of the state bits the caller asks for.
            return ValidItem(wParam) ? static_cast<LRESULT>(items_[wParam].state & lParam) : 0;
        case LVM_GETNEXTITEM: return OnGetNextItem(static_cast<int>(wParam), static_cast<UINT>(lParam));
        case LVM_GETSELECTEDCOUNT:
            return std::count_if(items_.begin(), items_.end(),
                                 [](const Item& i) { return i.state & LVIS_SELECTED; });
        case LVM_HITTEST: return OnHitTest(reinterpret_cast<LVHITTESTINFO*>(lParam), false);
        case LVM_SUBITEMHITTEST: return OnHitTest(reinterpret_cast<LVHITTESTINFO*>(lParam), true);
        case LVM_GETITEMRECT: return OnGetItemRect(wParam, reinterpret_cast<RECT*>(lParam));
        case LVM_ENSUREVISIBLE:
            if (!ValidItem(wParam)) return FALSE;
            EnsureVisible(static_cast<int>(wParam));
            return TRUE;
        case LVM_GETTOPINDEX: return top_;
        case LVM_GETCOUNTPERPAGE: return VisibleRows();
        case LVM_SETIMAGELIST:
            return OnSetImageList(static_cast<int>(wParam), static_cast<HIMAGELIST>(lParam));
        case LVM_GETIMAGELIST:
            return wParam == LVSIL_SMALL   ? smallImages_
                   : wParam == LVSIL_STATE ? stateImages_
                                           : normalImages_;
        case LVM_SETEXTENDEDLISTVIEWSTYLE:
            return OnSetExtendedStyle(static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
        case LVM_GETEXTENDEDLISTVIEWSTYLE: return exStyle_;
        case LVM_SORTITEMS:
            return OnSortItems(static_cast<LPARAM>(wParam), reinterpret_cast<PFNLVCOMPARE>(lParam));
        case WM_VSCROLL: OnScroll(SB_VERT, LOWORD(wParam)); return 0;
        case WM_HSCROLL: OnScroll(SB_HORZ, LOWORD(wParam)); return 0;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            // Only the list's own header is handled; notifications from other windows are left
            // unhandled here.
            if (header && header->hwndFrom == header_) return OnHeaderNotify(*header);
            return std::nullopt;
        }
        default: return std::nullopt;
    }
}

// ---- geometry -------------------------------------------------------------------------------

std::vector<ListView::Column> ListView::Columns() const {
    // Built anew from the header at each call, so a width the user has just dragged is seen at
    // once. Places include the scrolling: widths of 100 and 60 scrolled by 30 start at -30 and 70.
    // A column without an entry in columnSubItems_ shows the text of its own index.
    std::vector<Column> columns;
    const int count = static_cast<int>(SendMessage(header_, HDM_GETITEMCOUNT, 0, 0));
    int left = -scrollX_;
    for (int i = 0; i < count; ++i) {
        HDITEMW h;
        h.mask = HDI_WIDTH | HDI_FORMAT;
        SendMessage(header_, HDM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&h));
        Column c;
        c.left = left;
        c.width = h.cxy;
        c.format = h.fmt & HDF_JUSTIFYMASK;
        c.subItem =
            static_cast<size_t>(i) < columnSubItems_.size() ? columnSubItems_[static_cast<size_t>(i)] : i;
        columns.push_back(c);
        left += h.cxy;
    }
    return columns;
}

int ListView::TotalWidth() const {
    int total = 0;
    for (const Column& c : Columns()) total += c.width;
    return total;
}

int ListView::HeaderHeight() const {
    // A header that isn't visible takes no room, so rows then start at the top of the client area.
    if (!IsWindowVisible(header_)) return 0;
    RECT r;
    GetWindowRect(header_, &r);
    return r.bottom - r.top;
}

SIZE ListView::SmallImageSize() const {
    int cx = 0, cy = 0;
    if (smallImages_) ImageList_GetIconSize(smallImages_, &cx, &cy);
    return SIZE{cx, cy};
}

// The tallest of the text with two spare pixels, the small images and the check box cell, plus one
// pixel for a grid line. A font line of 13 gives 15, with check boxes 16, with grid lines as well
// 17.
int ListView::RowHeight() const {
    int height = FontLineHeight(Font()) + 2;
    height = std::max<int>(height, SmallImageSize().cy);
    if (HasCheckBoxes() || stateImages_) height = std::max(height, kStateIconSize);
    return height + ((exStyle_ & LVS_EX_GRIDLINES) ? 1 : 0);
}

// With a header of 20 and rows of 17, row 7 is at 54 when row 5 is on top. Rows scrolled off give
// places above the header's bottom edge.
int ListView::RowTop(int index) const { return HeaderHeight() + (index - top_) * RowHeight(); }

// Counts whole rows only: 180 pixels of room with rows of 17 give 10, though part of an eleventh
// shows. It can be 0 in a small window, so callers needing a page size raise it to 1.
int ListView::VisibleRows() const {
    return std::max(0, static_cast<int>(ClientRect().bottom - HeaderHeight()) / RowHeight());
}

ListView::RowParts ListView::PartsOf(const std::vector<Column>& columns) const {
    // The places follow from left to right, and a part that is absent has no width: without state
    // cells or images, all three are the same.
    RowParts parts;
    parts.stateLeft = (columns.empty() ? -scrollX_ : columns[0].left) + kItemPadding;
    parts.imageLeft = parts.stateLeft + ((HasCheckBoxes() || stateImages_) ? kStateIconSize : 0);
    parts.labelLeft = parts.imageLeft + (smallImages_ ? SmallImageSize().cx : 0);
    return parts;
}

void ListView::LayoutHeader() {
    RECT room = ClientRect();
    // Starting the room left of the client area moves the header with the rows and widens it by
    // the scrolled distance, so it still reaches the right edge.
    room.left -= scrollX_;
    WINDOWPOS pos;
    HDLAYOUT layout{&room, &pos};
    SendMessage(header_, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
    SetWindowPos(header_, pos.hwndInsertAfter, pos.x, pos.y, pos.cx, pos.cy, pos.flags | SWP_NOACTIVATE);
}

void ListView::OnSize(int, int) {
    // The header comes first, since its height decides how many rows ScrollTo can count as
    // visible.
    LayoutHeader();
    ScrollTo(top_, scrollX_);
}

void ListView::OnFontChanged() {
    // The header takes the new font before it is laid out, as its height may follow from it.
    // ScrollTo is then needed because the row height has changed too.
    SendMessage(header_, WM_SETFONT, static_cast<WPARAM>(Font()), FALSE);
    LayoutHeader();
    ScrollTo(top_, scrollX_);
}

// Often called with the present position, to clamp it again after items, columns or sizes have
// changed.
void ListView::ScrollTo(int top, int x) {
    ClampScroll(top, x);
    UpdateScrollBars();
    Invalidate();
}

void ListView::ClampScroll(int top, int x) {
    // The last page stays full: 50 items with 10 visible rows allow a top of 40 at most. The
    // horizontal limit works the same way in pixels.
    const int lastTop = std::max(0, static_cast<int>(items_.size()) - VisibleRows());
    top_ = std::clamp(top, 0, lastTop);
    const int lastX = std::max(0, TotalWidth() - static_cast<int>(ClientRect().right));
    x = std::clamp(x, 0, lastX);
    // The header needs laying out only when the horizontal position moves, and scrollX_ must be
    // stored first because LayoutHeader reads it.
    if (x != scrollX_) {
        scrollX_ = x;
        LayoutHeader();
    }
}

void ListView::UpdateScrollBars() {
    // Setting a bar can show or hide it and so resize the client area; OnSize then leads back here
    // through ScrollTo. The flag stops that recursion, and the loop below deals with the new size
    // itself.
    if (updatingBars_) return;
    updatingBars_ = true;
    // Showing one bar narrows the room for the other: settle in a few rounds.
    for (int round = 0; round < 3; ++round) {
        const RECT before = ClientRect();
        SCROLLINFO rows;
        rows.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        // The range ends at the last index, so a page of at least the item count makes the bar
        // unnecessary. An empty list gives a range of 0 with a page of 1, which also hides it.
        rows.nMax = std::max(0, static_cast<int>(items_.size()) - 1);
        rows.nPage = static_cast<UINT>(std::max(1, VisibleRows()));
        rows.nPos = top_;
        SetScrollInfo(Hwnd(), SB_VERT, &rows, TRUE);
        SCROLLINFO columns;
        columns.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        columns.nMax = std::max(0, TotalWidth() - 1);
        columns.nPage = static_cast<UINT>(std::max<LONG>(1, before.right));
        columns.nPos = scrollX_;
        SetScrollInfo(Hwnd(), SB_HORZ, &columns, TRUE);
        const RECT after = ClientRect();
        // An unchanged client area means both bars have settled. Otherwise the limits have moved,
        // so the position is clamped before the next round.
        if (EqualRect(&before, &after)) break;
        ClampScroll(top_, scrollX_);
    }
    updatingBars_ = false;
}

void ListView::OnScroll(int bar, WORD code) {
    const bool vertical = bar == SB_VERT;
    // Vertical positions count rows, horizontal ones pixels.
    const int line = vertical ? 1 : kScrollStep;
    const int page = vertical ? std::max(1, VisibleRows()) : std::max<int>(1, ClientRect().right);
    const int at = vertical ? top_ : scrollX_;
    int to = at;
    switch (code) {
        case SB_LINEUP: to = at - line; break;
        case SB_LINEDOWN: to = at + line; break;
        case SB_PAGEUP: to = at - page; break;
        case SB_PAGEDOWN: to = at + page; break;
        case SB_TOP: to = 0; break;
        // Far past any end; ClampScroll brings it back to the last valid position.
        case SB_BOTTOM: to = INT_MAX / 2; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO info;
            // The scroll message carries only 16 bits of the thumb's position, so the full value
            // is asked for.
            info.fMask = SIF_TRACKPOS;
            GetScrollInfo(Hwnd(), bar, &info);
            to = info.nTrackPos;
            break;
        }
        default: return;
    }
    if (vertical)
        ScrollTo(to, scrollX_);
    else
        ScrollTo(top_, to);
}

// Scrolls no further than needed: a row above becomes the top one, a row below the last whole one.
// With 10 visible rows from 0, index 12 makes row 3 the top.
void ListView::EnsureVisible(int index) {
    if (index < top_)
        ScrollTo(index, scrollX_);
    else if (index >= top_ + VisibleRows())
        ScrollTo(index - VisibleRows() + 1, scrollX_);
}

int ListView::HitTest(POINT pt, UINT* flags, int* column) const {
    const RECT client = ClientRect();
    *column = 0;
    *flags = 0;
    // Outside the client area the flags name the sides, and two can be set together, such as above
    // and to the left. No item is hit then.
    if (pt.y < 0) *flags |= LVHT_ABOVE;
    if (pt.y >= client.bottom) *flags |= LVHT_BELOW;
    if (pt.x < 0) *flags |= LVHT_TOLEFT;
    if (pt.x >= client.right) *flags |= LVHT_TORIGHT;
    if (*flags) return -1;
    *flags = LVHT_NOWHERE;
    const int rowsTop = HeaderHeight();
    if (pt.y < rowsTop) return -1;
    // Divides by the full row height, so the grid line's pixel belongs to the row above it.
    const int row = top_ + (pt.y - rowsTop) / RowHeight();
    if (row >= static_cast<int>(items_.size())) return -1;
    const auto columns = Columns();
    int at = -1;
    for (size_t c = 0; c < columns.size(); ++c)
        if (pt.x >= columns[c].left && pt.x < columns[c].Right()) at = static_cast<int>(c);
    // Right of the last column nothing is hit. With no columns at all the test goes on, as if in
    // the first column.
    if (at < 0 && !columns.empty()) return -1;
    if (at > 0) {
        *column = at;
        // The column was stored already, so a caller still learns it when the row itself doesn't
        // count as hit.
        if (!(exStyle_ & LVS_EX_FULLROWSELECT)) return -1;
        *flags = LVHT_ONITEMLABEL;
        return row;
    }
    // In the first column the state cell and the icon are tested by their own spans. What remains,
    // with the padding on the left and the space after the text, counts as the label.
    const RowParts parts = PartsOf(columns);
    if ((HasCheckBoxes() || stateImages_) && pt.x >= parts.stateLeft && pt.x < parts.imageLeft)
        *flags = LVHT_ONITEMSTATEICON;
    else if (smallImages_ && pt.x >= parts.imageLeft && pt.x < parts.labelLeft)
        *flags = LVHT_ONITEMICON;
    else
        *flags = LVHT_ONITEMLABEL;
    return row;
}

// ---- columns --------------------------------------------------------------------------------

LRESULT ListView::OnInsertColumn(int index, const LVCOLUMNW* column) {
    if (!column || index < 0) return -1;
    // An index past the end appends, and the index actually used is returned.
    index = std::min(index, static_cast<int>(columnSubItems_.size()));
    HDITEMW h;
    h.mask = HDI_FORMAT | HDI_WIDTH;
    // The first column is always left-aligned, whatever the caller asks; OnSetColumn keeps to this
    // by ignoring a format for index 0.
    h.fmt = (index == 0 ? HDF_LEFT : (column->fmt & LVCFMT_JUSTIFYMASK)) | HDF_STRING;
    h.cxy = (column->mask & LVCF_WIDTH) ? column->cx : 0;
    if ((column->mask & LVCF_TEXT) && column->pszText) {
        h.mask |= HDI_TEXT;
        h.pszText = column->pszText;
    }
    if (SendMessage(header_, HDM_INSERTITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&h)) < 0)
        return -1;
    // Done only after the header has accepted the column, so both stay the same length. Other
    // columns keep their sub-items: one put in front doesn't change which texts they show.
    columnSubItems_.insert(columnSubItems_.begin() + index,
                           (column->mask & LVCF_SUBITEM) ? column->iSubItem : index);
    ScrollTo(top_, scrollX_);
    return index;
}

LRESULT ListView::OnSetColumn(int index, const LVCOLUMNW* column) {
    if (!column || index < 0 || index >= static_cast<int>(columnSubItems_.size())) return FALSE;
    HDITEMW h;
    h.mask = HDI_FORMAT;
    // The present format is read first, so that changing the alignment keeps its other bits when
    // the format is written back.
    SendMessage(header_, HDM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&h));
    if ((column->mask & LVCF_FMT) && index > 0)
        h.fmt = (h.fmt & ~HDF_JUSTIFYMASK) | (column->fmt & LVCFMT_JUSTIFYMASK);
    if (column->mask & LVCF_WIDTH) {
        h.mask |= HDI_WIDTH;
        h.cxy = column->cx;
    }
    if (column->mask & LVCF_TEXT) {
        h.mask |= HDI_TEXT;
        h.pszText = column->pszText;
    }
    if (column->mask & LVCF_SUBITEM) columnSubItems_[static_cast<size_t>(index)] = column->iSubItem;
    SendMessage(header_, HDM_SETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&h));
    Invalidate();
    return TRUE;
}

LRESULT ListView::OnGetColumn(int index, LVCOLUMNW* column) const {
    if (!column || index < 0 || index >= static_cast<int>(columnSubItems_.size())) return FALSE;
    HDITEMW h;
    h.mask = HDI_FORMAT | HDI_WIDTH | ((column->mask & LVCF_TEXT) ? HDI_TEXT : 0);
    // The header writes the heading straight into the caller's buffer, within the length given
    // there.
    h.pszText = column->pszText;
    h.cchTextMax = column->cchTextMax;
    SendMessage(header_, HDM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&h));
    if (column->mask & LVCF_FMT) column->fmt = h.fmt & LVCFMT_JUSTIFYMASK;
    if (column->mask & LVCF_WIDTH) column->cx = h.cxy;
    if (column->mask & LVCF_SUBITEM) column->iSubItem = columnSubItems_[static_cast<size_t>(index)];
    return TRUE;
}

LRESULT ListView::OnDeleteColumn(int index) {
    if (index < 0 || index >= static_cast<int>(columnSubItems_.size())) return FALSE;
    SendMessage(header_, HDM_DELETEITEM, static_cast<WPARAM>(index), 0);
    // Only the column goes. The items keep their texts, and the other columns still show the
    // sub-items they had.
    columnSubItems_.erase(columnSubItems_.begin() + index);
    ScrollTo(top_, scrollX_);
    return TRUE;
}

LRESULT ListView::OnSetColumnWidth(int index, int width) {
    const auto columns = Columns();
    if (index < 0 || index >= static_cast<int>(columns.size())) return FALSE;
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
        const bool useHeader = width == LVSCW_AUTOSIZE_USEHEADER;
        const Column& column = columns[static_cast<size_t>(index)];
        const RowParts parts = PartsOf(columns);
        // The room needed besides the text: 12 pixels in later columns; in the first, the padding,
        // the state cell, the image and the label's edges, so 2 + 16 + 16 + 4 = 38 with check
        // boxes and 16-pixel images.
        const int lead = index == 0 ? parts.labelLeft - column.left + 2 * kLabelPadding : 2 * kCellPadding;
        int widest = 0;
        // Measures the text of every item in this column, so the cost grows with the list. Items
        // without a text there are passed over.
        for (const Item& item : items_)
            if (static_cast<size_t>(column.subItem) < item.texts.size())
                widest = std::max(widest, TextWidth(Font(), item.texts[static_cast<size_t>(column.subItem)]));
        width = widest + lead;
        // This variant also makes the heading fit, and stretches the last column to the right edge
        // of the client area.
        if (useHeader) {
            wchar_t heading[256] = {};
            HDITEMW h;
            h.mask = HDI_TEXT;
            h.pszText = heading;
            h.cchTextMax = 256;
            SendMessage(header_, HDM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&h));
            width = std::max(width, TextWidth(Font(), heading) + 2 * kCellPadding);
            if (index + 1 == static_cast<int>(columns.size()))
                width =
                    std::max<int>(width, ClientRect().right - column.left);  // the last one fills the rest
        }
    }
    HDITEMW h;
    h.mask = HDI_WIDTH;
    // Other negative widths become 0. The new layout follows when the header reports
    // HDN_ITEMCHANGED.
    h.cxy = std::max(0, width);
    SendMessage(header_, HDM_SETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&h));
    return TRUE;
}

// ---- items ----------------------------------------------------------------------------------

LRESULT ListView::OnInsertItem(const LVITEMW* item) {
    if (!item || item->iSubItem != 0 || item->iItem < 0) return -1;
    // An index past the end appends; the result tells the caller where the item went.
    const int index = std::min(item->iItem, static_cast<int>(items_.size()));
    Item added;
    added.texts.resize(1);
    if ((item->mask & LVIF_TEXT) && item->pszText) added.texts[0] = item->pszText;
    if (item->mask & LVIF_IMAGE) added.image = item->iImage;
    if (item->mask & LVIF_PARAM) added.lParam = item->lParam;
    if (item->mask & LVIF_STATE) added.state = item->state & item->stateMask;
    // State image 1 is the empty box and 2 the ticked one, so a new item without a state image
    // starts unticked.
    if (HasCheckBoxes() && !(added.state & LVIS_STATEIMAGEMASK)) added.state |= INDEXTOSTATEIMAGEMASK(1);
    // Keeps the focus on one item at most. The item that loses it here is changed directly,
    // without state notifications.
    if (added.state & LVIS_FOCUSED)
        for (Item& other : items_) other.state &= ~LVIS_FOCUSED;
    items_.insert(items_.begin() + index, std::move(added));
    // The anchor follows its item: with the anchor at 3, an insertion at 1 moves it to 4.
    if (anchor_ >= index) ++anchor_;
    NMLISTVIEW n;
    n.iItem = index;
    n.lParam = items_[static_cast<size_t>(index)].lParam;
    Notify(LVN_INSERTITEM, n.hdr);
    ScrollTo(top_, scrollX_);
    return index;
}

LRESULT ListView::OnSetItem(const LVITEMW* item) {
    if (!item || !ValidItem(static_cast<WPARAM>(item->iItem)) || item->iSubItem < 0) return FALSE;
    Item& target = items_[static_cast<size_t>(item->iItem)];
    if (item->mask & LVIF_TEXT) {
        // Texts grow only as far as the highest sub-item set; setting sub-item 3 on an item with
        // one text leaves empty strings at 1 and 2.
        if (target.texts.size() <= static_cast<size_t>(item->iSubItem))
            target.texts.resize(item->iSubItem + 1);
        target.texts[static_cast<size_t>(item->iSubItem)] = item->pszText ? item->pszText : L"";
    }
    // Image, data and state belong to the item as a whole, so they are ignored for other
    // sub-items.
    if (item->iSubItem == 0) {
        if (item->mask & LVIF_IMAGE) target.image = item->iImage;
        if (item->mask & LVIF_PARAM) target.lParam = item->lParam;
        // Must stay the last use of the item: this notifies the parent, which may change items_
        // and leave target dangling.
        if (item->mask & LVIF_STATE) SetItemState(item->iItem, item->state, item->stateMask);
    }
    Invalidate();
    return TRUE;
}

LRESULT ListView::OnGetItem(LVITEMW* item) const {
    if (!item || !ValidItem(static_cast<WPARAM>(item->iItem)) || item->iSubItem < 0) return FALSE;
    const Item& source = items_[static_cast<size_t>(item->iItem)];
    if ((item->mask & LVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        const std::wstring empty;
        const std::wstring& text =
            static_cast<size_t>(item->iSubItem) < source.texts.size() ? source.texts[item->iSubItem] : empty;
        // One place is kept for the terminator: a buffer of 5 takes at most 4 characters, and
        // longer text is cut. A sub-item never set reads as empty.
        const size_t n = std::min(text.size(), static_cast<size_t>(item->cchTextMax) - 1);
        text.copy(item->pszText, n);
        item->pszText[n] = 0;
    }
    if (item->mask & LVIF_IMAGE) item->iImage = source.image;
    if (item->mask & LVIF_PARAM) item->lParam = source.lParam;
    if (item->mask & LVIF_STATE) item->state = source.state & item->stateMask;
    return TRUE;
}

LRESULT ListView::OnSetItemText(WPARAM index, const LVITEMW* item) {
    if (!item || !ValidItem(index) || item->iSubItem < 0) return FALSE;
    // Works on a copy with only LVIF_TEXT set, so other mask bits in the caller's structure have
    // no effect. The index comes from the message and not from the structure.
    LVITEMW text = *item;
    text.mask = LVIF_TEXT;
    text.iItem = static_cast<int>(index);
    return OnSetItem(&text);
}

LRESULT ListView::OnGetItemText(WPARAM index, LVITEMW* item) const {
    if (!item || !ValidItem(index) || item->iSubItem < 0 || !item->pszText || item->cchTextMax <= 0) return 0;
    LVITEMW text = *item;
    text.mask = LVIF_TEXT;
    text.iItem = static_cast<int>(index);
    OnGetItem(&text);
    // The length is that of the text copied, so it is shorter than the item's own when the buffer
    // was too small.
    return static_cast<LRESULT>(std::wcslen(text.pszText));
}

LRESULT ListView::OnDeleteItem(WPARAM index) {
    if (!ValidItem(index)) return FALSE;
    NMLISTVIEW n;
    n.iItem = static_cast<int>(index);
    n.lParam = items_[index].lParam;
    // Sent while the item still exists, so the parent can release what lParam refers to. The index
    // is checked again afterwards, as the parent may have removed items meanwhile.
    Notify(LVN_DELETEITEM, n.hdr);
    if (!ValidItem(index)) return FALSE;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    // The anchor is dropped with its own item and moves down with a later one: deleting item 1
    // turns an anchor of 3 into 2.
    if (anchor_ == static_cast<int>(index))
        anchor_ = -1;
    else if (anchor_ > static_cast<int>(index))
        --anchor_;
    ScrollTo(top_, scrollX_);
    return TRUE;
}

void ListView::DeleteAll() {
    if (items_.empty()) return;
    NMLISTVIEW all;
    all.iItem = -1;
    // A non-zero answer to LVN_DELETEALLITEMS spares the notifications of each item.
    if (!Notify(LVN_DELETEALLITEMS, all.hdr)) {
        // The items stay in place during the notifications, and the size is read again at each
        // step in case the parent changes it.
        for (size_t i = 0; i < items_.size(); ++i) {
            NMLISTVIEW n;
            n.iItem = static_cast<int>(i);
            n.lParam = items_[i].lParam;
            Notify(LVN_DELETEITEM, n.hdr);
        }
    }
    items_.clear();
    anchor_ = -1;
    if (!destroying_) ScrollTo(0, scrollX_);
}

LRESULT ListView::OnGetNextItem(int start, UINT flags) const {
    // The search begins after start, so -1 covers the whole list, and passing back each result
    // walks through the matches. When both flags are given an item must satisfy both; with
    // neither, the next item is returned.
    if (start < -1 || start >= static_cast<int>(items_.size())) return -1;
    for (size_t i = static_cast<size_t>(start + 1); i < items_.size(); ++i) {
        const UINT state = items_[i].state;
        if ((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED)) continue;
        if ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED)) continue;
        return static_cast<LRESULT>(i);
    }
    return -1;
}

LRESULT ListView::OnHitTest(LVHITTESTINFO* info, bool subItem) const {
    if (!info) return -1;
    int column = 0;
    info->iItem = HitTest(info->pt, &info->flags, &column);
    // The column is kept also where no item counts as hit inside the client area, as in a later
    // column without full-row selection. Outside it the column is 0.
    if (subItem) info->iSubItem = info->iItem >= 0 || (info->flags & LVHT_NOWHERE) ? column : 0;
    return info->iItem;
}

LRESULT ListView::OnGetItemRect(WPARAM index, RECT* rect) const {
    if (!ValidItem(index) || !rect) return FALSE;
    const auto columns = Columns();
    const RowParts parts = PartsOf(columns);
    const int top = RowTop(static_cast<int>(index)), bottom = top + RowHeight();
    const int left = columns.empty() ? -scrollX_ : columns[0].left;
    const int firstRight = columns.empty() ? left : columns[0].Right();
    // On entry the left member holds the code of the part wanted; it is read here before the
    // rectangle overwrites it.
    switch (rect->left) {
        case LVIR_ICON: *rect = RECT{parts.imageLeft, top, parts.labelLeft, bottom}; break;
        case LVIR_LABEL: *rect = RECT{parts.labelLeft, top, firstRight, bottom}; break;
        case LVIR_SELECTBOUNDS:
            *rect = RECT{parts.labelLeft, top,
                         (exStyle_ & LVS_EX_FULLROWSELECT) ? left + TotalWidth() : firstRight, bottom};
            break;
        default: *rect = RECT{left, top, left + TotalWidth(), bottom}; break;
    }
    return TRUE;
}

LRESULT ListView::OnSetImageList(int which, HIMAGELIST list) {
    HIMAGELIST* slot = which == LVSIL_SMALL   ? &smallImages_
                       : which == LVSIL_STATE ? &stateImages_
                                              : &normalImages_;
    // The old list is handed back and not destroyed here. The layout is redone because image sizes
    // enter into the row height.
    const HIMAGELIST previous = std::exchange(*slot, list);
    ScrollTo(top_, scrollX_);
    return previous;
}

LRESULT ListView::OnSetExtendedStyle(DWORD mask, DWORD style) {
    const DWORD previous = exStyle_;
    // A mask of 0 means that all the bits are replaced.
    if (mask == 0) mask = ~DWORD{0};
    exStyle_ = (exStyle_ & ~mask) | (style & mask);
    const bool checkBoxes = HasCheckBoxes();
    // Only switching the check boxes touches the items: turning them on gives an unticked box to
    // items without a state image, turning them off clears the state image of each item. No
    // notifications are sent for this.
    if (checkBoxes != ((previous & LVS_EX_CHECKBOXES) != 0))
        for (Item& item : items_) {
            if (checkBoxes && !(item.state & LVIS_STATEIMAGEMASK)) item.state |= INDEXTOSTATEIMAGEMASK(1);
            if (!checkBoxes) item.state &= ~LVIS_STATEIMAGEMASK;
        }
    ScrollTo(top_, scrollX_);
    return previous;
}

LRESULT ListView::OnSortItems(LPARAM sortParam, PFNLVCOMPARE compare) {
    if (!compare) return FALSE;
    // The comparison sees only a copy of the item data: it cannot disturb the items.
    std::vector<LPARAM> data;
    for (const Item& item : items_) data.push_back(item.lParam);
    // Answering true for equal items lets them keep their order. The result lists old indexes by
    // new place: {2, 0, 1} puts old item 2 first.
    const std::vector<size_t> order = StableOrder(
        data.size(), [&](size_t a, size_t b) { return compare(data[a], data[b], sortParam) <= 0; });
    // The comparison is the caller's code and may have added or removed items; the order would no
    // longer fit, so nothing is moved.
    if (items_.size() != data.size()) return FALSE;
    std::vector<Item> sorted;
    sorted.reserve(order.size());
    int anchor = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        // The anchor stays with its item: in the order {2, 0, 1} an anchor of 0 becomes 1.
        // Selection and focus move along inside the items.
        if (static_cast<int>(order[i]) == anchor_) anchor = static_cast<int>(i);
        sorted.push_back(std::move(items_[order[i]]));
    }
    items_ = std::move(sorted);
    anchor_ = anchor;
    Invalidate();
    return TRUE;
}

LRESULT ListView::OnHeaderNotify(const NMHDR& header) {
    if (header.code == HDN_ITEMCHANGED) {
        // A changed width alters the total width, so the horizontal limit and bar are worked out
        // again.
        ScrollTo(top_, scrollX_);
    } else if (header.code == HDN_ITEMCLICK) {
        NMLISTVIEW n;
        n.iItem = -1;
        n.iSubItem = reinterpret_cast<const NMHEADERW&>(header).iItem;
        Notify(LVN_COLUMNCLICK, n.hdr);
    }
    return 0;
}

// ---- state ----------------------------------------------------------------------------------

bool ListView::ChangeState(int index, UINT state, UINT mask) {
    // Gives true when the item ends with the wanted bits, also if it had them already, and false
    // for a bad index or a refusal.
    if (!ValidItem(static_cast<WPARAM>(index))) return false;
    const Item& item = items_[static_cast<size_t>(index)];
    // Only bits in the mask change: a selected item given the focus with a mask of LVIS_FOCUSED
    // stays selected.
    const UINT before = item.state, after = (before & ~mask) | (state & mask);
    if (after == before) return true;
    NMLISTVIEW n;
    n.iItem = index;
    n.uChanged = LVIF_STATE;
    n.uOldState = before;
    n.uNewState = after;
    n.lParam = item.lParam;
    // A non-zero answer refuses the change. The index is checked again next because the parent may
    // have deleted items while answering, and the old reference isn't used after this point.
    if (Notify(LVN_ITEMCHANGING, n.hdr)) return false;
    if (!ValidItem(static_cast<WPARAM>(index))) return false;
    items_[static_cast<size_t>(index)].state = after;
    Invalidate();
    NMLISTVIEW changed = n;
    Notify(LVN_ITEMCHANGED, changed.hdr);
    return true;
}

void ListView::SetItemState(int index, UINT state, UINT mask) {
    if (index == -1) {
        // The focus bit is taken out of the mask, since at most one item may have it.
        for (size_t i = 0; i < items_.size(); ++i)
            ChangeState(static_cast<int>(i), state, mask & ~LVIS_FOCUSED);
        return;
    }
    // One focused item; one selected item in a single-selection list.
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED)) {
        // The old holder gives up the focus before the new one gets it, so the parent hears of the
        // loss first.
        const int focused = Focused();
        if (focused >= 0 && focused != index) ChangeState(focused, 0, LVIS_FOCUSED);
    }
    if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && !MultiSelect())
        for (size_t i = 0; i < items_.size(); ++i)
            if (static_cast<int>(i) != index) ChangeState(static_cast<int>(i), 0, LVIS_SELECTED);
    ChangeState(index, state, mask);
}

int ListView::Focused() const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].state & LVIS_FOCUSED) return static_cast<int>(i);
    return -1;
}

bool ListView::Checked(int index) const {
    // The state image index is in bits 12 to 15; 0x2000 gives 2, the ticked box. The index must be
    // valid, as it isn't checked here.
    return ((items_[static_cast<size_t>(index)].state & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

void ListView::SetChecked(int index, bool checked) {
    ChangeState(index, INDEXTOSTATEIMAGEMASK(checked ? 2 : 1), LVIS_STATEIMAGEMASK);
}

// An index of -1 only clears the selection, leaving the focus and the anchor where they were.
// Otherwise the item also becomes the anchor for a later Shift selection.
void ListView::SelectOnly(int index) {
    for (size_t i = 0; i < items_.size(); ++i)
        if (static_cast<int>(i) != index) ChangeState(static_cast<int>(i), 0, LVIS_SELECTED);
    if (index < 0) return;
    SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    anchor_ = index;
}

void ListView::SelectRange(int from, int to, bool keepOthers) {
    // The ends may come in either order: from 5 to 2 selects 2, 3, 4 and 5. Neither the anchor nor
    // the focus moves here.
    const int low = std::min(from, to), high = std::max(from, to);
    for (size_t i = 0; i < items_.size(); ++i) {
        const int at = static_cast<int>(i);
        const bool inRange = at >= low && at <= high;
        if (inRange || !keepOthers) ChangeState(at, inRange ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
}

void ListView::MoveFocus(int index, bool shift, bool ctrl) {
    // Needs at least one item, or the upper limit would lie below the lower; OnKeyDown returns
    // early for an empty list. Callers may pass an index beyond either end.
    index = std::clamp(index, 0, static_cast<int>(items_.size()) - 1);
    if (shift && MultiSelect()) {
        // A missing anchor is taken from the focused item before the focus moves. It then stays
        // put, so repeated Shift moves grow or shrink the same range.
        if (anchor_ < 0) anchor_ = std::max(0, Focused());
        SelectRange(anchor_, index, ctrl);
        SetItemState(index, LVIS_FOCUSED, LVIS_FOCUSED);
    } else if (ctrl && MultiSelect()) {
        SetItemState(index, LVIS_FOCUSED, LVIS_FOCUSED);
    } else {
        SelectOnly(index);
    }
    EnsureVisible(index);
}

// ---- mouse and keys -------------------------------------------------------------------------

UINT ListView::KeyFlags(WPARAM keys) const {
    // Mouse messages carry Ctrl and Shift but not Alt, so Alt is read from the keyboard.
    return ((keys & MK_CONTROL) ? LVKF_CONTROL : 0) | ((keys & MK_SHIFT) ? LVKF_SHIFT : 0) |
           (KeyDown(VK_MENU) ? LVKF_ALT : 0);
}

// Reports what was recorded when the button went down, not where it was released.
void ListView::SendClick(UINT code, const Press& press) {
    NMITEMACTIVATE activate;
    activate.iItem = press.item;
    activate.iSubItem = press.subItem;
    activate.ptAction = press.point;
    activate.uKeyFlags = press.keyFlags;
    Notify(code, activate.hdr);
}

void ListView::OnLButtonDown(POINT pt, WPARAM keys) {
    SetFocus(Hwnd());
    UINT flags = 0;
    int column = 0;
    const int index = HitTest(pt, &flags, &column);
    const bool ctrl = (keys & MK_CONTROL) != 0, shift = (keys & MK_SHIFT) != 0;
    // A click on the box turns it and leaves selection, focus and anchor alone.
    if (index >= 0 && (flags & LVHT_ONITEMSTATEICON) && HasCheckBoxes()) {
        SetChecked(index, !Checked(index));
    } else if (index >= 0 && MultiSelect() && shift) {
        // Without an earlier anchor the range starts and ends at the clicked item. Ctrl held as
        // well keeps what is selected outside the range.
        if (anchor_ < 0) anchor_ = index;
        SelectRange(anchor_, index, ctrl);
        SetItemState(index, LVIS_FOCUSED, LVIS_FOCUSED);
    } else if (index >= 0 && MultiSelect() && ctrl) {
        // Ctrl turns this item's selection over without touching the others, and moves the focus
        // and the anchor to it.
        const bool selected = (items_[static_cast<size_t>(index)].state & LVIS_SELECTED) != 0;
        SetItemState(index, (selected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        anchor_ = index;
    } else if (index >= 0) {
        SelectOnly(index);
    } else if (!ctrl) {
        // A click beside the items clears the selection, unless Ctrl is held.
        SelectOnly(-1);
    }
    pressed_ = Press{true, false, index, column, pt, KeyFlags(keys)};
    // The notifications above may have led the parent to destroy the window. The capture brings
    // the release here even when it happens outside.
    if (IsWindow(Hwnd())) SetCapture(Hwnd());
}

void ListView::OnLButtonDblClk(POINT pt, WPARAM keys) {
    OnLButtonDown(pt, keys);
    // The press is taken out before the parent is told, so a nested message finds no press
    // pending.
    const Press press = std::exchange(pressed_, Press{});  // no NM_CLICK at its release
    if (GetCapture() == Hwnd()) ReleaseCapture();
    SendClick(NM_DBLCLK, press);
}

void ListView::OnLButtonUp(POINT, WPARAM) {
    if (!pressed_.active || pressed_.right) return;
    const Press press = std::exchange(pressed_, Press{});
    if (GetCapture() == Hwnd()) ReleaseCapture();
    SendClick(NM_CLICK, press);
}

void ListView::OnRButtonDown(POINT pt, WPARAM keys) {
    SetFocus(Hwnd());
    UINT flags = 0;
    int column = 0;
    const int index = HitTest(pt, &flags, &column);
    // A right click on an item already selected keeps the whole selection and only moves the
    // focus; on another item it selects that one alone.
    if (index < 0)
        SelectOnly(-1);
    else if (!(items_[static_cast<size_t>(index)].state & LVIS_SELECTED))
        SelectOnly(index);
    else
        SetItemState(index, LVIS_FOCUSED, LVIS_FOCUSED);
    pressed_ = Press{true, true, index, column, pt, KeyFlags(keys)};
    if (IsWindow(Hwnd())) SetCapture(Hwnd());
}

void ListView::OnRButtonUp(POINT, WPARAM) {
    if (!pressed_.active || !pressed_.right) return;
    const Press press = std::exchange(pressed_, Press{});
    if (GetCapture() == Hwnd()) ReleaseCapture();
    SendClick(NM_RCLICK, press);
}

bool ListView::OnMouseWheel(int delta, WPARAM) {
    // One notch of 120 gives 120 * 3 / 120 = 3 rows, and a positive delta scrolls up. ScrollTo
    // keeps the result within the list.
    ScrollTo(top_ - delta * kWheelRows / WHEEL_DELTA, scrollX_);
    return true;
}

void ListView::OnKeyDown(UINT vk) {
    NMLVKEYDOWN key;
    key.wVKey = static_cast<WORD>(vk);
    Notify(LVN_KEYDOWN, key.hdr);
    // The parent hears of the key first and may have destroyed the window or emptied the list, so
    // both are checked before the key is acted on.
    if (!IsWindow(Hwnd()) || items_.empty()) return;
    const bool ctrl = KeyDown(VK_CONTROL), shift = KeyDown(VK_SHIFT);
    // A page is one row less than fits, so one row stays in view: with 10 visible rows, Page Down
    // from 3 goes to 12.
    const int focused = Focused(), page = std::max(1, VisibleRows() - 1);
    const int last = static_cast<int>(items_.size()) - 1;
    switch (vk) {
        // With nothing focused, Up and Down both begin at the first item. Up from item 0 asks for
        // -1, which MoveFocus clamps.
        case VK_UP: MoveFocus(focused < 0 ? 0 : focused - 1, shift, ctrl); break;
        case VK_DOWN: MoveFocus(focused < 0 ? 0 : focused + 1, shift, ctrl); break;
        case VK_HOME: MoveFocus(0, shift, ctrl); break;
        case VK_END: MoveFocus(last, shift, ctrl); break;
        case VK_PRIOR: MoveFocus(std::max(0, focused) - page, shift, ctrl); break;
        case VK_NEXT: MoveFocus(std::max(0, focused) + page, shift, ctrl); break;
        case VK_SPACE: {
            if (focused < 0) break;
            if (HasCheckBoxes()) {
                // The focused item's box turns, and every selected one follows it.
                const bool checked = !Checked(focused);
                SetChecked(focused, checked);
                // The others take the focused item's new setting and don't turn over on their own,
                // so a mixed selection ends up alike.
                for (size_t i = 0; i < items_.size(); ++i)
                    if (static_cast<int>(i) != focused && (items_[i].state & LVIS_SELECTED))
                        SetChecked(static_cast<int>(i), checked);
            } else if (ctrl && MultiSelect()) {
                const bool selected = (items_[static_cast<size_t>(focused)].state & LVIS_SELECTED) != 0;
                ChangeState(focused, selected ? 0 : LVIS_SELECTED, LVIS_SELECTED);
            } else {
                SetItemState(focused, LVIS_SELECTED, LVIS_SELECTED);
            }
            break;
        }
        case 'A':
            // Index -1 selects each item and leaves the focus where it is.
            if (ctrl && MultiSelect()) SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
            break;
        default: break;
    }
}

void ListView::OnSetFocus() {
    NMHDR header;
    Notify(NM_SETFOCUS, header);
    // The highlight's colour and the focus rectangle depend on the focus, so the rows must be
    // painted again.
    Invalidate();
}

void ListView::OnKillFocus() {
    NMHDR header;
    Notify(NM_KILLFOCUS, header);
    Invalidate();
}

// ---- painting -------------------------------------------------------------------------------

void ListView::OnPaint(HDC dc) {
    const RECT client = ClientRect();
    FillSolidRect(dc, client, GetSysColor(COLOR_WINDOW));
    const int rowsTop = HeaderHeight(), rowHeight = RowHeight();
    // Keeps rows and grid lines out of the header's strip.
    IntersectClipRect(dc, 0, rowsTop, client.right, client.bottom);
    const auto columns = Columns();
    SetBkMode(dc, TRANSPARENT);
    // Starts at the top row and stops at the first one wholly below the window, so a partly
    // visible last row is painted too.
    for (int i = top_; i < static_cast<int>(items_.size()); ++i) {
        const int top = RowTop(i);
        if (top >= client.bottom) break;
        PaintRow(dc, columns, i, top);
    }
    if (!(exStyle_ & LVS_EX_GRIDLINES)) return;
    const COLORREF grid = GetSysColor(COLOR_BTNFACE);
    // Each line takes the last pixel of its row, which PaintRow leaves free: a header of 20 and
    // rows of 17 give lines at 36, 53 and so on. They go on below the last item to the window's
    // bottom.
    for (int y = rowsTop + rowHeight - 1; y < client.bottom; y += rowHeight)
        DrawLine(dc, 0, y, client.right, y, grid);
    for (const Column& c : columns) DrawLine(dc, c.Right() - 1, rowsTop, c.Right() - 1, client.bottom, grid);
}

void ListView::PaintRow(HDC dc, const std::vector<Column>& columns, int index, int top) {
    const Item& item = items_[static_cast<size_t>(index)];
    const bool gridLines = (exStyle_ & LVS_EX_GRIDLINES) != 0,
               fullRow = (exStyle_ & LVS_EX_FULLROWSELECT) != 0;
    const int height = RowHeight() - (gridLines ? 1 : 0), bottom = top + height;
    const RowParts parts = PartsOf(columns);
    const bool hasFocus = GetFocus() == Hwnd();
    // Without the focus a selection shows only with LVS_SHOWSELALWAYS, and then in the button face
    // colour.
    const bool selected = (item.state & LVIS_SELECTED) && (hasFocus || (Style() & LVS_SHOWSELALWAYS));
    const int firstRight = columns.empty() ? parts.labelLeft : columns[0].Right();

    // The highlight: the whole row after the icons, or the first column's text.
    RECT area{parts.labelLeft, top, fullRow && !columns.empty() ? columns.back().Right() : firstRight,
              bottom};
    // Without full-row selection the highlight ends with the text and its padding, but not beyond
    // the first column.
    if (!fullRow && !item.texts.empty())
        area.right =
            std::min<int>(firstRight, parts.labelLeft + TextWidth(Font(), item.texts[0]) + 2 * kLabelPadding);
    if (selected) FillSolidRect(dc, area, GetSysColor(hasFocus ? COLOR_HIGHLIGHT : COLOR_BTNFACE));

    const int stateIndex = static_cast<int>((item.state & LVIS_STATEIMAGEMASK) >> 12);
    if (stateImages_ && stateIndex > 0) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(stateImages_, &cx, &cy);
        // State image numbers start at 1, as 0 means none, so state 1 draws image 0. A state image
        // list takes the place of the drawn check boxes.
        ImageList_Draw(stateImages_, stateIndex - 1, dc, parts.stateLeft, top + (height - cy) / 2,
                       ILD_NORMAL);
    } else if (HasCheckBoxes()) {
        DrawCheckBoxMark(dc, parts.stateLeft + (kStateIconSize - kCheckBoxSize) / 2,
                         top + (height - kCheckBoxSize) / 2, stateIndex == 2, false);
    }
    if (smallImages_ && item.image >= 0)
        ImageList_Draw(smallImages_, item.image, dc, parts.imageLeft,
                       top + (height - SmallImageSize().cy) / 2, ILD_NORMAL);

    for (size_t c = 0; c < columns.size(); ++c) {
        const Column& column = columns[c];
        const size_t sub = static_cast<size_t>(column.subItem);
        // The text is found by the column's sub-item, not its position. Items may have fewer texts
        // than there are columns.
        if (sub >= item.texts.size() || item.texts[sub].empty()) continue;
        RECT cell = c == 0
                        ? RECT{parts.labelLeft + kLabelPadding, top, column.Right() - kLabelPadding, bottom}
                        : RECT{column.left + kCellPadding, top, column.Right() - kCellPadding, bottom};
        // A column narrower than its padding leaves no room for text.
        if (cell.right <= cell.left) continue;
        const bool highlighted = selected && (c == 0 || fullRow);
        // The highlight's text colour goes only with the highlight's own background; a selection
        // shown without the focus keeps the normal text colour.
        SetTextColor(dc, GetSysColor(highlighted && hasFocus ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
        if (c > 0)
            format |= column.format == LVCFMT_CENTER  ? DT_CENTER
                      : column.format == LVCFMT_RIGHT ? DT_RIGHT
                                                      : 0;
        DrawText(dc, item.texts[sub].c_str(), static_cast<int>(item.texts[sub].size()), &cell, format);
    }
    // Drawn last and around the same area as the highlight, so it lies over the finished row; a
    // focused item needn't be selected.
    if (hasFocus && (item.state & LVIS_FOCUSED)) DrawFocusRect(dc, &area);
}

}  // namespace px::win::controls
