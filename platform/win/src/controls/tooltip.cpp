#include "tooltip.h"

#include <algorithm>
#include <utility>

#include "control_drawing.h"
#include "menu/menu_loop.h"

namespace px::win::controls {

namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
// While shown, the tip watches its owner: a modal box disabling the owner's window, the owner
// hidden, or a menu opened takes the tip away at once instead of leaving it until it pops.
constexpr UINT_PTR kWatchTimer = 3;
constexpr UINT kWatchPeriodMs = 100;
constexpr int kMarginX = 3;  // text from the frame, left and right
constexpr int kMarginY = 1;
constexpr int kCursorHeight = 20;  // the tip shows below the pointer

bool IsMouseMessage(UINT msg) { return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST; }

// The mouse belongs to an open menu, which the tools' windows do not see: a tip whose delay
// was running when the mouse went into the menu would show beside it.
bool MenuOpen() { return menus::CurrentMenuLoop() != nullptr; }

}  // namespace

std::optional<LRESULT> Tooltip::OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto* info = reinterpret_cast<const TTTOOLINFOW*>(lParam);
    switch (msg) {
        case TTM_ADDTOOL: return AddTool(info);
        case TTM_DELTOOL: {
            const int at = info ? FindTool(info->hwnd, info->uId) : -1;
            if (at < 0) return 0;
            if (at == current_) Hide();
            tools_.erase(tools_.begin() + at);
            if (current_ >= at) current_ = current_ == at ? -1 : current_ - 1;
            return 0;
        }
        case TTM_NEWTOOLRECT: {
            const int at = info ? FindTool(info->hwnd, info->uId) : -1;
            if (at >= 0) tools_[static_cast<size_t>(at)].rect = info->rect;
            return 0;
        }
        case TTM_UPDATETIPTEXT: {
            const int at = info ? FindTool(info->hwnd, info->uId) : -1;
            if (at < 0) return 0;
            Tool& tool = tools_[static_cast<size_t>(at)];
            tool.callback = info->lpszText == LPSTR_TEXTCALLBACKW;
            tool.text = info->lpszText && !tool.callback ? info->lpszText : L"";
            if (at == current_ && shown_) Show();  // the new text, in place
            return 0;
        }
        case TTM_GETTEXT: {
            auto* out = reinterpret_cast<TTTOOLINFOW*>(lParam);
            const int at = out ? FindTool(out->hwnd, out->uId) : -1;
            if (at < 0 || !out->lpszText) return 0;
            // Without a size the buffer must hold the text (as the message documents).
            const std::wstring& text = tools_[static_cast<size_t>(at)].text;
            return static_cast<LRESULT>(CopyText(text, out->lpszText, wParam ? wParam : text.size() + 1));
        }
        case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(tools_.size());
        case TTM_ACTIVATE:
            active_ = wParam != 0;
            if (!active_) {
                // Switched off, it forgets the tool under the mouse: switched on again, the
                // next relay over that tool shows its tip anew.
                Hide();
                current_ = -1;
                suppressed_ = false;
            }
            return 0;
        case TTM_RELAYEVENT:
            if (const auto* relayed = reinterpret_cast<const MSG*>(lParam)) Relay(*relayed);
            return 0;
        case TTM_SETMAXTIPWIDTH: return std::exchange(maxWidth_, static_cast<int>(lParam));
        case TTM_GETMAXTIPWIDTH: return maxWidth_;
        case TTM_SETDELAYTIME: {
            const int value = static_cast<short>(LOWORD(lParam));
            if (wParam == TTDT_AUTOMATIC) {
                // One value sets all three in their usual proportions.
                delays_[TTDT_INITIAL] = value;
                delays_[TTDT_AUTOPOP] = value < 0 ? -1 : value * 10;
                delays_[TTDT_RESHOW] = value < 0 ? -1 : value / 5;
            } else if (wParam <= TTDT_INITIAL) {
                delays_[wParam] = value;
            }
            return 0;
        }
        case TTM_GETDELAYTIME: return wParam <= TTDT_INITIAL ? Delay(wParam) : 0;
        case TTM_SETTIPBKCOLOR: background_ = static_cast<COLORREF>(wParam); return 0;
        case TTM_SETTIPTEXTCOLOR: foreground_ = static_cast<COLORREF>(wParam); return 0;
        case TTM_POP:
            // The owner's item under the mouse changed: the next relay starts over.
            Hide();
            current_ = -1;
            suppressed_ = false;
            return 0;
        case TTM_UPDATE:
            if (shown_) Show();
            return 0;
        default: return std::nullopt;
    }
}

int Tooltip::Delay(WPARAM which) const {
    if (delays_[which] >= 0) return delays_[which];
    const int base = static_cast<int>(GetDoubleClickTime());
    return which == TTDT_AUTOPOP ? base * 10 : which == TTDT_RESHOW ? base / 5 : base;
}

int Tooltip::FindTool(HWND hwnd, UINT_PTR id) const {
    for (size_t i = 0; i < tools_.size(); ++i)
        if (tools_[i].hwnd == hwnd && tools_[i].id == id) return static_cast<int>(i);
    return -1;
}

int Tooltip::ToolAt(HWND hwnd, POINT pt) const {
    for (size_t i = 0; i < tools_.size(); ++i) {
        const Tool& tool = tools_[i];
        if (tool.flags & TTF_IDISHWND) {
            if (static_cast<HWND>(tool.id) == hwnd) return static_cast<int>(i);
        } else if (tool.hwnd == hwnd && PtInRect(&tool.rect, pt)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

LRESULT Tooltip::AddTool(const TTTOOLINFOW* info) {
    if (!info || (!info->hwnd && !(info->uFlags & TTF_IDISHWND))) return FALSE;
    if (FindTool(info->hwnd, info->uId) >= 0) return FALSE;
    Tool tool;
    tool.flags = info->uFlags;
    tool.hwnd = info->hwnd;
    tool.id = info->uId;
    tool.rect = info->rect;
    tool.callback = info->lpszText == LPSTR_TEXTCALLBACKW;
    if (info->lpszText && !tool.callback) tool.text = info->lpszText;
    tool.lParam = info->lParam;
    tools_.push_back(std::move(tool));
    return TRUE;
}

void Tooltip::Relay(const MSG& msg) {
    if (!IsMouseMessage(msg.message) || !active_) return;
    POINT pt{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    cursor_ = pt;
    ClientToScreen(msg.hwnd, &cursor_);
    if (msg.message != WM_MOUSEMOVE) {
        // A click ends the tip until the mouse reaches another tool.
        Hide();
        suppressed_ = true;
        return;
    }
    const int tool = ToolAt(msg.hwnd, pt);
    if (tool == current_) return;
    const bool wasShown = shown_;
    Hide();
    current_ = tool;
    suppressed_ = false;
    if (tool < 0) return;
    // Moving straight from one tip to the next waits only the reshow delay.
    const bool recently = wasShown || GetTickCount() - hiddenAt_ < static_cast<DWORD>(Delay(TTDT_RESHOW));
    SetTimer(Hwnd(), kShowTimer, static_cast<UINT>(recently ? Delay(TTDT_RESHOW) : Delay(TTDT_INITIAL)),
             nullptr);
}

void Tooltip::OnTimer(UINT_PTR id) {
    if (id == kWatchTimer) {
        const HWND owner = current_ >= 0 ? tools_[static_cast<size_t>(current_)].hwnd : HWND{};
        if (!owner || !IsWindowVisible(owner) || !IsWindowEnabled(GetAncestor(owner, GA_ROOT)) ||
            MenuOpen()) {
            Hide();
            current_ = -1;  // the next move over a tool starts over
        }
        return;
    }
    KillTimer(Hwnd(), id);
    if (id == kShowTimer && current_ >= 0 && !suppressed_) {
        if (MenuOpen()) {
            current_ = -1;  // the next move over a tool starts over
            return;
        }
        const HWND owner = tools_[static_cast<size_t>(current_)].hwnd;
        const bool ownerActive = GetActiveWindow() == GetAncestor(owner, GA_ROOT);
        if ((Style() & TTS_ALWAYSTIP) || ownerActive) Show();
    } else if (id == kPopTimer) {
        Hide();
        suppressed_ = true;
    }
}

std::wstring Tooltip::TextOf(const Tool& tool) {
    if (!tool.callback) return tool.text;
    NMTTDISPINFOW info;
    info.hdr.hwndFrom = Hwnd();
    info.hdr.idFrom = tool.id;
    info.hdr.code = TTN_GETDISPINFOW;
    info.uFlags = tool.flags;
    info.lParam = tool.lParam;
    SendMessage(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&info));
    if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKW) return info.lpszText;
    return std::wstring(info.szText, wcsnlen(info.szText, std::size(info.szText)));
}

void Tooltip::Show() {
    if (current_ < 0) return;
    const Tool tool = tools_[static_cast<size_t>(current_)];
    text_ = TextOf(tool);
    if (text_.empty() || !IsWindow(Hwnd())) {
        Hide();
        return;
    }
    // Size to the text: one line, or wrapped at the maximum width when there is one.
    RECT r{0, 0, maxWidth_ > 0 ? maxWidth_ : 0, 0};
    {
        MeasureDc measure(Font());
        const UINT format = maxWidth_ > 0 ? DT_WORDBREAK : DT_SINGLELINE;
        DrawText(measure.Dc(), text_.c_str(), static_cast<int>(text_.size()), &r,
                 DT_CALCRECT | DT_NOPREFIX | format);
    }
    const int width = r.right + 2 * kMarginX + 2, height = r.bottom + 2 * kMarginY + 2;
    POINT at{cursor_.x, cursor_.y + kCursorHeight};
    if (tool.flags & TTF_CENTERTIP) {
        RECT owner{};
        GetWindowRect(tool.hwnd, &owner);
        at = POINT{(owner.left + owner.right - width) / 2, owner.bottom};
    }
    // Kept on the monitor's work area.
    MONITORINFO monitor;
    monitor.cbSize = sizeof(monitor);
    if (GetMonitorInfo(MonitorFromPoint(cursor_, MONITOR_DEFAULTTONEAREST), &monitor)) {
        at.x = std::clamp<LONG>(at.x, monitor.rcWork.left,
                                std::max<LONG>(monitor.rcWork.left, monitor.rcWork.right - width));
        if (at.y + height > monitor.rcWork.bottom) at.y = cursor_.y - height;
    }
    const bool wasShown = shown_;
    shown_ = true;
    SetWindowPos(Hwnd(), HWND_TOPMOST, at.x, at.y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Invalidate();
    if (!wasShown) {
        NMHDR header{Hwnd(), tool.id, TTN_SHOW};
        SendMessage(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&header));
    }
    SetTimer(Hwnd(), kPopTimer, static_cast<UINT>(Delay(TTDT_AUTOPOP)), nullptr);
    SetTimer(Hwnd(), kWatchTimer, kWatchPeriodMs, nullptr);
}

void Tooltip::Hide() {
    KillTimer(Hwnd(), kShowTimer);
    KillTimer(Hwnd(), kPopTimer);
    KillTimer(Hwnd(), kWatchTimer);
    if (!shown_) return;
    shown_ = false;
    hiddenAt_ = GetTickCount();
    ShowWindow(Hwnd(), SW_HIDE);
    if (current_ >= 0) {
        const Tool& tool = tools_[static_cast<size_t>(current_)];
        NMHDR header{Hwnd(), tool.id, TTN_POP};
        SendMessage(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&header));
    }
}

void Tooltip::OnPaint(HDC dc) {
    RECT r = ClientRect();
    const COLORREF back = background_ == CLR_DEFAULT ? GetSysColor(COLOR_INFOBK) : background_;
    const COLORREF fore = foreground_ == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : foreground_;
    FillSolidRect(dc, r, back);
    HBRUSH frame = CreateSolidBrush(fore);
    FrameRect(dc, &r, frame);
    DeleteObject(frame);
    InflateRect(&r, -(kMarginX + 1), -(kMarginY + 1));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, fore);
    DrawText(dc, text_.c_str(), static_cast<int>(text_.size()), &r,
             DT_NOPREFIX | (maxWidth_ > 0 ? DT_WORDBREAK : DT_SINGLELINE));
}

HWND CreateOwnTooltip(HWND owner) {
    // A tip never takes the activation (nor, on X, the keyboard) from the window under it.
    HWND tip = CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE, TOOLTIPS_CLASS, L"", WS_POPUP | TTS_ALWAYSTIP,
                              0, 0, 0, 0, owner, 0, 0, nullptr);
    if (!tip) return 0;
    TTTOOLINFOW tool;
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = owner;
    tool.uId = static_cast<UINT_PTR>(owner);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tool));
    return tip;
}

}  // namespace px::win::controls
