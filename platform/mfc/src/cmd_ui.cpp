/*
 * Brings menu items and controls into line with what a command's target says about them. DoUpdate
 * sends the CCmdUI through OnCmdMsg, and the update handler calls Enable, SetCheck or SetText on
 * it; these change the menu item at m_nIndex when m_hMenu is set, else the control m_pOther.
 * UpdateMenuCommands does this along a popup, reusing one CCmdUI.
 */
#include <algorithm>

#include "afx_cmdui.h"
#include "afx_wnd.h"
#include "winuser.h"

void CCmdUI::Enable(BOOL bOn) {
    if (m_hMenu) {
        ::EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
    } else if (m_pOther) {
        // A control about to be disabled hands the focus on first, so the keyboard is not lost.
        if (!bOn && ::GetFocus() == m_pOther->m_hWnd) {
            if (CWnd* parent = m_pOther->GetParent()) parent->SendMessage(WM_NEXTDLGCTL, 0, FALSE);
        }
        m_pOther->EnableWindow(bOn);
    }
    // Tells DoUpdate that the handler chose the state itself, which keeps the automatic greying
    // away.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
    if (m_hMenu) {
        ::CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    } else if (m_pOther && (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON)) {
        m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck));
    }
}

void CCmdUI::SetRadio(BOOL bOn) { SetCheck(bOn ? 1 : 0); }

void CCmdUI::SetText(LPCTSTR lpszText) {
    if (m_hMenu) {
        // ModifyMenu replaces the item's flags, so the grey and check state is read first and
        // passed back; otherwise a new text would undo an earlier Enable or SetCheck.
        const UINT state = ::GetMenuState(m_hMenu, m_nIndex, MF_BYPOSITION);
        if (state == static_cast<UINT>(-1)) return;
        ::ModifyMenu(m_hMenu, m_nIndex,
                     MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), m_nID,
                     lpszText);
    } else if (m_pOther) {
        CString current;
        m_pOther->GetWindowText(current);
        // An unchanged text is not set again, which spares the control a repaint; null compares as
        // empty.
        if (current != (lpszText ? lpszText : L"")) m_pOther->SetWindowText(lpszText);
    }
}

void CCmdUI::ContinueRouting() { m_bContinueRouting = TRUE; }

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF) return TRUE;  // not a command
    m_bEnableChanged = FALSE;
    const BOOL updated = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info;
        // Passing info makes this a lookup, so the command is not carried out while its state is
        // being updated.
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return updated;
}

namespace px::mfc {

void UpdateMenuCommands(CCmdTarget* pTarget, HMENU hPopup, BOOL bDisableIfNoHndler) {
    CCmdUI state;
    state.m_hMenu = hPopup;
    state.m_nIndexMax = static_cast<UINT>(::GetMenuItemCount(hPopup));
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        const UINT id = ::GetMenuItemID(hPopup, static_cast<int>(state.m_nIndex));
        // Separators give id 0 and submenus -1, neither of which can be routed as a command.
        if (id == 0 || id == static_cast<UINT>(-1) || id >= 0xF000) continue;
        state.m_nID = id;
        state.DoUpdate(pTarget, bDisableIfNoHndler);
        const auto count = static_cast<UINT>(::GetMenuItemCount(hPopup));
        if (count == state.m_nIndexMax) continue;
        // The handler changed the menu: go on after its item, found again by its id nearest
        // to where it was; when it is gone, the next item now stands in its place.
        const UINT was = state.m_nIndex;
        UINT next = std::min(was, count);
        // Searches outwards on both sides. With was 4 and two items removed above it, distance 2
        // finds the id at 2 and next becomes 3.
        for (UINT distance = 0; distance <= std::max(was, count); ++distance) {
            if (was + distance < count && ::GetMenuItemID(hPopup, static_cast<int>(was + distance)) == id) {
                next = was + distance + 1;
                break;
            }
            if (distance <= was && was - distance < count &&
                ::GetMenuItemID(hPopup, static_cast<int>(was - distance)) == id) {
                next = was - distance + 1;
                break;
            }
        }
        state.m_nIndexMax = count;
        // When next is 0 this wraps to the largest UINT, and the loop's increment brings it back
        // to 0.
        state.m_nIndex = next - 1;  // the loop's step moves on to `next`
    }
}

}  // namespace px::mfc
