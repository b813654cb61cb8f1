// "SysIPAddress32": four fields of 0-255 drawn in one window with dots between them. Digits type
// into the field with the caret (a field just entered is replaced); a third digit, "." or Space
// moves on to the next field, Backspace in an empty field back to the one before, Left and
// Right at a field's ends to its neighbours. A value above the field's range becomes its top.
// Every change of the address sends EN_CHANGE to the parent, also for IPM_SETADDRESS and
// IPM_CLEARADDRESS; leaving a field that was typed in sends IPN_FIELDCHANGED.
#pragma once

#include <array>

#include "control.h"

namespace px::win::controls {

class IpAddress : public Control {
public:
    using Control::Control;

protected:
    std::optional<LRESULT> OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(HDC dc) override;
    void OnLButtonDown(POINT pt, WPARAM keys) override;
    void OnKeyDown(UINT vk) override;
    void OnChar(wchar_t ch) override;
    void OnKillFocus() override;
    LRESULT OnGetDlgCode(const MSG*) override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
    HFONT DefaultFont() const override { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

private:
    static constexpr int kFields = 4;
    struct Field {
        int value = -1;  // -1: blank
        int low = 0;
        int high = 255;
        int digits = 0;  // as typed or shown ("001" has three)
    };

    RECT FieldRect(int field) const;
    // -1 blanks; sends EN_CHANGE when it changes. The digits count what shows, unless typed.
    void SetValue(int field, int value, int digits = -1);
    void MoveTo(int field, bool fresh);  // leaving a typed-in field reports it
    void ReportField();                  // IPN_FIELDCHANGED for the active field if typed in
    DWORD Address() const;
    int Filled() const;

    std::array<Field, kFields> fields_{};
    int active_ = 0;
    bool fresh_ = true;   // the next digit replaces the field
    bool typed_ = false;  // the active field changed since it was entered
};

}  // namespace px::win::controls
