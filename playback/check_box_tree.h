// CCheckBoxTree: the query panel's device tree, painted by itself: one check box per device
// node, at most one node checked at a time (checking one unchecks the last), group rows with an
// expand sign. A click on a node's check box posts WM_TREE_CHECK to the parent.
#pragma once

#include <list>
#include <unordered_map>
#include <vector>

#include "afxwin.h"
#include "paint_buffer.h"
#include "png_image.h"

struct CheckTreeNode {
    int id = 0;
    bool checked = false;
    bool checkable = true;
    HTREEITEM item = 0;
    HTREEITEM parentItem = 0;  // none for the top-level nodes this program adds
};

class CCheckBoxTree : public CTreeCtrl {
public:
    CCheckBoxTree() = default;
    ~CCheckBoxTree() override = default;

    // The check boxes (206 checked, 205 unchecked) and group signs (209 expanded, 210 collapsed).
    void LoadImages();

    // A top-level item with its node (unchecked, checkable) as item data; 0, and no node, when
    // the tree refused the item.
    HTREEITEM AddNode(LPCTSTR text, int deviceId);
    // The device id of the item's node; 0 for an item without one.
    int FindNodeId(HTREEITEM item) const;
    void Clear();
    void Uncheck(HTREEITEM item);
    // The checked nodes' ids and texts in insertion order; the result is their common parent
    // node's id, 0 when they have none or different ones.
    int GetChecked(std::vector<int>& ids, std::vector<CString>& texts, int& count) const;

    const CheckTreeNode* NodeOf(HTREEITEM item) const;
    HTREEITEM CurrentItem() const { return current_; }
    HTREEITEM LastCheckedItem() const { return lastChecked_; }

    static constexpr int kCheckSize = 16;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    CheckTreeNode* MutableNode(HTREEITEM item);
    void DrawRow(CDC& dc, HTREEITEM item, const CRect& row);

    std::list<CheckTreeNode> nodes_;  // insertion order; addresses stay valid
    std::unordered_map<HTREEITEM, CheckTreeNode*> byItem_;
    HTREEITEM current_ = 0;
    HTREEITEM lastChecked_ = 0;
    PngImage checkedImage_;
    PngImage uncheckedImage_;
    PngImage expandedImage_;
    PngImage collapsedImage_;
    CFont font_;
    PaintBuffer buffer_;
};
