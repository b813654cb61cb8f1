/*
 * Keeps a tree of items, shows its expanded part as rows of equal height, and reports changes to
 * the parent window. nodes_ owns the nodes by id, while each node's kids vector holds borrowed
 * pointers in display order. Changes to the structure clear rowsValid_ and post one layout
 * message; Rows rebuilds the flat row list when it is next needed. Painting, hit testing and label
 * editing share the geometry of PartsOf and ItemHeight, with top_ as the first row on screen.
 * Notifications run the parent's code in the middle of an operation, and that code may change the
 * tree.
 */
#include "tree_view.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <utility>

#include "control_drawing.h"
#include "cstring.h"
#include "stable_sort.h"
#include "tooltip.h"

namespace px::win::controls {

const StyleSupport TreeView::kStyles{0,
                                     {},
                                     TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS |
                                         TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS | TVS_NOTOOLTIPS |
                                         TVS_CHECKBOXES | TVS_FULLROWSELECT | TVS_NOSCROLL | TVS_TRACKSELECT};

namespace {

constexpr int kButtonSize = 9;    // the +/- box
constexpr int kStateCell = 16;    // the check box's cell
constexpr int kImageGap = 3;      // between the image and the label
constexpr int kLabelPadding = 2;  // text from the label's edges
constexpr int kWheelRows = 3;
constexpr int kInsertMarkHeight = 2;
constexpr UINT_PTR kEditTimer = 0x2A;
// Sent to itself once the queue runs through after changes: rows, scroll bar.
constexpr UINT kLayoutMessage = TV_FIRST + 0xF0;

// The state image's index sits in bits 12 to 15: a state of 0x2020 gives 2. Index 0 means no state
// image.
UINT StateImageOf(UINT state) { return (state & TVIS_STATEIMAGEMASK) >> 12; }

// The hot item's label is drawn as a link: the DC's font, underlined.
HFONT UnderlinedFont(HDC dc) {
    LOGFONTW font{};
    GetObject(GetCurrentObject(dc, OBJ_FONT), sizeof font, &font);
    font.lfUnderline = TRUE;
    return CreateFontIndirect(&font);
}

}  // namespace

// ---- creation and messages ----------------------------------------------------------------

bool TreeView::OnCreate(const CREATESTRUCT&) {
    if (!(Style() & TVS_NOTOOLTIPS)) {
        // Labels cut by the right edge show whole in a tip while the mouse is over them.
        tooltip_ = CreateOwnTooltip(Hwnd());
        ownTooltip_ = tooltip_ != 0;
    }
    return true;
}

void TreeView::OnDestroy() {
    // Set first, so that EndEdit neither moves the focus back here nor sends TVN_ENDLABELEDIT from
    // a window that is going away.
    destroying_ = true;
    EndEdit(true);
    // Owners free what their items' data points to on TVN_DELETEITEM.
    while (!root_.kids.empty()) DeleteNode(root_.kids.back());
    // A tip set with TVM_SETTOOLTIPS belongs to the caller and stays. The tree's own tip may
    // already be gone by now, hence the IsWindow test.
    if (ownTooltip_ && IsWindow(tooltip_)) DestroyWindow(tooltip_);
}

std::optional<LRESULT> TreeView::OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case TVM_INSERTITEM: return OnInsertItem(reinterpret_cast<const TVINSERTSTRUCTW*>(lParam));
        case TVM_DELETEITEM: return OnDeleteItem(reinterpret_cast<HTREEITEM>(lParam));
        case TVM_EXPAND: {
            Node* node = Find(reinterpret_cast<HTREEITEM>(lParam));
            return node && Expand(node, static_cast<UINT>(wParam)) ? TRUE : FALSE;
        }
        case TVM_GETITEMRECT: return OnGetItemRect(wParam != 0, reinterpret_cast<RECT*>(lParam));
        case TVM_GETCOUNT: return static_cast<LRESULT>(nodes_.size());
        case TVM_GETINDENT: return indent_;
        case TVM_SETINDENT:
            // The least indent is 13, so the 9 pixel button box keeps room in its column; a
            // request for 5 gives 13.
            indent_ = std::max(static_cast<int>(wParam), kButtonSize + 4);
            Invalidate();
            return 0;
        case TVM_GETIMAGELIST: return wParam == TVSIL_STATE ? stateImages_ : normalImages_;
        case TVM_SETIMAGELIST: {
            HIMAGELIST& slot = wParam == TVSIL_STATE ? stateImages_ : normalImages_;
            if (wParam != TVSIL_STATE && wParam != TVSIL_NORMAL) return 0;
            const HIMAGELIST previous = std::exchange(slot, static_cast<HIMAGELIST>(lParam));
            // Image sizes take part in the row height and in the label's place, so the rows that
            // fit may change as well.
            ScheduleLayout();
            return previous;
        }
        case TVM_GETNEXTITEM:
            return OnGetNextItem(static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam));
        case TVM_SELECTITEM:
            return OnSelectItem(static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam));
        case TVM_GETITEM: return OnGetItem(reinterpret_cast<TVITEMW*>(lParam));
        case TVM_SETITEM: return OnSetItem(reinterpret_cast<const TVITEMW*>(lParam));
        case TVM_GETITEMSTATE: {
            const Node* node = Find(reinterpret_cast<HTREEITEM>(wParam));
            return node ? Describe(node).state & static_cast<UINT>(lParam) : 0;
        }
        case TVM_EDITLABEL: {
            Node* node = Find(reinterpret_cast<HTREEITEM>(lParam));
            return node ? EditLabel(node) : 0;
        }
        case TVM_GETEDITCONTROL: return edit_;
        case TVM_ENDEDITLABELNOW: {
            // Read before EndEdit clears edit_, as the answer tells whether there was an edit to
            // end.
            const bool editing = edit_ != 0;
            EndEdit(wParam != 0);
            return editing ? TRUE : FALSE;
        }
        case TVM_GETVISIBLECOUNT: return VisibleRows();
        case TVM_HITTEST:
            return reinterpret_cast<LRESULT>(OnHitTest(reinterpret_cast<TVHITTESTINFO*>(lParam)));
        case TVM_CREATEDRAGIMAGE: return OnCreateDragImage(reinterpret_cast<HTREEITEM>(lParam));
        case TVM_ENSUREVISIBLE: {
            Node* node = Find(reinterpret_cast<HTREEITEM>(lParam));
            if (!node) return FALSE;
            EnsureVisible(node);
            return TRUE;
        }
        case TVM_SORTCHILDRENCB:
            return OnSortChildren(wParam != 0, reinterpret_cast<const TVSORTCB*>(lParam));
        case TVM_SETTOOLTIPS: {
            const HWND previous = std::exchange(tooltip_, static_cast<HWND>(wParam));
            if (previous != tooltip_) ownTooltip_ = false;  // the caller now owns the old one
            return previous;
        }
        case TVM_GETTOOLTIPS: return tooltip_;
        case TVM_SETINSERTMARK: {
            // A null item removes the mark; a handle that is not found is refused and leaves the
            // present mark alone.
            Node* node = lParam ? Find(reinterpret_cast<HTREEITEM>(lParam)) : nullptr;
            if (lParam && !node) return FALSE;
            if (insertMark_) InvalidateNode(insertMark_);
            insertMark_ = node;
            insertAfter_ = wParam != 0;
            if (node) InvalidateNode(node);
            return TRUE;
        }
        case TVM_SETINSERTMARKCOLOR: {
            const COLORREF previous = std::exchange(insertMarkColour_, static_cast<COLORREF>(lParam));
            Invalidate();
            return previous;
        }
        case TVM_GETINSERTMARKCOLOR: return insertMarkColour_;
        case TVM_SETITEMHEIGHT: return OnSetItemHeight(static_cast<short>(LOWORD(wParam)));
        case TVM_GETITEMHEIGHT: return ItemHeight();
        case kLayoutMessage: Layout(); return 0;
        case WM_VSCROLL: {
            // In a window lower than one row VisibleRows is 0, and a page must still move.
            const int page = std::max(1, VisibleRows());
            switch (LOWORD(wParam)) {
                case SB_LINEUP: ScrollTo(top_ - 1); break;
                case SB_LINEDOWN: ScrollTo(top_ + 1); break;
                case SB_PAGEUP: ScrollTo(top_ - page); break;
                case SB_PAGEDOWN: ScrollTo(top_ + page); break;
                case SB_TOP: ScrollTo(0); break;
                // A number past the last row is enough, since ScrollTo clamps it; half of INT_MAX
                // leaves room for arithmetic on it.
                case SB_BOTTOM: ScrollTo(INT_MAX / 2); break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION: {
                    SCROLLINFO info;
                    // The position is asked from the scroll bar because the message has just 16
                    // bits for it, too few for trees of more than 65535 rows.
                    info.fMask = SIF_TRACKPOS;
                    GetScrollInfo(Hwnd(), SB_VERT, &info);
                    ScrollTo(info.nTrackPos);
                    break;
                }
                default: break;
            }
            return 0;
        }
        case WM_NOTIFY: {
            // The tip asks for the text of the label under the mouse.
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header->hwndFrom != tooltip_ || header->code != TTN_GETDISPINFOW) return std::nullopt;
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            // The text starts empty and is filled in just for a label that runs past the right
            // edge, so a label in full view gets no tip text.
            info->szText[0] = L'\0';
            info->lpszText = info->szText;
            if (tipNode_ && PartsOf(tipNode_).labelRight > ClientRect().right)
                CopyText(tipNode_->text, info->szText, std::size(info->szText));
            return 0;
        }
        case WM_MOUSELEAVE:
            // Leaving uses up the tracking request, so the flag is cleared and TrackHot asks again
            // at the next move.
            leaveTracked_ = false;
            SetHot(nullptr);
            return 0;
        default: return std::nullopt;
    }
}

// ---- items ------------------------------------------------------------------------------

TreeView::Node* TreeView::Find(HTREEITEM item) const {
    // A handle's number is the node's id, not an address, so a stale or made-up handle is a failed
    // lookup and gives null.
    auto it = nodes_.find(reinterpret_cast<uintptr_t>(item));
    return it == nodes_.end() ? nullptr : it->second.get();
}

// For messages where a null handle or TVI_ROOT stands for the invisible root, which is not in
// nodes_ and which Find would not give.
TreeView::Node* TreeView::FindParent(HTREEITEM item) {
    return (!item || item == TVI_ROOT) ? &root_ : Find(item);
}

// Makes the node, places it among its parent's children and returns its handle, or 0 when the
// parent or the item to insert after is not found. The place is worked out before the node exists,
// so a refused insertion changes nothing.
LRESULT TreeView::OnInsertItem(const TVINSERTSTRUCTW* insert) {
    if (!insert) return 0;
    Node* parent = FindParent(insert->hParent);
    if (!parent) return 0;
    auto& kids = parent->kids;
    auto at = kids.end();
    const HTREEITEM after = insert->hInsertAfter;
    if (after == TVI_FIRST) {
        at = kids.begin();
    } else if (after == TVI_SORT) {
        // After the last sibling whose label does not sort after the new one's.
        const std::wstring text =
            insert->item.pszText && (insert->item.mask & TVIF_TEXT) ? insert->item.pszText : L"";
        at = std::find_if(kids.begin(), kids.end(), [&](const Node* n) {
            return CString(n->text.c_str()).CompareNoCase(text.c_str()) > 0;
        });
    } else if (after && after != TVI_LAST) {
        const Node* previous = Find(after);
        // The item to insert after must be a child of this same parent; otherwise its place in
        // these siblings would not exist.
        if (!previous || previous->parent != parent) return 0;
        at = std::find(kids.begin(), kids.end(), previous) + 1;
    }
    auto node = std::make_unique<Node>();
    // Ids count upwards and are not handed out again after a deletion, so the handle of a deleted
    // item does not come to mean a newer one.
    node->id = nextId_++;
    node->parent = parent;
    node->level = parent->level + 1;
    // The unchecked image is set before SetFields, so a state image given with the item replaces
    // it.
    if (CheckBoxes()) node->state = INDEXTOSTATEIMAGEMASK(1);
    SetFields(*node, insert->item);
    Node* raw = node.get();
    // The map takes ownership and kids gets the raw pointer. Nothing since the search has touched
    // kids, so the iterator is still good.
    nodes_.emplace(raw->id, std::move(node));
    kids.insert(at, raw);
    ++structureVersion_;
    rowsValid_ = false;
    ScheduleLayout();
    return reinterpret_cast<LRESULT>(HandleOf(raw));
}

// Deletes one item with everything below it, or the whole tree for a null handle or TVI_ROOT. An
// open label edit within the part to go is cancelled first, while its item still exists.
LRESULT TreeView::OnDeleteItem(HTREEITEM item) {
    if (!item || item == TVI_ROOT) {
        EndEdit(true);
        while (!root_.kids.empty()) DeleteNode(root_.kids.back());
        top_ = 0;
        ScheduleLayout();
        return TRUE;
    }
    Node* node = Find(item);
    if (!node) return FALSE;
    // The walk goes up from the edited item, so deleting any of its ancestors ends the edit too.
    if (editing_ && (editing_ == node || [&] {
            for (const Node* n = editing_; n; n = n->parent)
                if (n == node) return true;
            return false;
        }()))
        EndEdit(true);
    // The caret moves to a neighbour (or the parent) when its item goes.
    bool caretInside = false;
    // The caret may sit deep inside the branch, so its ancestors are compared as well as the caret
    // itself.
    for (const Node* n = caret_; n; n = n->parent) caretInside |= n == node;
    Node* parent = node->parent;
    if (caretInside) {
        auto& kids = parent->kids;
        const auto at = std::find(kids.begin(), kids.end(), node);
        // Of siblings a, b and c, deleting b picks c and deleting c picks b. An only child gives
        // way to its parent, and a lone top-level item leaves no caret.
        Node* next = at + 1 != kids.end() ? *(at + 1)
                     : at != kids.begin() ? *(at - 1)
                     : parent != &root_   ? parent
                                          : nullptr;
        DeleteNode(node);
        // With the caret cleared, Select reports no old item; should the parent refuse the new
        // one, nothing is selected.
        caret_ = nullptr;
        if (next) Select(next, TVC_UNKNOWN);
    } else {
        DeleteNode(node);
    }
    // An item that lost its last child counts as collapsed, so children added later stay hidden
    // until it is expanded again.
    if (parent != &root_ && parent->kids.empty()) parent->state &= ~TVIS_EXPANDED;
    ScheduleLayout();
    return TRUE;
}

// Removes a branch from the bottom up: children go first, each with its own TVN_DELETEITEM, so a
// child's parent node still exists while the child is reported. Loops test for an empty vector
// instead of counting, because handlers may change the children.
void TreeView::DeleteNode(Node* node) {
    while (!node->kids.empty()) DeleteNode(node->kids.back());
    NMTREEVIEWW n;
    n.itemOld = Describe(node);
    Notify(TVN_DELETEITEM, n.hdr);
    // The handler may have deleted items itself: look the node up again.
    if (!Find(HandleOf(node))) return;
    while (!node->kids.empty()) DeleteNode(node->kids.back());
    auto& siblings = node->parent->kids;
    siblings.erase(std::find(siblings.begin(), siblings.end(), node));
    // These members borrow pointers to nodes and are reset before the erase below frees this one.
    // A new member that points to a node needs its line here.
    if (caret_ == node) caret_ = nullptr;
    if (dropTarget_ == node) dropTarget_ = nullptr;
    if (insertMark_ == node) insertMark_ = nullptr;
    if (tipNode_ == node) tipNode_ = nullptr;
    if (pendingEdit_ == node) pendingEdit_ = nullptr;
    if (hot_ == node) hot_ = nullptr;
    if (press_.node == node) press_ = Press{};
    nodes_.erase(node->id);
    // SortChildren compares this number to notice a change of structure during its callbacks, and
    // insertion raises it too.
    ++structureVersion_;
    rowsValid_ = false;
}

// Takes over the fields named in the mask, for insertion and TVM_SETITEM alike. A null text or the
// callback marker leaves the label as it was.
void TreeView::SetFields(Node& node, const TVITEMW& item) {
    if ((item.mask & TVIF_TEXT) && item.pszText && item.pszText != LPSTR_TEXTCALLBACKW)
        node.text = item.pszText;
    if (item.mask & TVIF_IMAGE) node.image = item.iImage;
    if (item.mask & TVIF_SELECTEDIMAGE) node.selectedImage = item.iSelectedImage;
    if (item.mask & TVIF_PARAM) node.lParam = item.lParam;
    if (item.mask & TVIF_CHILDREN) node.childrenFlag = item.cChildren;
    if (item.mask & TVIF_STATE) {
        // Selection and drop highlight belong to the tree (TVM_SELECTITEM); the rest is the item's.
        const UINT mask = item.stateMask & ~(TVIS_SELECTED | TVIS_DROPHILITED);
        const UINT before = node.state;
        // Bits outside the mask survive: a state of 0x1020 with mask 0xF000 and new bits 0x2000
        // becomes 0x2020, checked now and still expanded.
        node.state = (node.state & ~mask) | (item.state & mask);
        // Setting the expanded bit this way shows or hides rows without TVN_ITEMEXPANDING, so just
        // the row list has to be rebuilt.
        if ((before ^ node.state) & TVIS_EXPANDED) rowsValid_ = false;
    }
}

// The common picture of an item for queries and notifications. Selection and drop highlight are
// not stored in the node but derived from caret_ and dropTarget_, so there is one place to change
// when they move. The label is left out; callers that need it add it.
TVITEMW TreeView::Describe(const Node* node) const {
    TVITEMW item;
    item.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
    if (!node) return item;
    item.hItem = HandleOf(node);
    item.state =
        node->state | (node == caret_ ? TVIS_SELECTED : 0) | (node == dropTarget_ ? TVIS_DROPHILITED : 0);
    item.stateMask = 0xFFFF;
    item.iImage = node->image;
    item.iSelectedImage = node->selectedImage;
    // Real children outweigh the flag. The flag matters for an empty item whose owner fills it in
    // on expansion.
    item.cChildren = node->kids.empty() ? node->childrenFlag : 1;
    item.lParam = node->lParam;
    return item;
}

LRESULT TreeView::OnGetItem(TVITEMW* item) const {
    if (!item) return FALSE;
    const Node* node = Find(item->hItem);
    if (!node) return FALSE;
    const TVITEMW all = Describe(node);
    if (item->mask & TVIF_TEXT)
        CopyText(node->text, item->pszText, static_cast<size_t>(std::max(0, item->cchTextMax)));
    if (item->mask & TVIF_IMAGE) item->iImage = all.iImage;
    if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = all.iSelectedImage;
    if (item->mask & TVIF_PARAM) item->lParam = all.lParam;
    if (item->mask & TVIF_CHILDREN) item->cChildren = all.cChildren;
    if (item->mask & TVIF_STATE) item->state = all.state & item->stateMask;
    return TRUE;
}

LRESULT TreeView::OnSetItem(const TVITEMW* item) {
    if (!item) return FALSE;
    Node* node = Find(item->hItem);
    if (!node) return FALSE;
    SetFields(*node, *item);
    // When the row list still holds, repainting the one row is enough; a change of the expanded
    // bit needs a new layout.
    if (!rowsValid_)
        ScheduleLayout();
    else
        InvalidateNode(node);
    return TRUE;
}

// The flags in the first switch need no item, apart from TVGN_CHILD, for which null means the
// root. Those in the second start from an existing item and give 0 without one.
LRESULT TreeView::OnGetNextItem(UINT flag, HTREEITEM item) {
    const auto result = [](const Node* node) { return reinterpret_cast<LRESULT>(HandleOf(node)); };
    const auto& rows = Rows();
    switch (flag) {
        case TVGN_ROOT: return result(root_.kids.empty() ? nullptr : root_.kids.front());
        case TVGN_CARET: return result(caret_);
        case TVGN_DROPHILITE: return result(dropTarget_);
        case TVGN_FIRSTVISIBLE:
            return result(top_ < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(top_)] : nullptr);
        // This is the last row of the expanded tree, which may lie far below the window's edge.
        case TVGN_LASTVISIBLE: return result(rows.empty() ? nullptr : rows.back());
        case TVGN_CHILD: {
            const Node* parent = FindParent(item);
            return result(parent && !parent->kids.empty() ? parent->kids.front() : nullptr);
        }
        default: break;
    }
    const Node* node = Find(item);
    if (!node) return 0;
    const auto& siblings = node->parent->kids;
    const auto at = std::find(siblings.begin(), siblings.end(), node);
    switch (flag) {
        case TVGN_NEXT: return result(at + 1 != siblings.end() ? *(at + 1) : nullptr);
        case TVGN_PREVIOUS: return result(at != siblings.begin() ? *(at - 1) : nullptr);
        case TVGN_PARENT: return result(node->parent == &root_ ? nullptr : node->parent);
        case TVGN_NEXTVISIBLE:
        case TVGN_PREVIOUSVISIBLE: {
            const int row = RowOf(node);
            // An item under a collapsed ancestor has no row, and so no visible neighbours.
            if (row < 0) return 0;
            const int other = row + (flag == TVGN_NEXTVISIBLE ? 1 : -1);
            return result(other >= 0 && other < static_cast<int>(rows.size())
                              ? rows[static_cast<size_t>(other)]
                              : nullptr);
        }
        default: return 0;
    }
}

LRESULT TreeView::OnSelectItem(UINT flag, HTREEITEM item) {
    Node* node = item ? Find(item) : nullptr;
    // A null handle clears the caret or the drop target, while a handle that is not found fails
    // without changing either.
    if (item && !node) return FALSE;
    switch (flag) {
        case TVGN_CARET:
            if (!Select(node, TVC_UNKNOWN)) return FALSE;
            if (node) EnsureVisible(node);
            return TRUE;
        case TVGN_DROPHILITE:
            if (dropTarget_) InvalidateNode(dropTarget_);
            dropTarget_ = node;
            if (node) InvalidateNode(node);
            if (caret_) InvalidateNode(caret_);  // drawn unselected while a drop target shows
            return TRUE;
        case TVGN_FIRSTVISIBLE:
            if (!node) return FALSE;
            MakeShown(node);
            // Near the end the item may not reach the top: with 20 rows of which 8 fit, asking for
            // row 15 scrolls to 12, the last position.
            ScrollTo(RowOf(node));
            return TRUE;
        default: return FALSE;
    }
}

LRESULT TreeView::OnGetItemRect(bool textOnly, RECT* rect) {
    if (!rect) return FALSE;
    // The caller passes the item's handle in the first bytes of the rectangle that receives the
    // answer, so it must be read before anything is written there.
    const Node* node = Find(*reinterpret_cast<HTREEITEM*>(rect));
    const int row = node ? RowOf(node) : -1;
    if (row < 0) return FALSE;
    // A row above the window gives a negative top; the item has a rectangle as long as its
    // ancestors are expanded.
    const int top = (row - top_) * ItemHeight();
    if (textOnly) {
        const RowParts parts = PartsOf(node);
        *rect = RECT{parts.labelLeft, top, parts.labelRight, top + ItemHeight()};
    } else {
        *rect = RECT{0, top, ClientRect().right, top + ItemHeight()};
    }
    return TRUE;
}

LRESULT TreeView::OnHitTest(TVHITTESTINFO* info) {
    if (!info) return 0;
    const Node* node = HitTest(info->pt, &info->flags);
    info->hItem = HandleOf(node);
    return reinterpret_cast<LRESULT>(info->hItem);
}

LRESULT TreeView::OnSortChildren(bool recurse, const TVSORTCB* sort) {
    if (!sort || !sort->lpfnCompare) return FALSE;
    Node* parent = FindParent(sort->hParent);
    if (!parent) return FALSE;
    const bool sorted = SortChildren(parent, recurse, sort->lpfnCompare, sort->lParam);
    // No item came or went, but the cached rows still have the old order.
    rowsValid_ = false;
    ScheduleLayout();
    Invalidate();
    return sorted ? TRUE : FALSE;
}

// Sorts one level through an index order over copied data, then goes down into each child if
// asked. Equal items keep their order, as the comparison accepts results up to 0.
bool TreeView::SortChildren(Node* parent, bool recurse, PFNTVCOMPARE compare, LPARAM sortParam) {
    // The comparison sees copies of the children's data; should it insert or delete items
    // meanwhile, the sort gives up and leaves the children as they are.
    const unsigned version = structureVersion_;
    std::vector<LPARAM> data;
    data.reserve(parent->kids.size());
    for (const Node* kid : parent->kids) data.push_back(kid->lParam);
    const std::vector<size_t> order = StableOrder(
        data.size(), [&](size_t a, size_t b) { return compare(data[a], data[b], sortParam) <= 0; });
    // The order holds indices into the children as they were at the start; after an insertion or
    // deletion they would pick wrong items.
    if (version != structureVersion_ || (!Find(HandleOf(parent)) && parent != &root_)) return false;
    std::vector<Node*> sorted;
    sorted.reserve(order.size());
    for (size_t i : order) sorted.push_back(parent->kids[i]);
    parent->kids = std::move(sorted);
    if (!recurse) return true;
    for (size_t i = 0; i < parent->kids.size(); ++i)
        if (!SortChildren(parent->kids[i], true, compare, sortParam)) return false;
    return true;
}

// The list is returned and not kept, so it is the caller's to destroy. With a 16 pixel image and a
// 40 pixel text the picture is 16 + 3 + 40 + 4 = 63 wide.
LRESULT TreeView::OnCreateDragImage(HTREEITEM item) {
    Node* node = Find(item);
    if (!node) return 0;
    // The item's image and label on the window colour, as one image of a new list.
    const SIZE image = ImageSize(normalImages_);
    const int labelWidth = TextWidth(Font(), node->text) + 2 * kLabelPadding;
    const int imageWidth = image.cx ? image.cx + kImageGap : 0;
    const int width = imageWidth + labelWidth, height = ItemHeight();
    HIMAGELIST list = ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 1, 0);
    if (!list) return 0;
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(0, screen);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    FillSolidRect(dc, RECT{0, 0, width, height}, GetSysColor(COLOR_WINDOW));
    if (image.cx) ImageList_Draw(normalImages_, node->image, dc, 0, (height - image.cy) / 2, ILD_NORMAL);
    {
        SelectedFont font(dc, Font());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        RECT text{imageWidth + kLabelPadding, 0, width, height};
        DrawText(dc, node->text.c_str(), static_cast<int>(node->text.size()), &text,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // The bitmap must leave the DC before the image list reads it. The list takes a copy, so the
    // bitmap is deleted afterwards.
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    ImageList_Add(list, bitmap, 0);
    DeleteObject(bitmap);
    return list;
}

LRESULT TreeView::OnSetItemHeight(int height) {
    // The answer is the height in effect, also where it was computed and not set. Anything below 1
    // goes back to the computed height.
    const int previous = ItemHeight();
    itemHeight_ = height < 1 ? -1 : height;
    ScheduleLayout();
    Invalidate();
    return previous;
}

// ---- state ------------------------------------------------------------------------------

LRESULT TreeView::SendTreeNotify(UINT code, UINT action, const Node* oldNode, const Node* newNode, POINT pt) {
    NMTREEVIEWW n;
    n.action = action;
    n.itemOld = Describe(oldNode);
    n.itemNew = Describe(newNode);
    n.ptDrag = pt;
    return Notify(code, n.hdr);
}

// Moves the caret and returns whether the item now has it; choosing the present caret succeeds
// without notifications. The parent may refuse at TVN_SELCHANGING, and callers scroll only after a
// true answer. A null node clears the selection.
bool TreeView::Select(Node* node, UINT action) {
    if (node == caret_) return true;
    if (SendTreeNotify(TVN_SELCHANGING, action, caret_, node)) return false;
    if (node && !Find(HandleOf(node))) return false;  // deleted by the handler
    Node* old = std::exchange(caret_, node);
    if (old) InvalidateNode(old);
    if (node) {
        // Opening collapsed ancestors sends their own expand notifications, which therefore come
        // between TVN_SELCHANGING and TVN_SELCHANGED.
        MakeShown(node);
        InvalidateNode(node);
    }
    SendTreeNotify(TVN_SELCHANGED, action, old && Find(HandleOf(old)) ? old : nullptr, caret_);
    return true;
}

// Expands, collapses or toggles an item. An item already in the wanted state succeeds without
// notifications, and one without a button cannot change. The parent may refuse at
// TVN_ITEMEXPANDING; TVN_ITEMEXPANDED follows when the work is done.
bool TreeView::Expand(Node* node, UINT code) {
    const bool expanded = (node->state & TVIS_EXPANDED) != 0;
    bool expand = expanded;
    // The low two bits hold the action; TVE_COLLAPSERESET is a separate bit that comes with the
    // collapse.
    switch (code & 0x3) {
        case TVE_EXPAND: expand = true; break;
        case TVE_COLLAPSE: expand = false; break;
        case TVE_TOGGLE: expand = !expanded; break;
        default: return false;
    }
    if (expand == expanded) return true;
    if (!HasButton(node)) return false;
    const UINT action = expand ? TVE_EXPAND : TVE_COLLAPSE;
    if (SendTreeNotify(TVN_ITEMEXPANDING, action, nullptr, node)) return false;
    if (!Find(HandleOf(node))) return false;
    node->state = expand ? (node->state | TVIS_EXPANDED | TVIS_EXPANDEDONCE) : (node->state & ~TVIS_EXPANDED);
    // Cleared before the caret moves, since Select asks for rows and must not get those of the old
    // state.
    rowsValid_ = false;
    // A collapse hiding the caret moves it onto the collapsed item.
    if (!expand && caret_ != node)
        for (const Node* n = caret_ ? caret_->parent : nullptr; n; n = n->parent)
            if (n == node) {
                Select(node, TVC_UNKNOWN);
                break;
            }
    if (!expand && (code & TVE_COLLAPSERESET)) {
        while (!node->kids.empty()) DeleteNode(node->kids.back());
        // With its children gone, the item's next expansion counts as the first again, so the
        // owner can fill it anew.
        node->state &= ~TVIS_EXPANDEDONCE;
    }
    ScheduleLayout();
    Invalidate();
    if (Find(HandleOf(node))) SendTreeNotify(TVN_ITEMEXPANDED, action, nullptr, node);
    return true;
}

void TreeView::ToggleCheck(Node* node) {
    // Index 2 is checked. Any other index, also 0 for no image, becomes 2, so the first toggle
    // checks the item.
    const UINT next = StateImageOf(node->state) == 2 ? 1 : 2;
    node->state = (node->state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(next);
    InvalidateNode(node);
}

// ---- label editing ----------------------------------------------------------------------

HWND TreeView::EditLabel(Node* node) {
    EndEdit(false);
    KillTimer(Hwnd(), kEditTimer);
    pendingEdit_ = nullptr;
    EnsureVisible(node);
    const int row = RowOf(node);
    if (row < 0) return 0;
    const RowParts parts = PartsOf(node);
    const int top = (row - top_) * ItemHeight();
    // The edit reaches at least to the window's right edge, which leaves room to type a longer
    // label.
    const int right = std::max<int>(parts.labelRight + 8, ClientRect().right);
    // The edit exists before TVN_BEGINLABELEDIT so its handler can limit the text.
    edit_ = CreateWindowEx(0, L"Edit", node->text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL,
                           parts.labelLeft - 1, top, right - parts.labelLeft + 1, ItemHeight(), Hwnd(), 0, 0,
                           nullptr);
    if (!edit_) return 0;
    editing_ = node;
    SendMessage(edit_, WM_SETFONT, static_cast<WPARAM>(Font()), FALSE);
    NMTVDISPINFOW info;
    info.item = Describe(node);
    info.item.mask |= TVIF_TEXT;
    info.item.pszText = node->text.data();
    // The edit was made without WS_VISIBLE, so a refusal here destroys it before it was seen. The
    // handler may also have ended the edit itself, which leaves edit_ at 0.
    if (Notify(TVN_BEGINLABELEDIT, info.hdr) || !edit_ || !Find(HandleOf(node))) {
        if (edit_) DestroyWindow(std::exchange(edit_, HWND{0}));
        editing_ = nullptr;
        return 0;
    }
    // The inner call installs EditProc and returns the former procedure; the outer one keeps that
    // in the edit's user data, where EditProc finds it for each message.
    SetWindowLongPtr(edit_, GWLP_USERDATA,
                     SetWindowLongPtr(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
    SendMessage(edit_, EM_SETSEL, 0, -1);
    ShowWindow(edit_, SW_SHOW);
    SetFocus(edit_);
    return edit_;
}

// Closes the edit and offers its text to the parent, or a null text when cancelled. Without an
// open edit it does nothing, so callers need not check.
void TreeView::EndEdit(bool cancel) {
    if (!edit_) return;
    // Both members are cleared first because the steps below take the focus from the edit. Its
    // WM_KILLFOCUS runs EditProc, which would end the edit a second time if edit_ still named it.
    const HWND edit = std::exchange(edit_, HWND{0});
    Node* node = std::exchange(editing_, nullptr);
    const int length = GetWindowTextLength(edit);
    // One more character for the terminator that GetWindowText writes: abc needs 4, and the resize
    // below cuts it back to 3.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowText(edit, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    if (GetFocus() == edit && !destroying_) SetFocus(Hwnd());
    DestroyWindow(edit);
    if (!node || !Find(HandleOf(node)) || destroying_) return;
    // A null text tells the parent the edit was cancelled; a non-zero answer keeps the new label.
    NMTVDISPINFOW info;
    info.item = Describe(node);
    info.item.mask |= TVIF_TEXT;
    info.item.pszText = cancel ? nullptr : text.data();
    info.item.cchTextMax = cancel ? 0 : static_cast<int>(text.size()) + 1;
    if (Notify(TVN_ENDLABELEDIT, info.hdr) && !cancel && Find(HandleOf(node))) {
        node->text = text;
        InvalidateNode(node);
    }
}

// Stands in front of the edit control's own procedure to catch the keys and the loss of focus that
// end a label edit; the rest goes on to the former procedure.
LRESULT TreeView::EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    // The tree is reached through the parent window's first extra slot; the cast gives null if the
    // control there is not a tree, and the edit then behaves as a plain one.
    auto* tree = dynamic_cast<TreeView*>(reinterpret_cast<Control*>(GetWindowLongPtr(GetParent(hwnd), 0)));
    switch (msg) {
        // In a dialog, Enter and Escape would otherwise go to the default and cancel buttons and
        // not reach the edit.
        case WM_GETDLGCODE: return DLGC_WANTALLKEYS | CallWindowProc(previous, hwnd, msg, wParam, lParam);
        case WM_KEYDOWN:
            if (tree && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
                tree->EndEdit(wParam == VK_ESCAPE);
                return 0;
            }
            break;
        case WM_CHAR:
            // These characters belong to the keys handled above; a single-line edit would beep at
            // them.
            if (wParam == L'\r' || wParam == 27) return 0;
            break;
        case WM_KILLFOCUS: {
            // The former procedure goes first because EndEdit destroys this window. Losing the
            // focus accepts the text, as Enter does.
            const LRESULT r = CallWindowProc(previous, hwnd, msg, wParam, lParam);
            if (tree && tree->edit_ == hwnd) tree->EndEdit(false);
            return r;
        }
        case WM_NCDESTROY: {
            // This is the window's last message, so the former procedure is put back and then gets
            // it below.
            SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
            break;
        }
        default: break;
    }
    return CallWindowProc(previous, hwnd, msg, wParam, lParam);
}

// ---- input ------------------------------------------------------------------------------

void TreeView::OnLButtonDown(POINT pt, WPARAM) {
    // Ending the edit and taking the focus both run other code that may alter labels or rows, so
    // the hit test comes after them.
    if (edit_) EndEdit(false);
    if (GetFocus() != Hwnd()) SetFocus(Hwnd());
    UINT part = 0;
    Node* node = HitTest(pt, &part);
    // A button acts at the press and leaves press_ unset, so neither a click nor a drag comes of
    // it.
    if (node && (part & TVHT_ONITEMBUTTON) && HasButton(node)) {
        Expand(node, TVE_TOGGLE);
        return;
    }
    const bool onItem = node && ((part & TVHT_ONITEM) || (Style() & TVS_FULLROWSELECT));
    // Stored before Select, for two reasons: wasSelected must tell of the caret before this press,
    // and if a handler deletes the node, DeleteNode can clear the record.
    press_ = Press{true, false, onItem ? node : nullptr, part, pt, onItem && node == caret_};
    SetCapture(Hwnd());
    // A press on the check box leaves the caret where it is; the box changes at the release.
    if (onItem && !(part & TVHT_ONITEMSTATEICON)) Select(node, TVC_BYMOUSE);
}

void TreeView::OnMouseMove(POINT pt, WPARAM keys) {
    RelayToTip(WM_MOUSEMOVE, pt, keys);
    if (Style() & TVS_TRACKSELECT) TrackHot(pt);
    if (!press_.active || !press_.node || (Style() & TVS_DISABLEDRAGDROP)) return;
    // Reaching the limit on one axis is enough: with limits of 4, a move of 3 by 3 is no drag and
    // one of 4 by 0 is.
    if (std::abs(pt.x - press_.point.x) < GetSystemMetrics(SM_CXDRAG) &&
        std::abs(pt.y - press_.point.y) < GetSystemMetrics(SM_CYDRAG))
        return;
    // Far enough: the parent runs the drag from here on; no click follows.
    const Press press = std::exchange(press_, Press{});
    ReleaseCapture();
    // The point given is where the button went down, so it lies on the dragged item even when the
    // mouse has left it.
    SendTreeNotify(press.right ? TVN_BEGINRDRAG : TVN_BEGINDRAG, 0, nullptr, press.node, press.point);
}

void TreeView::TrackHot(POINT pt) {
    // One request lasts until the mouse leaves, so it is not repeated for each move.
    if (!leaveTracked_) leaveTracked_ = TrackMouseLeave();
    UINT part = 0;
    Node* node = HitTest(pt, &part);
    SetHot(node && ((part & TVHT_ONITEM) || (Style() & TVS_FULLROWSELECT)) ? node : nullptr);
}

void TreeView::SetHot(Node* node) {
    if (node == hot_) return;
    if (hot_) InvalidateNode(hot_);
    hot_ = node;
    if (hot_) InvalidateNode(hot_);
}

// Finishes a left press: NM_CLICK goes out first, also for a press on empty space, and a non-zero
// answer stops the tree's own action. That action follows from where the press was, not from the
// point of release.
void TreeView::OnLButtonUp(POINT pt, WPARAM keys) {
    RelayToTip(WM_LBUTTONUP, pt, keys);
    if (!press_.active || press_.right) return;
    const Press press = std::exchange(press_, Press{});
    ReleaseCapture();
    NMHDR header;
    const LRESULT answer = Notify(NM_CLICK, header);
    Node* node = press.node && Find(HandleOf(press.node)) ? press.node : nullptr;
    if (!node || answer) return;
    if ((press.part & TVHT_ONITEMSTATEICON) && CheckBoxes()) {
        ToggleCheck(node);
    } else if (press.wasSelected && (press.part & TVHT_ONITEMLABEL) && (Style() & TVS_EDITLABELS)) {
        // A second click on the selected label edits it, unless it turns out a double click.
        pendingEdit_ = node;
        SetTimer(Hwnd(), kEditTimer, GetDoubleClickTime(), nullptr);
    }
}

// The second press of a pair arrives here and not in OnLButtonDown. It drops the rename begun by
// the first click and toggles a button again, so quick clicks on a button each count.
void TreeView::OnLButtonDblClk(POINT pt, WPARAM) {
    KillTimer(Hwnd(), kEditTimer);
    pendingEdit_ = nullptr;
    UINT part = 0;
    Node* node = HitTest(pt, &part);
    if (node && (part & TVHT_ONITEMBUTTON) && HasButton(node)) {
        Expand(node, TVE_TOGGLE);
        return;
    }
    NMHDR header;
    if (Notify(NM_DBLCLK, header)) return;  // non-zero: the parent handled it
    if (node && Find(HandleOf(node)) && (part & (TVHT_ONITEMLABEL | TVHT_ONITEMICON)))
        Expand(node, TVE_TOGGLE);
}

void TreeView::OnRButtonDown(POINT pt, WPARAM) {
    if (edit_) EndEdit(false);
    if (GetFocus() != Hwnd()) SetFocus(Hwnd());
    UINT part = 0;
    Node* node = HitTest(pt, &part);
    // The right button does not move the caret; the item is kept as the one to drag.
    press_ = Press{true, true, node && (part & TVHT_ONITEM) ? node : nullptr, part, pt, false};
    SetCapture(Hwnd());
}

void TreeView::OnRButtonUp(POINT, WPARAM) {
    if (!press_.active || !press_.right) return;
    press_ = Press{};
    ReleaseCapture();
    NMHDR header;
    Notify(NM_RCLICK, header);
}

bool TreeView::OnMouseWheel(int delta, WPARAM) {
    // One notch of 120 upwards takes the top row from 10 to 7, and two notches down take it to 16.
    ScrollTo(top_ - delta / WHEEL_DELTA * kWheelRows);
    return true;
}

void TreeView::OnTimer(UINT_PTR id) {
    if (id != kEditTimer) return;
    // A window timer repeats until it is killed, and this one is to fire once.
    KillTimer(Hwnd(), kEditTimer);
    // If the caret moved on during the wait, the click no longer means a rename.
    if (Node* node = std::exchange(pendingEdit_, nullptr); node && node == caret_) EditLabel(node);
}

void TreeView::OnKeyDown(UINT vk) {
    NMTVKEYDOWN key;
    key.wVKey = static_cast<WORD>(vk);
    Notify(TVN_KEYDOWN, key.hdr);
    // Fetched after the notification, whose handler may have changed the items.
    const auto& rows = Rows();
    if (rows.empty()) return;
    // Without a visible caret the row is -1, so Down goes to -1 + 1 = 0, the first row.
    const int row = caret_ ? RowOf(caret_) : -1;
    const int last = static_cast<int>(rows.size()) - 1;
    const auto go = [&](int to) {
        Node* target = rows[static_cast<size_t>(std::clamp(to, 0, last))];
        if (Select(target, TVC_BYKEYBOARD)) EnsureVisible(target);
    };
    switch (vk) {
        case VK_UP: go(row < 0 ? 0 : row - 1); break;
        case VK_DOWN: go(row + 1); break;
        case VK_HOME: go(0); break;
        case VK_END: go(last); break;
        // A page is one row less than fits, so with 10 visible rows the move is 9 and one row
        // stays in view for orientation.
        case VK_PRIOR: go(row - std::max(1, VisibleRows() - 1)); break;
        case VK_NEXT: go(row + std::max(1, VisibleRows() - 1)); break;
        case VK_LEFT:
            if (!caret_) break;
            if (caret_->state & TVIS_EXPANDED)
                Expand(caret_, TVE_COLLAPSE);
            else if (caret_->parent != &root_)
                go(RowOf(caret_->parent));
            break;
        case VK_RIGHT:
            if (!caret_ || !HasButton(caret_)) break;
            if (!(caret_->state & TVIS_EXPANDED))
                Expand(caret_, TVE_EXPAND);
            else if (!caret_->kids.empty())
                go(row + 1);
            break;
        case VK_ADD:
            if (caret_) Expand(caret_, TVE_EXPAND);
            break;
        case VK_SUBTRACT:
            if (caret_) Expand(caret_, TVE_COLLAPSE);
            break;
        case VK_SPACE:
            if (caret_ && CheckBoxes()) ToggleCheck(caret_);
            break;
        case VK_F2:
            if (caret_ && (Style() & TVS_EDITLABELS)) EditLabel(caret_);
            break;
        default: break;
    }
}

// Passes a mouse message to the tip after noting which label is under the mouse; no tip is wanted
// while a button is held.
void TreeView::RelayToTip(UINT msg, POINT pt, WPARAM keys) {
    if (!tooltip_ || (Style() & TVS_NOTOOLTIPS) || press_.active) return;
    UINT part = 0;
    Node* node = HitTest(pt, &part);
    if (!(part & TVHT_ONITEMLABEL)) node = nullptr;
    // The tree's own tip has one tool for the whole window, so a move from label to label is no
    // change to it. Popping it here makes it start over, and tipNode_ must be set by then because
    // the text request reads it.
    if (node != tipNode_) {
        tipNode_ = node;
        SendMessage(tooltip_, TTM_POP, 0, 0);
    }
    MSG relayed{Hwnd(), msg, keys, MAKELPARAM(pt.x, pt.y), 0, {}};
    SendMessage(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

// ---- view -------------------------------------------------------------------------------

const std::vector<TreeView::Node*>& TreeView::Rows() const {
    if (rowsValid_) return rows_;
    rows_.clear();
    // The new number outdates the row stored in each node at one stroke; nodes that are not
    // reached keep the old number, and RowOf reports them as -1.
    ++rowsVersion_;
    // Depth first through expanded items, without recursion (trees can be deep).
    std::vector<std::pair<const Node*, size_t>> stack{{&root_, 0}};
    while (!stack.empty()) {
        auto& [parent, next] = stack.back();
        if (next == parent->kids.size() || !Expanded(parent)) {
            stack.pop_back();
            continue;
        }
        // The index is advanced before the push below, which may move the stack's storage and
        // leave parent and next dangling. They must not be used after it.
        Node* kid = parent->kids[next++];
        kid->row = static_cast<int>(rows_.size());
        kid->rowsVersion = rowsVersion_;
        rows_.push_back(kid);
        if (!kid->kids.empty()) stack.emplace_back(kid, 0);
    }
    rowsValid_ = true;
    return rows_;
}

int TreeView::RowOf(const Node* node) const {
    Rows();
    return node->rowsVersion == rowsVersion_ ? node->row : -1;
}

SIZE TreeView::ImageSize(HIMAGELIST list) const {
    SIZE size{0, 0};
    int cx = 0, cy = 0;
    if (list && ImageList_GetIconSize(list, &cx, &cy)) size = SIZE{cx, cy};
    return size;
}

// A height set by message wins. Otherwise the tallest of text, image and state image decides: a
// font line of 16 gives 18, and 32 pixel images raise that to 32. Callers divide by the result, so
// it must stay above 0.
int TreeView::ItemHeight() const {
    if (itemHeight_ > 0) return itemHeight_;
    int height = FontLineHeight(Font()) + 2;
    height = std::max<int>(height, ImageSize(normalImages_).cy);
    if (CheckBoxes() || stateImages_)
        height = std::max<int>(height, std::max<int>(kStateCell, ImageSize(stateImages_).cy));
    return height;
}

int TreeView::VisibleRows() const {
    // Counts whole rows: 100 pixels at 18 a row give 5, though part of a sixth shows.
    return std::max(0, static_cast<int>(ClientRect().bottom) / ItemHeight());
}

int TreeView::StateWidth() const {
    if (stateImages_) return ImageSize(stateImages_).cx;
    return CheckBoxes() ? kStateCell : 0;
}

int TreeView::ContentLeft(const Node* node) const {
    const DWORD style = Style();
    const bool rootLines = (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
    // With an indent of 20, an item of level 1 starts at 40 when the top level has lines or
    // buttons, and at 20 without.
    return (node->level + (rootLines ? 1 : 0)) * indent_;
}

// The columns from left to right, each starting where the one before ends. With an indent of 20,
// contents at 20, a check box, a 16 pixel image and a 50 pixel text: button 0, state 20, image 36,
// label 55 to 109.
TreeView::RowParts TreeView::PartsOf(const Node* node) const {
    const int contentLeft = ContentLeft(node);
    RowParts parts;
    parts.buttonLeft = contentLeft - indent_;
    parts.stateLeft = contentLeft;
    parts.imageLeft = parts.stateLeft + StateWidth();
    const int imageWidth = ImageSize(normalImages_).cx;
    parts.labelLeft = parts.imageLeft + (imageWidth ? imageWidth + kImageGap : 0);
    parts.labelRight = parts.labelLeft + TextWidth(Font(), node->text) + 2 * kLabelPadding;
    return parts;
}

// Finds the item at a client point and the part of its row that was hit. Space beside a label
// still gives the row's item, so callers must look at the part as well. Outside the window the
// flags can combine, as above and to the left, and there is no item.
TreeView::Node* TreeView::HitTest(POINT pt, UINT* flags) const {
    const RECT client = ClientRect();
    *flags = 0;
    if (pt.y < 0) *flags |= TVHT_ABOVE;
    if (pt.y >= client.bottom) *flags |= TVHT_BELOW;
    if (pt.x < 0) *flags |= TVHT_TOLEFT;
    if (pt.x >= client.right) *flags |= TVHT_TORIGHT;
    if (*flags) return nullptr;
    const auto& rows = Rows();
    const int row = top_ + pt.y / ItemHeight();
    if (row >= static_cast<int>(rows.size())) {
        *flags = TVHT_NOWHERE;
        return nullptr;
    }
    Node* node = rows[static_cast<size_t>(row)];
    const RowParts parts = PartsOf(node);
    if (pt.x < parts.buttonLeft)
        *flags = TVHT_ONITEMINDENT;
    else if (pt.x < parts.stateLeft)
        *flags = (Style() & TVS_HASBUTTONS) && HasButton(node) ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
    else if (pt.x < parts.imageLeft)
        *flags = TVHT_ONITEMSTATEICON;
    else if (pt.x < parts.labelLeft)
        *flags = TVHT_ONITEMICON;
    else if (pt.x < parts.labelRight)
        *flags = TVHT_ONITEMLABEL;
    else
        *flags = TVHT_ONITEMRIGHT;
    return node;
}

void TreeView::ScrollTo(int top) {
    const int rows = static_cast<int>(Rows().size());
    const int clamped = std::clamp(top, 0, std::max(0, rows - VisibleRows()));
    // A pending layout must not be skipped even when the row stays the same, because the scroll
    // bar may be out of date.
    if (clamped == top_ && !layoutPending_) return;
    top_ = clamped;
    Layout();
    Invalidate();
}

// Opens the ancestors from the nearest one up. The parent may refuse any of them, so the item can
// still be without a row afterwards and callers have to check RowOf.
void TreeView::MakeShown(Node* node) {
    for (Node* n = node->parent; n && n != &root_; n = n->parent)
        if (!(n->state & TVIS_EXPANDED)) Expand(n, TVE_EXPAND);
}

// Scrolls no further than needed: with rows 0 to 4 in view, row 7 makes 3 the top, so 3 to 7 show.
void TreeView::EnsureVisible(Node* node) {
    MakeShown(node);
    const int row = RowOf(node);
    if (row < 0) return;
    if (row < top_)
        ScrollTo(row);
    else if (row >= top_ + VisibleRows())
        ScrollTo(row - VisibleRows() + 1);
}

void TreeView::ScheduleLayout() {
    Invalidate();
    // One message serves a whole run of changes: a thousand insertions in a row post it once, and
    // the layout runs when the queue gets to it.
    if (layoutPending_) return;
    layoutPending_ = true;
    PostMessage(Hwnd(), kLayoutMessage, 0, 0);
}

void TreeView::Layout() {
    layoutPending_ = false;
    if (Style() & TVS_NOSCROLL) return;
    const int rows = static_cast<int>(Rows().size());
    // A bar that comes or goes changes the rows that fit: settle in two rounds.
    for (int round = 0; round < 2; ++round) {
        top_ = std::clamp(top_, 0, std::max(0, rows - VisibleRows()));
        SCROLLINFO info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        // The scroll bar takes the last row and the page size: 20 rows with 8 in view give 19 and
        // 8, and so a last position of 12, the same limit as the clamp above.
        info.nMax = std::max(0, rows - 1);
        info.nPage = static_cast<UINT>(std::max(1, VisibleRows()));
        info.nPos = top_;
        SetScrollInfo(Hwnd(), SB_VERT, &info, TRUE);
    }
}

void TreeView::InvalidateNode(const Node* node) {
    const int row = RowOf(node);
    // The row at top_ + VisibleRows() may be partly in view at the bottom edge, so it is repainted
    // too.
    if (row < top_ || row > top_ + VisibleRows()) return;
    const RECT r{0, (row - top_) * ItemHeight(), ClientRect().right, (row - top_ + 1) * ItemHeight()};
    InvalidateRect(Hwnd(), &r, FALSE);
}

void TreeView::OnPaint(HDC dc) {
    const RECT client = ClientRect();
    HBRUSH background = ControlColours(WM_CTLCOLOREDIT, dc, COLOR_WINDOW);
    if (background != GetStockObject(HOLLOW_BRUSH)) FillRect(dc, &client, background);
    const auto& rows = Rows();
    const int height = ItemHeight();
    RECT clip;
    GetClipBox(dc, &clip);
    const int first = top_ + std::max<int>(0, clip.top) / height;
    // Rounded up so a row cut by the clip is painted: at a height of 18, a clip from 20 to 50
    // covers the second and third rows on screen.
    const int end = std::min<int>(static_cast<int>(rows.size()), top_ + (clip.bottom + height - 1) / height);
    for (int row = first; row < end; ++row)
        PaintRow(dc, rows[static_cast<size_t>(row)], (row - top_) * height);
}

void TreeView::PaintLines(HDC dc, const Node* node, int top, const RowParts& parts) {
    const COLORREF colour = GetSysColor(COLOR_GRAYTEXT);
    const int height = ItemHeight();
    const int middle = top + height / 2;
    // Dotted: every other pixel, on the even grid so neighbouring rows join up.
    const auto vertical = [&](int x, int y1, int y2) {
        // Dots go where x and y are both even or both odd: for x 10 and a start of 17, the first
        // is at 18. Lines painted by separate rows thus keep one pattern.
        for (int y = y1 + ((y1 ^ x) & 1); y < y2; y += 2) SetPixel(dc, x, y, colour);
    };
    const auto horizontal = [&](int x1, int x2, int y) {
        for (int x = x1 + ((x1 ^ y) & 1); x < x2; x += 2) SetPixel(dc, x, y, colour);
    };
    const auto hasNext = [](const Node* n) { return n->parent->kids.back() != n; };
    const auto centre = [&](const Node* n) { return ContentLeft(n) - indent_ / 2; };
    if (parts.buttonLeft + indent_ <= 0) return;  // a root item without root lines
    const int x = parts.buttonLeft + indent_ / 2;
    const bool firstRoot = node->parent == &root_ && node->parent->kids.front() == node;
    // The line starts at the middle for the very first item and ends there for a last sibling,
    // which makes the corner; between siblings it runs through the whole row.
    vertical(x, firstRoot ? middle : top, hasNext(node) ? top + height : middle + 1);
    horizontal(x, parts.stateLeft, middle);
    // An ancestor with a later sibling needs its own line carried down through this row to reach
    // that sibling.
    for (const Node* a = node->parent; a && a != &root_; a = a->parent)
        if (hasNext(a) && ContentLeft(a) > 0) vertical(centre(a), top, top + height);
}

void TreeView::PaintRow(HDC dc, const Node* node, int top) {
    const DWORD style = Style();
    const RowParts parts = PartsOf(node);
    const int height = ItemHeight();
    const RECT client = ClientRect();
    // Lines come first, because the button's box is filled over them.
    if (style & TVS_HASLINES) PaintLines(dc, node, top, parts);
    if ((style & TVS_HASBUTTONS) && HasButton(node) && parts.buttonLeft + indent_ > 0) {
        const int bx = parts.buttonLeft + (indent_ - kButtonSize) / 2, by = top + (height - kButtonSize) / 2;
        const RECT box{bx, by, bx + kButtonSize, by + kButtonSize};
        FillSolidRect(dc, box, GetSysColor(COLOR_WINDOW));
        HBRUSH frame = GetSysColorBrush(COLOR_GRAYTEXT);
        FrameRect(dc, &box, frame);
        const COLORREF sign = GetSysColor(COLOR_WINDOWTEXT);
        const int cx = bx + kButtonSize / 2, cy = by + kButtonSize / 2;
        DrawLine(dc, bx + 2, cy, bx + kButtonSize - 2, cy, sign);
        // The upright stroke turns the minus into a plus for a collapsed item.
        if (!(node->state & TVIS_EXPANDED)) DrawLine(dc, cx, by + 2, cx, by + kButtonSize - 2, sign);
    }
    const UINT stateImage = StateImageOf(node->state);
    if (stateImages_ && stateImage) {
        const SIZE size = ImageSize(stateImages_);
        ImageList_Draw(stateImages_, static_cast<int>(stateImage), dc, parts.stateLeft,
                       top + (height - size.cy) / 2, ILD_TRANSPARENT);
    } else if (CheckBoxes() && stateImage) {
        DrawCheckBoxMark(dc, parts.stateLeft + (kStateCell - kCheckBoxSize) / 2,
                         top + (height - kCheckBoxSize) / 2, stateImage == 2, !Enabled());
    }
    // While there is a drop target the caret looks unselected, so two items are not highlighted at
    // once.
    const bool selected = node == caret_ && !dropTarget_;
    const bool highlighted = node == dropTarget_ || (selected && Focused());
    // Without the focus the selection shows in the button colour, and then only with
    // TVS_SHOWSELALWAYS.
    const bool shown = highlighted || (selected && (style & TVS_SHOWSELALWAYS));
    if (normalImages_) {
        const SIZE size = ImageSize(normalImages_);
        ImageList_Draw(normalImages_, selected ? node->selectedImage : node->image, dc, parts.imageLeft,
                       top + (height - size.cy) / 2, ILD_TRANSPARENT);
    }
    RECT label{parts.labelLeft, top, parts.labelRight, top + height};
    // The wider bar is for the fill and the focus frame; the text keeps to the label's own
    // rectangle.
    if (style & TVS_FULLROWSELECT) label = RECT{parts.labelLeft, top, client.right, top + height};
    const bool hot = node == hot_ && (style & TVS_TRACKSELECT);
    COLORREF text = GetTextColor(dc);
    if (!Enabled()) text = GetSysColor(COLOR_GRAYTEXT);
    if (shown) {
        FillSolidRect(dc, label, GetSysColor(highlighted ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        if (highlighted) text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    if (hot && !highlighted) text = GetSysColor(COLOR_HOTLIGHT);
    const HFONT underlined = hot ? UnderlinedFont(dc) : 0;
    // If the font cannot be made, the text is drawn with the DC's present one. A made font must be
    // out of the DC before it is deleted below.
    const HGDIOBJ oldFont = underlined ? SelectObject(dc, underlined) : 0;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldText = SetTextColor(dc, text);
    RECT textRect{parts.labelLeft + kLabelPadding, top, parts.labelRight, top + height};
    DrawText(dc, node->text.c_str(), static_cast<int>(node->text.size()), &textRect,
             DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, oldText);
    SetBkMode(dc, oldMode);
    if (underlined) {
        SelectObject(dc, oldFont);
        DeleteObject(underlined);
    }
    // The edited item gets no focus frame, as the edit control lies over its label.
    if (selected && Focused() && node != editing_) DrawFocusRect(dc, &label);
    if (node == insertMark_) {
        const COLORREF colour = insertMarkColour_ == CLR_DEFAULT ? RGB(0, 0, 0) : insertMarkColour_;
        // The mark lies inside the item's own row, so repainting that row removes it: at top 36
        // and height 18, a mark after the item covers 52 to 54.
        const int y = insertAfter_ ? top + height - kInsertMarkHeight : top;
        FillSolidRect(dc, RECT{parts.stateLeft, y, client.right, y + kInsertMarkHeight}, colour);
    }
}

}  // namespace px::win::controls
