// "SysListView32" in report mode (every list view is shown as a report): a header of columns
// (a "SysHeader32" child), rows of items with sub-item texts, a small image and a check box
// (LVS_EX_CHECKBOXES) per item, full-row selection and grid lines, single or multiple
// selection (Ctrl toggles, Shift extends from the anchor), focus, hit tests and a stable sort.
//
// State changes of items - selection, focus, check box - go through LVN_ITEMCHANGING (a
// non-zero answer refuses the change) and LVN_ITEMCHANGED, one item at a time. Clicks give
// NM_CLICK on release (with the item under the press), NM_DBLCLK, NM_RCLICK; a click on a
// column heading LVN_COLUMNCLICK; a key LVN_KEYDOWN first; each deleted item LVN_DELETEITEM
// (also when the list view is destroyed), so owners can free what lParam points to. Check
// boxes toggle with a click on them or Space.
//
// Rows are one text line + 2 pixels, or as high as the small images or the check box
// (16) when those are higher, plus one pixel for grid lines. Rows scroll whole: the first row
// shown is the top index. The window's own scroll bars (WS_VSCROLL, WS_HSCROLL) come and go
// with what there is to scroll: rows by the line, columns by 16 pixels.
#pragma once

#include <string>
#include <vector>

#include "control.h"

namespace px::win::controls {

class ListView : public Control {
public:
    using Control::Control;
    // What the control reads of its style; the template style marks of its styles agree.
    static const StyleSupport kStyles;

protected:
    std::optional<LRESULT> OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnCreate(const CREATESTRUCT& cs) override;
    void OnDestroy() override {
        destroying_ = true;
        DeleteAll();
    }
    void OnPaint(HDC dc) override;
    void OnSize(int width, int height) override;
    void OnLButtonDown(POINT pt, WPARAM keys) override;
    void OnLButtonDblClk(POINT pt, WPARAM keys) override;
    void OnLButtonUp(POINT pt, WPARAM keys) override;
    void OnRButtonDown(POINT pt, WPARAM keys) override;
    void OnRButtonUp(POINT pt, WPARAM keys) override;
    bool OnMouseWheel(int delta, WPARAM keys) override;
    void OnKeyDown(UINT vk) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnCaptureChanged() override { pressed_ = Press{}; }
    void OnFontChanged() override;
    LRESULT OnGetDlgCode(const MSG*) override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
    HFONT DefaultFont() const override { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

private:
    struct Item {
        std::vector<std::wstring> texts;  // by sub-item
        int image = -1;
        LPARAM lParam = 0;
        UINT state = 0;
    };
    // A mouse press waiting for its release.
    struct Press {
        bool active = false;
        bool right = false;
        int item = -1;
        int subItem = 0;
        POINT point{};
        UINT keyFlags = 0;
    };
    // A column as its heading has it, at its place in the client area (scrolled).
    struct Column {
        int left = 0;
        int width = 0;
        int subItem = 0;
        int format = LVCFMT_LEFT;
        int Right() const { return left + width; }
    };
    // Where the parts of the first column lie in a row, in client x.
    struct RowParts {
        int stateLeft = 0;
        int imageLeft = 0;
        int labelLeft = 0;
    };

    bool ValidItem(WPARAM index) const { return static_cast<size_t>(index) < items_.size(); }
    bool MultiSelect() const { return !(Style() & LVS_SINGLESEL); }
    bool HasCheckBoxes() const { return (exStyle_ & LVS_EX_CHECKBOXES) != 0; }
    std::vector<Column> Columns() const;
    int TotalWidth() const;
    int HeaderHeight() const;
    int RowHeight() const;
    int RowTop(int index) const;
    int VisibleRows() const;
    RowParts PartsOf(const std::vector<Column>& columns) const;
    SIZE SmallImageSize() const;

    // ---- messages ---------------------------------------------------------------------------
    LRESULT OnInsertColumn(int index, const LVCOLUMNW* column);
    LRESULT OnSetColumn(int index, const LVCOLUMNW* column);
    LRESULT OnGetColumn(int index, LVCOLUMNW* column) const;
    LRESULT OnDeleteColumn(int index);
    LRESULT OnSetColumnWidth(int index, int width);
    LRESULT OnInsertItem(const LVITEMW* item);
    LRESULT OnSetItem(const LVITEMW* item);
    LRESULT OnGetItem(LVITEMW* item) const;
    LRESULT OnSetItemText(WPARAM index, const LVITEMW* item);
    LRESULT OnGetItemText(WPARAM index, LVITEMW* item) const;
    LRESULT OnDeleteItem(WPARAM index);
    LRESULT OnGetNextItem(int start, UINT flags) const;
    LRESULT OnHitTest(LVHITTESTINFO* info, bool subItem) const;
    LRESULT OnGetItemRect(WPARAM index, RECT* rect) const;
    LRESULT OnSetImageList(int which, HIMAGELIST list);
    LRESULT OnSetExtendedStyle(DWORD mask, DWORD style);
    LRESULT OnSortItems(LPARAM sortParam, PFNLVCOMPARE compare);
    LRESULT OnHeaderNotify(const NMHDR& header);
    void DeleteAll();

    // ---- state ------------------------------------------------------------------------------
    // Changes the bits of `mask` of one item to `state`, asking the parent first; false when
    // refused (or the item is gone).
    bool ChangeState(int index, UINT state, UINT mask);
    void SetItemState(int index, UINT state, UINT mask);  // -1: every item
    int Focused() const;
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    // Selects just `index` (or adds it with `add`), focuses it, and makes it the anchor.
    void SelectOnly(int index);
    void SelectRange(int from, int to, bool keepOthers);
    void MoveFocus(int index, bool shift, bool ctrl);

    // ---- view -------------------------------------------------------------------------------
    int HitTest(POINT pt, UINT* flags, int* column) const;
    void EnsureVisible(int index);
    // Scrolls to a top row and a horizontal offset (both kept in range) and sets the window's
    // scroll bars, which show only while there is something to scroll.
    void ScrollTo(int top, int x);
    void ClampScroll(int top, int x);
    void UpdateScrollBars();
    void OnScroll(int bar, WORD code);
    void LayoutHeader();
    UINT KeyFlags(WPARAM keys) const;
    void SendClick(UINT code, const Press& press);
    void PaintRow(HDC dc, const std::vector<Column>& columns, int index, int top);

    HWND header_ = 0;
    std::vector<int> columnSubItems_;  // the sub-item each column shows
    std::vector<Item> items_;
    HIMAGELIST smallImages_ = 0;
    HIMAGELIST stateImages_ = 0;
    HIMAGELIST normalImages_ = 0;
    DWORD exStyle_ = 0;
    int top_ = 0;      // first row shown
    int scrollX_ = 0;  // pixels scrolled to the right
    int anchor_ = -1;  // where Shift selections start
    Press pressed_;
    bool updatingBars_ = false;  // a bar shown or hidden resizes the client area meanwhile
    bool destroying_ = false;
};

}  // namespace px::win::controls
