// The standard scroll bars of WS_VSCROLL / WS_HSCROLL windows: their state (SetScrollInfo and
// friends), where they lie in the non-client area, how they are drawn, and the loop that
// tracks a press on one (arrows and pages repeat on a timer, the thumb follows the mouse).
#include <algorithm>
#include <tuple>
#include <vector>

#include "gdi/symbol_glyphs.h"
#include "px_modal_loop.h"
#include "window_system.h"

namespace px::win {
namespace {

// Turns each bar's range, page and position into pixels and back: LayoutOf places the arrows and
// thumb, and Layout answers which part is under a point and which position a dragged thumb stands
// for. The setters change the state in the window's node under the tree's lock, and repaint or
// switch the style only once it is released, because painting takes that lock itself. A press
// works on copies of layout and state, sends WM_VSCROLL or WM_HSCROLL from a nested loop and ends
// with SB_ENDSCROLL. Tracking leaves the stored position alone, so the window has to set it in
// reply.
constexpr int kMinThumb = 8;
// An arrow or page press repeats after this long, then at the shorter interval.
constexpr UINT kFirstRepeatMs = 400;
constexpr UINT kRepeatMs = 50;

DWORD BarStyle(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }
bool IsWindowBar(int bar) { return bar == SB_HORZ || bar == SB_VERT; }

// Positions from the minimum to the maximum, 64-bit so that no range overflows.
int64_t Span(const ScrollBarState& b) { return std::max<int64_t>(-1, int64_t{b.max} - b.min); }

// The last position that still shows a full page: 0..99 with a page of 10 gives 90. A page of 0 or
// 1 leaves the maximum itself, and the result is at least the minimum even for an inverted range,
// so it can serve as the upper bound of a clamp.
int MaxPos(const ScrollBarState& b) {
    return static_cast<int>(std::max<int64_t>(b.min, int64_t{b.max} - std::max(b.page - 1, 0)));
}

// Scrolling means something: the range is larger than a page.
bool Scrollable(const ScrollBarState& b) { return Span(b) > 0 && b.page <= Span(b); }

enum class Part { kNone, kLineUp, kPageUp, kThumb, kPageDown, kLineDown };

// A bar's parts along its axis, in window coordinates.
struct Layout {
    RECT bar{};
    bool vertical = true;
    int start = 0, end = 0;  // the bar along its axis
    int arrow = 0;           // length of each arrow button
    // Both stay 0 when the bar has no thumb, which is what HasThumb tests.
    int thumbStart = 0, thumbEnd = 0;

    bool HasThumb() const { return thumbEnd > thumbStart; }
    int TrackStart() const { return start + arrow; }
    int TrackEnd() const { return end - arrow; }

    RECT Along(int from, int to) const {
        return vertical ? RECT{bar.left, from, bar.right, to} : RECT{from, bar.top, to, bar.bottom};
    }
    // Without a thumb both page parts collapse to empty rectangles, so a press on the bare track
    // hits nothing. With one, they fill the track on either side of it.
    RECT PartRect(Part p) const {
        switch (p) {
            case Part::kLineUp: return Along(start, start + arrow);
            case Part::kLineDown: return Along(end - arrow, end);
            case Part::kThumb: return Along(thumbStart, thumbEnd);
            case Part::kPageUp: return Along(TrackStart(), HasThumb() ? thumbStart : TrackStart());
            case Part::kPageDown: return Along(HasThumb() ? thumbEnd : TrackEnd(), TrackEnd());
            default: return RECT{};
        }
    }
    // PtInRect leaves out the right and bottom edges, so a point on the border of two parts
    // belongs to the later one along the axis, and an empty part is never hit.
    Part PartAt(POINT p) const {
        for (Part candidate :
             {Part::kLineUp, Part::kLineDown, Part::kThumb, Part::kPageUp, Part::kPageDown}) {
            RECT r = PartRect(candidate);
            if (PtInRect(&r, p)) return candidate;
        }
        return Part::kNone;
    }
    // The position whose thumb starts at `thumbAt` along the axis.
    int PositionAt(int thumbAt, const ScrollBarState& b) const {
        // The pixels the thumb can move, which is the track less the thumb. PositionAt undoes the
        // offset worked out in LayoutOf.
        const int travel = TrackEnd() - TrackStart() - (thumbEnd - thumbStart);
        if (travel <= 0) return b.min;
        const int offset = std::clamp(thumbAt - TrackStart(), 0, travel);
        // Adding half the travel rounds to the nearest position. With 152 pixels of travel and
        // positions 0 to 90, offset 76 gives (76 * 90 + 76) / 152 = 45. The product is 64-bit, so
        // wide ranges do not overflow.
        return static_cast<int>(b.min + (offset * (int64_t{MaxPos(b)} - b.min) + travel / 2) / travel);
    }
};

// For a bar 16 thick and 200 long with range 0..99 and page 10, the arrows take 16 each and leave
// a track of 168. The thumb is 168 * 10 / 100 = 16 long, and position 45 of 90 puts it 152 * 45 /
// 90 = 76 pixels into the track.
Layout LayoutOf(const RECT& bar, bool vertical, const ScrollBarState& b) {
    Layout l;
    l.bar = bar;
    l.vertical = vertical;
    l.start = vertical ? bar.top : bar.left;
    l.end = vertical ? bar.bottom : bar.right;
    const int length = l.end - l.start;
    const int thickness = vertical ? bar.right - bar.left : bar.bottom - bar.top;
    // A bar shorter than two square buttons splits its length between them: 20 long and 16 thick
    // gives two arrows of 10 and no track.
    l.arrow = std::min(thickness, length / 2);
    const int track = length - 2 * l.arrow;
    // Returning here leaves the arrows laid out but no thumb, so the page parts are empty as well.
    if (!Scrollable(b) || b.disabledArrows == ESB_DISABLE_BOTH) return l;
    // The thumb takes the page's share of all positions, Span + 1 of them. A page of 0 means no
    // page size was given, and the system's thumb size is used.
    int thumb = b.page ? static_cast<int>(static_cast<int64_t>(track) * b.page / (Span(b) + 1))
                       : GetSystemMetrics(SM_CXHTHUMB);
    thumb = std::max(thumb, kMinThumb);
    // Tested after the minimum is applied: a track too short even for the smallest thumb shows
    // none.
    if (thumb > track) return l;
    // During a drag the thumb is drawn where the mouse has it, even if the window has not taken
    // over that position or sets another one.
    const int position = b.tracking ? b.trackPos : b.pos;
    const int64_t travel = int64_t{MaxPos(b)} - b.min;
    const int offset = travel ? static_cast<int>((track - thumb) * (int64_t{position} - b.min) / travel) : 0;
    l.thumbStart = l.TrackStart() + offset;
    l.thumbEnd = l.thumbStart + thumb;
    return l;
}

// A bar's layout and state as they are now; false when the window has no such bar.
bool CurrentBar(HWND hwnd, int bar, Layout& layout, ScrollBarState& state) {
    // Layout and state are copied under one lock, so they match each other and can be used after
    // it is released.
    Locked lock;
    Node* n = lock.Find(hwnd);
    if (!n) return false;
    const RECT r = ScrollBarRect(*n, bar);
    if (IsRectEmpty(&r)) return false;
    state = n->ScrollBar(bar);
    layout = LayoutOf(r, bar == SB_VERT, state);
    return true;
}

// The arrow's symbol cell follows the button: 14 (7 pixels at the base) in a 16-pixel button,
// smaller in the shortened buttons of a bar too short for two full ones.
int ArrowCell(const RECT& box) {
    return std::max(0, std::min<int>(box.right - box.left, box.bottom - box.top) - 2);
}

void DrawButton(HDC dc, RECT r) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
}

void DrawBar(HDC dc, const Layout& l, const ScrollBarState& b) {
    FillRect(dc, &l.bar, GetSysColorBrush(COLOR_SCROLLBAR));
    const bool live = Scrollable(b);
    const wchar_t upGlyph = l.vertical ? symbol::kArrowUp : symbol::kArrowLeft;
    const wchar_t downGlyph = l.vertical ? symbol::kArrowDown : symbol::kArrowRight;
    for (auto [part, glyph, disabledBit] : {std::tuple{Part::kLineUp, upGlyph, ESB_DISABLE_LTUP},
                                            std::tuple{Part::kLineDown, downGlyph, ESB_DISABLE_RTDN}}) {
        const RECT box = l.PartRect(part);
        DrawButton(dc, box);
        // An arrow is greyed by its own disable bit, or with the other one when there is nothing
        // to scroll. The button beneath it is drawn either way.
        const bool enabled = live && !(b.disabledArrows & disabledBit);
        DrawSymbolGlyph(dc, glyph, ArrowCell(box), box,
                        GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    }
    if (l.HasThumb()) DrawButton(dc, l.PartRect(Part::kThumb));
}

void RedrawBars(HWND hwnd) {
    if (!IsWindowVisible(hwnd)) return;
    HDC dc = GetWindowDC(hwnd);
    PaintScrollBars(hwnd, dc);
    ReleaseDC(hwnd, dc);
}

// Shows or hides a window's bars through its style; the client area follows (WM_NCCALCSIZE,
// WM_SIZE).
void ShowBars(HWND hwnd, DWORD styles, bool show) {
    const DWORD style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
    const DWORD wanted = show ? style | styles : style & ~styles;
    // Without a change of style there is no frame to recalculate, so the window gets no needless
    // messages.
    if (wanted == style) return;
    SetWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>(wanted));
    SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Only the low 16 bits of the position fit in the message: 70000 arrives as 4464. A handler gets
// the full value from GetScrollInfo with SIF_TRACKPOS. Call this without the tree's lock, since
// handlers usually call back into the functions below.
void SendScroll(HWND hwnd, int bar, WORD code, int position) {
    SendMessage(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(position)),
                0);
}

// Meant for the arrow and page parts only; the default stands for kPageDown. TrackScrollBar sends
// thumb presses elsewhere and drops kNone.
WORD CodeOf(Part part) {
    switch (part) {
        case Part::kLineUp: return SB_LINEUP;
        case Part::kLineDown: return SB_LINEDOWN;
        case Part::kPageUp: return SB_PAGEUP;
        default: return SB_PAGEDOWN;
    }
}

// The point in window coordinates of a screen point.
POINT InWindow(HWND hwnd, POINT screen) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return POINT{screen.x - r.left, screen.y - r.top};
}

// The window is looked up afresh on each call, because a scroll handler may have destroyed it
// during the drag.
void SetTracking(HWND hwnd, int bar, bool tracking, int trackPos) {
    Locked lock;
    if (Node* n = lock.Find(hwnd)) {
        n->ScrollBar(bar).tracking = tracking;
        n->ScrollBar(bar).trackPos = trackPos;
    }
}

// The thumb follows the mouse (SB_THUMBTRACK) until the button is released (SB_THUMBPOSITION);
// `grab` is where along the thumb it was taken.
void TrackThumb(HWND hwnd, int bar, const Layout& layout, const ScrollBarState& state, int grab,
                NestedLoop& loop, bool& released) {
    int trackPos = state.pos;
    SetTracking(hwnd, bar, true, trackPos);
    loop.preTranslate = [&](MSG& msg) {
        if (msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST) return false;
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            const POINT p = InWindow(hwnd, msg.pt);
            // Subtracting the grab offset keeps the same spot of the thumb under the mouse. The
            // layout and state are those of the moment of the press, so the scale stays fixed for
            // the whole drag.
            const int position = layout.PositionAt((layout.vertical ? p.y : p.x) - grab, state);
            if (position != trackPos) {
                trackPos = position;
                // Stored before the redraw and the message: painting reads trackPos to place the
                // thumb, and the handler may ask for it through SIF_TRACKPOS.
                SetTracking(hwnd, bar, true, trackPos);
                RedrawBars(hwnd);
                SendScroll(hwnd, bar, SB_THUMBTRACK, trackPos);
            }
        }
        // The release first goes through the move above, so a last change of position is sent as
        // SB_THUMBTRACK before SB_THUMBPOSITION. Tracking is still on here, so the handler can
        // read the full position.
        if (msg.message == WM_LBUTTONUP) {
            SendScroll(hwnd, bar, SB_THUMBPOSITION, trackPos);
            released = true;
        }
        return true;
    };
    RunNestedLoop(loop);
    // From here the thumb is drawn at the stored position again. If the window did not take over
    // the dragged one, the redraw at the end of TrackScrollBar shows it back at its old place.
    SetTracking(hwnd, bar, false, 0);
}

// An arrow or page press: scrolls at once, then again on the repeat timer while the mouse
// stays over that part (the page parts shrink as the thumb comes closer).
void TrackRepeat(HWND hwnd, int bar, Part part, NestedLoop& loop, bool& released) {
    const WORD code = CodeOf(part);
    SendScroll(hwnd, bar, code, 0);
    // A timer without a window gets its id from the system, so WM_TIMER is recognised by a null
    // hwnd together with this id.
    UINT_PTR timer = SetTimer(0, 0, kFirstRepeatMs, nullptr);
    loop.preTranslate = [&](MSG& msg) {
        if (msg.message == WM_TIMER && msg.hwnd == 0 && msg.wParam == timer) {
            POINT cursor;
            GetCursorPos(&cursor);
            Layout now;
            ScrollBarState state;
            // The layout is read anew on each tick because the handler may have moved the thumb.
            // Paging stops once the thumb reaches the cursor, while the timer runs on, so
            // scrolling resumes if the mouse returns to the part.
            if (CurrentBar(hwnd, bar, now, state) && now.PartAt(InWindow(hwnd, cursor)) == part)
                SendScroll(hwnd, bar, code, 0);
            // Setting the timer again under its own id replaces the first long delay with the
            // short one. This comes after the scroll message, so a slow handler does not pile up
            // ticks.
            timer = SetTimer(0, timer, kRepeatMs, nullptr);
            return true;
        }
        if (msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST) return false;
        if (msg.message == WM_LBUTTONUP) released = true;
        return true;
    };
    RunNestedLoop(loop);
    // The callback left in the loop refers to locals of this function, so the loop must not be run
    // again with it after the return.
    KillTimer(0, timer);
}

}  // namespace

// The client rectangle already leaves out the bars, so each lies just beyond its edge and is as
// long as that edge. Where both are shown, the corner between them belongs to neither. A bar whose
// style bit is off gives an empty rectangle.
RECT ScrollBarRect(Node& n, int bar) {
    if (!IsWindowBar(bar) || !(n.Style() & BarStyle(bar))) return RECT{};
    const RECT& c = n.ClientRect();
    if (bar == SB_VERT) return RECT{c.right, c.top, c.right + GetSystemMetrics(SM_CXVSCROLL), c.bottom};
    return RECT{c.left, c.bottom, c.right, c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
}

// The client area and its shown bars as one rectangle, including the corner when there are two.
RECT ScrollBarsArea(const Node& n) {
    RECT area = n.ClientRect();
    if (n.Style() & WS_VSCROLL) area.right += GetSystemMetrics(SM_CXVSCROLL);
    if (n.Style() & WS_HSCROLL) area.bottom += GetSystemMetrics(SM_CYHSCROLL);
    return area;
}

void PaintScrollBars(HWND hwnd, HDC windowDc) {
    std::vector<std::pair<Layout, ScrollBarState>> bars;
    RECT corner{};
    {
        // The lock covers only the copying of layouts and states; the drawing happens after it is
        // released.
        Locked lock;
        Node* n = lock.Find(hwnd);
        if (!n) return;
        for (int bar : {SB_HORZ, SB_VERT}) {
            const RECT r = ScrollBarRect(*n, bar);
            if (!IsRectEmpty(&r))
                bars.emplace_back(LayoutOf(r, bar == SB_VERT, n->ScrollBar(bar)), n->ScrollBar(bar));
        }
        if (bars.size() == 2) {
            const RECT& c = n->ClientRect();
            corner = RECT{c.right, c.bottom, c.right + GetSystemMetrics(SM_CXVSCROLL),
                          c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
        }
    }
    for (const auto& [layout, state] : bars) DrawBar(windowDc, layout, state);
    if (!IsRectEmpty(&corner)) FillRect(windowDc, &corner, GetSysColorBrush(COLOR_BTNFACE));
}

void TrackScrollBar(HWND hwnd, int bar, POINT screen) {
    Layout layout;
    ScrollBarState state;
    // A bar with nothing to scroll ignores the press entirely: no capture is taken and not even
    // SB_ENDSCROLL is sent.
    if (!CurrentBar(hwnd, bar, layout, state) || !Scrollable(state)) return;
    const POINT at = InWindow(hwnd, screen);
    const Part part = layout.PartAt(at);
    if (part == Part::kNone || (part == Part::kLineUp && (state.disabledArrows & ESB_DISABLE_LTUP)) ||
        (part == Part::kLineDown && (state.disabledArrows & ESB_DISABLE_RTDN)))
        return;
    SetCapture(hwnd);
    bool released = false;
    NestedLoop loop;
    loop.captureWindow = hwnd;
    loop.done = [&] { return released; };
    if (part == Part::kThumb)
        TrackThumb(hwnd, bar, layout, state, (layout.vertical ? at.y : at.x) - layout.thumbStart, loop,
                   released);
    else
        TrackRepeat(hwnd, bar, part, loop, released);
    // A scroll handler may have given the capture to another window, and that one must keep it.
    if (GetCapture() == hwnd) ReleaseCapture();
    SendScroll(hwnd, bar, SB_ENDSCROLL, 0);
    RedrawBars(hwnd);
}

}  // namespace px::win

using namespace px::win;

// Returns the position after clamping, or 0 on failure, which looks the same as a real position of
// 0. Only the fields named in fMask are read.
int SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO info, BOOL redraw) {
    if (!info || !IsWindowBar(nBar)) return 0;
    bool show, wasShown;
    int position;
    {
        Locked lock;
        Node* n = lock.Find(hwnd);
        if (!n) return 0;
        ScrollBarState& b = n->ScrollBar(nBar);
        if (info->fMask & SIF_RANGE) {
            b.min = info->nMin;
            b.max = info->nMax;
        }
        if (info->fMask & SIF_PAGE) b.page = static_cast<int>(std::min<UINT>(info->nPage, INT32_MAX));
        // An inverted range has a Span of -1, which makes the page 0.
        b.page = static_cast<int>(std::min<int64_t>(b.page, Span(b) + 1));  // a page is at most the range
        if (info->fMask & SIF_POS) b.pos = info->nPos;
        // Range and page must be settled first, as they decide the last position. This runs
        // without SIF_POS too, so a smaller range pulls the position in: 95 becomes 90 for 0..99
        // with a page of 10.
        b.pos = std::clamp(b.pos, b.min, MaxPos(b));
        wasShown = (n->Style() & BarStyle(nBar)) != 0;
        show = wasShown;
        // Only a new range or page can show or hide the bar. One with nothing to scroll is hidden,
        // unless SIF_DISABLENOSCROLL is given and it was showing, in which case it stays with both
        // arrows disabled. That flag also enables both arrows again once scrolling is possible.
        if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
            const bool keep = (info->fMask & SIF_DISABLENOSCROLL) && wasShown;
            show = Scrollable(b) || keep;
            if (info->fMask & SIF_DISABLENOSCROLL) b.disabledArrows = Scrollable(b) ? 0 : ESB_DISABLE_BOTH;
        }
        position = b.pos;
    }
    // Showing or hiding changes the frame whatever `redraw` says; that argument matters only for a
    // bar that stays visible.
    if (show != wasShown)
        ShowBars(hwnd, BarStyle(nBar), show);
    else if (redraw && show)
        RedrawBars(hwnd);
    return position;
}

BOOL GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO info) {
    if (!info || !IsWindowBar(nBar)) return FALSE;
    Locked lock;
    Node* n = lock.Find(hwnd);
    if (!n) return FALSE;
    const ScrollBarState& b = n->ScrollBar(nBar);
    if (info->fMask & SIF_RANGE) {
        info->nMin = b.min;
        info->nMax = b.max;
    }
    if (info->fMask & SIF_PAGE) info->nPage = static_cast<UINT>(b.page);
    if (info->fMask & SIF_POS) info->nPos = b.pos;
    // Outside a drag the tracking position is simply the current one.
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = b.tracking ? b.trackPos : b.pos;
    return TRUE;
}

int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
    const int previous = GetScrollPos(hWnd, nBar);
    SCROLLINFO info;
    info.fMask = SIF_POS;
    info.nPos = nPos;
    SetScrollInfo(hWnd, nBar, &info, bRedraw);
    return previous;
}

int GetScrollPos(HWND hWnd, int nBar) {
    SCROLLINFO info;
    info.fMask = SIF_POS;
    return GetScrollInfo(hWnd, nBar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
    // Checked here because SetScrollInfo's result cannot tell failure from position 0.
    if (!IsWindow(hWnd) || !IsWindowBar(nBar)) return FALSE;
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    info.nMin = nMinPos;
    info.nMax = nMaxPos;
    SetScrollInfo(hWnd, nBar, &info, bRedraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hWnd, int nBar, int* lpMinPos, int* lpMaxPos) {
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    if (!lpMinPos || !lpMaxPos || !GetScrollInfo(hWnd, nBar, &info)) return FALSE;
    *lpMinPos = info.nMin;
    *lpMaxPos = info.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow) {
    // Any other value, such as SB_CTL, gives no style bits and is refused below.
    const DWORD styles = wBar == SB_BOTH ? WS_VSCROLL | WS_HSCROLL : IsWindowBar(wBar) ? BarStyle(wBar) : 0;
    if (!IsWindow(hWnd) || !styles) return FALSE;
    ShowBars(hWnd, styles, bShow != FALSE);
    return TRUE;
}

BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows) {
    const int bar = static_cast<int>(wSBflags);
    if (bar != SB_BOTH && !IsWindowBar(bar)) return FALSE;
    bool changed = false;
    {
        Locked lock;
        Node* n = lock.Find(hWnd);
        if (!n) return FALSE;
        for (int b : {SB_HORZ, SB_VERT}) {
            if (bar != SB_BOTH && bar != b) continue;
            // Compared before the new value is stored; TRUE is returned only if at least one bar
            // really changed.
            changed = changed || n->ScrollBar(b).disabledArrows != (wArrows & ESB_DISABLE_BOTH);
            n->ScrollBar(b).disabledArrows = wArrows & ESB_DISABLE_BOTH;
        }
    }
    if (changed) RedrawBars(hWnd);
    return changed ? TRUE : FALSE;
}
