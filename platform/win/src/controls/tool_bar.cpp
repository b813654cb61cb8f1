/*
 * Keeps a row of buttons laid side by side from the left and turns mouse input into hot-item
 * notifications and commands. ItemRect adds up the button widths, and painting, hit testing and
 * the rectangle messages rely on it. A press sets pressed_ and takes the mouse capture; the
 * release sends the command through Click if it lands on the same button. hot_ and pressed_ are
 * indexes into buttons_ or -1, so whatever shifts the buttons has to reset them. The bar is a
 * single tool to its own tooltip, so it restarts the tip itself when the mouse changes buttons.
 */
#include "tool_bar.h"

#include <algorithm>
#include <utility>

#include "control_drawing.h"
#include "tooltip.h"

namespace px::win::controls {

namespace {
constexpr int kSeparatorWidth = 8;
}  // namespace

bool ToolBar::OnCreate(const CREATESTRUCT&) {
    // Only the style at creation counts. If no tooltip can be created the handle is 0 and the bar
    // works without one.
    if (Style() & TBSTYLE_TOOLTIPS) tooltip_ = CreateOwnTooltip(Hwnd());
    return true;
}

void ToolBar::OnDestroy() {
    if (tooltip_ && IsWindow(tooltip_)) DestroyWindow(tooltip_);
}

std::optional<LRESULT> ToolBar::OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    const int command = static_cast<int>(wParam);
    switch (msg) {
        case TB_BUTTONSTRUCTSIZE: return 0;
        case TB_ADDBUTTONS:
            return Insert(static_cast<int>(buttons_.size()), reinterpret_cast<const TBBUTTON*>(lParam),
                          static_cast<int>(wParam));
        case TB_INSERTBUTTON:
            return Insert(static_cast<int>(wParam), reinterpret_cast<const TBBUTTON*>(lParam), 1);
        case TB_DELETEBUTTON:
            if (!Valid(wParam)) return FALSE;
            buttons_.erase(buttons_.begin() + static_cast<ptrdiff_t>(wParam));
            // Both are indexes, and the buttons after the deleted one have moved down, so a kept 3
            // would now mean the former button 4. No TBN_HOTITEMCHANGE is sent for this.
            hot_ = pressed_ = -1;
            Invalidate();
            return TRUE;
        case TB_BUTTONCOUNT: return static_cast<LRESULT>(buttons_.size());
        case TB_GETBUTTON: {
            auto* out = reinterpret_cast<TBBUTTON*>(lParam);
            if (!Valid(wParam) || !out) return FALSE;
            *out = buttons_[wParam];
            return TRUE;
        }
        case TB_COMMANDTOINDEX: return IndexOf(command);
        // These four change one state bit each and send no WM_COMMAND, which comes only from a
        // click.
        case TB_ENABLEBUTTON: return ChangeState(command, TBSTATE_ENABLED, LOWORD(lParam) != 0);
        case TB_CHECKBUTTON: return ChangeState(command, TBSTATE_CHECKED, LOWORD(lParam) != 0);
        case TB_PRESSBUTTON: return ChangeState(command, TBSTATE_PRESSED, LOWORD(lParam) != 0);
        case TB_HIDEBUTTON: return ChangeState(command, TBSTATE_HIDDEN, LOWORD(lParam) != 0);
        case TB_ISBUTTONENABLED:
        case TB_ISBUTTONCHECKED: {
            const int index = IndexOf(command);
            if (index < 0) return -1;
            const BYTE bit = msg == TB_ISBUTTONENABLED ? TBSTATE_ENABLED : TBSTATE_CHECKED;
            return (buttons_[static_cast<size_t>(index)].fsState & bit) ? TRUE : FALSE;
        }
        case TB_GETSTATE: {
            const int index = IndexOf(command);
            return index < 0 ? -1 : buttons_[static_cast<size_t>(index)].fsState;
        }
        case TB_SETSTATE: {
            const int index = IndexOf(command);
            if (index < 0) return FALSE;
            buttons_[static_cast<size_t>(index)].fsState = static_cast<BYTE>(LOWORD(lParam));
            Invalidate();
            return TRUE;
        }
        case TB_SETBUTTONSIZE:
            buttonSize_ = SIZE{std::max(1, static_cast<int>(LOWORD(lParam))),
                               std::max(1, static_cast<int>(HIWORD(lParam)))};
            Invalidate();
            return TRUE;
        case TB_GETBUTTONSIZE:
            return MAKELPARAM(static_cast<WORD>(buttonSize_.cx), static_cast<WORD>(buttonSize_.cy));
        case TB_SETBITMAPSIZE:
            // Grows the buttons but never shrinks them: a 32 x 32 bitmap makes the default 24 x 22
            // into 39 x 39, while 16 x 15 needs 23 x 22 and changes nothing.
            bitmapSize_ = SIZE{LOWORD(lParam), HIWORD(lParam)};
            // Buttons are at least the bitmap and their frame.
            buttonSize_.cx = std::max<LONG>(buttonSize_.cx, bitmapSize_.cx + 7);
            buttonSize_.cy = std::max<LONG>(buttonSize_.cy, bitmapSize_.cy + 7);
            Invalidate();
            return TRUE;
        case TB_SETBUTTONWIDTH:
            minWidth_ = LOWORD(lParam);
            maxWidth_ = HIWORD(lParam);
            Invalidate();
            return TRUE;
        case TB_GETITEMRECT:
        case TB_GETRECT: {
            // TB_GETRECT looks up a command and so never finds a separator; TB_GETITEMRECT takes a
            // position and does.
            const int index = msg == TB_GETRECT ? IndexOf(command) : command;
            auto* rect = reinterpret_cast<RECT*>(lParam);
            if (index < 0 || !Valid(static_cast<WPARAM>(index)) || !rect) return FALSE;
            *rect = ItemRect(index);
            return TRUE;
        }
        case TB_SETIMAGELIST:
        case TB_SETHOTIMAGELIST:
        case TB_SETDISABLEDIMAGELIST: {
            HIMAGELIST& slot = msg == TB_SETIMAGELIST      ? images_
                               : msg == TB_SETHOTIMAGELIST ? hotImages_
                                                           : disabledImages_;
            const HIMAGELIST previous = std::exchange(slot, static_cast<HIMAGELIST>(lParam));
            Invalidate();
            return previous;
        }
        case TB_GETIMAGELIST: return images_;
        case TB_GETHOTIMAGELIST: return hotImages_;
        case TB_GETDISABLEDIMAGELIST: return disabledImages_;
        case TB_GETBUTTONINFO: return ButtonInfo(wParam, reinterpret_cast<TBBUTTONINFOW*>(lParam), false);
        case TB_SETBUTTONINFO: return ButtonInfo(wParam, reinterpret_cast<TBBUTTONINFOW*>(lParam), true);
        case TB_HITTEST: {
            const auto* pt = reinterpret_cast<const POINT*>(lParam);
            return pt ? HitTest(*pt) : -1;
        }
        case TB_GETHOTITEM: return hot_;
        case TB_SETHOTITEM: {
            const int previous = hot_;
            SetHot(Valid(wParam) ? static_cast<int>(wParam) : -1, 0);
            return previous;
        }
        case TB_AUTOSIZE: AutoSize(); return 0;
        case TB_GETTOOLTIPS: return tooltip_;
        case TB_SETTOOLTIPS: tooltip_ = static_cast<HWND>(wParam); return 0;
        case WM_MOUSELEAVE:
            // Mouse leave tracking ends once the message has come, so the next move must ask for
            // it again. During a press the hot item stays, as the mouse may return to the button.
            tracking_ = false;
            if (pressed_ < 0) SetHot(-1, HICF_LEAVING);
            return 0;
        case WM_NOTIFY: {
            // The tooltip asks for the text of the button under the mouse: the parent gives it.
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header->hwndFrom != tooltip_ || header->code != TTN_GETDISPINFOW) return std::nullopt;
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            // Starts out empty, so that with no hot button, or a parent that gives no text, the
            // tooltip gets an empty string and does not show.
            info->szText[0] = L'\0';
            info->lpszText = info->szText;
            if (hot_ < 0) return 0;
            NMTBGETINFOTIPW tip;
            tip.pszText = info->szText;
            tip.cchTextMax = static_cast<int>(std::size(info->szText));
            tip.iItem = buttons_[static_cast<size_t>(hot_)].idCommand;
            tip.lParam = static_cast<LPARAM>(buttons_[static_cast<size_t>(hot_)].dwData);
            Notify(TBN_GETINFOTIPW, tip.hdr);
            // The parent may answer with a buffer of its own; it must stay valid until the tooltip
            // has copied the text after this returns.
            if (tip.pszText != info->szText) info->lpszText = tip.pszText;
            return 0;
        }
        default: return std::nullopt;
    }
}

// Separators are skipped so that their idCommand cannot hide a button's; among equal commands the
// first button wins.
int ToolBar::IndexOf(int command) const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (!(buttons_[i].fsStyle & TBSTYLE_SEP) && buttons_[i].idCommand == command)
            return static_cast<int>(i);
    return -1;
}

LRESULT ToolBar::Insert(int index, const TBBUTTON* buttons, int count) {
    if (!buttons || count <= 0 || index < 0 || index > static_cast<int>(buttons_.size())) return FALSE;
    std::vector<Button> added(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) static_cast<TBBUTTON&>(added[static_cast<size_t>(i)]) = buttons[i];
    buttons_.insert(buttons_.begin() + index, added.begin(), added.end());
    hot_ = pressed_ = -1;
    Invalidate();
    return TRUE;
}

LRESULT ToolBar::ButtonInfo(WPARAM key, TBBUTTONINFOW* info, bool set) {
    if (!info) return -1;
    // With TBIF_BYINDEX the key is a position and can reach separators, otherwise it is a command.
    // A miss gives FALSE when setting but -1 when reading, where 0 is a valid index.
    const int index = (info->dwMask & TBIF_BYINDEX) ? (Valid(key) ? static_cast<int>(key) : -1)
                                                    : IndexOf(static_cast<int>(key));
    if (index < 0) return set ? FALSE : -1;
    Button& b = buttons_[static_cast<size_t>(index)];
    if (set) {
        if (info->dwMask & TBIF_COMMAND) b.idCommand = info->idCommand;
        if (info->dwMask & TBIF_IMAGE) b.iBitmap = info->iImage;
        if (info->dwMask & TBIF_STATE) b.fsState = info->fsState;
        if (info->dwMask & TBIF_STYLE) b.fsStyle = info->fsStyle;
        if (info->dwMask & TBIF_LPARAM) b.dwData = info->lParam;
        // A cx of 0 takes the fixed width away again, as ButtonWidth uses it only above 0.
        if (info->dwMask & TBIF_SIZE) b.fixedWidth = info->cx;
        Invalidate();
        return TRUE;
    }
    if (info->dwMask & TBIF_COMMAND) info->idCommand = b.idCommand;
    if (info->dwMask & TBIF_IMAGE) info->iImage = b.iBitmap;
    if (info->dwMask & TBIF_STATE) info->fsState = b.fsState;
    if (info->dwMask & TBIF_STYLE) info->fsStyle = b.fsStyle;
    if (info->dwMask & TBIF_LPARAM) info->lParam = b.dwData;
    if (info->dwMask & TBIF_SIZE) info->cx = static_cast<WORD>(ButtonWidth(b));
    return index;
}

LRESULT ToolBar::ChangeState(int command, BYTE bits, bool on) {
    const int index = IndexOf(command);
    if (index < 0) return FALSE;
    BYTE& state = buttons_[static_cast<size_t>(index)].fsState;
    state = on ? static_cast<BYTE>(state | bits) : static_cast<BYTE>(state & ~bits);
    Invalidate();
    return TRUE;
}

// The order of the checks is the precedence: hidden, separator, fixed width, then the common width
// within its limits. A limit of 0 is no limit, and the maximum is applied last, so a width of 24
// with limits 40 and 30 gives 30.
int ToolBar::ButtonWidth(const Button& button) const {
    if (button.fsState & TBSTATE_HIDDEN) return 0;
    if (button.fsStyle & TBSTYLE_SEP) return button.iBitmap > 0 ? button.iBitmap : kSeparatorWidth;
    if (button.fixedWidth > 0) return button.fixedWidth;
    int width = buttonSize_.cx;
    if (minWidth_) width = std::max(width, minWidth_);
    if (maxWidth_) width = std::min(width, maxWidth_);
    return width;
}

// The index must be valid. A 24 pixel button, a default separator and another such button lie at 0
// to 24, 24 to 32 and 32 to 56.
RECT ToolBar::ItemRect(int index) const {
    int left = 0;
    for (int i = 0; i < index; ++i) left += ButtonWidth(buttons_[static_cast<size_t>(i)]);
    return RECT{left, 0, left + ButtonWidth(buttons_[static_cast<size_t>(index)]), buttonSize_.cy};
}

// Hidden buttons have an empty rectangle and are never hit. Disabled ones are, so callers check
// TBSTATE_ENABLED themselves.
int ToolBar::HitTest(POINT pt) const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const RECT r = ItemRect(static_cast<int>(i));
        if (PtInRect(&r, pt)) return (buttons_[i].fsStyle & TBSTYLE_SEP) ? -1 : static_cast<int>(i);
    }
    return -1;
}

void ToolBar::SetHot(int index, DWORD reason) {
    if (index == hot_) return;
    if (index >= 0 && !(buttons_[static_cast<size_t>(index)].fsState & TBSTATE_ENABLED)) index = -1;
    // Asked again because a disabled button has just become -1, which may be what hot_ already
    // holds.
    if (index == hot_) return;
    NMTBHOTITEM n;
    n.idOld = hot_ >= 0 ? buttons_[static_cast<size_t>(hot_)].idCommand : 0;
    n.idNew = index >= 0 ? buttons_[static_cast<size_t>(index)].idCommand : 0;
    n.dwFlags = reason | (hot_ < 0 ? HICF_ENTERING : 0) | (index < 0 ? HICF_LEAVING : 0);
    if (Notify(TBN_HOTITEMCHANGE, n.hdr)) return;  // refused
    hot_ = index;
    Invalidate();
}

void ToolBar::OnMouseMove(POINT pt, WPARAM keys) {
    if (tooltip_) {
        MSG relayed{Hwnd(), WM_MOUSEMOVE, keys, MAKELPARAM(pt.x, pt.y), 0, {}};
        const int before = hot_;
        // The whole bar is one tool, so the tooltip would not notice a move between buttons.
        // Popping makes it forget the tool, and the relay after it then starts the delay anew; in
        // the other order the pop would cancel that delay.
        if (HitTest(pt) != before) SendMessage(tooltip_, TTM_POP, 0, 0);
        SendMessage(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
    }
    if (!tracking_) tracking_ = TrackMouseLeave();
    if (pressed_ >= 0) {
        // A pressed button shows pressed only while the mouse stays on it.
        const RECT r = ItemRect(pressed_);
        BYTE& state = buttons_[static_cast<size_t>(pressed_)].fsState;
        const BYTE before = state;
        state = PtInRect(&r, pt) ? static_cast<BYTE>(state | TBSTATE_PRESSED)
                                 : static_cast<BYTE>(state & ~TBSTATE_PRESSED);
        if (state != before) Invalidate();
        return;
    }
    if (Style() & TBSTYLE_FLAT) SetHot(HitTest(pt), HICF_MOUSE);
}

void ToolBar::OnLButtonDown(POINT pt, WPARAM) {
    if (tooltip_) SendMessage(tooltip_, TTM_POP, 0, 0);
    const int index = HitTest(pt);
    if (index < 0 || !(buttons_[static_cast<size_t>(index)].fsState & TBSTATE_ENABLED)) return;
    pressed_ = index;
    buttons_[static_cast<size_t>(index)].fsState |= TBSTATE_PRESSED;
    // With the capture, the release arrives here even when the mouse is outside the bar by then.
    SetCapture(Hwnd());
    Invalidate();
}

void ToolBar::OnLButtonUp(POINT pt, WPARAM) {
    if (pressed_ < 0) return;
    // Cleared before ReleaseCapture, which leads to OnCaptureChanged: that finds no press left and
    // does nothing.
    const int index = std::exchange(pressed_, -1);
    buttons_[static_cast<size_t>(index)].fsState &= static_cast<BYTE>(~TBSTATE_PRESSED);
    ReleaseCapture();
    Invalidate();
    if (HitTest(pt) == index) Click(index);
}

void ToolBar::OnCaptureChanged() {
    // When another window has taken the mouse, the press ends without a command.
    if (pressed_ < 0 || GetCapture() == Hwnd()) return;
    buttons_[static_cast<size_t>(std::exchange(pressed_, -1))].fsState &= static_cast<BYTE>(~TBSTATE_PRESSED);
    Invalidate();
}

// Check states change before WM_COMMAND goes out, so the parent's handler already reads the new
// ones.
void ToolBar::Click(int index) {
    TBBUTTON& b = buttons_[static_cast<size_t>(index)];
    if (b.fsStyle & TBSTYLE_CHECK) {
        if ((b.fsStyle & TBSTYLE_GROUP) == TBSTYLE_GROUP) {
            // One of the group checked: the neighbours of the same group let go.
            for (int step : {-1, 1})
                for (int i = index + step; i >= 0 && i < static_cast<int>(buttons_.size()); i += step) {
                    TBBUTTON& other = buttons_[static_cast<size_t>(i)];
                    // The first button that is not a check group member, such as a separator, ends
                    // the group. With members at 0, 1 and 3 and a separator at 2, a click on 0
                    // releases 1 but leaves 3.
                    if ((other.fsStyle & TBSTYLE_CHECKGROUP) != TBSTYLE_CHECKGROUP) break;
                    other.fsState &= static_cast<BYTE>(~TBSTATE_CHECKED);
                }
            b.fsState |= TBSTATE_CHECKED;
        } else {
            b.fsState ^= TBSTATE_CHECKED;
        }
    }
    // Comes last: the handler may add or delete buttons, after which b may no longer be valid.
    // Only the low 16 bits of the command are sent.
    SendMessage(Parent(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(b.idCommand), BN_CLICKED),
                static_cast<LPARAM>(Hwnd()));
}

void ToolBar::AutoSize() {
    const DWORD style = Style();
    HWND parent = Parent();
    if (!parent || (style & (CCS_NOPARENTALIGN | CCS_NORESIZE))) return;
    RECT area;
    GetClientRect(parent, &area);
    // CCS_BOTTOM is made of the bits of CCS_TOP and CCS_NOMOVEY, so both must be set; a test for
    // non-zero would take a top bar for a bottom one.
    const bool bottom = (style & CCS_BOTTOM) == CCS_BOTTOM;
    // In a parent client area of 400 x 300, a bottom bar 22 high goes to y 278 and is 400 wide.
    SetWindowPos(Hwnd(), 0, 0, bottom ? area.bottom - buttonSize_.cy : 0, area.right, buttonSize_.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void ToolBar::OnPaint(HDC dc) {
    const RECT client = ClientRect();
    if (!(Style() & TBSTYLE_TRANSPARENT)) {
        HBRUSH face = ControlColours(WM_CTLCOLORSTATIC, dc, COLOR_BTNFACE);
        if (face != GetStockObject(HOLLOW_BRUSH)) FillRect(dc, &client, face);
    }
    for (size_t i = 0; i < buttons_.size(); ++i) PaintButton(dc, static_cast<int>(i));
}

void ToolBar::PaintButton(HDC dc, int index) {
    const TBBUTTON& b = buttons_[static_cast<size_t>(index)];
    if (b.fsState & TBSTATE_HIDDEN) return;
    RECT r = ItemRect(index);
    if (b.fsStyle & TBSTYLE_SEP) {
        // An etched line in the middle of a flat bar's separator.
        if (Style() & TBSTYLE_FLAT) {
            RECT line{(r.left + r.right) / 2 - 1, r.top + 2, (r.left + r.right) / 2 + 1, r.bottom - 2};
            DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
        }
        return;
    }
    const bool enabled = (b.fsState & TBSTATE_ENABLED) != 0;
    const bool down = (b.fsState & (TBSTATE_PRESSED | TBSTATE_CHECKED)) != 0;
    const bool flat = (Style() & TBSTYLE_FLAT) != 0;
    if (down)
        DrawEdge(dc, &r, flat ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
    else if (!flat)
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    else if (index == hot_)
        DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    // Disabled wins over hot, as a message may disable the button while it is hot. Without a
    // disabled list the image is drawn half blended instead.
    const HIMAGELIST list = !enabled && disabledImages_   ? disabledImages_
                            : index == hot_ && hotImages_ ? hotImages_
                                                          : images_;
    if (!list || b.iBitmap < 0) return;
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    // A 16 x 15 image in a 24 x 22 button at the left end goes to 4, 3, and to 5, 4 when down.
    const int shift = down ? 1 : 0;
    ImageList_Draw(list, b.iBitmap, dc, (r.left + r.right - cx) / 2 + shift,
                   (r.top + r.bottom - cy) / 2 + shift,
                   ILD_TRANSPARENT | (enabled || disabledImages_ ? 0 : ILD_BLEND50));
}

}  // namespace px::win::controls
