// "Button": push and default push buttons, check boxes (auto and not), radio buttons (auto
// ones uncheck the others of their WS_GROUP group), group boxes and owner-drawn buttons
// (WM_DRAWITEM ODT_BUTTON to the parent).
//
// A press keeps the capture until the release; BN_CLICKED goes to the parent when the button
// is released over the button (or Space is released), and for BM_CLICK. A double click acts
// as a press; owner-drawn, radio and BS_NOTIFY buttons also send BN_DOUBLECLICKED.
#pragma once

#include "control.h"

namespace px::win::controls {

class Button : public Control {
public:
    using Control::Control;
    // What the control reads of its style; the template style marks of its styles agree.
    static const StyleSupport kStyles;

protected:
    std::optional<LRESULT> OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(HDC dc) override;
    void OnLButtonDown(POINT pt, WPARAM keys) override;
    void OnLButtonDblClk(POINT pt, WPARAM keys) override;
    void OnLButtonUp(POINT pt, WPARAM keys) override;
    void OnMouseMove(POINT pt, WPARAM keys) override;
    void OnKeyDown(UINT vk) override;
    void OnKeyUp(UINT vk) override;
    void OnKillFocus() override;
    void OnCaptureChanged() override;
    LRESULT OnGetDlgCode(const MSG* msg) override;
    LRESULT OnNcHitTest(LPARAM lParam) override;

private:
    DWORD Kind() const { return Style() & BS_TYPEMASK; }
    bool IsPushButton() const;
    bool IsCheckBox() const;
    bool IsRadioButton() const;

    void OnSetCheck(UINT state);
    void OnSetStyle(DWORD type, bool redraw);
    void OnClickMessage();
    void SetPushed(bool pushed);
    // What a completed click does: auto buttons change their check, then BN_CLICKED.
    void Click();
    void UncheckOthersOfGroup();

    void PaintPushButton(HDC dc);
    void PaintMarkButton(HDC dc);
    void PaintGroupBox(HDC dc);
    void PaintOwnerDrawn(HDC dc);
    // Format flags for the button's text from its BS_ alignment styles.
    UINT TextFormat(UINT horizontalDefault) const;

    UINT check_ = BST_UNCHECKED;
    bool pushed_ = false;    // drawn pressed
    bool tracking_ = false;  // the mouse button went down on it; capture held
    bool spaceDown_ = false;
};

}  // namespace px::win::controls
