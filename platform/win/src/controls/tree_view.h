// "SysTreeView32": items in a hierarchy, each with a label, an image and a selected image from
// the normal image list, a state image (check boxes with TVS_CHECKBOXES: 1 clear, 2 checked)
// and pointer-sized data; buttons and dotted lines, one selected item (the caret), a drop
// highlight and an insert mark for drags, the label under the mouse drawn as a link with
// TVS_TRACKSELECT (hot tracking), label editing in an edit control, drag
// notifications, a stable sort of children by a program's comparison, and hit tests by part.
//
// Handles are numbers the tree hands out and looks up, never addresses: a handle of a deleted
// item is refused without effect. Rows scroll whole; the rows shown are worked out when first
// needed after a change, and the scroll bar is set once the queue runs through, so inserting
// many items costs each one its own work only.
//
// Painting goes through WM_PAINT with or without a DC in wParam, so a subclass may paint the
// tree into its own memory DC (double buffering) and add to the picture.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "control.h"

namespace px::win::controls {

class TreeView : public Control {
public:
    using Control::Control;
    // What the control reads of its style; the template style marks of its styles agree.
    static const StyleSupport kStyles;

protected:
    std::optional<LRESULT> OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnCreate(const CREATESTRUCT& cs) override;
    void OnDestroy() override;
    void OnPaint(HDC dc) override;
    void OnSize(int, int) override { ScheduleLayout(); }
    void OnLButtonDown(POINT pt, WPARAM keys) override;
    void OnLButtonDblClk(POINT pt, WPARAM keys) override;
    void OnLButtonUp(POINT pt, WPARAM keys) override;
    void OnRButtonDown(POINT pt, WPARAM keys) override;
    void OnRButtonUp(POINT pt, WPARAM keys) override;
    void OnMouseMove(POINT pt, WPARAM keys) override;
    bool OnMouseWheel(int delta, WPARAM keys) override;
    void OnKeyDown(UINT vk) override;
    void OnCaptureChanged() override { press_ = Press{}; }
    void OnTimer(UINT_PTR id) override;
    void OnFontChanged() override { ScheduleLayout(); }
    LRESULT OnGetDlgCode(const MSG*) override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
    HFONT DefaultFont() const override { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

private:
    struct Node {
        uintptr_t id = 0;
        Node* parent = nullptr;
        std::vector<Node*> kids;
        std::wstring text;
        int image = 0;
        int selectedImage = 0;
        UINT state = 0;        // TVIS_EXPANDED, TVIS_BOLD, the state image; selection lives in the tree
        int childrenFlag = 0;  // TVIF_CHILDREN: 1 shows a button before any child exists
        LPARAM lParam = 0;
        int level = -1;  // the invisible root is -1
        int row = -1;    // in rows_, valid while rowsVersion == the tree's
        unsigned rowsVersion = 0;
    };
    // Where the parts of a row lie, in client x.
    struct RowParts {
        int buttonLeft;  // the cell of the button and the item's own line (indent wide)
        int stateLeft;   // the check box or state image (0 wide without)
        int imageLeft;
        int labelLeft;
        int labelRight;
    };
    // A mouse press waiting for its release or a drag.
    struct Press {
        bool active = false;
        bool right = false;
        Node* node = nullptr;
        UINT part = 0;
        POINT point{};
        bool wasSelected = false;
    };

    // ---- items ------------------------------------------------------------------------------
    static HTREEITEM HandleOf(const Node* node) {
        return node ? reinterpret_cast<HTREEITEM>(node->id) : nullptr;
    }
    Node* Find(HTREEITEM item) const;
    // A parent given by a program: TVI_ROOT or null is the root.
    Node* FindParent(HTREEITEM item);
    bool HasButton(const Node* node) const { return !node->kids.empty() || node->childrenFlag > 0; }
    bool Expanded(const Node* node) const { return node->level < 0 || (node->state & TVIS_EXPANDED); }
    bool CheckBoxes() const { return (Style() & TVS_CHECKBOXES) != 0; }
    LRESULT OnInsertItem(const TVINSERTSTRUCTW* insert);
    LRESULT OnDeleteItem(HTREEITEM item);
    void DeleteNode(Node* node);
    LRESULT OnGetItem(TVITEMW* item) const;
    LRESULT OnSetItem(const TVITEMW* item);
    void SetFields(Node& node, const TVITEMW& item);
    TVITEMW Describe(const Node* node) const;
    LRESULT OnGetNextItem(UINT flag, HTREEITEM item);
    LRESULT OnSelectItem(UINT flag, HTREEITEM item);
    LRESULT OnGetItemRect(bool textOnly, RECT* rect);
    LRESULT OnHitTest(TVHITTESTINFO* info);
    LRESULT OnSortChildren(bool recurse, const TVSORTCB* sort);
    bool SortChildren(Node* parent, bool recurse, PFNTVCOMPARE compare, LPARAM sortParam);
    LRESULT OnCreateDragImage(HTREEITEM item);
    LRESULT OnSetItemHeight(int height);

    // ---- state ------------------------------------------------------------------------------
    // Moves the caret with TVN_SELCHANGING (non-zero refuses) and TVN_SELCHANGED.
    bool Select(Node* node, UINT action);
    // Expands, collapses or toggles with TVN_ITEMEXPANDING (non-zero refuses) / ITEMEXPANDED.
    bool Expand(Node* node, UINT code);
    void ToggleCheck(Node* node);
    LRESULT SendTreeNotify(UINT code, UINT action, const Node* oldNode, const Node* newNode, POINT pt = {});

    // ---- label editing ----------------------------------------------------------------------
    HWND EditLabel(Node* node);
    void EndEdit(bool cancel);
    static LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    // ---- view -------------------------------------------------------------------------------
    // The items shown, top to bottom (every ancestor expanded).
    const std::vector<Node*>& Rows() const;
    int RowOf(const Node* node) const;  // -1 when not shown
    int ItemHeight() const;
    int VisibleRows() const;  // whole rows that fit
    SIZE ImageSize(HIMAGELIST list) const;
    int StateWidth() const;
    int ContentLeft(const Node* node) const;  // where the item's check box or image starts
    RowParts PartsOf(const Node* node) const;
    Node* HitTest(POINT pt, UINT* flags) const;
    void ScrollTo(int top);
    void EnsureVisible(Node* node);
    void MakeShown(Node* node);  // expands the ancestors
    void ScheduleLayout();
    void Layout();
    void InvalidateNode(const Node* node);
    void PaintRow(HDC dc, const Node* node, int top);
    void PaintLines(HDC dc, const Node* node, int top, const RowParts& parts);
    void RelayToTip(UINT msg, POINT pt, WPARAM keys);
    // Hot tracking: the item whose label (or, with full-row selection, row) is under the mouse.
    void TrackHot(POINT pt);
    void SetHot(Node* node);

    Node root_;
    std::unordered_map<uintptr_t, std::unique_ptr<Node>> nodes_;
    uintptr_t nextId_ = 1;
    unsigned structureVersion_ = 0;  // counts inserts and deletes (a sort checks it)
    mutable std::vector<Node*> rows_;
    mutable unsigned rowsVersion_ = 1;
    mutable bool rowsValid_ = false;
    bool layoutPending_ = false;

    Node* caret_ = nullptr;
    Node* dropTarget_ = nullptr;
    Node* insertMark_ = nullptr;
    bool insertAfter_ = false;
    COLORREF insertMarkColour_ = CLR_DEFAULT;
    HIMAGELIST normalImages_ = 0;
    HIMAGELIST stateImages_ = 0;
    int indent_ = 19;
    int itemHeight_ = -1;  // -1: from the font and images
    int top_ = 0;          // first row shown
    Press press_;
    HWND edit_ = 0;
    Node* editing_ = nullptr;
    Node* pendingEdit_ = nullptr;  // a click on the selected label, waiting for the timer
    HWND tooltip_ = 0;
    bool ownTooltip_ = false;
    Node* tipNode_ = nullptr;
    Node* hot_ = nullptr;
    bool leaveTracked_ = false;  // WM_MOUSELEAVE asked for
    bool destroying_ = false;
};

}  // namespace px::win::controls
