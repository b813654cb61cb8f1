// CCmdUI: what an update handler (ON_UPDATE_COMMAND_UI) gets to set the state of the user
// interface of one command: a menu item, or a window such as a dialog control or a tool-bar
// button. The framework makes one per item when a menu opens and at idle, asks the update
// handler through the command routing (DoUpdate), and, where asked to, greys items for which no
// command handler exists.
#pragma once

#include "afx_msgmap.h"

class CMenu;
class CWnd;

class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    UINT m_nIndexMax = 0;
    // The pop-up of a menu item (null for a window); CMenu objects come with menus.
    CMenu* m_pMenu = nullptr;
    CMenu* m_pSubMenu = nullptr;
    CMenu* m_pParentMenu = nullptr;
    // The window of a window item.
    CWnd* m_pOther = nullptr;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    // A menu item is greyed or enabled by position; a window is enabled or disabled (a window
    // holding the focus gives it to the next control first).
    virtual void Enable(BOOL bOn = TRUE);
    // 0 unchecked, 1 checked, 2 indeterminate (buttons; a menu item shows 2 as checked).
    virtual void SetCheck(int nCheck = 1);
    // A radio check: as SetCheck for windows and menus here.
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCTSTR lpszText);
    // The update handler lets the routing go on to the next command target.
    void ContinueRouting();

    // Asks pTarget's routing for an update handler; when none enabled or disabled the item and
    // bDisableIfNoHndler is set, enables it exactly when a command handler exists. TRUE when an
    // update handler ran.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    // The menu of a menu item, as a handle (until CMenu objects exist, the framework's menu
    // code sets this one).
    HMENU m_hMenu = 0;
};

namespace px::mfc {

// Brings a pop-up menu's command items up to date through pTarget's routing, as a frame does
// when the menu opens (WM_INITMENUPOPUP): separators, pop-ups and system commands (0xF000 and
// above) are skipped; each other item gets its update handler, and with bDisableIfNoHndler
// (the frame's m_bAutoMenuEnable) an item that no update handler enabled or greyed is enabled
// exactly when a command handler exists. Handlers may add or remove items meanwhile.
void UpdateMenuCommands(CCmdTarget* pTarget, HMENU hPopup, BOOL bDisableIfNoHndler);

}  // namespace px::mfc
