/*
 * Draws a horizontal slider and turns mouse and key input into positions within a range. Thumb
 * maps the position to pixels and PositionAt maps pixels back, both over the same channel span.
 * Input that changes the position ends in Move, which clamps, repaints and then sends WM_HSCROLL
 * to the parent, while the TBM_ messages change the same fields without a word to it. A press
 * takes the mouse capture in either case, so its release comes back here and can close the series
 * with TB_ENDTRACK.
 */
#include "track_bar.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "control_drawing.h"

namespace px::win::controls {

const StyleSupport TrackBar::kStyles{0, {}, TBS_AUTOTICKS | TBS_NOTICKS};  // horizontal, ticks below

namespace {
constexpr int kThumbWidth = 11;
constexpr int kThumbHeight = 21;
constexpr int kChannelInset = 8;  // the channel's ends from the sides (half a thumb and more)
constexpr int kChannelTop = 8;
constexpr int kChannelHeight = 4;
constexpr int kTickLength = 3;
constexpr int kMinTickSpacing = 3;  // closer ticks are not drawn
}  // namespace

std::optional<LRESULT> TrackBar::OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case TBM_GETPOS: return position_;
        case TBM_GETRANGEMIN: return low_;
        case TBM_GETRANGEMAX: return high_;
        case TBM_SETPOS:
            // The clamp needs low_ <= high_, which SetRange maintains.
            position_ = std::clamp(static_cast<int>(lParam), low_, high_);
            if (wParam) Invalidate();
            return 0;
        case TBM_SETRANGE:
            // Each end travels in 16 bits; the casts to short keep negative ends, so 0xFFFF
            // arrives as -1.
            SetRange(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)), wParam != 0);
            return 0;
        case TBM_SETRANGEMIN: SetRange(static_cast<int>(lParam), high_, wParam != 0); return 0;
        case TBM_SETRANGEMAX: SetRange(low_, static_cast<int>(lParam), wParam != 0); return 0;
        case TBM_SETPAGESIZE: pageSet_ = true; return std::exchange(page_, static_cast<int>(lParam));
        case TBM_GETPAGESIZE: return page_;
        case TBM_SETLINESIZE: return std::exchange(line_, static_cast<int>(lParam));
        case TBM_GETLINESIZE: return line_;
        case TBM_GETTHUMBRECT:
            if (auto* r = reinterpret_cast<RECT*>(lParam)) *r = Thumb();
            return 0;
        case TBM_GETCHANNELRECT:
            if (auto* r = reinterpret_cast<RECT*>(lParam)) *r = Channel();
            return 0;
        default: return std::nullopt;
    }
}

// An upper end below the lower one is raised to it, so the range may be empty but not reversed.
// Until a page size is set, the page follows the range: 0 to 100 gives 20, and 0 to 3 gives 0,
// raised to 1 so that paging still moves.
void TrackBar::SetRange(int low, int high, bool redraw) {
    low_ = low;
    high_ = std::max(low, high);
    if (!pageSet_) page_ = std::max(1, (high_ - low_) / 5);
    position_ = std::clamp(position_, low_, high_);
    if (redraw) Invalidate();
}

RECT TrackBar::Channel() const {
    const RECT client = ClientRect();
    return RECT{kChannelInset, kChannelTop, std::max<LONG>(kChannelInset + 1, client.right - kChannelInset),
                kChannelTop + kChannelHeight};
}

// The position places the thumb's middle. In a client 117 wide the channel runs from 8 to 109 and
// the span is 100, so position 25 of 0 to 100 puts the middle at 33 and the thumb at 28 to 39. The
// product is taken in 64 bits because a wide range would overflow an int.
RECT TrackBar::Thumb() const {
    const RECT channel = Channel();
    const int span = channel.right - channel.left - 1;
    const int x =
        channel.left +
        (high_ > low_ ? static_cast<int>(static_cast<long long>(span) * (position_ - low_) / (high_ - low_))
                      : 0);
    const int top = (kChannelTop + kChannelHeight / 2) - kThumbHeight / 2;
    return RECT{x - kThumbWidth / 2, std::max(0, top), x - kThumbWidth / 2 + kThumbWidth,
                std::max(0, top) + kThumbHeight};
}

// Inverse of Thumb for a middle at x, with points beyond the channel taken as its ends. With a
// span of 100 and a range of 0 to 10, offset 34 gives (340 + 50) / 100 = 3 and offset 35 gives 4.
int TrackBar::PositionAt(int x) const {
    const RECT channel = Channel();
    const int span = std::max<int>(1, channel.right - channel.left - 1);
    const long long offset = std::clamp<long long>(x - channel.left, 0, span);
    // To the nearest position.
    return low_ + static_cast<int>((offset * (high_ - low_) + span / 2) / span);
}

void TrackBar::Move(int position, WORD code) {
    // The position is stored before the parent is told, so a handler that asks with TBM_GETPOS
    // gets the new one.
    position_ = std::clamp(position, low_, high_);
    Invalidate();
    // The message has 16 bits for the position: 70000 would arrive as 4464, and TBM_GETPOS gives
    // it whole.
    const WORD shown = code == TB_THUMBTRACK || code == TB_THUMBPOSITION ? static_cast<WORD>(position_) : 0;
    SendMessage(Parent(), WM_HSCROLL, MAKEWPARAM(code, shown), static_cast<LPARAM>(Hwnd()));
}

void TrackBar::Scroll(WORD code) {
    switch (code) {
        case TB_LINEUP: Move(position_ - line_, code); break;
        case TB_LINEDOWN: Move(position_ + line_, code); break;
        case TB_PAGEUP: Move(position_ - page_, code); break;
        case TB_PAGEDOWN: Move(position_ + page_, code); break;
        case TB_TOP: Move(low_, code); break;
        case TB_BOTTOM: Move(high_, code); break;
        default: break;
    }
}

void TrackBar::OnLButtonDown(POINT pt, WPARAM) {
    if (GetFocus() != Hwnd()) SetFocus(Hwnd());
    const RECT thumb = Thumb();
    SetCapture(Hwnd());
    if (PtInRect(&thumb, pt)) {
        dragging_ = true;
        // Kept from the thumb's middle so the thumb does not jump when dragging starts: a press at
        // 36 on a middle of 33 gives 3, which OnMouseMove takes off again.
        grab_ = pt.x - (thumb.left + kThumbWidth / 2);
        return;
    }
    // Beside the thumb: a page towards the press.
    Scroll(pt.x < thumb.left ? TB_PAGEUP : TB_PAGEDOWN);
}

void TrackBar::OnMouseMove(POINT pt, WPARAM) {
    if (!dragging_) return;
    const int position = PositionAt(pt.x - grab_);
    if (position != position_) Move(position, TB_THUMBTRACK);
}

void TrackBar::OnLButtonUp(POINT, WPARAM) {
    if (GetCapture() != Hwnd()) return;
    // Read before ReleaseCapture, because losing the capture runs OnCaptureChanged, which clears
    // the flag.
    const bool dragged = std::exchange(dragging_, false);
    ReleaseCapture();
    if (dragged) Move(position_, TB_THUMBPOSITION);
    SendMessage(Parent(), WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), static_cast<LPARAM>(Hwnd()));
}

void TrackBar::OnKeyDown(UINT vk) {
    switch (vk) {
        case VK_LEFT:
        case VK_UP: Scroll(TB_LINEUP); break;
        case VK_RIGHT:
        case VK_DOWN: Scroll(TB_LINEDOWN); break;
        case VK_PRIOR: Scroll(TB_PAGEUP); break;
        case VK_NEXT: Scroll(TB_PAGEDOWN); break;
        case VK_HOME: Scroll(TB_TOP); break;
        case VK_END: Scroll(TB_BOTTOM); break;
        default: break;
    }
}

void TrackBar::OnKeyUp(UINT vk) {
    if (vk == VK_LEFT || vk == VK_UP || vk == VK_RIGHT || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT ||
        vk == VK_HOME || vk == VK_END)
        SendMessage(Parent(), WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), static_cast<LPARAM>(Hwnd()));
}

void TrackBar::OnPaint(HDC dc) {
    const RECT client = ClientRect();
    HBRUSH face = ControlColours(WM_CTLCOLORSTATIC, dc, COLOR_BTNFACE);
    if (face != GetStockObject(HOLLOW_BRUSH)) FillRect(dc, &client, face);
    RECT channel = Channel();
    DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillSolidRect(dc, channel, GetSysColor(COLOR_BTNHIGHLIGHT));
    // Measured afresh, since BF_ADJUST shrank the other rectangle to the inside of its edge.
    const RECT full = Channel();
    const RECT thumb = Thumb();
    if (!(Style() & TBS_NOTICKS)) {
        // Ticks under the channel: both ends, and each position with TBS_AUTOTICKS where they
        // stay apart.
        const COLORREF tick = GetSysColor(COLOR_BTNTEXT);
        const int y = thumb.bottom + 2, span = full.right - full.left - 1;
        const auto tickAt = [&](int position) {
            const int x = full.left + static_cast<int>(static_cast<long long>(span) * (position - low_) /
                                                       std::max(1, high_ - low_));
            DrawLine(dc, x, y, x, y + kTickLength, tick);
        };
        const int range = high_ - low_;
        // A span of 100 over a range of 40 leaves 2 pixels a tick, so just the two ends are drawn;
        // a range of 33 leaves 3 and gets them all.
        if ((Style() & TBS_AUTOTICKS) && range > 0 && span / range >= kMinTickSpacing)
            for (int p = low_; p <= high_; ++p) tickAt(p);
        tickAt(low_);
        tickAt(high_);
    }
    RECT button = thumb;
    FillSolidRect(dc, button, GetSysColor(COLOR_BTNFACE));
    DrawEdge(dc, &button, EDGE_RAISED, BF_RECT);
    if (Focused()) {
        RECT focus = client;
        DrawFocusRect(dc, &focus);
    }
}

}  // namespace px::win::controls
