// "ToolbarWindow32": a row of buttons (and separators) with images from image lists. A click
// - press and release on the same enabled button - sends WM_COMMAND with its command to the
// parent; check buttons toggle, and a check group keeps one checked. Flat bars raise the button
// under the mouse (the hot item) after TBN_HOTITEMCHANGE, which the parent may refuse. With
// TBSTYLE_TOOLTIPS the bar keeps a tooltip whose texts come from TBN_GETINFOTIP. Buttons are
// found by command; TBIF_BYINDEX and the index messages take positions, refused out of range.
#pragma once

#include <vector>

#include "control.h"

namespace px::win::controls {

class ToolBar : public Control {
public:
    using Control::Control;

protected:
    std::optional<LRESULT> OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnCreate(const CREATESTRUCT& cs) override;
    void OnDestroy() override;
    void OnPaint(HDC dc) override;
    void OnLButtonDown(POINT pt, WPARAM keys) override;
    void OnLButtonUp(POINT pt, WPARAM keys) override;
    void OnMouseMove(POINT pt, WPARAM keys) override;
    void OnCaptureChanged() override;
    void OnSetFocus() override {}
    void OnKillFocus() override {}
    HFONT DefaultFont() const override { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

private:
    struct Button : TBBUTTON {
        int fixedWidth = 0;  // set with TBIF_SIZE
    };

    bool Valid(WPARAM index) const { return static_cast<size_t>(index) < buttons_.size(); }
    int IndexOf(int command) const;
    int ButtonWidth(const Button& button) const;
    RECT ItemRect(int index) const;
    int HitTest(POINT pt) const;  // a button (not a separator) or -1
    LRESULT Insert(int index, const TBBUTTON* buttons, int count);
    LRESULT ButtonInfo(WPARAM key, TBBUTTONINFOW* info, bool set);
    // Changes the state bits of a button by command; FALSE for an unknown command.
    LRESULT ChangeState(int command, BYTE bits, bool on);
    void SetHot(int index, DWORD reason);
    void Click(int index);
    void AutoSize();
    void PaintButton(HDC dc, int index);

    std::vector<Button> buttons_;
    SIZE buttonSize_{24, 22};
    SIZE bitmapSize_{16, 15};
    int minWidth_ = 0;
    int maxWidth_ = 0;
    HIMAGELIST images_ = 0;
    HIMAGELIST hotImages_ = 0;
    HIMAGELIST disabledImages_ = 0;
    int hot_ = -1;
    int pressed_ = -1;
    bool tracking_ = false;  // asked for WM_MOUSELEAVE
    HWND tooltip_ = 0;
};

}  // namespace px::win::controls
