// "ComboBox" of the drop-down list kind (CBS_DROPDOWNLIST, sorted with CBS_SORT): a field
// showing the selected item and a button; its list drops down as an owned pop-up of class
// "ComboLBox" (combo_list.h) that holds the capture while it is shown.
//
// The height given to the window is the field's plus the list's: the window keeps the field's
// height (font line + 8 pixels) and the rest becomes the list's height, shrunk to the items
// it has. CBN_SELCHANGE goes to the parent only for the user's changes (a pick in the list,
// arrows, Home/End/Page keys, the wheel, typing the start of an item), never for CB_SETCURSEL.
// Typing selects the next item starting with the characters typed within one second.
//
// WS_VSCROLL gives the list a scroll bar when its items do not fit. Keys while the list is
// down move its highlight; Enter or F4 picks, Esc closes without a change, as does a click
// outside the list, losing the focus or the capture, WM_CANCELMODE, or being disabled.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "control.h"

namespace px::win::controls {

class ComboBox : public Control {
public:
    using Control::Control;
    // What the control reads of its style; the template style marks of its styles agree.
    static const StyleSupport kStyles;

    // ---- for the drop-down list -------------------------------------------------------------
    int Count() const { return static_cast<int>(items_.size()); }
    const std::wstring& ItemText(int index) const { return items_[static_cast<size_t>(index)].text; }
    int Selection() const { return selection_; }
    int ItemHeight() const;
    HFONT ItemFont() const { return Font(); }
    // Background of the list, asked of the combo's parent (WM_CTLCOLORLISTBOX).
    HBRUSH ListColours(HDC dc) { return ControlColours(WM_CTLCOLORLISTBOX, dc, COLOR_WINDOW); }
    // The user picked an item in the list: it closes and the item is selected.
    void ChooseFromList(int index);
    // Closes the list without a change.
    void CloseList();

protected:
    std::optional<LRESULT> OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnCreate(const CREATESTRUCT& cs) override;
    void OnDestroy() override { CloseList(); }
    void OnPaint(HDC dc) override;
    void OnLButtonDown(POINT pt, WPARAM keys) override;
    bool OnMouseWheel(int delta, WPARAM keys) override;
    void OnKeyDown(UINT vk) override;
    void OnChar(wchar_t ch) override;
    void OnKillFocus() override;
    void OnEnable(bool enabled) override;
    void OnCancelMode() override { CloseList(); }
    void OnFontChanged() override;
    LRESULT OnGetDlgCode(const MSG* msg) override;

private:
    struct Item {
        std::wstring text;
        ULONG_PTR data = 0;
    };

    bool ValidIndex(WPARAM index) const { return static_cast<size_t>(index) < items_.size(); }
    int FieldHeight() const { return ItemHeight() + 6; }
    int ListHeight() const { return std::max(0, droppedHeight_ - FieldHeight()); }
    RECT ButtonRect() const;
    RECT TextRect() const;

    LRESULT OnAddString(LPCWSTR text);
    LRESULT OnInsertString(int index, LPCWSTR text);
    LRESULT OnDeleteString(WPARAM index);
    LRESULT OnSetCurSel(int index);
    LRESULT OnGetLbText(WPARAM index, LPWSTR out) const;
    // Case-insensitive search after `start` (-1: from the top) that wraps round the list.
    LRESULT Find(int start, LPCWSTR text, bool exact) const;
    void OnWindowPosChanging(WINDOWPOS& pos);

    void DropDown();
    bool Dropped() const { return list_ != 0; }
    // A selection the user made: CBN_SELCHANGE when it changed.
    void UserSelect(int index);
    int TypeAhead(wchar_t ch);

    std::vector<Item> items_;
    int selection_ = -1;
    int droppedHeight_ = 0;     // the field's and the list's height, as the window was given it
    HWND list_ = 0;             // the drop-down while it is shown
    bool listScrolls_ = false;  // WS_VSCROLL: the list has a scroll bar when its items do not fit
    std::wstring typed_;
    DWORD typedAt_ = 0;
};

}  // namespace px::win::controls
