// CMenu: a menu handle with the menu calls as members. A CMenu that Attach()ed a handle (or made
// it) is the handle's permanent object, found by FromHandlePermanent; FromHandle gives it, or a
// temporary object of the thread for a handle without one. Owner-drawn items reach the
// permanent object of their menu: a window's WM_MEASUREITEM and WM_DRAWITEM for ODT_MENU call its
// MeasureItem and DrawItem unless the window's own handlers answer them.
#pragma once

#include "afx_object.h"
#include "winuser.h"

class CWnd;
struct DRAWITEMSTRUCT;
struct MEASUREITEMSTRUCT;

class CMenu : public CObject {
    DECLARE_DYNCREATE(CMenu)

public:
    CMenu() = default;
    // Destroys the menu it still holds.
    ~CMenu() override;

    HMENU m_hMenu = 0;

    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }

    static CMenu* FromHandle(HMENU hMenu);
    static CMenu* FromHandlePermanent(HMENU hMenu);
    BOOL Attach(HMENU hMenu);
    HMENU Detach();

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL LoadMenu(LPCTSTR lpszResourceName);
    BOOL LoadMenu(UINT nIDResource);
    BOOL DestroyMenu();

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL RemoveMenu(UINT nPosition, UINT nFlags);
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);

    int GetMenuItemCount() const;
    UINT GetMenuItemID(int nPos) const;
    CMenu* GetSubMenu(int nPos) const;
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const;
    BOOL GetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE);
    BOOL SetMenuItemInfo(UINT uItem, LPCMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE);
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);

    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);
    BOOL TrackPopupMenuEx(UINT fuFlags, int x, int y, CWnd* pWnd, LPTPMPARAMS lptpm);

    // Owner-drawn items of this menu; the base does nothing.
    virtual void MeasureItem(MEASUREITEMSTRUCT* lpMeasureItemStruct);
    virtual void DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct);
};

namespace px::mfc {

// The permanent CMenu of a menu that holds an item with the command `itemId` itself (not in a
// pop-up below it): where WM_MEASUREITEM, which names no menu, sends an owner-drawn item.
CMenu* PermanentMenuWithItem(UINT itemId);

}  // namespace px::mfc
