// The calls that run the menu loop: TrackPopupMenu(Ex), the menu bar's mouse and keyboard
// entries, EndMenu and GetMenuItemRect; the pop-up window class; and the test seam that picks
// from a tracked pop-up instead of showing it.
#include <mutex>

#include "controls/control.h"
#include "menu_bar.h"
#include "menu_loop.h"
#include "px_ui_seams.h"
#include "window/window_system.h"

namespace px::win::menus {
namespace {

// A pop-up of the menu loop: it only paints what the loop holds and passes its hover timer.
class MenuWindow : public controls::Control {
public:
    using Control::Control;

protected:
    // The window holds no menu data of its own: it asks the thread's running loop, which finds the
    // right pop-up by window handle. With no loop running, nothing is drawn.
    void OnPaint(HDC dc) override {
        if (MenuLoop* loop = CurrentMenuLoop()) loop->PaintPopup(Hwnd(), dc);
    }
    void OnTimer(UINT_PTR) override {
        if (MenuLoop* loop = CurrentMenuLoop()) loop->OnHoverTimer(Hwnd());
    }
    std::optional<LRESULT> OnControlMessage(UINT msg, WPARAM, LPARAM) override {
        // Refusing activation keeps the owner the active window while its pop-up is clicked; the
        // click itself is still delivered.
        if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
        return std::nullopt;
    }
};

// Runs before a MenuLoop is built, so that its pop-up windows have a class to be created from.
// Later calls return at once.
void RegisterMenuWindow() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASS wc;
        wc.style = CS_SAVEBITS;
        wc.lpfnWndProc = controls::ControlWindowProc<MenuWindow>;
        wc.cbWndExtra = sizeof(LONG_PTR);
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        // The class name Windows itself uses for menu windows, so code that looks for a menu by
        // class name finds these too.
        wc.lpszClassName = L"#32768";
        RegisterClass(&wc);
    });
}

// Folds an ItemView's separate type and state into one MF_ word. MF_POPUP comes from the submenu
// handle: a grayed item with a submenu gives MF_GRAYED | MF_POPUP.
UINT TrackedFlags(const ItemView& item) {
    return (item.type & (MF_SEPARATOR | MF_OWNERDRAW)) |
           (item.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) | (item.submenu ? MF_POPUP : 0);
}

// The items as the user would find them: every pop-up below told WM_INITMENUPOPUP first.
std::vector<seams::TrackedMenuItem> Describe(HWND owner, HMENU menu, int depth) {
    std::vector<seams::TrackedMenuItem> described;
    // A copy, so the owner may edit menus while it handles the messages sent below without
    // upsetting this walk.
    const std::vector<ItemView> items = Items(menu);
    for (size_t i = 0; i < items.size(); ++i) {
        const ItemView& item = items[i];
        seams::TrackedMenuItem entry{
            item.submenu ? 0 : item.id, item.text, TrackedFlags(item), item.data, {}};
        // The depth limit ends the recursion when a menu contains itself. At depth 64 a pop-up is
        // still listed, but with no items and without a message to the owner.
        if (item.submenu && depth < 64) {
            // Sent, not posted: the owner has finished filling the submenu before the recursive
            // call reads it.
            SendMessage(owner, WM_INITMENUPOPUP, static_cast<WPARAM>(item.submenu), MAKELPARAM(i, 0));
            entry.items = Describe(owner, item.submenu, depth + 1);
        }
        described.push_back(std::move(entry));
    }
    return described;
}

// Searches depth first for an item the user could really pick. A pop-up entry never matches
// itself, and a disabled item does not hide a later enabled one with the same id.
bool OffersCommand(const std::vector<seams::TrackedMenuItem>& items, UINT id) {
    for (const auto& item : items) {
        if (item.flags & MF_POPUP) {
            if (OffersCommand(item.items, id)) return true;
        } else if (!(item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)) && item.id == id) {
            return true;
        }
    }
    return false;
}

// The loop's messages around a pick made by the test instead of the user.
UINT TrackScripted(const seams::MenuHook& hook, HMENU menu, UINT flags, POINT at, HWND owner,
                   const RECT* exclude) {
    // These three messages go out before any item is read, so changes the owner makes in its
    // handlers show up in both the layout and the description.
    SendMessage(owner, WM_ENTERMENULOOP, TRUE, 0);
    SendMessage(owner, WM_INITMENU, static_cast<WPARAM>(menu), 0);
    SendMessage(owner, WM_INITMENUPOPUP, static_cast<WPARAM>(menu), 0);
    seams::TrackedMenu call;
    call.owner = owner;
    call.menu = menu;
    call.flags = flags;
    call.position = at;
    if (exclude) call.exclude = *exclude;
    MeasureCache measured;
    const PopupLayout layout = LayoutPopup(owner, menu, Items(menu), measured);
    MONITORINFO info;
    info.cbSize = sizeof(info);
    GetMonitorInfo(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &info);
    call.placed = PlacePopup(layout.size, at, flags, exclude, info.rcWork);
    call.items = Describe(owner, menu, 0);
    UINT command = hook(call);
    // An id that is not on offer, or only on a disabled item, counts as no choice, as if the menu
    // had been dismissed.
    if (command && !OffersCommand(call.items, command)) command = 0;
    // A high word of 0xFFFF with a null menu is the standard sign that the menu has closed.
    SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessage(owner, WM_EXITMENULOOP, TRUE, 0);
    return command;
}

}  // namespace
}  // namespace px::win::menus

namespace px::win {

void TrackMenuBarByMouse(HWND hwnd, POINT screen) {
    using namespace menus;
    const HMENU bar = GetMenu(hwnd);
    if (!bar || CurrentMenuLoop()) return;
    std::vector<ItemView> items;
    const std::vector<RECT> rects = BarItemRects(hwnd, items);
    for (size_t i = 0; i < rects.size(); ++i) {
        // PtInRect leaves out the right and bottom edges, so a point on the border of two
        // adjoining items belongs to just one of them.
        if (!PtInRect(&rects[i], screen)) continue;
        RegisterMenuWindow();
        MenuLoop loop(hwnd, 0, bar);
        if (const UINT command = loop.TrackBar(static_cast<int>(i), true))
            PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(command, 0), 0);
        return;
    }
}

void TrackMenuBarByKey(HWND hwnd, wchar_t key) {
    using namespace menus;
    const HMENU bar = GetMenu(hwnd);
    if (!bar || CurrentMenuLoop()) return;
    int item = -1;
    // Without a key, item stays -1 and the bar starts with its first item hot and nothing open.
    // With L'f', an item "&File" matches because both sides are upper-cased; the first match wins,
    // and no match starts no loop.
    if (key) {
        const std::vector<ItemView> items = Items(bar);
        for (size_t i = 0; i < items.size() && item < 0; ++i)
            if (Mnemonic(items[i].text) == static_cast<wchar_t>(std::towupper(key)))
                item = static_cast<int>(i);
        if (item < 0) return;
    }
    RegisterMenuWindow();
    MenuLoop loop(hwnd, 0, bar);
    if (const UINT command = loop.TrackBar(item, false))
        PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

}  // namespace px::win

BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hWnd, LPTPMPARAMS lptpm) {
    using namespace px::win::menus;
    if (!IsMenu(hMenu) || !IsWindow(hWnd) || CurrentMenuLoop()) return FALSE;
    const RECT* exclude = lptpm ? &lptpm->rcExclude : nullptr;
    const POINT at{x, y};
    UINT command = 0;
    if (const auto hook = px::win::seams::CurrentMenuHook()) {
        command = TrackScripted(hook, hMenu, uFlags, at, hWnd, exclude);
    } else {
        // Covers both an empty menu (0) and a failed count (-1).
        if (GetMenuItemCount(hMenu) <= 0) return FALSE;
        RegisterMenuWindow();
        MenuLoop loop(hWnd, uFlags, 0);
        command = loop.TrackPopup(hMenu, at, exclude);
    }
    // With TPM_RETURNCMD the id is the result and nothing is posted. Otherwise TRUE says only that
    // the menu was tracked, even if nothing was chosen.
    if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(command);
    if (command) PostMessage(hWnd, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
    return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}

BOOL EndMenu() {
    px::win::menus::MenuLoop* loop = px::win::menus::CurrentMenuLoop();
    if (!loop) return FALSE;
    // Only sets a flag; the loop closes itself when it next looks at it.
    loop->End();
    return TRUE;
}

BOOL GetMenuItemRect(HWND hWnd, HMENU hMenu, UINT uItem, LPRECT lprcItem) {
    using namespace px::win::menus;
    if (!lprcItem) return FALSE;
    // The running loop is asked first, since it alone knows where open pop-ups are. Failing that,
    // only the window's own bar can be measured.
    if (MenuLoop* loop = CurrentMenuLoop(); loop && loop->ItemRect(hMenu, uItem, *lprcItem)) return TRUE;
    if (!hWnd || GetMenu(hWnd) != hMenu) return FALSE;
    std::vector<ItemView> items;
    const std::vector<RECT> rects = BarItemRects(hWnd, items);
    if (uItem >= rects.size()) return FALSE;
    *lprcItem = rects[uItem];
    return TRUE;
}
