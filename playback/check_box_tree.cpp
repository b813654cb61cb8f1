/*
 * Keeps a check state beside the items of a tree control and draws the rows itself. The nodes live
 * in a list, and a map leads from a tree item to its node for mouse handling and painting. A mouse
 * press changes the states, tells the parent by a posted message and invalidates the control; the
 * next paint then draws the visible rows from those states into a buffer.
 */
#include "check_box_tree.h"

#include "brindle_resource.h"
#include "playback_messages.h"

namespace {

constexpr COLORREF kBackground = RGB(192, 192, 192);
constexpr COLORREF kItemBackground = RGB(192, 192, 192);
constexpr COLORREF kText = RGB(22, 22, 22);

}  // namespace

BEGIN_MESSAGE_MAP(CCheckBoxTree, CTreeCtrl)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_NOTIFY_REFLECT(NM_CLICK, &CCheckBoxTree::OnClick)
END_MESSAGE_MAP()

void CCheckBoxTree::LoadImages() {
    LoadPngResource(checkedImage_, IDB_BOX_CHECKED);
    LoadPngResource(uncheckedImage_, IDB_BOX_UNCHECKED);
    LoadPngResource(expandedImage_, IDB_GROUP_EXPANDED);
    LoadPngResource(collapsedImage_, IDB_GROUP_COLLAPSED);
}

HTREEITEM CCheckBoxTree::AddNode(LPCTSTR text, int deviceId) {
    const HTREEITEM item = InsertItem(text);
    if (!item) return 0;
    // The map and the item data both keep this node's address, which relies on a list never moving
    // its elements; a vector would break both when it grows.
    CheckTreeNode& node = nodes_.emplace_back();
    node.id = deviceId;
    node.item = item;
    byItem_[item] = &node;
    SetItemData(item, reinterpret_cast<DWORD_PTR>(&node));
    return item;
}

CheckTreeNode* CCheckBoxTree::MutableNode(HTREEITEM item) {
    const auto found = byItem_.find(item);
    return found == byItem_.end() ? nullptr : found->second;
}

const CheckTreeNode* CCheckBoxTree::NodeOf(HTREEITEM item) const {
    const auto found = byItem_.find(item);
    return found == byItem_.end() ? nullptr : found->second;
}

int CCheckBoxTree::FindNodeId(HTREEITEM item) const {
    const CheckTreeNode* node = NodeOf(item);
    return node ? node->id : 0;
}

void CCheckBoxTree::Clear() {
    // The lookups are emptied before the items go, so a handler that runs during DeleteAllItems
    // finds no node instead of a destroyed one.
    byItem_.clear();
    nodes_.clear();
    current_ = lastChecked_ = 0;
    DeleteAllItems();
}

// Changes the state without a repaint, so the box on screen follows at the next paint.
void CCheckBoxTree::Uncheck(HTREEITEM item) {
    if (CheckTreeNode* node = MutableNode(item)) node->checked = false;
    lastChecked_ = item;
}

// Appends to both vectors and adds to count without clearing them, so a caller wanting a fresh
// result must pass them empty and at zero.
int CCheckBoxTree::GetChecked(std::vector<int>& ids, std::vector<CString>& texts, int& count) const {
    int parentId = 0;
    bool first = true;
    for (const CheckTreeNode& node : nodes_) {
        if (!node.checked) continue;
        ids.push_back(node.id);
        texts.push_back(GetItemText(node.item));
        ++count;
        const int parent = node.parentItem ? FindNodeId(node.parentItem) : 0;
        // Parents 5 and 5 give 5; 5 and 7 give 0, and a later 7 cannot bring it back because it no
        // longer matches.
        parentId = first || parent == parentId ? parent : 0;
        first = false;
    }
    return parentId;
}

void CCheckBoxTree::OnLButtonDown(UINT nFlags, CPoint point) {
    const HTREEITEM item = HitTest(point);
    CheckTreeNode* node = item ? MutableNode(item) : nullptr;
    if (node) {
        CRect row;
        GetItemRect(item, &row, FALSE);
        // The box takes the first 16 pixels of the row. A press further right, or on a node that
        // is not checkable, toggles the group instead.
        if (point.x >= row.left && point.x < row.left + kCheckSize && node->checkable) {
            if (!node->checked) {
                // Unchecking the previous node here is what keeps a single box checked. Pressing a
                // box that is already checked leaves it checked.
                if (lastChecked_ && lastChecked_ != item)
                    if (CheckTreeNode* previous = MutableNode(lastChecked_)) previous->checked = false;
                lastChecked_ = item;
            }
            // Posted, not sent, so the parent handles it after the node's state below is set. It
            // also goes out when the box was checked before.
            GetParent()->PostMessage(WM_TREE_CHECK, 0, reinterpret_cast<LPARAM>(item));
            node->checked = true;
        } else {
            Expand(item, TVE_TOGGLE);
        }
        current_ = item;
        Invalidate();
    }
    CTreeCtrl::OnLButtonDown(nFlags, point);
}

// A result of 0 lets the tree go on with its default click handling.
void CCheckBoxTree::OnClick(NMHDR*, LRESULT* pResult) { *pResult = 0; }

// OnPaint fills the whole client area through the buffer, so erasing first would only add flicker.
BOOL CCheckBoxTree::OnEraseBkgnd(CDC*) { return TRUE; }

void CCheckBoxTree::DrawRow(CDC& dc, HTREEITEM item, const CRect& row) {
    // Centres the sign in the row: a row 20 pixels high puts it 2 pixels below the top.
    const int iconTop = row.top + (row.Height() - kCheckSize) / 2;
    if (ItemHasChildren(item)) {
        dc.FillSolidRect(&row, kItemBackground);
        const bool expanded = (GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
        DrawImageEx(expanded ? expandedImage_ : collapsedImage_, dc, row.left, iconTop, kCheckSize,
                    kCheckSize);
    } else {
        if (item == current_) {
            // With no brush, RoundRect draws just the outline and leaves the background as it is.
            CGdiObject* previous = dc.SelectStockObject(NULL_BRUSH);
            CPen pen(PS_SOLID, 1, kText);
            CPen* previousPen = dc.SelectObject(&pen);
            dc.RoundRect(&row, CPoint(2, 2));
            // The pen must leave the device context before it is destroyed at the end of this
            // block.
            dc.SelectObject(previousPen);
            dc.SelectObject(previous);
        }
        const CheckTreeNode* node = NodeOf(item);
        if (node && node->checkable)
            DrawImageEx(node->checked ? checkedImage_ : uncheckedImage_, dc, row.left, iconTop, kCheckSize,
                        kCheckSize);
    }
    CRect text = row;
    // Keeps a square as wide as the row is high free for the sign or box.
    text.left += row.Height();
    dc.DrawText(GetItemText(item), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

void CCheckBoxTree::OnPaint() {
    CPaintDC screen(this);
    CRect client;
    GetClientRect(&client);
    CDC& dc = buffer_.Begin(screen, client.Size());
    dc.FillSolidRect(&client, kBackground);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kText);
    // Created at the first paint and kept; 90 means 9 points.
    if (!font_.GetSafeHandle()) font_.CreatePointFont(90, L"Arial");
    CFont* previous = dc.SelectObject(&font_);
    // Only the rows in view: the walk costs the same for a hundred devices as for thousands.
    for (HTREEITEM item = GetFirstVisibleItem(); item; item = GetNextVisibleItem(item)) {
        CRect row;
        if (!GetItemRect(item, &row, FALSE)) continue;
        // GetNextVisibleItem goes on through expanded items below the window, so the walk has to
        // be stopped at the bottom edge.
        if (row.top >= client.bottom) break;
        DrawRow(dc, item, row);
    }
    dc.SelectObject(previous);
    buffer_.End(screen);
}
