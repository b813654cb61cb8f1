// Menu objects: a handle table of item lists, edited by the menu calls and loaded from menu
// templates.
#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "handle_table.h"
#include "menu_internal.h"
#include "resource_layout.h"
#include "winuser.h"

namespace {

// Keeps menus as shared objects in a handle table and lets the calls find, edit, copy and destroy
// their items. The adding and modifying calls build a MenuItem from flags in ItemFrom; calls that
// address an item go through FindItem, by position or by a command search that descends into
// submenus. Submenus are linked by handle, not pointer, so a link can outlive its target and
// following one means a fresh lookup. Item access is guarded by one recursive mutex. The menu loop
// and the drawing code work on copies from Items.
constexpr UINT kTypeBits = MFT_BITMAP | MFT_MENUBARBREAK | MFT_MENUBREAK | MFT_OWNERDRAW | MFT_RADIOCHECK |
                           MFT_SEPARATOR | MFT_RIGHTORDER | MFT_RIGHTJUSTIFY;
// The bits stored as item state. Others that arrive in the same flags word, such as MF_BYPOSITION,
// are masked off with this.
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;

struct MenuItem {
    UINT type = MFT_STRING;
    UINT state = 0;
    UINT id = 0;
    // Nonzero is what makes the item a pop-up; MF_POPUP is not stored but derived from this in
    // FlagsOf.
    HMENU submenu = 0;
    // Kept as given, & marks included; Mnemonic reads them later.
    std::wstring text;
    // The application's own value. For an item made with MF_OWNERDRAW it is the pointer passed in
    // place of the text.
    ULONG_PTR data = 0;
    HBITMAP checkedMark = 0;
    HBITMAP uncheckedMark = 0;
    HBITMAP bitmap = 0;
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};

// Built on first use, so a menu call made while other statics are being initialised still finds a
// ready table.
HandleTable<Menu>& Menus() {
    static HandleTable<Menu> table(0x00500000);
    return table;
}

// Item edits are short and never call out, so one lock guards every menu's items.
std::recursive_mutex& MenuMutex() {
    // Recursive because LoadTemplate holds it while ReadLevel calls AppendMenu and DestroyMenu,
    // which take it again.
    static std::recursive_mutex m;
    return m;
}

using Lock = std::lock_guard<std::recursive_mutex>;

// Where an item was found, which may be a submenu of the menu asked for. The shared pointer keeps
// the menu alive even if its handle is removed meanwhile; the index holds only under the lock and
// until the next insert or erase.
struct Found {
    std::shared_ptr<Menu> menu;
    size_t index = 0;
    MenuItem& Item() const { return menu->items[index]; }
};

// Searches depth first, finishing a submenu before the next sibling. With File {1, 2} before Edit
// {2}, id 2 finds File's second item. An item that has a submenu is never matched by its own id.
std::optional<Found> FindByCommand(HMENU hMenu, UINT id, std::set<HMENU>& seen) {
    auto menu = Menus().Get(hMenu);
    // A menu already visited is skipped, which ends the search when submenus form a cycle.
    if (!menu || !seen.insert(hMenu).second) return std::nullopt;
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItem& item = menu->items[i];
        if (item.submenu) {
            if (auto inner = FindByCommand(item.submenu, id, seen)) return inner;
        } else if (item.id == id) {
            return Found{menu, i};
        }
    }
    return std::nullopt;
}

// By position, only the given menu is looked at; by command, its submenus too. Call it with
// MenuMutex held and keep the lock while using the result.
std::optional<Found> FindItem(HMENU hMenu, UINT position, bool byPosition) {
    if (byPosition) {
        auto menu = Menus().Get(hMenu);
        if (!menu || position >= menu->items.size()) return std::nullopt;
        return Found{menu, position};
    }
    std::set<HMENU> seen;
    return FindByCommand(hMenu, position, seen);
}

// An item as AppendMenu / InsertMenu / ModifyMenu describe it.
MenuItem ItemFrom(UINT flags, UINT_PTR idNewItem, LPCWSTR newItem) {
    MenuItem item;
    item.state = flags & kStateBits;
    item.type = flags & (MFT_MENUBARBREAK | MFT_MENUBREAK | MFT_RIGHTJUSTIFY);
    if (flags & MF_POPUP) {
        item.submenu = static_cast<HMENU>(idNewItem);
        // A pop-up item's id is its submenu handle's value.
        item.id = static_cast<UINT>(idNewItem);
    } else {
        item.id = static_cast<UINT>(idNewItem);
    }
    // A separator may be owner-drawn too: its owner measures and draws it, with its data.
    if (flags & MF_SEPARATOR) {
        item.type |= MFT_SEPARATOR;
        // An id passed along with a separator is dropped.
        item.id = 0;
    }
    // The flags decide what newItem is: owner-draw goes before bitmap, and bitmap before text.
    // Only the last branch reads it as a string, so the first two may carry a value that points to
    // no text.
    if (flags & MF_OWNERDRAW) {
        item.type |= MFT_OWNERDRAW;
        item.data = reinterpret_cast<ULONG_PTR>(newItem);
    } else if (flags & MF_BITMAP) {
        item.type |= MFT_BITMAP;
        item.bitmap = static_cast<HBITMAP>(reinterpret_cast<ULONG_PTR>(newItem));
    } else if (newItem && !(flags & MF_SEPARATOR)) {
        item.text = newItem;
    }
    return item;
}

// Checked by the callers before they change anything, so an edit naming a dead submenu handle
// fails and leaves the menu as it was.
bool ValidPopup(UINT flags, UINT_PTR idNewItem) {
    return !(flags & MF_POPUP) || Menus().Get(static_cast<HMENU>(idNewItem)) != nullptr;
}

// Takes the menu out of the table before walking its items; the local pointer keeps the list alive
// meanwhile. The set stops the walk on cycles and on submenus linked twice.
void DestroyTree(HMENU hMenu, std::set<HMENU>& destroyed) {
    if (!destroyed.insert(hMenu).second) return;
    auto menu = Menus().Remove(hMenu);
    if (!menu) return;
    for (const MenuItem& item : menu->items)
        if (item.submenu) DestroyTree(item.submenu, destroyed);
}

void DestroyTree(HMENU hMenu) {
    std::set<HMENU> destroyed;
    DestroyTree(hMenu, destroyed);
}

UINT FlagsOf(const MenuItem& item) {
    return (item.type & kTypeBits) | item.state | (item.submenu ? MF_POPUP : 0);
}

// The capacity includes the terminator and must be at least 1, since 0 would wrap around in the
// subtraction; both callers rule that out. "Open" with a capacity of 4 is cut to "Ope" and returns
// 3.
size_t CopyText(const std::wstring& text, LPWSTR out, size_t capacity) {
    size_t n = std::min(text.size(), capacity - 1);
    std::wmemcpy(out, text.data(), n);
    out[n] = 0;
    return n;
}

HMENU NewMenu(bool popup) {
    auto menu = std::make_shared<Menu>();
    menu->popup = popup;
    return Menus().Add(std::move(menu));
}

// Reads one level of a menu template into `menu`; false when the bytes are malformed.
bool ReadLevel(px::rc::ByteReader& in, HMENU menu, int depth) {
    // Bounds the recursion, so deeply nested template bytes cannot exhaust the stack.
    if (depth > px::rc::kMaxMenuDepth) return false;
    for (;;) {
        uint16_t flags = in.U16();
        const bool popup = (flags & MF_POPUP) != 0;
        // Pop-up entries have no id word in the template. Reading one would swallow the start of
        // the text and shift all that follows.
        uint16_t id = popup ? 0 : in.U16();
        std::wstring text = px::rc::WideFromUtf16(in.Terminated());
        // One check covers the whole entry, before anything is added from it.
        if (!in.Ok()) return false;
        // MF_END has the same value as MF_HILITE, so without the last mask the final item of a
        // level would be stored as highlighted.
        UINT itemFlags = (flags & (kStateBits | MF_MENUBARBREAK | MF_MENUBREAK | MF_HELP)) & ~MF_END;
        if (popup) {
            HMENU sub = CreatePopupMenu();
            if (!ReadLevel(in, sub, depth + 1)) {
                // Not yet attached to its parent, so destroying the parent would not reach it.
                DestroyMenu(sub);
                return false;
            }
            AppendMenu(menu, itemFlags | MF_POPUP, sub, text.c_str());
        } else if ((flags & ~MF_END) == 0 && id == 0 && text.empty()) {  // also the last item
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenu(menu, itemFlags | MF_STRING, id, text.c_str());
        }
        // A pop-up's own flags are tested only after its children were read by the recursive call.
        // Flags of 0x90 (MF_POPUP | MF_END) thus read the whole submenu first and then end this
        // level.
        if (flags & MF_END) return true;
    }
}

}  // namespace

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL IsMenu(HMENU hMenu) { return Menus().Get(hMenu) ? TRUE : FALSE; }

BOOL DestroyMenu(HMENU hMenu) {
    Lock lock(MenuMutex());
    if (!Menus().Get(hMenu)) return FALSE;
    // Takes the submenus with it, at any depth.
    DestroyTree(hMenu);
    return TRUE;
}

namespace {

HMENU LoadTemplate(std::span<const uint8_t> bytes) {
    px::rc::ByteReader in(bytes);
    if (in.U16() != 0) return 0;  // only standard (not extended) templates
    // The second header word tells how many more bytes precede the first item.
    in.Skip(in.U16());
    HMENU menu = CreateMenu();
    Lock lock(MenuMutex());
    if (!ReadLevel(in, menu, 0)) {
        // Also frees the submenus attached before the reading failed.
        DestroyMenu(menu);
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return menu;
}

}  // namespace

HMENU LoadMenuIndirect(const void* lpMenuTemplate) {
    if (!lpMenuTemplate) return 0;
    // The caller's template carries no size; its own structure bounds the reading.
    return LoadTemplate({static_cast<const uint8_t*>(lpMenuTemplate), SIZE_MAX / 2});
}

HMENU LoadMenu(HINSTANCE hInstance, LPCWSTR lpMenuName) {
    const px::ResourceEntry* entry = px::ResourceOf(FindResource(hInstance, lpMenuName, RT_MENU));
    return entry ? LoadTemplate({static_cast<const uint8_t*>(entry->data), entry->size}) : 0;
}

BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
    Lock lock(MenuMutex());
    auto menu = Menus().Get(hMenu);
    if (!menu || !ValidPopup(uFlags, uIDNewItem)) return FALSE;
    menu->items.push_back(ItemFrom(uFlags, uIDNewItem, lpNewItem));
    return TRUE;
}

BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
    Lock lock(MenuMutex());
    if (!ValidPopup(uFlags, uIDNewItem)) return FALSE;
    if (uFlags & MF_BYPOSITION) {
        auto menu = Menus().Get(hMenu);
        if (!menu) return FALSE;
        // A position past the end appends: with three items, (UINT)-1 becomes 3.
        size_t at = std::min<size_t>(uPosition, menu->items.size());
        menu->items.insert(menu->items.begin() + static_cast<ptrdiff_t>(at),
                           ItemFrom(uFlags, uIDNewItem, lpNewItem));
        return TRUE;
    }
    auto found = FindItem(hMenu, uPosition, false);
    if (!found) return FALSE;
    // The new item goes in front of the one found and into that item's menu, which may be a
    // submenu of hMenu.
    found->menu->items.insert(found->menu->items.begin() + static_cast<ptrdiff_t>(found->index),
                              ItemFrom(uFlags, uIDNewItem, lpNewItem));
    return TRUE;
}

BOOL ModifyMenu(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
    Lock lock(MenuMutex());
    auto found = FindItem(hMnu, uPosition, (uFlags & MF_BYPOSITION) != 0);
    if (!found || !ValidPopup(uFlags, uIDNewItem)) return FALSE;
    MenuItem replacement = ItemFrom(uFlags, uIDNewItem, lpNewItem);
    MenuItem& item = found->Item();
    if (replacement.type & MFT_OWNERDRAW)
        replacement.text = item.text;  // what owner-drawn frameworks read back
    // The old submenu goes with the item unless the same handle is passed again. The item
    // reference stays valid, because found holds the menu.
    if (item.submenu && item.submenu != replacement.submenu) DestroyTree(item.submenu);
    // The call has no parameter for check marks, so they are carried over; state and data come
    // from the new arguments alone.
    replacement.checkedMark = item.checkedMark;
    replacement.uncheckedMark = item.uncheckedMark;
    item = std::move(replacement);
    return TRUE;
}

namespace {

BOOL RemoveItem(HMENU hMenu, UINT uPosition, UINT uFlags, bool destroySubmenu) {
    Lock lock(MenuMutex());
    auto found = FindItem(hMenu, uPosition, (uFlags & MF_BYPOSITION) != 0);
    if (!found) return FALSE;
    // Copied first, because the erase destroys the item that holds it.
    HMENU submenu = found->Item().submenu;
    found->menu->items.erase(found->menu->items.begin() + static_cast<ptrdiff_t>(found->index));
    if (destroySubmenu && submenu) DestroyTree(submenu);
    return TRUE;
}

}  // namespace

// A submenu of the removed item stays alive, and the caller has to attach it elsewhere or destroy
// it. DeleteMenu destroys it.
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
    return RemoveItem(hMenu, uPosition, uFlags, false);
}
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
    return RemoveItem(hMenu, uPosition, uFlags, true);
}

int GetMenuItemCount(HMENU hMenu) {
    Lock lock(MenuMutex());
    auto menu = Menus().Get(hMenu);
    // -1 tells a dead handle from an empty menu.
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
    Lock lock(MenuMutex());
    auto found = nPos < 0 ? std::nullopt : FindItem(hMenu, static_cast<UINT>(nPos), true);
    // -1 stands both for a missing position and for an item that opens a submenu.
    if (!found || found->Item().submenu) return static_cast<UINT>(-1);
    return found->Item().id;
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
    Lock lock(MenuMutex());
    auto found = nPos < 0 ? std::nullopt : FindItem(hMenu, static_cast<UINT>(nPos), true);
    return found ? found->Item().submenu : 0;
}

int GetMenuString(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags) {
    Lock lock(MenuMutex());
    auto found = FindItem(hMenu, uIDItem, (flags & MF_BYPOSITION) != 0);
    if (!found) return 0;
    const std::wstring& text = found->Item().text;
    // Without a usable buffer the result is the full length, not counting the terminator, so a
    // caller allocates one more.
    if (!lpString || cchMax <= 0) return static_cast<int>(text.size());
    return static_cast<int>(CopyText(text, lpString, static_cast<size_t>(cchMax)));
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
    Lock lock(MenuMutex());
    auto found = FindItem(hMenu, uId, (uFlags & MF_BYPOSITION) != 0);
    if (!found) return static_cast<UINT>(-1);
    const MenuItem& item = found->Item();
    if (!item.submenu) return FlagsOf(item);
    auto sub = Menus().Get(item.submenu);
    UINT count = sub ? static_cast<UINT>(std::min<size_t>(sub->items.size(), 0xFF)) : 0;
    // For a pop-up the item count sits above the low flag byte: a grayed one with three items
    // gives 0x311. The cap of 255 keeps the count in one byte, and masking the flags keeps higher
    // type bits from mixing with it.
    return (count << 8) | (FlagsOf(item) & 0xFF);
}

BOOL GetMenuItemInfo(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFO info) {
    Lock lock(MenuMutex());
    auto found = FindItem(hmenu, item, fByPosition != FALSE);
    if (!found || !info) return FALSE;
    const MenuItem& m = found->Item();
    // Only fields named in the mask are written; the rest of the caller's structure is left alone.
    UINT mask = info->fMask;
    if (mask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = m.type;
    if (mask & MIIM_STATE) info->fState = m.state;
    if (mask & MIIM_ID) info->wID = m.id;
    if (mask & MIIM_SUBMENU) info->hSubMenu = m.submenu;
    if (mask & MIIM_CHECKMARKS) {
        info->hbmpChecked = m.checkedMark;
        info->hbmpUnchecked = m.uncheckedMark;
    }
    if (mask & MIIM_DATA) info->dwItemData = m.data;
    if (mask & MIIM_BITMAP) info->hbmpItem = m.bitmap;
    const bool textual = !(m.type & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW));
    if ((mask & MIIM_STRING) || ((mask & MIIM_TYPE) && textual)) {
        // cch is the buffer size on entry and the text length on return. For "Open" a call without
        // a buffer gives 4, and the caller then passes room for 5.
        if (!info->dwTypeData || info->cch == 0)
            info->cch = static_cast<UINT>(m.text.size());
        else
            info->cch = static_cast<UINT>(CopyText(m.text, info->dwTypeData, info->cch));
    }
    return TRUE;
}

BOOL SetMenuItemInfo(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFO info) {
    Lock lock(MenuMutex());
    auto found = FindItem(hmenu, item, fByPositon != FALSE);
    if (!found || !info) return FALSE;
    MenuItem& m = found->Item();
    UINT mask = info->fMask;
    // Tested before the first write, so a refused call leaves the item unchanged.
    if ((mask & MIIM_SUBMENU) && info->hSubMenu && !Menus().Get(info->hSubMenu)) return FALSE;
    if (mask & (MIIM_TYPE | MIIM_FTYPE)) m.type = info->fType & kTypeBits;
    if (mask & MIIM_STATE) m.state = info->fState & kStateBits;
    if (mask & MIIM_ID) m.id = info->wID;
    // Only the link changes; unlike ModifyMenu, this does not destroy the submenu it replaces.
    if (mask & MIIM_SUBMENU) m.submenu = info->hSubMenu;
    if (mask & MIIM_CHECKMARKS) {
        m.checkedMark = info->hbmpChecked;
        m.uncheckedMark = info->hbmpUnchecked;
    }
    if (mask & MIIM_DATA) m.data = info->dwItemData;
    if (mask & MIIM_BITMAP) m.bitmap = info->hbmpItem;
    // Uses the type as just updated, so a call that turns a separator into a string item can set
    // its text at once. A null text clears the old one.
    const bool textual = !(m.type & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW));
    if ((mask & MIIM_STRING) || ((mask & MIIM_TYPE) && textual))
        m.text = info->dwTypeData ? info->dwTypeData : L"";
    return TRUE;
}

DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
    Lock lock(MenuMutex());
    auto found = FindItem(hMenu, uIDCheckItem, (uCheck & MF_BYPOSITION) != 0);
    if (!found) return static_cast<DWORD>(-1);
    MenuItem& item = found->Item();
    DWORD previous = item.state & MF_CHECKED;
    // uCheck carries both the lookup mode and the new state, so only its MF_CHECKED bit is taken.
    // MF_UNCHECKED is zero and simply clears it.
    item.state = (item.state & ~MF_CHECKED) | (uCheck & MF_CHECKED);
    return previous;
}

BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
    Lock lock(MenuMutex());
    auto found = FindItem(hMenu, uIDEnableItem, (uEnable & MF_BYPOSITION) != 0);
    if (!found) return -1;
    MenuItem& item = found->Item();
    UINT previous = item.state & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so MF_ENABLED, being zero, clears graying and disabling at
    // once. The previous pair is returned, or -1 when there is no such item.
    item.state = (item.state & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(previous);
}

namespace px::win::menus {

// Returns copies made under the lock, so callers can message the owner or draw without holding it.
// A dead handle gives an empty list.
std::vector<ItemView> Items(HMENU menu) {
    Lock lock(MenuMutex());
    std::vector<ItemView> items;
    auto found = ::Menus().Get(menu);
    if (!found) return items;
    items.reserve(found->items.size());
    for (const MenuItem& m : found->items)
        items.push_back({m.type, m.state, m.id, m.submenu, m.text, m.data});
    return items;
}

void SetItemHighlight(HMENU menu, int position, bool on) {
    // A negative position stands for no item and is accepted quietly.
    if (position < 0) return;
    Lock lock(MenuMutex());
    const auto found = FindItem(menu, static_cast<UINT>(position), true);
    if (!found) return;
    UINT& state = found->Item().state;
    state = on ? (state | MF_HILITE) : (state & ~MF_HILITE);
}

// A doubled & is a literal character and is skipped as a pair: "A && &Exit" gives E. A single & at
// the end marks nothing. The result is upper-cased, so compare it with an upper-cased key; 0 means
// no mnemonic.
wchar_t Mnemonic(const std::wstring& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&') continue;
        if (text[i + 1] == L'&') {
            ++i;
            continue;
        }
        return static_cast<wchar_t>(std::towupper(text[i + 1]));
    }
    return 0;
}

}  // namespace px::win::menus
