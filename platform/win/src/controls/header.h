// "SysHeader32": the column headings of a list view. Items (text, width, alignment, sort
// arrow HDF_SORTUP / HDF_SORTDOWN, lParam) drawn as raised buttons; with HDS_BUTTONS a click
// on an item sends HDN_ITEMCLICK; dragging a divider resizes the item on its left
// (HDN_BEGINTRACK - non-zero refuses -, HDN_ITEMCHANGED as it moves, HDN_ENDTRACK).
//
// A header may host child windows (a check box over its first item): their notifications
// (WM_COMMAND, WM_NOTIFY) pass on to the header's parent.
#pragma once

#include <string>
#include <vector>

#include "control.h"

namespace px::win::controls {

class Header : public Control {
public:
    using Control::Control;

    // Height of the header for its font.
    int Height() const;

protected:
    std::optional<LRESULT> OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(HDC dc) override;
    void OnLButtonDown(POINT pt, WPARAM keys) override;
    void OnLButtonDblClk(POINT pt, WPARAM keys) override { OnLButtonDown(pt, keys); }
    void OnLButtonUp(POINT pt, WPARAM keys) override;
    void OnMouseMove(POINT pt, WPARAM keys) override;
    void OnCaptureChanged() override;
    void OnSetFocus() override {}
    void OnKillFocus() override {}
    HFONT DefaultFont() const override { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

private:
    struct Item {
        std::wstring text;
        int width = 0;
        int format = HDF_LEFT | HDF_STRING;
        LPARAM lParam = 0;
    };

    bool ValidIndex(WPARAM index) const { return static_cast<size_t>(index) < items_.size(); }
    RECT ItemRect(int index) const;
    // The item under a point, and whether the point is on the divider at its right.
    int HitTest(POINT pt, bool* onDivider) const;

    LRESULT OnInsertItem(int index, const HDITEMW* item);
    LRESULT OnDeleteItem(WPARAM index);
    LRESULT OnGetItem(WPARAM index, HDITEMW* item) const;
    LRESULT OnSetItem(WPARAM index, const HDITEMW* item);
    LRESULT OnLayout(HDLAYOUT* layout) const;
    LRESULT OnHitTest(HDHITTESTINFO* info) const;
    LRESULT NotifyItem(UINT code, int index, int button = 0);
    bool OnSetCursor();

    std::vector<Item> items_;
    int pressed_ = -1;  // item pressed with the mouse (shown sunken while over it)
    bool pressedShown_ = false;
    int tracking_ = -1;  // item whose divider is being dragged
    int trackOffset_ = 0;
};

}  // namespace px::win::controls
