/*
 * Edits an IPv4 address as four numbers, taking input from control messages, typed characters,
 * keys and clicks. Field values change only in SetValue, which caps them, repaints and tells the
 * parent. MoveTo changes the active field and first lets ReportField announce the one being left,
 * so typed_ must be set before a typed change is followed by a move. The flag fresh_ decides
 * whether the next digit starts the field again or adds to it.
 */
#include "ip_address.h"

#include <algorithm>
#include <string>
#include <utility>

#include "control_drawing.h"

namespace px::win::controls {

std::optional<LRESULT> IpAddress::OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case IPM_SETADDRESS: {
            const auto address = static_cast<DWORD>(lParam);
            // The highest byte is the first field: 0xC0A80001 sets 192, 168, 0 and 1. Each field
            // that changes sends its own EN_CHANGE.
            for (int i = 0; i < kFields; ++i) SetValue(i, static_cast<int>((address >> (24 - 8 * i)) & 0xFF));
            return TRUE;
        }
        case IPM_GETADDRESS:
            // Blank fields count as 0 in the address, so only the returned number of filled fields
            // tells a blank from a zero.
            if (auto* out = reinterpret_cast<DWORD*>(lParam)) *out = Address();
            return Filled();
        case IPM_CLEARADDRESS:
            for (int i = 0; i < kFields; ++i) SetValue(i, -1);
            return 0;
        case IPM_ISBLANK: return Filled() == 0;
        case IPM_SETRANGE: {
            if (wParam >= kFields) return FALSE;
            Field& field = fields_[wParam];
            // The low byte is the bottom and the next byte the top: 0xC80A means 10 to 200. A top
            // below the bottom is raised to it, which keeps std::clamp valid.
            field.low = LOBYTE(LOWORD(lParam));
            field.high = std::max(field.low, static_cast<int>(HIBYTE(LOWORD(lParam))));
            if (field.value >= 0)
                SetValue(static_cast<int>(wParam), std::clamp(field.value, field.low, field.high));
            return TRUE;
        }
        case IPM_SETFOCUS:
            SetFocus(Hwnd());
            MoveTo(std::min<int>(static_cast<int>(wParam), kFields - 1), true);
            return 0;
        default: return std::nullopt;
    }
}

DWORD IpAddress::Address() const {
    DWORD address = 0;
    for (int i = 0; i < kFields; ++i)
        address = (address << 8) | static_cast<DWORD>(std::max(0, fields_[i].value));
    return address;
}

int IpAddress::Filled() const {
    return static_cast<int>(
        std::count_if(fields_.begin(), fields_.end(), [](const Field& f) { return f.value >= 0; }));
}

// Caps only at the top: a field with a bottom of 100 must still accept the "1" that begins "150".
// ReportField applies the bottom later.
void IpAddress::SetValue(int field, int value, int digits) {
    Field& f = fields_[static_cast<size_t>(field)];
    if (value >= 0) value = std::min(value, f.high);
    // Stored before the early return because digits can grow while the value stays: typing "0"
    // twice keeps 0 but counts two digits.
    f.digits = digits >= 0 ? digits : value < 0 ? 0 : static_cast<int>(std::to_wstring(value).size());
    if (f.value == value) return;
    f.value = value;
    Invalidate();
    NotifyCommand(EN_CHANGE);
}

void IpAddress::ReportField() {
    // The flag is cleared before the parent is notified, so a nested call doesn't report the same
    // field twice.
    if (!std::exchange(typed_, false)) return;
    // Values below the field's range are raised to it once the field is left.
    const Field& left = fields_[static_cast<size_t>(active_)];
    if (left.value >= 0 && left.value < left.low) SetValue(active_, left.low);
    NMIPADDRESS n;
    n.iField = active_;
    n.iValue = left.value;
    Notify(IPN_FIELDCHANGED, n.hdr);
}

void IpAddress::MoveTo(int field, bool fresh) {
    if (field != active_) ReportField();
    active_ = std::clamp(field, 0, kFields - 1);
    fresh_ = fresh;
    Invalidate();
}

void IpAddress::OnKillFocus() {
    ReportField();
    fresh_ = true;
    Invalidate();
}

RECT IpAddress::FieldRect(int field) const {
    const RECT client = ClientRect();
    const int width = (client.right - client.left) / kFields;
    // Pixels left by the division belong to no field: a width of 130 gives four fields of 32, and
    // a click in the last two moves nothing.
    return RECT{field * width, 0, (field + 1) * width, client.bottom};
}

void IpAddress::OnLButtonDown(POINT pt, WPARAM) {
    if (GetFocus() != Hwnd()) SetFocus(Hwnd());
    for (int i = 0; i < kFields; ++i) {
        const RECT r = FieldRect(i);
        if (pt.x >= r.left && pt.x < r.right) MoveTo(i, true);
    }
}

void IpAddress::OnChar(wchar_t ch) {
    Field& field = fields_[static_cast<size_t>(active_)];
    if (ch >= L'0' && ch <= L'9') {
        const int digit = ch - L'0';
        const bool restart = fresh_ || field.value < 0;
        const int value = restart ? digit : field.value * 10 + digit;
        const int digits = restart ? 1 : field.digits + 1;
        fresh_ = false;
        typed_ = true;
        SetValue(active_, value, digits);
        // Typing 1, 9, 2 makes 1, 19, 192, and the third digit moves on. The count decides, not
        // the value, so "001" moves on as well.
        if (digits >= 3 && active_ + 1 < kFields) MoveTo(active_ + 1, true);
    } else if ((ch == L'.' || ch == L' ') && field.value >= 0 && active_ + 1 < kFields) {
        MoveTo(active_ + 1, true);
    } else if (ch == L'\b') {
        if (field.value < 0 || fresh_) {
            // Backspace clears a field just entered as a whole. In a blank one it steps back with
            // fresh false, so the next key edits the end of the earlier number.
            if (field.value >= 0) {
                typed_ = true;
                SetValue(active_, -1);
            } else if (active_ > 0) {
                MoveTo(active_ - 1, false);
            }
        } else {
            typed_ = true;
            // Drops the last digit: 192 becomes 19, and a single digit becomes blank instead of 0.
            SetValue(active_, field.digits <= 1 ? -1 : field.value / 10, field.digits - 1);
        }
    }
}

void IpAddress::OnKeyDown(UINT vk) {
    switch (vk) {
        case VK_LEFT:
            if (active_ > 0) MoveTo(active_ - 1, false);
            break;
        case VK_RIGHT:
            if (active_ + 1 < kFields) MoveTo(active_ + 1, true);
            break;
        case VK_HOME: MoveTo(0, true); break;
        case VK_END: MoveTo(kFields - 1, false); break;
        case VK_DELETE:
            // Set before the change so that leaving the field reports it, here with the value -1.
            typed_ = true;
            SetValue(active_, -1);
            break;
        default: break;
    }
}

void IpAddress::OnPaint(HDC dc) {
    const RECT client = ClientRect();
    const bool enabled = Enabled();
    HBRUSH background = ControlColours(enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC, dc,
                                       enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    if (background != GetStockObject(HOLLOW_BRUSH)) FillRect(dc, &client, background);
    SetBkMode(dc, TRANSPARENT);
    const int line = FontLineHeight(Font());
    for (int i = 0; i < kFields; ++i) {
        const RECT r = FieldRect(i);
        const Field& field = fields_[static_cast<size_t>(i)];
        const std::wstring text = field.value < 0 ? L"" : std::to_wstring(field.value);
        DrawControlText(dc, text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, enabled);
        if (i + 1 < kFields) {
            RECT dot{r.right - 3, r.top, r.right + 3, r.bottom};
            DrawControlText(dc, L".", dot, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, enabled);
        }
        if (i == active_ && Focused()) {
            // A steady caret after the field's text.
            const int width = TextWidth(Font(), text);
            // The text is centred, so it ends half its width right of the middle: a field from 0
            // to 40 with 18 pixels of text has its caret at 29, a blank one at 20.
            const int x = (r.left + r.right + width) / 2;
            const int top = (r.top + r.bottom - line) / 2;
            PatBlt(dc, x, top, 1, line, DSTINVERT);
        }
    }
}

}  // namespace px::win::controls
