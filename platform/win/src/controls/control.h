// The skeleton every control of the layer is built on: one object per control window, made at
// WM_NCCREATE and deleted after WM_NCDESTROY, whose window procedure turns messages into
// calls of named handlers. Each control class overrides the handlers it needs and answers its
// own message family (BM_, EM_, LVM_ ...) in OnControlMessage; what it leaves goes to
// DefWindowProc.
//
// Common behaviour lives here: WM_SETFONT/WM_GETFONT, WM_SETTEXT/WM_GETTEXT (text kept by the
// window), a repaint on WM_ENABLE and when redrawing is switched back on (WM_SETREDRAW),
// painting into the BeginPaint DC or into a DC passed in wParam, the WM_CTLCOLOR* question to
// the parent, and notifications to the parent as WM_COMMAND or WM_NOTIFY.
//
// A handler may run code that destroys its own window (a notification handler closing the
// dialog): the object then lives on until the outermost message of the window returns, so a
// handler may still touch its members after a notification, though no longer its window.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commctrl.h"
#include "winuser.h"

namespace px::win::controls {

// What a control class reads of the low word of its style: one value of its kind field (the bits
// of kindMask; none when the class has no kinds) and any of its flags. Each class that dialog
// templates may use lists its own; the public headers mark the same styles for the resource
// compiler, and tests/controls/template_styles_test.cpp holds the two together.
struct StyleSupport {
    DWORD kindMask = 0;
    std::vector<DWORD> kinds;
    DWORD flags = 0;
};

class Control {
public:
    explicit Control(HWND hwnd) : hwnd_(hwnd) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    HWND Hwnd() const { return hwnd_; }

    // The window procedure's body for this control.
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);

protected:
    // ---- handlers ---------------------------------------------------------------------------
    // The control's own messages; nullopt leaves a message to the common handling.
    virtual std::optional<LRESULT> OnControlMessage(UINT, WPARAM, LPARAM) { return std::nullopt; }
    // WM_CREATE; false fails the creation.
    virtual bool OnCreate(const CREATESTRUCT&) { return true; }
    virtual void OnDestroy() {}
    // Draws the whole client area (the DC is clipped to what needs painting).
    virtual void OnPaint(HDC) {}
    virtual void OnSize(int /*width*/, int /*height*/) {}
    virtual void OnLButtonDown(POINT, WPARAM /*keys*/) {}
    virtual void OnLButtonDblClk(POINT pt, WPARAM keys) { OnLButtonDown(pt, keys); }
    virtual void OnLButtonUp(POINT, WPARAM) {}
    virtual void OnRButtonDown(POINT, WPARAM) {}
    virtual void OnRButtonUp(POINT, WPARAM) {}
    virtual void OnMouseMove(POINT, WPARAM) {}
    // True when the control used the wheel; otherwise it goes on to the parent.
    virtual bool OnMouseWheel(int /*delta*/, WPARAM /*keys*/) { return false; }
    virtual void OnKeyDown(UINT /*vk*/) {}
    virtual void OnKeyUp(UINT /*vk*/) {}
    virtual void OnChar(wchar_t) {}
    virtual void OnSetFocus() { Invalidate(); }
    virtual void OnKillFocus() { Invalidate(); }
    virtual void OnCaptureChanged() {}
    virtual void OnCancelMode() {}
    virtual void OnEnable(bool /*enabled*/) { Invalidate(); }
    // Text changes (WM_SETTEXT) after the window stored the new text.
    virtual void OnTextChanged() { Invalidate(); }
    virtual LRESULT OnGetDlgCode(const MSG*) { return 0; }
    virtual LRESULT OnNcHitTest(LPARAM lParam) { return Default(WM_NCHITTEST, 0, lParam); }
    virtual void OnTimer(UINT_PTR) {}
    virtual void OnFontChanged() {}

    // ---- services ---------------------------------------------------------------------------
    LRESULT Default(UINT msg, WPARAM wParam, LPARAM lParam);
    DWORD Style() const { return static_cast<DWORD>(GetWindowLong(hwnd_, GWL_STYLE)); }
    void SetStyle(DWORD style) { SetWindowLong(hwnd_, GWL_STYLE, static_cast<LONG>(style)); }
    bool Enabled() const { return IsWindowEnabled(hwnd_) != FALSE; }
    bool Focused() const { return GetFocus() == hwnd_; }
    HWND Parent() const { return GetParent(hwnd_); }
    UINT_PTR Id() const { return static_cast<UINT_PTR>(GetWindowLongPtr(hwnd_, GWLP_ID)); }
    std::wstring Text() const;
    RECT ClientRect() const;
    void Invalidate() { InvalidateRect(hwnd_, nullptr, FALSE); }
    // Asks for one WM_MOUSELEAVE when the mouse leaves the control; true when asked.
    bool TrackMouseLeave();

    // The font set with WM_SETFONT, else the control's default.
    HFONT Font() const { return font_ ? font_ : DefaultFont(); }
    // USER controls draw with the system font until told otherwise; common controls override
    // this with the dialog font.
    virtual HFONT DefaultFont() const;

    // WM_COMMAND to the parent.
    void NotifyCommand(WORD code);
    // WM_NOTIFY to the parent: fills in the header and returns the parent's answer.
    LRESULT Notify(UINT code, NMHDR& header);
    // Asks the parent for the colours of a WM_CTLCOLOR* kind, set in `dc`; when the parent
    // leaves it (0), the defaults: the given background and COLOR_WINDOWTEXT / COLOR_BTNTEXT.
    // A hollow brush means "draw no background".
    HBRUSH ControlColours(UINT ctlColorMessage, HDC dc, int defaultBackground);
    // Owner draw: WM_DRAWITEM to the parent for the whole client area.
    void DrawByParent(UINT ctlType, UINT itemState, HDC dc);

private:
    friend LRESULT RunControl(HWND, UINT, WPARAM, LPARAM, Control* (*)(HWND));
    void Paint(HDC given);

    HWND hwnd_;
    HFONT font_ = 0;
    int running_ = 0;    // messages of the window under way (nested sends count)
    bool gone_ = false;  // WM_NCDESTROY seen: delete once running_ falls to 0
};

// Copies a text into a caller's buffer of `capacity` characters, cut to fit and terminated;
// returns the characters copied (0 without a buffer).
size_t CopyText(std::wstring_view text, LPWSTR out, size_t capacity);

// Stores a new control object in its window at WM_NCCREATE and deletes it once the window is
// gone and no message of it is running any more.
template <class T>
LRESULT ControlWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

LRESULT RunControl(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, Control* (*make)(HWND));

template <class T>
LRESULT ControlWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return RunControl(hwnd, msg, wParam, lParam, [](HWND h) -> Control* { return new T(h); });
}

}  // namespace px::win::controls
