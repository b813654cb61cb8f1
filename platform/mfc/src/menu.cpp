// CMenu: the menu calls on a held handle, and the permanent map of menus.
#include "afx_menu.h"

#include "afx_wnd.h"
#include "thread_state.h"
#include "winuser_controls.h"

// Owns menu handles and forwards the menu calls to them. Attach enters the object in the current
// thread's map from handle to CMenu and Detach takes it out, so FromHandle can give back the same
// object for a menu the program holds. Creating, loading and destroying all pass through these
// two, which keeps the map in step with m_hMenu.
IMPLEMENT_DYNCREATE(CMenu, CObject)

using px::mfc::CurrentThreadState;

// An object that only borrowed its menu must Detach before it ends, or the menu is destroyed with
// it.
CMenu::~CMenu() { DestroyMenu(); }

CMenu* CMenu::FromHandlePermanent(HMENU hMenu) {
    auto& menus = CurrentThreadState().menus;
    // Uses find because operator[] would add an empty entry for each unknown handle.
    const auto found = menus.find(hMenu);
    return found == menus.end() ? nullptr : found->second;
}

CMenu* CMenu::FromHandle(HMENU hMenu) {
    // The permanent object goes first, so that callers reach the program's own, possibly derived,
    // CMenu.
    if (CMenu* menu = FromHandlePermanent(hMenu)) return menu;
    return px::mfc::Temporary<CMenu, &CMenu::m_hMenu>(hMenu);
}

BOOL CMenu::Attach(HMENU hMenu) {
    if (!hMenu || m_hMenu) return FALSE;
    m_hMenu = hMenu;
    CurrentThreadState().menus[hMenu] = this;
    return TRUE;
}

HMENU CMenu::Detach() {
    const HMENU menu = m_hMenu;
    if (menu) {
        auto& menus = CurrentThreadState().menus;
        // The entry is erased only if it names this object: another one may have attached the same
        // handle since, and a temporary wrapper has no entry of its own.
        if (auto found = menus.find(menu); found != menus.end() && found->second == this) menus.erase(found);
    }
    m_hMenu = 0;
    return menu;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName) {
    // Takes the resource from the program's executable, not from AfxGetResourceHandle as the
    // frames do.
    return Attach(::LoadMenu(::GetModuleHandle(nullptr), lpszResourceName));
}
BOOL CMenu::LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCE(nIDResource)); }

BOOL CMenu::DestroyMenu() {
    if (!m_hMenu) return FALSE;
    // Detach comes first, so the map never keeps a handle that is already destroyed and may be
    // given out again.
    return ::DestroyMenu(Detach());
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
    return ::AppendMenu(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
    return ::InsertMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
    return ::ModifyMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
// RemoveMenu leaves a submenu alive for further use, while DeleteMenu destroys it along with the
// item.
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }
BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }

int CMenu::GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
UINT CMenu::GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
CMenu* CMenu::GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }
UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
int CMenu::GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const {
    return ::GetMenuString(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}
BOOL CMenu::GetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos) {
    return ::GetMenuItemInfo(m_hMenu, uItem, fByPos, lpMenuItemInfo);
}
BOOL CMenu::SetMenuItemInfo(UINT uItem, LPCMENUITEMINFO lpMenuItemInfo, BOOL fByPos) {
    return ::SetMenuItemInfo(m_hMenu, uItem, fByPos, lpMenuItemInfo);
}
UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
    // The result is the item's earlier state; a missing item gives -1, which the cast turns into
    // 0xFFFFFFFF.
    return static_cast<UINT>(::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable));
}
UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
    return static_cast<UINT>(::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck));
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
    // With TPM_RETURNCMD the result is the chosen command's ID and not just TRUE or FALSE.
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->GetSafeHwnd() : 0, lpRect);
}
BOOL CMenu::TrackPopupMenuEx(UINT fuFlags, int x, int y, CWnd* pWnd, LPTPMPARAMS lptpm) {
    return ::TrackPopupMenuEx(m_hMenu, fuFlags, x, y, pWnd ? pWnd->GetSafeHwnd() : 0, lptpm);
}

void CMenu::MeasureItem(MEASUREITEMSTRUCT*) {}
void CMenu::DrawItem(DRAWITEMSTRUCT*) {}

namespace px::mfc {

// Looks only at the direct items of each permanent menu of this thread, without descending. Items
// that open a submenu are skipped because they have no command ID. If several menus have the item,
// the first in the map's order wins; a dead handle counts -1 items and is passed over.
CMenu* PermanentMenuWithItem(UINT itemId) {
    for (const auto& [handle, menu] : CurrentThreadState().menus) {
        const int count = ::GetMenuItemCount(handle);
        for (int i = 0; i < count; ++i)
            if (!::GetSubMenu(handle, i) && ::GetMenuItemID(handle, i) == itemId) return menu;
    }
    return nullptr;
}

}  // namespace px::mfc
