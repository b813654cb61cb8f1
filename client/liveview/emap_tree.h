// The map tree: the maps by name, sub-maps under their map. A click opens a map; the context
// menu adds a map from a picture file, deletes one with its sub-maps, changes its picture or
// renames it. The tree only asks: it sends its requests to the window that owns the maps.
#pragma once

#include "afxwin.h"
#include "menu_ex.h"

namespace liveview {

struct EMapNode;

// Requests of the map tree (sent; 1 when done): wParam the map (NULL: none, for an add at the
// top), lParam the picture's full path, the new name or 0.
inline constexpr UINT WM_MAPTREE_ADD = 0x401;
inline constexpr UINT WM_MAPTREE_DELETE = 0x402;
inline constexpr UINT WM_MAPTREE_CHANGE = 0x403;
inline constexpr UINT WM_MAPTREE_RENAME = 0x404;
inline constexpr UINT WM_MAPTREE_OPEN = 0x405;

class CMapTree : public CTreeCtrl {
public:
    static constexpr int kNameLimit = 31;

    // The window the requests go to.
    void SetRequestTarget(HWND target) { target_ = target; }

    HTREEITEM m_hHitItem = nullptr;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnRightClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    // Letters typed in the shown context menu pick its items.
    afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
    afx_msg void OnAddMap();
    afx_msg void OnDeleteMap();
    afx_msg void OnChangeMap();
    afx_msg void OnRenameMap();
    DECLARE_MESSAGE_MAP()

private:
    // The item under the cursor, remembered as the hit item; `onItem` when it was hit on its
    // icon, label or state icon.
    HTREEITEM HitAtCursor(bool& onItem);
    EMapNode* MapOf(HTREEITEM item) const;
    LRESULT Request(UINT message, EMapNode* map, LPARAM lParam);
    // The chosen picture's full path after the name checks; empty when cancelled or refused.
    CString ChoosePicture(int nameLimit);

    HWND target_ = 0;
    CImageList images_;
    CMenuEx* menu_ = nullptr;  // while the context menu is up
};

}  // namespace liveview
