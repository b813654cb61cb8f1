// "tooltips_class32": a topmost pop-up with the text of the tool under the mouse. Owners
// relay their mouse messages; the tip keeps its own timers (initial, auto-pop, reshow), so
// in tests the delays run on the virtual clock. It answers HTTRANSPARENT: the mouse reaches
// what lies under it.
#pragma once

#include <string>
#include <vector>

#include "control.h"

namespace px::win::controls {

class Tooltip : public Control {
public:
    using Control::Control;

protected:
    std::optional<LRESULT> OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(HDC dc) override;
    void OnTimer(UINT_PTR id) override;
    LRESULT OnNcHitTest(LPARAM) override { return HTTRANSPARENT; }
    void OnSetFocus() override {}
    void OnKillFocus() override {}
    HFONT DefaultFont() const override { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

private:
    struct Tool {
        UINT flags = 0;
        HWND hwnd = 0;
        UINT_PTR id = 0;
        RECT rect{};
        std::wstring text;
        bool callback = false;  // LPSTR_TEXTCALLBACK: asked with TTN_GETDISPINFO
        LPARAM lParam = 0;
    };

    int FindTool(HWND hwnd, UINT_PTR id) const;
    int ToolAt(HWND hwnd, POINT pt) const;  // the tool under a point of a window's client area
    LRESULT AddTool(const TTTOOLINFOW* info);
    void Relay(const MSG& msg);
    std::wstring TextOf(const Tool& tool);
    void Show();
    void Hide();
    int Delay(WPARAM which) const;

    std::vector<Tool> tools_;
    int current_ = -1;  // the tool under the mouse
    bool shown_ = false;
    bool suppressed_ = false;  // a click hid the tip: not again until another tool
    bool active_ = true;
    DWORD hiddenAt_ = 0;  // when the tip last hid (the reshow delay runs from there)
    POINT cursor_{};      // screen position of the last relayed mouse message
    std::wstring text_;
    int maxWidth_ = -1;
    int delays_[4] = {-1, -1, -1, -1};  // by TTDT_*: -1 follows the double-click time
    COLORREF background_ = CLR_DEFAULT;
    COLORREF foreground_ = CLR_DEFAULT;
};

// A tooltip of a control for its own window: one tool, the whole window, whose text the
// control gives when asked (TTN_GETDISPINFO); 0 when it cannot be made.
HWND CreateOwnTooltip(HWND owner);

}  // namespace px::win::controls
