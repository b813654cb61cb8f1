// The menu loop (menu_loop.h): a nested loop with the owner holding the capture, so every
// mouse message of the program comes to the loop with its screen point, and keys come to it
// from the focus window.
#include "menu_loop.h"

#include <cwctype>

#include "menu_bar.h"
#include "px_modal_loop.h"

namespace px::win::menus {
namespace {

thread_local MenuLoop* t_current = nullptr;

constexpr LPCWSTR kPopupClass = L"#32768";
constexpr UINT_PTR kHoverTimer = 1;

RECT workAreaAt(POINT at) {
    MONITORINFO info;
    info.cbSize = sizeof(info);
    GetMonitorInfo(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

RECT onScreen(RECT r, const RECT& window) {
    OffsetRect(&r, window.left, window.top);
    return r;
}

bool selectable(const ItemView& item) { return !item.separator(); }

}  // namespace

MenuLoop* CurrentMenuLoop() { return t_current; }

MenuLoop::MenuLoop(HWND owner, UINT flags, HMENU bar)
    : owner_(owner), flags_(flags), bar_(bar), outer_(t_current) {
    t_current = this;
}

MenuLoop::~MenuLoop() {
    closeFrom(0);
    t_current = outer_;
}

template <class Start>
UINT MenuLoop::run(HMENU initMenu, Start start) {
    const bool popupMode = bar_ == 0;
    if (HWND capture = GetCapture(); capture && capture != owner_) SendMessage(capture, WM_CANCELMODE, 0, 0);
    SendMessage(owner_, WM_ENTERMENULOOP, popupMode, 0);
    SetCapture(owner_);
    SendMessage(owner_, WM_INITMENU, static_cast<WPARAM>(initMenu), 0);
    if (start() && !ended_) {
        NestedLoop loop;
        loop.filterCode = MSGF_MENU;
        loop.captureWindow = owner_;
        loop.preTranslate = [this](MSG& msg) { return handle(msg); };
        loop.done = [this] { return ended_; };
        if (RunNestedLoop(loop) != LoopEnd::kDone) command_ = 0;
    }
    closeFrom(0);
    if (bar_) SetBarHighlight(owner_, -1, false);
    if (GetCapture() == owner_) ReleaseCapture();
    SendMessage(owner_, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessage(owner_, WM_EXITMENULOOP, popupMode, 0);
    return command_;
}

UINT MenuLoop::TrackPopup(HMENU menu, POINT at, const RECT* exclude) {
    return run(menu, [&] { return openPopup(menu, 0, at, flags_, exclude); });
}

UINT MenuLoop::TrackBar(int item, bool byMouse) {
    barRects_ = BarItemRects(owner_, barItems_);
    if (barItems_.empty()) return 0;
    return run(bar_, [&] {
        if (item < 0) {
            selectBarItem(0);
        } else if (!barItems_[static_cast<size_t>(item)].submenu) {
            selectBarItem(item);
            if (byMouse) executeBarItem(item);
        } else {
            openBarItem(item, !byMouse);
        }
        return true;
    });
}

// ---- pop-ups --------------------------------------------------------------------------------

bool MenuLoop::openPopup(HMENU menu, int indexInParent, POINT at, UINT align, const RECT* exclude) {
    SendMessage(owner_, WM_INITMENUPOPUP, static_cast<WPARAM>(menu), MAKELPARAM(indexInParent, 0));
    Level level;
    level.menu = menu;
    level.items = Items(menu);
    if (level.items.empty()) return false;
    level.layout = LayoutPopup(owner_, menu, level.items, measured_);
    level.screen = PlacePopup(level.layout.size, at, align, exclude, workAreaAt(at));
    levels_.push_back(std::move(level));
    const RECT& r = levels_.back().screen;
    HWND window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kPopupClass, L"",
                                 WS_POPUP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 GetAncestor(owner_, GA_ROOT), 0, 0, nullptr);
    levels_.back().window = window;
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    return true;
}

void MenuLoop::openSubmenu(size_t level, bool selectFirst) {
    if (level >= levels_.size()) return;
    const Level& parent = levels_[level];
    if (parent.hot < 0) return;
    const ItemView& item = parent.items[static_cast<size_t>(parent.hot)];
    if (!item.submenu || item.grey()) return;
    closeFrom(level + 1);
    const RECT itemRect = onScreen(parent.layout.rects[static_cast<size_t>(parent.hot)], parent.screen);
    const POINT at{parent.screen.right - kSubmenuOverlap, itemRect.top - kPopupBorder};
    if (openPopup(item.submenu, parent.hot, at, TPM_LEFTALIGN, &itemRect) && selectFirst) step(level + 1, 1);
}

void MenuLoop::closeFrom(size_t level) {
    while (levels_.size() > level) {
        const HWND window = levels_.back().window;
        levels_.pop_back();
        if (window) DestroyWindow(window);
    }
}

void MenuLoop::select(size_t level, int item, bool byMouse) {
    Level& l = levels_[level];
    if (l.hot == item) return;
    const int old = l.hot;
    l.hot = item;
    if (HDC dc = GetDC(l.window)) {
        for (const int i : {old, item}) {
            if (i < 0) continue;
            const auto at = static_cast<size_t>(i);
            DrawPopupItem(dc, owner_, l.menu, l.items[at], l.layout.rects[at], i == item, ODA_SELECT,
                          l.layout.acceleratorX);
        }
        ReleaseDC(l.window, dc);
    }
    if (item >= 0) sendSelect(l.menu, l.items[static_cast<size_t>(item)], item, byMouse);
}

void MenuLoop::step(size_t level, int direction) {
    const Level& l = levels_[level];
    const int count = static_cast<int>(l.items.size());
    int at = l.hot;
    for (int tries = 0; tries < count; ++tries) {
        at = at < 0 ? (direction > 0 ? 0 : count - 1) : (at + direction + count) % count;
        if (selectable(l.items[static_cast<size_t>(at)])) {
            select(level, at, false);
            return;
        }
    }
}

void MenuLoop::execute(size_t level, int item) {
    const ItemView& chosen = levels_[level].items[static_cast<size_t>(item)];
    if (chosen.separator() || chosen.grey()) return;
    if (chosen.submenu) {
        select(level, item, false);
        openSubmenu(level, true);
        return;
    }
    command_ = chosen.id;
    ended_ = true;
}

void MenuLoop::sendSelect(HMENU menu, const ItemView& item, int position, bool byMouse) {
    UINT flags = MF_HILITE | (item.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) |
                 (item.type & (MF_OWNERDRAW | MF_SEPARATOR));
    if (item.submenu) flags |= MF_POPUP;
    if (byMouse) flags |= MF_MOUSESELECT;
    const UINT id = item.submenu ? static_cast<UINT>(position) : item.id;
    SendMessage(owner_, WM_MENUSELECT, MAKEWPARAM(id, flags), static_cast<LPARAM>(menu));
}

void MenuLoop::PaintPopup(HWND window, HDC dc) {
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
    KillTimer(window, kHoverTimer);
    for (size_t level = 0; level < levels_.size(); ++level)
        if (levels_[level].window == window && level + 1 == levels_.size()) openSubmenu(level, false);
}

bool MenuLoop::ItemRect(HMENU menu, UINT position, RECT& rect) const {
    for (const Level& l : levels_) {
        if (l.menu != menu || position >= l.layout.rects.size()) continue;
        rect = onScreen(l.layout.rects[position], l.screen);
        return true;
    }
    if (menu != bar_ || position >= barRects_.size()) return false;
    rect = barRects_[position];
    return true;
}

// ---- the menu bar ---------------------------------------------------------------------------

void MenuLoop::refreshBar() { SetBarHighlight(owner_, barHot_, barOpen_); }

void MenuLoop::selectBarItem(int item) {
    closeFrom(0);
    barOpen_ = false;
    if (barHot_ == item) {
        refreshBar();
        return;
    }
    barHot_ = item;
    refreshBar();
    sendSelect(bar_, barItems_[static_cast<size_t>(item)], item, false);
}

void MenuLoop::openBarItem(int item, bool byKeyboard) {
    closeFrom(0);
    const ItemView& chosen = barItems_[static_cast<size_t>(item)];
    const bool changed = barHot_ != item;
    barHot_ = item;
    barOpen_ = chosen.submenu != 0 && !chosen.grey();
    refreshBar();
    if (changed) sendSelect(bar_, chosen, item, !byKeyboard);
    if (!barOpen_) return;
    const RECT& r = barRects_[static_cast<size_t>(item)];
    if (openPopup(chosen.submenu, item, POINT{r.left, r.bottom}, TPM_LEFTALIGN | TPM_VERTICAL, &r) &&
        byKeyboard)
        step(0, 1);
}

void MenuLoop::moveOnBar(int direction) {
    const int count = static_cast<int>(barItems_.size());
    const int next = ((barHot_ < 0 ? 0 : barHot_) + direction + count) % count;
    if (barOpen_)
        openBarItem(next, true);
    else
        selectBarItem(next);
}

bool MenuLoop::executeBarItem(int item) {
    const ItemView& chosen = barItems_[static_cast<size_t>(item)];
    if (chosen.submenu) {
        openBarItem(item, true);
        return true;
    }
    if (chosen.grey() || chosen.separator()) return false;
    command_ = chosen.id;
    ended_ = true;
    return true;
}

// ---- input ----------------------------------------------------------------------------------

bool MenuLoop::handle(const MSG& msg) {
    switch (msg.message) {
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE: onMove(msg.pt); return true;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN: onPress(msg.pt); return true;
        case WM_LBUTTONUP:
        case WM_NCLBUTTONUP: onRelease(msg.pt, false); return true;
        case WM_RBUTTONUP:
        case WM_NCRBUTTONUP: onRelease(msg.pt, true); return true;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MOUSEWHEEL: return true;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: onKey(static_cast<UINT>(msg.wParam)); return true;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (closingKey_ && msg.wParam == closingKey_) ended_ = true;
            return true;
        case WM_CHAR:
        case WM_SYSCHAR: onChar(static_cast<wchar_t>(msg.wParam)); return true;
        default: return false;
    }
}

MenuLoop::Hit MenuLoop::hit(POINT screen) const {
    for (size_t level = levels_.size(); level-- > 0;) {
        const Level& l = levels_[level];
        if (!PtInRect(&l.screen, screen)) continue;
        const POINT p{screen.x - l.screen.left, screen.y - l.screen.top};
        for (size_t i = 0; i < l.layout.rects.size(); ++i)
            if (PtInRect(&l.layout.rects[i], p) && selectable(l.items[i]))
                return Hit{static_cast<int>(level), static_cast<int>(i)};
        return Hit{static_cast<int>(level), -1};
    }
    for (size_t i = 0; i < barRects_.size(); ++i)
        if (PtInRect(&barRects_[i], screen)) return Hit{kBar, static_cast<int>(i)};
    return Hit{};
}

void MenuLoop::onMove(POINT screen) {
    const Hit at = hit(screen);
    if (at.level == kBar) {
        if (barOpen_ && at.item != barHot_) openBarItem(at.item, false);
        return;
    }
    if (at.level < 0 || at.item < 0) return;
    const auto level = static_cast<size_t>(at.level);
    if (levels_[level].hot == at.item) return;
    closeFrom(level + 1);
    select(level, at.item, true);
    if (levels_[level].items[static_cast<size_t>(at.item)].submenu)
        SetTimer(levels_[level].window, kHoverTimer, kHoverDelayMs, nullptr);
}

void MenuLoop::onPress(POINT screen) {
    const Hit at = hit(screen);
    if (at.level == kNowhere) {
        ended_ = true;  // a click outside closes the menu
        return;
    }
    if (at.level == kBar) {
        if (barOpen_ && at.item == barHot_)
            ended_ = true;
        else if (barItems_[static_cast<size_t>(at.item)].submenu)
            openBarItem(at.item, false);
        else
            executeBarItem(at.item);
        return;
    }
    if (at.item < 0) return;
    const auto level = static_cast<size_t>(at.level);
    select(level, at.item, true);
    if (levels_[level].items[static_cast<size_t>(at.item)].submenu && level + 1 == levels_.size())
        openSubmenu(level, false);
}

void MenuLoop::onRelease(POINT screen, bool right) {
    if (right && !bar_ && !(flags_ & TPM_RIGHTBUTTON)) return;
    const Hit at = hit(screen);
    if (at.level < 0 || at.item < 0) return;
    const auto level = static_cast<size_t>(at.level);
    if (levels_[level].items[static_cast<size_t>(at.item)].submenu) return;  // opened on the press
    execute(level, at.item);
}

void MenuLoop::onKey(UINT vk) {
    const size_t depth = levels_.size();
    closingKey_ = 0;
    switch (vk) {
        case VK_ESCAPE:
            if (depth > 1 || (depth == 1 && bar_)) {
                closeFrom(depth - 1);
                if (depth == 1) {
                    barOpen_ = false;
                    refreshBar();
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
                step(depth - 1, vk == VK_DOWN ? 1 : -1);
            else if (bar_ && barHot_ >= 0 && vk == VK_DOWN)
                executeBarItem(barHot_);
            break;
        case VK_RIGHT:
            if (depth > 0) {
                const Level& l = levels_.back();
                if (l.hot >= 0 && l.items[static_cast<size_t>(l.hot)].submenu &&
                    !l.items[static_cast<size_t>(l.hot)].grey()) {
                    openSubmenu(depth - 1, true);
                    break;
                }
            }
            if (bar_) moveOnBar(1);
            break;
        case VK_LEFT:
            if (depth > 1)
                closeFrom(depth - 1);
            else if (bar_)
                moveOnBar(-1);
            break;
        case VK_RETURN:
            if (depth > 0 && levels_.back().hot >= 0)
                execute(depth - 1, levels_.back().hot);
            else if (depth == 0 && bar_ && barHot_ >= 0)
                executeBarItem(barHot_);
            break;
        default: break;
    }
}

void MenuLoop::onChar(wchar_t ch) {
    if (ch < L' ') return;  // Enter and Esc come as keys
    const auto key = static_cast<wchar_t>(std::towupper(ch));
    const bool inBar = levels_.empty();
    if (inBar && !bar_) return;
    const std::vector<ItemView>& items = inBar ? barItems_ : levels_.back().items;
    const HMENU menu = inBar ? bar_ : levels_.back().menu;
    const int hot = inBar ? barHot_ : levels_.back().hot;
    std::vector<int> matches;
    for (size_t i = 0; i < items.size(); ++i)
        if (!items[i].separator() && Mnemonic(items[i].text) == key) matches.push_back(static_cast<int>(i));

    auto choose = [&](int item, bool run) {
        if (item < 0 || static_cast<size_t>(item) >= items.size()) return;
        if (inBar) {
            if (run)
                executeBarItem(item);
            else
                selectBarItem(item);
            return;
        }
        select(levels_.size() - 1, item, false);
        if (run) execute(levels_.size() - 1, item);
    };
    if (matches.size() == 1) {
        choose(matches.front(), true);
        return;
    }
    if (matches.size() > 1) {  // letters shared by several items step through them
        int next = matches.front();
        for (int m : matches)
            if (m > hot) {
                next = m;
                break;
            }
        choose(next, false);
        return;
    }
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
