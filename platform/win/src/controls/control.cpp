/*
 * Connects windows to their control objects and gives the controls their shared behaviour.
 * RunControl finds or makes the object and passes the message to HandleMessage, which offers it to
 * the control's own OnControlMessage first and then calls the matching handler. Handlers draw
 * through Paint and reach the parent through the notification and colour helpers. Since those
 * sends are synchronous and can re-enter the control, RunControl also decides when the object may
 * be deleted.
 */
#include "control.h"

#include <algorithm>

namespace px::win::controls {

namespace {

// The macros keep the sign: under capture the mouse can be left of or above the window, and LOWORD
// would turn -3 into 65533.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// The object lives in the first pointer-sized slot of the window's extra bytes.
Control* ObjectOf(HWND hwnd) { return reinterpret_cast<Control*>(GetWindowLongPtr(hwnd, 0)); }

}  // namespace

LRESULT RunControl(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, Control* (*make)(HWND)) {
    Control* control = ObjectOf(hwnd);
    if (!control) {
        // Messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO, or after WM_NCDESTROY
        // find no object and get the default handling.
        if (msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
        control = make(hwnd);
        SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(control));
    }
    // Counts nested messages so that the object outlives its handlers. If a click handler destroys
    // the window, WM_NCDESTROY runs at count 2 and leaves 1; the object is deleted only when the
    // click returns and the count reaches 0.
    ++control->running_;
    LRESULT result = control->HandleMessage(msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        control->gone_ = true;
        // Emptied at once, since the object may be deleted before the window handle stops
        // receiving messages.
        SetWindowLongPtr(hwnd, 0, 0);
    }
    if (--control->running_ == 0 && control->gone_) delete control;
    return result;
}

size_t CopyText(std::wstring_view text, LPWSTR out, size_t capacity) {
    if (!out || capacity == 0) return 0;
    // One place is kept for the terminator: "Hello" with capacity 4 copies "Hel" and returns 3.
    const size_t n = std::min(text.size(), capacity - 1);
    text.copy(out, n);
    out[n] = L'\0';
    return n;
}

LRESULT Control::Default(UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd_, msg, wParam, lParam);
}

std::wstring Control::Text() const {
    int length = static_cast<int>(DefWindowProc(hwnd_, WM_GETTEXTLENGTH, 0, 0));
    // WM_GETTEXT counts the terminator in the buffer size but not in its result: "OK" needs 3
    // characters, returns 2, and the resize below drops the extra one.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    length = static_cast<int>(
        DefWindowProc(hwnd_, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    text.resize(static_cast<size_t>(length));
    return text;
}

RECT Control::ClientRect() const {
    RECT r{};
    GetClientRect(hwnd_, &r);
    return r;
}

HFONT Control::DefaultFont() const { return static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

bool Control::TrackMouseLeave() {
    TRACKMOUSEEVENT track;
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = hwnd_;
    return TrackMouseEvent(&track) != FALSE;
}

void Control::NotifyCommand(WORD code) {
    // The id goes in the low word and the code in the high word: id 5 with code 1 gives
    // 0x00010005. Ids are cut to 16 bits.
    SendMessage(Parent(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(Id()), code), static_cast<LPARAM>(hwnd_));
}

LRESULT Control::Notify(UINT code, NMHDR& header) {
    header.hwndFrom = hwnd_;
    header.idFrom = Id();
    header.code = code;
    return SendMessage(Parent(), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

HBRUSH Control::ControlColours(UINT ctlColorMessage, HDC dc, int defaultBackground) {
    // The defaults are set before the parent is asked, so it can override either colour and
    // whatever it leaves alone still holds.
    SetTextColor(dc, GetSysColor(ctlColorMessage == WM_CTLCOLORBTN ? COLOR_BTNTEXT : COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(defaultBackground));
    HWND parent = Parent();
    auto brush = parent ? static_cast<HBRUSH>(SendMessage(parent, ctlColorMessage, static_cast<WPARAM>(dc),
                                                          static_cast<LPARAM>(hwnd_)))
                        : HBRUSH{0};
    return brush ? brush : GetSysColorBrush(defaultBackground);
}

void Control::DrawByParent(UINT ctlType, UINT itemState, HDC dc) {
    DRAWITEMSTRUCT item;
    item.CtlType = ctlType;
    item.CtlID = static_cast<UINT>(Id());
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = itemState | (Enabled() ? 0 : ODS_DISABLED);
    item.hwndItem = hwnd_;
    item.hDC = dc;
    item.rcItem = ClientRect();
    SendMessage(Parent(), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

void Control::Paint(HDC given) {
    if (given) {
        // A DC passed in belongs to the sender, so its font, colours and modes are put back after
        // drawing.
        int saved = SaveDC(given);
        SelectObject(given, Font());
        OnPaint(given);
        RestoreDC(given, saved);
        return;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    if (dc) {
        SelectObject(dc, Font());
        OnPaint(dc);
    }
    // Needed even when there is no DC: it ends the paint begun above.
    EndPaint(hwnd_, &ps);
}

LRESULT Control::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // An answer of 0 still counts as handled; only nullopt lets the message go on to the switch.
    if (auto answer = OnControlMessage(msg, wParam, lParam)) return *answer;
    switch (msg) {
        case WM_CREATE: return OnCreate(*reinterpret_cast<const CREATESTRUCT*>(lParam)) ? 0 : -1;
        case WM_DESTROY: OnDestroy(); return Default(msg, wParam, lParam);
        case WM_PAINT: Paint(static_cast<HDC>(wParam)); return 0;
        case WM_ERASEBKGND: return 1;  // painting fills the background
        case WM_SIZE: OnSize(LOWORD(lParam), HIWORD(lParam)); return 0;
        case WM_LBUTTONDOWN: OnLButtonDown(PointOf(lParam), wParam); return 0;
        case WM_LBUTTONDBLCLK: OnLButtonDblClk(PointOf(lParam), wParam); return 0;
        case WM_LBUTTONUP: OnLButtonUp(PointOf(lParam), wParam); return 0;
        case WM_RBUTTONDOWN: OnRButtonDown(PointOf(lParam), wParam); return 0;
        case WM_RBUTTONUP: OnRButtonUp(PointOf(lParam), wParam); return 0;
        case WM_MOUSEMOVE: OnMouseMove(PointOf(lParam), wParam); return 0;
        case WM_MOUSEWHEEL:
            // An unused wheel message goes to DefWindowProc, which passes it up to the parent.
            if (OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam), LOWORD(wParam))) return 0;
            return Default(msg, wParam, lParam);
        case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam)); return 0;
        case WM_KEYUP: OnKeyUp(static_cast<UINT>(wParam)); return 0;
        case WM_CHAR: OnChar(static_cast<wchar_t>(wParam)); return 0;
        case WM_SETFOCUS: OnSetFocus(); return 0;
        case WM_KILLFOCUS: OnKillFocus(); return 0;
        case WM_CAPTURECHANGED: OnCaptureChanged(); return 0;
        case WM_CANCELMODE: OnCancelMode(); return Default(msg, wParam, lParam);
        case WM_ENABLE: OnEnable(wParam != 0); return 0;
        case WM_SETTEXT: {
            LRESULT r = Default(msg, wParam, lParam);
            OnTextChanged();
            return r;
        }
        case WM_SETFONT:
            font_ = static_cast<HFONT>(wParam);
            OnFontChanged();
            if (LOWORD(lParam)) Invalidate();
            return 0;
        case WM_GETFONT: return font_;
        case WM_SETREDRAW: {
            LRESULT r = Default(msg, wParam, lParam);
            if (wParam) Invalidate();
            return r;
        }
        // lParam may be null when no particular key message is being asked about, so handlers must
        // test the pointer.
        case WM_GETDLGCODE: return OnGetDlgCode(reinterpret_cast<const MSG*>(lParam));
        case WM_NCHITTEST: return OnNcHitTest(lParam);
        case WM_TIMER: OnTimer(wParam); return 0;
        default: return Default(msg, wParam, lParam);
    }
}

}  // namespace px::win::controls
