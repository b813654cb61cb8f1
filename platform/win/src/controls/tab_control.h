// "SysTabControl32": one row of tabs above a raised page. A click on a tab selects it with
// TCN_SELCHANGING (a non-zero answer keeps the old one) and TCN_SELCHANGE, then NM_CLICK on
// the release; Left and Right do the same from the keyboard. TCM_SETCURSEL changes the
// selection without notifying. Tabs that do not fit are cut off (no scroll arrows).
#pragma once

#include <string>
#include <vector>

#include "control.h"

namespace px::win::controls {

class TabControl : public Control {
public:
    using Control::Control;
    // What the control reads of its style; the template style marks of its styles agree.
    static const StyleSupport kStyles;

protected:
    std::optional<LRESULT> OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(HDC dc) override;
    void OnLButtonDown(POINT pt, WPARAM keys) override;
    void OnLButtonUp(POINT pt, WPARAM keys) override;
    void OnKeyDown(UINT vk) override;
    void OnFontChanged() override { Invalidate(); }
    LRESULT OnGetDlgCode(const MSG*) override { return DLGC_WANTARROWS; }
    HFONT DefaultFont() const override { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

private:
    struct Item {
        std::wstring text;
        int image = -1;
        LPARAM lParam = 0;
    };

    bool Valid(WPARAM index) const { return static_cast<size_t>(index) < items_.size(); }
    int RowHeight() const;
    RECT ItemRect(int index) const;
    int ItemAt(POINT pt) const;
    LRESULT InsertItem(WPARAM index, const TCITEMW* item);
    LRESULT GetItem(WPARAM index, TCITEMW* item) const;
    LRESULT SetItem(WPARAM index, const TCITEMW* item);
    void AdjustRect(bool larger, RECT* rect) const;
    // Selects with TCN_SELCHANGING / TCN_SELCHANGE; false when refused.
    bool UserSelect(int index);

    std::vector<Item> items_;
    int selected_ = -1;
    HIMAGELIST images_ = 0;
    bool pressed_ = false;
};

}  // namespace px::win::controls
