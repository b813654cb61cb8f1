/*
 * Turns mouse, keyboard and BM_ messages into a pressed look, a check state and notifications to
 * the parent, and paints the button according to its kind. A press by mouse or Space sets pushed_;
 * its release ends in Click, which changes the check of auto kinds and then notifies. tracking_
 * and spaceDown_ keep the two ways of pressing apart, so that losing the capture or the focus
 * cancels the right one. The kind is read from the style bits at each use, so BM_SETSTYLE takes
 * effect with the next message or paint.
 */
#include "button.h"

#include <algorithm>
#include <vector>

#include "control_drawing.h"

namespace px::win::controls {

const StyleSupport Button::kStyles{BS_TYPEMASK,
                                   {BS_PUSHBUTTON, BS_DEFPUSHBUTTON, BS_CHECKBOX, BS_AUTOCHECKBOX,
                                    BS_RADIOBUTTON, BS_GROUPBOX, BS_AUTORADIOBUTTON, BS_OWNERDRAW},
                                   BS_LEFTTEXT | BS_CENTER | BS_VCENTER | BS_MULTILINE | BS_NOTIFY};

namespace {

constexpr int kGroupTextIndent = 8;   // group box caption from the left edge
constexpr int kGroupTextPadding = 2;  // background around the caption, over the frame line

// The children of the window's parent that form its group: from the nearest WS_GROUP window
// at or before it up to the next WS_GROUP window, in z-order (creation order).
std::vector<HWND> GroupOf(HWND hwnd) {
    std::vector<HWND> siblings;
    for (HWND h = GetWindow(GetParent(hwnd), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        siblings.push_back(h);
    size_t at = 0;
    while (at < siblings.size() && siblings[at] != hwnd) ++at;
    if (at == siblings.size()) return {};
    // For siblings A, B, C, D with WS_GROUP on A and C, a button D at 3 steps back to 2 and the
    // end stops at 4, giving C and D. With no WS_GROUP at or before the button, the group starts
    // at the first sibling.
    size_t first = at;
    while (first > 0 && !(GetWindowLong(siblings[first], GWL_STYLE) & WS_GROUP)) --first;
    size_t end = first + 1;
    while (end < siblings.size() && !(GetWindowLong(siblings[end], GWL_STYLE) & WS_GROUP)) ++end;
    return {siblings.begin() + static_cast<std::ptrdiff_t>(first),
            siblings.begin() + static_cast<std::ptrdiff_t>(end)};
}

}  // namespace

bool Button::IsPushButton() const { return Kind() == BS_PUSHBUTTON || Kind() == BS_DEFPUSHBUTTON; }
bool Button::IsCheckBox() const { return Kind() == BS_CHECKBOX || Kind() == BS_AUTOCHECKBOX; }
bool Button::IsRadioButton() const { return Kind() == BS_RADIOBUTTON || Kind() == BS_AUTORADIOBUTTON; }

std::optional<LRESULT> Button::OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case BM_GETCHECK: return (IsCheckBox() || IsRadioButton()) ? check_ : BST_UNCHECKED;
        case BM_SETCHECK: OnSetCheck(static_cast<UINT>(wParam)); return 0;
        case BM_GETSTATE:
            // The three parts use separate bits: checked (1), pushed (4) and focused (8) together
            // give 13.
            return static_cast<LRESULT>(check_ | (pushed_ ? BST_PUSHED : 0) | (Focused() ? BST_FOCUS : 0));
        case BM_SETSTATE: SetPushed(wParam != 0); return 0;
        case BM_SETSTYLE: OnSetStyle(static_cast<DWORD>(wParam), LOWORD(lParam) != 0); return 0;
        case BM_CLICK: OnClickMessage(); return 0;
        default: return std::nullopt;
    }
}

void Button::OnSetCheck(UINT state) {
    if (!IsCheckBox() && !IsRadioButton()) return;
    state = state == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
    // The checked radio button of a group is the one the Tab key reaches.
    if (IsRadioButton()) {
        DWORD style = Style();
        SetStyle(state == BST_CHECKED ? style | WS_TABSTOP : style & ~WS_TABSTOP);
    }
    // The tab stop is settled before this return, so it is put right even when the check itself
    // doesn't change.
    if (state == check_) return;
    check_ = state;
    Invalidate();
}

void Button::OnSetStyle(DWORD type, bool redraw) {
    SetStyle((Style() & ~BS_TYPEMASK) | (type & BS_TYPEMASK));
    if (redraw) Invalidate();
}

// As a mouse press and release over the button.
void Button::OnClickMessage() {
    if (!Enabled()) return;
    // The zero lParam is the client point (0, 0), which lies inside a button that isn't empty, so
    // OnLButtonUp counts it as a click. A group box ignores the press, so BM_CLICK does nothing to
    // it.
    SendMessage(Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessage(Hwnd(), WM_LBUTTONUP, 0, 0);
}

void Button::SetPushed(bool pushed) {
    if (pushed == pushed_) return;
    pushed_ = pushed;
    Invalidate();
}

void Button::Click() {
    // The check changes before BN_CLICKED goes out, so the parent's handler reads the new state.
    // BS_CHECKBOX and BS_RADIOBUTTON only notify and leave the check to the parent.
    if (Kind() == BS_AUTOCHECKBOX) {
        OnSetCheck(check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    } else if (Kind() == BS_AUTORADIOBUTTON) {
        OnSetCheck(BST_CHECKED);
        UncheckOthersOfGroup();
    }
    NotifyCommand(BN_CLICKED);
}

void Button::UncheckOthersOfGroup() {
    for (HWND other : GroupOf(Hwnd())) {
        if (other == Hwnd()) continue;
        // The dialog code picks out radio buttons, auto or not, without knowing the sibling's
        // class. Unchecking through BM_SETCHECK also takes away their WS_TABSTOP, which leaves the
        // group's tab stop on the checked one.
        if (SendMessage(other, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
            SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

void Button::OnLButtonDown(POINT, WPARAM) {
    if (Kind() == BS_GROUPBOX) return;
    SetFocus(Hwnd());
    SetCapture(Hwnd());
    tracking_ = true;
    SetPushed(true);
}

void Button::OnLButtonDblClk(POINT pt, WPARAM keys) {
    // The second press of a double click comes in place of WM_LBUTTONDOWN, so it must start a
    // press too or its release would be ignored.
    OnLButtonDown(pt, keys);
    if (Kind() == BS_OWNERDRAW || IsRadioButton() || (Style() & BS_NOTIFY)) NotifyCommand(BN_DOUBLECLICKED);
}

void Button::OnMouseMove(POINT pt, WPARAM) {
    if (!tracking_) return;
    RECT client = ClientRect();
    SetPushed(PtInRect(&client, pt) != FALSE);
}

void Button::OnLButtonUp(POINT pt, WPARAM) {
    if (!tracking_) return;
    // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED would otherwise be taken by
    // OnCaptureChanged for a cancelled press.
    tracking_ = false;
    RECT client = ClientRect();
    const bool inside = PtInRect(&client, pt) != FALSE;
    SetPushed(false);
    if (GetCapture() == Hwnd()) ReleaseCapture();
    if (inside) Click();
}

void Button::OnCaptureChanged() {
    // With tracking_ still set, the capture went away in the middle of a press: the press ends
    // without a click.
    if (!tracking_) return;
    tracking_ = false;
    SetPushed(false);
}

void Button::OnKeyDown(UINT vk) {
    // Auto-repeat sends WM_KEYDOWN again while Space is held; spaceDown_ lets only the first one
    // through.
    if (vk != VK_SPACE || spaceDown_ || Kind() == BS_GROUPBOX) return;
    spaceDown_ = true;
    SetPushed(true);
}

void Button::OnKeyUp(UINT vk) {
    if (vk != VK_SPACE || !spaceDown_) return;
    spaceDown_ = false;
    // Read before SetPushed clears it: if something released the button in the meantime, such as
    // BM_SETSTATE, Space doesn't click.
    const bool wasPushed = pushed_;
    SetPushed(false);
    if (wasPushed) Click();
}

void Button::OnKillFocus() {
    spaceDown_ = false;
    // A mouse press outlives the loss of focus, as its end comes through the capture; a Space
    // press is dropped, since its key-up goes elsewhere.
    if (!tracking_) SetPushed(false);
    Invalidate();
}

LRESULT Button::OnGetDlgCode(const MSG*) {
    switch (Kind()) {
        case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
    }
}

// A group box lets clicks through to what lies under it.
LRESULT Button::OnNcHitTest(LPARAM lParam) {
    if (Kind() == BS_GROUPBOX) return HTTRANSPARENT;
    return Default(WM_NCHITTEST, 0, lParam);
}

UINT Button::TextFormat(UINT horizontalDefault) const {
    const DWORD style = Style();
    UINT format = horizontalDefault;
    // With neither bit set the caller's default holds: centred for push buttons, left for check
    // boxes and radio buttons.
    switch (style & BS_CENTER) {
        case BS_LEFT: format = DT_LEFT; break;
        case BS_RIGHT: format = DT_RIGHT; break;
        case BS_CENTER: format = DT_CENTER; break;
        default: break;
    }
    // DrawText honours DT_VCENTER and DT_BOTTOM only with DT_SINGLELINE, so wrapped text skips the
    // vertical styles.
    if (style & BS_MULTILINE) return format | DT_WORDBREAK;
    switch (style & BS_VCENTER) {
        case BS_TOP: return format | DT_SINGLELINE | DT_TOP;
        case BS_BOTTOM: return format | DT_SINGLELINE | DT_BOTTOM;
        default: return format | DT_SINGLELINE | DT_VCENTER;
    }
}

void Button::OnPaint(HDC dc) {
    switch (Kind()) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON: PaintPushButton(dc); break;
        case BS_GROUPBOX: PaintGroupBox(dc); break;
        case BS_OWNERDRAW: PaintOwnerDrawn(dc); break;
        default: PaintMarkButton(dc); break;
    }
}

void Button::PaintPushButton(HDC dc) {
    ControlColours(WM_CTLCOLORBTN, dc, COLOR_BTNFACE);
    SetBkMode(dc, TRANSPARENT);
    const RECT client = ClientRect();
    RECT face = client;
    DrawPushFrame(dc, face, pushed_, Kind() == BS_DEFPUSHBUTTON);
    FillSolidRect(dc, face, GetSysColor(COLOR_BTNFACE));
    RECT text = face;
    InflateRect(&text, -2, -2);
    if (pushed_) OffsetRect(&text, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawControlText(dc, Text(), text, TextFormat(DT_CENTER), Enabled());
    if (Focused()) {
        RECT focus = client;
        InflateRect(&focus, -kFocusInset, -kFocusInset);
        DrawFocusRect(dc, &focus);
    }
}

void Button::PaintMarkButton(HDC dc) {
    const RECT client = ClientRect();
    HBRUSH background = ControlColours(WM_CTLCOLORSTATIC, dc, COLOR_BTNFACE);
    FillRect(dc, &client, background);
    const bool radio = IsRadioButton();
    const int markSize = radio ? kRadioSize : kCheckBoxSize;
    const bool markRight = (Style() & BS_LEFTTEXT) != 0;
    const int markX = markRight ? client.right - markSize : client.left;
    const int markY = (client.bottom - client.top - markSize) / 2;
    const bool checked = check_ == BST_CHECKED, grey = pushed_ || !Enabled();
    if (radio)
        DrawRadioMark(dc, markX, markY, checked, grey);
    else
        DrawCheckBoxMark(dc, markX, markY, checked, grey);

    RECT text = client;
    if (markRight)
        text.right -= markSize + kMarkTextGap;
    else
        text.left += markSize + kMarkTextGap;
    const std::wstring label = Text();
    const UINT format = TextFormat(DT_LEFT);
    DrawControlText(dc, label, text, format, Enabled());
    if (Focused() && !label.empty()) {
        // The focus rectangle surrounds the text as drawn.
        RECT extent = text;
        // DT_CALCRECT measures without drawing. For a text area from 20 to 120 and a centred label
        // 40 wide, the focus rectangle starts at 20 + 30 = 50 and ends at 90, before it grows by
        // one pixel.
        DrawText(dc, label.c_str(), -1, &extent, format | DT_CALCRECT);
        const int width = extent.right - extent.left, height = extent.bottom - extent.top;
        RECT focus = text;
        if (format & DT_CENTER)
            focus.left += (text.right - text.left - width) / 2;
        else if (format & DT_RIGHT)
            focus.left = text.right - width;
        focus.right = focus.left + width;
        if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
            focus.top += (text.bottom - text.top - height) / 2;
        focus.bottom = focus.top + height;
        InflateRect(&focus, 1, 1);
        IntersectRect(&focus, &focus, &client);
        DrawFocusRect(dc, &focus);
    }
}

void Button::PaintGroupBox(HDC dc) {
    const RECT client = ClientRect();
    HBRUSH background = ControlColours(WM_CTLCOLORSTATIC, dc, COLOR_BTNFACE);
    const std::wstring caption = Text();
    const int lineHeight = FontLineHeight(Font());
    RECT frame = client;
    // The frame's top line runs through the middle of the caption: a line height of 16 moves it
    // down 8.
    frame.top += lineHeight / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (caption.empty()) return;
    RECT text{client.left + kGroupTextIndent, client.top, client.right - kGroupTextIndent,
              client.top + lineHeight};
    RECT extent = text;
    DrawText(dc, caption.c_str(), -1, &extent, DT_SINGLELINE | DT_LEFT | DT_CALCRECT);
    // Covers the frame line drawn just before, and is held to the text area when the caption is
    // wider than the box.
    RECT behind{text.left - kGroupTextPadding, text.top,
                std::min(extent.right, text.right) + kGroupTextPadding, text.bottom};
    FillRect(dc, &behind, background);
    DrawControlText(dc, caption, text, DT_SINGLELINE | DT_LEFT | DT_TOP, Enabled());
}

void Button::PaintOwnerDrawn(HDC dc) {
    DrawByParent(ODT_BUTTON, (pushed_ ? ODS_SELECTED : 0) | (Focused() ? ODS_FOCUS : 0), dc);
}

}  // namespace px::win::controls
