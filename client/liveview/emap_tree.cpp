/*
 * Shows the maps and turns clicks, menu commands and label edits into requests sent to another
 * window. A left or right click first records the item under the cursor in m_hHitItem, and the
 * menu commands that run later act on that item rather than on the selection. Each tree item
 * carries its map record's pointer as item data, which this class passes on but does not
 * dereference. Requests are sent synchronously, so their text pointers need to live only until the
 * call returns.
 */
#include "emap_tree.h"

#include "common/language.h"
#include "common/skin.h"
#include "emap_model.h"
#include "group_emap_menu.h"
#include "ostrel_resource.h"

namespace liveview {

namespace {

constexpr int kMapIcon = 70;
constexpr int kMapPopup = 0;

}  // namespace

BEGIN_MESSAGE_MAP(CMapTree, CTreeCtrl)
ON_WM_CREATE()
ON_NOTIFY_REFLECT(NM_CLICK, &ThisClass::OnClick)
ON_NOTIFY_REFLECT(NM_RCLICK, &ThisClass::OnRightClick)
ON_NOTIFY_REFLECT(TVN_BEGINLABELEDIT, &ThisClass::OnBeginLabelEdit)
ON_NOTIFY_REFLECT(TVN_ENDLABELEDIT, &ThisClass::OnEndLabelEdit)
ON_WM_MEASUREITEM()
ON_WM_MENUCHAR()
ON_COMMAND(ID_MAP_ADD, &ThisClass::OnAddMap)
ON_COMMAND(ID_MAP_DELETE, &ThisClass::OnDeleteMap)
ON_COMMAND(ID_MAP_CHANGE, &ThisClass::OnChangeMap)
ON_COMMAND(ID_MAP_RENAME, &ThisClass::OnRenameMap)
END_MESSAGE_MAP()

int CMapTree::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    const int result = CTreeCtrl::OnCreate(lpCreateStruct);
    if (result != 0) return result;
    images_.Create(16, 16, ILC_COLOR16 | ILC_MASK, 10, 1);
    if (const HICON icon = LoadSkinIcon(kMapIcon)) {
        // The image list keeps its own copy of the icon, so the handle can be destroyed. The icon
        // becomes image 0, which CEMapList names when it inserts an item.
        images_.Add(icon);
        ::DestroyIcon(icon);
    }
    SetImageList(&images_, TVSIL_NORMAL);
    return result;
}

EMapNode* CMapTree::MapOf(HTREEITEM item) const {
    return item ? reinterpret_cast<EMapNode*>(GetItemData(item)) : nullptr;
}

LRESULT CMapTree::Request(UINT message, EMapNode* map, LPARAM lParam) {
    // Without a set target the main window gets the request; with neither the answer is 0, the
    // same as a refusal.
    const HWND target = target_ ? target_ : (AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : 0);
    return target ? ::SendMessage(target, message, reinterpret_cast<WPARAM>(map), lParam) : 0;
}

HTREEITEM CMapTree::HitAtCursor(bool& onItem) {
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    UINT flags = 0;
    m_hHitItem = HitTest(point, &flags);
    // HitTest also returns an item for its expand button or the row space beside the label; onItem
    // is false there, while m_hHitItem is still set.
    onItem = m_hHitItem && (flags & TVHT_ONITEM);
    return m_hHitItem;
}

void CMapTree::OnClick(NMHDR* /*pNMHDR*/, LRESULT* pResult) {
    *pResult = 0;
    bool onItem = false;
    const HTREEITEM item = HitAtCursor(onItem);
    if (!onItem) return;
    SelectItem(item);
    if (EMapNode* map = MapOf(item)) Request(WM_MAPTREE_OPEN, map, 0);
}

void CMapTree::OnRightClick(NMHDR* /*pNMHDR*/, LRESULT* pResult) {
    *pResult = 0;
    bool onItem = false;
    const HTREEITEM item = HitAtCursor(onItem);
    if (item && onItem) {
        SelectItem(item);
        if (EMapNode* map = MapOf(item)) Request(WM_MAPTREE_OPEN, map, 0);
    }
    // The menu depends on `item`, not on onItem: a right-click beside a label opens no map but
    // still offers every command for that row's item.
    ShowTreeNodeMenu(*this, kMapPopup, menu_, [item](CMenu& popup) {
        // Without a map only adding (at the top) is offered.
        if (item) return;
        for (const UINT id : {ID_MAP_DELETE, ID_MAP_RENAME, ID_MAP_CHANGE})
            popup.EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
    });
}

void CMapTree::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    MeasureTreeNodeMenuItem(menu_, lpMeasureItemStruct);
    CTreeCtrl::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
}

CString CMapTree::ChoosePicture(int nameLimit) {
    // OFN_NOCHANGEDIR keeps browsing in the dialog from changing the program's current directory.
    CFileDialog chooser(TRUE, nullptr, nullptr, OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY,
                        L"(*.bmp;*.jpg;*.gif)|*.bmp;*.jpg;*.gif||", this);
    if (chooser.DoModal() != IDOK) return {};
    if (const UINT refusal = CheckPictureName(chooser.GetFileName(), nameLimit)) {
        AfxMessageBox(LoadLangString(refusal), MB_OK);
        return {};
    }
    return chooser.GetPathName();
}

void CMapTree::OnAddMap() {
    const CString path = ChoosePicture(kAddNameLimit);
    // The hit item becomes the parent; with none, MapOf gives null and the map goes to the top.
    if (!path.IsEmpty())
        Request(WM_MAPTREE_ADD, MapOf(m_hHitItem), reinterpret_cast<LPARAM>(path.GetString()));
}

void CMapTree::OnChangeMap() {
    const CString path = ChoosePicture(kChangeNameLimit);
    if (!path.IsEmpty())
        Request(WM_MAPTREE_CHANGE, MapOf(m_hHitItem), reinterpret_cast<LPARAM>(path.GetString()));
}

void CMapTree::OnDeleteMap() {
    if (!m_hHitItem) return;
    if (AfxMessageBox(LoadLangString(IDS_CONFIRM_DELETE_MAP), MB_OKCANCEL | MB_ICONWARNING) == IDOK)
        Request(WM_MAPTREE_DELETE, MapOf(m_hHitItem), 0);
}

void CMapTree::OnRenameMap() {
    if (m_hHitItem) EditLabel(m_hHitItem);
}

void CMapTree::OnBeginLabelEdit(NMHDR* /*pNMHDR*/, LRESULT* pResult) {
    if (CEdit* edit = GetEditControl()) edit->LimitText(kNameLimit);
    *pResult = 0;
}

void CMapTree::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    const auto* info = reinterpret_cast<const NMTVDISPINFO*>(pNMHDR);
    // Escape ends the edit without a text: the map keeps its name. An empty name is refused too.
    if (!info->item.pszText || !*info->item.pszText) return;
    const CString name = info->item.pszText;
    const HTREEITEM item = info->item.hItem;
    EMapNode* map = MapOf(item);
    if (!map) return;
    // A zero result tells the control not to store the text itself, so the label is set here, from
    // a copy of the edited text.
    SetItemText(item, name);
    Request(WM_MAPTREE_RENAME, map, reinterpret_cast<LPARAM>(name.GetString()));
}

LRESULT CMapTree::OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu) {
    // A zero answer passes the letter on to the default handling.
    if (const LRESULT answer = CMenuEx::AnswerMenuChar(menu_, pMenu, nChar)) return answer;
    return CTreeCtrl::OnMenuChar(nChar, nFlags, pMenu);
}

}  // namespace liveview
