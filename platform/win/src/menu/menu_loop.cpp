// The menu loop (menu_loop.h): a nested loop with the owner holding the capture, so every
// mouse message of the program comes to the loop with its screen point, and keys come to it
// from the focus window.
#include "menu_loop.h"

#include <cwctype>

#include "menu_bar.h"
#include "px_modal_loop.h"

namespace px::win::menus {
namespace {

// The innermost menu loop of this thread. Each loop remembers the one before it in outer_ and puts
// it back when destroyed, so loops must end in the reverse order of their start.
thread_local MenuLoop* t_current = nullptr;

constexpr LPCWSTR kPopupClass = L"#32768";
constexpr UINT_PTR kHoverTimer = 1;

RECT WorkAreaAt(POINT at) {
    // The nearest monitor is taken, so a point off every screen still gets a work area.
    MONITORINFO info;
    info.cbSize = sizeof(info);
    GetMonitorInfo(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

RECT OnScreen(RECT r, const RECT& window) {
    OffsetRect(&r, window.left, window.top);
    return r;
}

// Greyed items can be highlighted like others; Execute is what refuses them.
bool Selectable(const ItemView& item) { return !item.Separator(); }

}  // namespace

MenuLoop* CurrentMenuLoop() { return t_current; }

MenuLoop::MenuLoop(HWND owner, UINT flags, HMENU bar)
    : owner_(owner), flags_(flags), bar_(bar), outer_(t_current) {
    t_current = this;
}

MenuLoop::~MenuLoop() {
    CloseFrom(0);
    t_current = outer_;
}

template <class Start>
UINT MenuLoop::Run(HMENU initMenu, Start start) {
    // Common frame of TrackPopup and TrackBar: it announces the loop, takes the capture, lets
    // start open or select the first item, handles input until ended_ is set, then undoes it all
    // and returns the chosen command, or 0.
    const bool popupMode = bar_ == 0;
    // Another window with the capture is told to give up its drag or tracking before the capture
    // is taken from it.
    if (HWND capture = GetCapture(); capture && capture != owner_) SendMessage(capture, WM_CANCELMODE, 0, 0);
    SendMessage(owner_, WM_ENTERMENULOOP, popupMode, 0);
    SetCapture(owner_);
    SendMessage(owner_, WM_INITMENU, static_cast<WPARAM>(initMenu), 0);
    // No loop runs if nothing opened, or if start already settled the matter, as a click on a bar
    // item without a pop-up does.
    if (start() && !ended_) {
        NestedLoop loop;
        loop.filterCode = MSGF_MENU;
        loop.captureWindow = owner_;
        loop.preTranslate = [this](MSG& msg) { return Handle(msg); };
        loop.done = [this] { return ended_; };
        // If the loop stops for a reason other than ended_, a command chosen meanwhile is dropped.
        if (RunNestedLoop(loop) != LoopEnd::kDone) command_ = 0;
    }
    CloseFrom(0);
    if (bar_) {
        SetBarHot(-1);
        SetBarHighlight(owner_, -1, false);
    }
    // Released only while the owner still has it, so a capture that moved to another window is
    // left alone.
    if (GetCapture() == owner_) ReleaseCapture();
    // Flags of 0xFFFF with a null menu tell the owner that the menu has closed, for instance to
    // clear its help text.
    SendMessage(owner_, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessage(owner_, WM_EXITMENULOOP, popupMode, 0);
    return command_;
}

UINT MenuLoop::TrackPopup(HMENU menu, POINT at, const RECT* exclude) {
    return Run(menu, [&] { return OpenPopup(menu, 0, at, flags_, exclude); });
}

UINT MenuLoop::TrackBar(int item, bool byMouse) {
    // Taken once for the whole loop: hit tests and pop-up positions use these rectangles. An empty
    // bar returns before any message is sent, and MoveOnBar relies on that when it divides by the
    // item count.
    barRects_ = BarItemRects(owner_, barItems_);
    if (barItems_.empty()) return 0;
    return Run(bar_, [&] {
        // A negative item means the bar was entered without naming one: the first is highlighted
        // and nothing opens. A click on an item without a pop-up runs it at once, while the
        // keyboard just selects it.
        if (item < 0) {
            SelectBarItem(0);
        } else if (!barItems_[static_cast<size_t>(item)].submenu) {
            SelectBarItem(item);
            if (byMouse) ExecuteBarItem(item);
        } else {
            OpenBarItem(item, !byMouse);
        }
        return true;
    });
}

// ---- pop-ups --------------------------------------------------------------------------------

bool MenuLoop::OpenPopup(HMENU menu, int indexInParent, POINT at, UINT align, const RECT* exclude) {
    // Sent before the items are copied, because owners add, grey or check items in answer to it.
    SendMessage(owner_, WM_INITMENUPOPUP, static_cast<WPARAM>(menu), MAKELPARAM(indexInParent, 0));
    Level level;
    level.menu = menu;
    level.items = Items(menu);
    // A menu without items gets no window; for TrackPopup this also means that no loop runs.
    if (level.items.empty()) return false;
    level.layout = LayoutPopup(owner_, menu, level.items, measured_);
    level.screen = PlacePopup(level.layout.size, at, align, exclude, WorkAreaAt(at));
    levels_.push_back(std::move(level));
    const RECT& r = levels_.back().screen;
    // The window does not activate, so focus and activation stay with the program's own windows
    // and keys keep coming from there.
    HWND window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kPopupClass, L"",
                                 WS_POPUP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 GetAncestor(owner_, GA_ROOT), 0, 0, nullptr);
    // Stored before the window is shown: UpdateWindow paints at once, and PaintPopup finds the
    // level by this handle.
    levels_.back().window = window;
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    return true;
}

void MenuLoop::OpenSubmenu(size_t level, bool selectFirst) {
    if (level >= levels_.size()) return;
    const Level& parent = levels_[level];
    if (parent.hot < 0) return;
    const ItemView& item = parent.items[static_cast<size_t>(parent.hot)];
    if (!item.submenu || item.Grey()) return;
    // Deeper levels go first, so the new pop-up becomes the direct child of this level.
    CloseFrom(level + 1);
    const RECT itemRect = OnScreen(parent.layout.rects[static_cast<size_t>(parent.hot)], parent.screen);
    // The submenu covers the parent's frame but not its item: with a parent from 0 to 100, the
    // item ends at 97 and the submenu starts at 97. If PlacePopup has to flip it, the excluded
    // item rectangle sends it to the left of the item.
    const POINT at{parent.screen.right - kSubmenuOverlap, itemRect.top - kPopupBorder};
    // OpenPopup appends to levels_, so parent and item are not used after this call.
    if (OpenPopup(item.submenu, parent.hot, at, TPM_LEFTALIGN, &itemRect) && selectFirst) Step(level + 1, 1);
}

void MenuLoop::CloseFrom(size_t level) {
    // Closes from the deepest level up and keeps the first `level` pop-ups; 0 closes them all. A
    // level leaves the list before its window is destroyed, so messages sent meanwhile no longer
    // find it.
    while (levels_.size() > level) {
        SetItemHighlight(levels_.back().menu, levels_.back().hot, false);
        const HWND window = levels_.back().window;
        levels_.pop_back();
        if (window) DestroyWindow(window);
    }
}

void MenuLoop::Select(size_t level, int item, bool byMouse) {
    Level& l = levels_[level];
    // Selecting the same item again neither redraws it nor repeats WM_MENUSELECT.
    if (l.hot == item) return;
    const int old = l.hot;
    l.hot = item;
    // Set before the owner draws or hears of it, so owner-drawn items can read it.
    SetItemHighlight(l.menu, old, false);
    SetItemHighlight(l.menu, item, true);
    // Draws just the two rows that change, directly into the window: first the old item without
    // highlight, then the new one. Either may be -1 and is then skipped.
    if (HDC dc = GetDC(l.window)) {
        for (const int i : {old, item}) {
            if (i < 0) continue;
            const auto at = static_cast<size_t>(i);
            DrawPopupItem(dc, owner_, l.menu, l.items[at], l.layout.rects[at], i == item, ODA_SELECT,
                          l.layout.acceleratorX);
        }
        ReleaseDC(l.window, dc);
    }
    if (item >= 0) SendSelect(l.menu, l.items[static_cast<size_t>(item)], item, byMouse);
}

void MenuLoop::Step(size_t level, int direction) {
    const Level& l = levels_[level];
    const int count = static_cast<int>(l.items.size());
    int at = l.hot;
    for (int tries = 0; tries < count; ++tries) {
        // Wraps round: of five items, down from 4 gives (4 + 1 + 5) % 5 = 0 and up from 0 gives 4.
        // With nothing highlighted, down starts at the first and up at the last. The limit on
        // tries ends the search in a menu of separators alone.
        at = at < 0 ? (direction > 0 ? 0 : count - 1) : (at + direction + count) % count;
        if (Selectable(l.items[static_cast<size_t>(at)])) {
            Select(level, at, false);
            return;
        }
    }
}

void MenuLoop::Execute(size_t level, int item) {
    const ItemView& chosen = levels_[level].items[static_cast<size_t>(item)];
    if (chosen.Separator() || chosen.Grey()) return;
    // An item with a submenu opens it and the loop goes on; any other sets the command that Run
    // returns.
    if (chosen.submenu) {
        Select(level, item, false);
        OpenSubmenu(level, true);
        return;
    }
    command_ = chosen.id;
    ended_ = true;
}

void MenuLoop::SendSelect(HMENU menu, const ItemView& item, int position, bool byMouse) {
    UINT flags = MF_HILITE | (item.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) |
                 (item.type & (MF_OWNERDRAW | MF_SEPARATOR));
    if (item.submenu) flags |= MF_POPUP;
    if (byMouse) flags |= MF_MOUSESELECT;
    // WM_MENUSELECT names an item with a submenu by its position and a command by its id.
    const UINT id = item.submenu ? static_cast<UINT>(position) : item.id;
    SendMessage(owner_, WM_MENUSELECT, MAKEWPARAM(id, flags), static_cast<LPARAM>(menu));
}

void MenuLoop::PaintPopup(HWND window, HDC dc) {
    // Finds the level by its window; a window that belongs to no level paints nothing here.
    for (const Level& l : levels_) {
        if (l.window != window) continue;
        DrawPopupFrame(dc, l.layout.size);
        // Only the items in the part to paint: owner-drawn ones are not asked again for a
        // strip another pop-up uncovered.
        RECT paint, overlap;
        GetClipBox(dc, &paint);
        for (size_t i = 0; i < l.items.size(); ++i)
            if (IntersectRect(&overlap, &paint, &l.layout.rects[i]))
                DrawPopupItem(dc, owner_, l.menu, l.items[i], l.layout.rects[i], static_cast<int>(i) == l.hot,
                              ODA_DRAWENTIRE, l.layout.acceleratorX);
        return;
    }
}

void MenuLoop::OnHoverTimer(HWND window) {
    // Windows timers repeat, so this one is stopped on its first tick. The test below lets just
    // the deepest pop-up react: if the submenu was opened by a click or key in the meantime,
    // nothing opens twice.
    KillTimer(window, kHoverTimer);
    for (size_t level = 0; level < levels_.size(); ++level)
        if (levels_[level].window == window && level + 1 == levels_.size()) OpenSubmenu(level, false);
}

bool MenuLoop::ItemRect(HMENU menu, UINT position, RECT& rect) const {
    for (const Level& l : levels_) {
        if (l.menu != menu || position >= l.layout.rects.size()) continue;
        rect = OnScreen(l.layout.rects[position], l.screen);
        return true;
    }
    // Pop-up rectangles are converted from their window, while those of the bar already are in
    // screen coordinates.
    if (menu != bar_ || position >= barRects_.size()) return false;
    rect = barRects_[position];
    return true;
}

// ---- the menu bar ---------------------------------------------------------------------------

void MenuLoop::RefreshBar() { SetBarHighlight(owner_, barHot_, barOpen_); }

void MenuLoop::SetBarHot(int item) {
    // Moves the highlight flag in the menu itself; drawing is left to RefreshBar, so callers can
    // settle barOpen_ first and paint once.
    SetItemHighlight(bar_, barHot_, false);
    barHot_ = item;
    SetItemHighlight(bar_, item, true);
}

void MenuLoop::SelectBarItem(int item) {
    CloseFrom(0);
    barOpen_ = false;
    // Already highlighted, as after its pop-up was closed: the bar is redrawn without the pressed
    // look and the owner gets no second WM_MENUSELECT.
    if (barHot_ == item) {
        RefreshBar();
        return;
    }
    SetBarHot(item);
    RefreshBar();
    SendSelect(bar_, barItems_[static_cast<size_t>(item)], item, false);
}

void MenuLoop::OpenBarItem(int item, bool byKeyboard) {
    CloseFrom(0);
    const ItemView& chosen = barItems_[static_cast<size_t>(item)];
    // Compared before SetBarHot overwrites barHot_.
    const bool changed = barHot_ != item;
    SetBarHot(item);
    // A greyed item or one without a pop-up is highlighted but not open, so the arrow keys then go
    // on selecting without opening.
    barOpen_ = chosen.submenu != 0 && !chosen.Grey();
    RefreshBar();
    if (changed) SendSelect(bar_, chosen, item, !byKeyboard);
    if (!barOpen_) return;
    const RECT& r = barRects_[static_cast<size_t>(item)];
    // The item itself is excluded with TPM_VERTICAL, so a pop-up without room below goes above the
    // bar item. The keyboard starts on the first item, the mouse on none.
    if (OpenPopup(chosen.submenu, item, POINT{r.left, r.bottom}, TPM_LEFTALIGN | TPM_VERTICAL, &r) &&
        byKeyboard)
        Step(0, 1);
}

void MenuLoop::MoveOnBar(int direction) {
    const int count = static_cast<int>(barItems_.size());
    // With four items, right from 3 gives (3 + 1 + 4) % 4 = 0 and left from 0 gives 3.
    const int next = ((barHot_ < 0 ? 0 : barHot_) + direction + count) % count;
    if (barOpen_)
        OpenBarItem(next, true);
    else
        SelectBarItem(next);
}

bool MenuLoop::ExecuteBarItem(int item) {
    const ItemView& chosen = barItems_[static_cast<size_t>(item)];
    if (chosen.submenu) {
        OpenBarItem(item, true);
        return true;
    }
    if (chosen.Grey() || chosen.Separator()) return false;
    command_ = chosen.id;
    ended_ = true;
    return true;
}

// ---- input ----------------------------------------------------------------------------------

bool MenuLoop::Handle(const MSG& msg) {
    // True means the loop has dealt with the message. Mouse positions come from msg.pt, which is
    // in screen coordinates whichever window got the message; timers and paints fall to the
    // default and go on as usual.
    switch (msg.message) {
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE: OnMove(msg.pt); return true;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN: OnPress(msg.pt); return true;
        case WM_LBUTTONUP:
        case WM_NCLBUTTONUP: OnRelease(msg.pt, false); return true;
        case WM_RBUTTONUP:
        case WM_NCRBUTTONUP: OnRelease(msg.pt, true); return true;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MOUSEWHEEL: return true;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: OnKey(static_cast<UINT>(msg.wParam)); return true;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            // Alt or F10 ends the menu on release, and only if it was the last key pressed in the
            // loop; other releases are swallowed.
            if (closingKey_ && msg.wParam == closingKey_) ended_ = true;
            return true;
        case WM_CHAR:
        case WM_SYSCHAR: OnChar(static_cast<wchar_t>(msg.wParam)); return true;
        default: return false;
    }
}

MenuLoop::Hit MenuLoop::HitAt(POINT screen) const {
    // Searches the deepest pop-up first, because submenus overlap their parents. A border or
    // separator gives item -1 and still hides whatever lies beneath.
    for (size_t level = levels_.size(); level-- > 0;) {
        const Level& l = levels_[level];
        if (!PtInRect(&l.screen, screen)) continue;
        const POINT p{screen.x - l.screen.left, screen.y - l.screen.top};
        for (size_t i = 0; i < l.layout.rects.size(); ++i)
            if (PtInRect(&l.layout.rects[i], p) && Selectable(l.items[i]))
                return Hit{static_cast<int>(level), static_cast<int>(i)};
        return Hit{static_cast<int>(level), -1};
    }
    for (size_t i = 0; i < barRects_.size(); ++i)
        if (PtInRect(&barRects_[i], screen)) return Hit{kBar, static_cast<int>(i)};
    return Hit{};
}

void MenuLoop::OnMove(POINT screen) {
    const Hit at = HitAt(screen);
    if (at.level == kBar) {
        // The pointer switches bar items only while one is open; otherwise a click is needed.
        if (barOpen_ && at.item != barHot_) OpenBarItem(at.item, false);
        return;
    }
    // Off the items the highlight stays, so an open submenu survives while the pointer crosses a
    // border or separator. The next test does the same for the item whose submenu is open.
    if (at.level < 0 || at.item < 0) return;
    const auto level = static_cast<size_t>(at.level);
    if (levels_[level].hot == at.item) return;
    CloseFrom(level + 1);
    Select(level, at.item, true);
    // Setting the timer again restarts its 400 ms, so sweeping over several such items opens none.
    // If it fires once the pointer rests on a plain item, OpenSubmenu finds nothing to open.
    if (levels_[level].items[static_cast<size_t>(at.item)].submenu)
        SetTimer(levels_[level].window, kHoverTimer, kHoverDelayMs, nullptr);
}

void MenuLoop::OnPress(POINT screen) {
    const Hit at = HitAt(screen);
    if (at.level == kNowhere) {
        ended_ = true;  // a click outside closes the menu
        return;
    }
    if (at.level == kBar) {
        // A second click on the open bar item closes the menu.
        if (barOpen_ && at.item == barHot_)
            ended_ = true;
        else if (barItems_[static_cast<size_t>(at.item)].submenu)
            OpenBarItem(at.item, false);
        else
            ExecuteBarItem(at.item);
        return;
    }
    if (at.item < 0) return;
    const auto level = static_cast<size_t>(at.level);
    Select(level, at.item, true);
    // With a deeper pop-up already there, the press leaves it open.
    if (levels_[level].items[static_cast<size_t>(at.item)].submenu && level + 1 == levels_.size())
        OpenSubmenu(level, false);
}

void MenuLoop::OnRelease(POINT screen, bool right) {
    // The right button chooses in a menu-bar loop, but in a free pop-up only if the caller passed
    // TPM_RIGHTBUTTON.
    if (right && !bar_ && !(flags_ & TPM_RIGHTBUTTON)) return;
    const Hit at = HitAt(screen);
    // A release outside the pop-ups is ignored, so letting go of the click that opened the menu
    // does not close it.
    if (at.level < 0 || at.item < 0) return;
    const auto level = static_cast<size_t>(at.level);
    if (levels_[level].items[static_cast<size_t>(at.item)].submenu) return;  // opened on the press
    Execute(level, at.item);
}

void MenuLoop::OnKey(UINT vk) {
    const size_t depth = levels_.size();
    // Any other key cancels a pending close: after Alt and then an arrow, releasing Alt leaves the
    // menu open.
    closingKey_ = 0;
    switch (vk) {
        case VK_ESCAPE:
            // Escape goes back one step: from a submenu to its parent, from a bar's pop-up to the
            // highlighted bar item, and from there, or from a single free pop-up, out of the menu.
            if (depth > 1 || (depth == 1 && bar_)) {
                CloseFrom(depth - 1);
                if (depth == 1) {
                    barOpen_ = false;
                    RefreshBar();
                }
            } else {
                ended_ = true;
            }
            break;
        case VK_MENU:
        case VK_F10:
            closingKey_ = vk;  // ends on its release, which the loop thus takes too
            break;
        case VK_UP:
        case VK_DOWN:
            if (depth > 0)
                Step(depth - 1, vk == VK_DOWN ? 1 : -1);
            else if (bar_ && barHot_ >= 0 && vk == VK_DOWN)
                ExecuteBarItem(barHot_);
            break;
        case VK_RIGHT:
            // Right opens the highlighted submenu if there is one; otherwise it moves along the
            // bar.
            if (depth > 0) {
                const Level& l = levels_.back();
                if (l.hot >= 0 && l.items[static_cast<size_t>(l.hot)].submenu &&
                    !l.items[static_cast<size_t>(l.hot)].Grey()) {
                    OpenSubmenu(depth - 1, true);
                    break;
                }
            }
            if (bar_) MoveOnBar(1);
            break;
        case VK_LEFT:
            if (depth > 1)
                CloseFrom(depth - 1);
            else if (bar_)
                MoveOnBar(-1);
            break;
        case VK_RETURN:
            if (depth > 0 && levels_.back().hot >= 0)
                Execute(depth - 1, levels_.back().hot);
            else if (depth == 0 && bar_ && barHot_ >= 0)
                ExecuteBarItem(barHot_);
            break;
        default: break;
    }
}

void MenuLoop::OnChar(wchar_t ch) {
    if (ch < L' ') return;  // Enter and Esc come as keys
    const auto key = static_cast<wchar_t>(std::towupper(ch));
    const bool inBar = levels_.empty();
    if (inBar && !bar_) return;
    const std::vector<ItemView>& items = inBar ? barItems_ : levels_.back().items;
    const HMENU menu = inBar ? bar_ : levels_.back().menu;
    const int hot = inBar ? barHot_ : levels_.back().hot;
    // Owner-drawn items show what their owner draws, not the text they keep: the owner
    // answers for them through WM_MENUCHAR.
    std::vector<int> matches;
    // Greyed items match too: a single one is highlighted, and Execute then ignores it.
    for (size_t i = 0; i < items.size(); ++i)
        if (!items[i].Separator() && !items[i].OwnerDrawn() && Mnemonic(items[i].text) == key)
            matches.push_back(static_cast<int>(i));

    auto choose = [&](int item, bool run) {
        // The position may come from the owner's answer to WM_MENUCHAR, so it is checked here.
        if (item < 0 || static_cast<size_t>(item) >= items.size()) return;
        if (inBar) {
            if (run)
                ExecuteBarItem(item);
            else
                SelectBarItem(item);
            return;
        }
        Select(levels_.size() - 1, item, false);
        if (run) Execute(levels_.size() - 1, item);
    };
    if (matches.size() == 1) {
        choose(matches.front(), true);
        return;
    }
    if (matches.size() > 1) {  // letters shared by several items step through them
        // Takes the first match after the highlight: with matches 1, 4 and 6, a highlight on 4
        // moves to 6, and one on 6 goes back to 1. This only selects, and Enter runs the item.
        int next = matches.front();
        for (int m : matches)
            if (m > hot) {
                next = m;
                break;
            }
        choose(next, false);
        return;
    }
    // The owner gets the character as typed, not in upper case. The high word of its answer says
    // what to do and the low word holds the item's position.
    const LRESULT answer =
        SendMessage(owner_, WM_MENUCHAR, MAKEWPARAM(ch, inBar ? 0 : MF_POPUP), static_cast<LPARAM>(menu));
    switch (HIWORD(static_cast<DWORD>(answer))) {
        case MNC_EXECUTE: choose(LOWORD(static_cast<DWORD>(answer)), true); break;
        case MNC_SELECT: choose(LOWORD(static_cast<DWORD>(answer)), false); break;
        case MNC_CLOSE: ended_ = true; break;
        default: break;
    }
}

}  // namespace px::win::menus
