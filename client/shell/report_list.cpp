/*
 * Builds the shell's report lists and shows their pop-up menus. Columns are appended once and
 * later retitled by position alone, so both calls need the same columns in the same order. Nothing
 * is kept here between calls: the caller owns the list, the image list and the menu's owner
 * window.
 */
#include "report_list.h"

#include "common/language.h"
#include "common/menu_translation.h"
#include "common/skin.h"

void AddListColumns(CListCtrl& list, std::initializer_list<ListColumn> columns) {
    // Counting the header's items makes a further call append: after three columns, the next gets
    // index 3.
    int index = list.GetHeaderCtrl() ? list.GetHeaderCtrl()->GetItemCount() : 0;
    for (const ListColumn& column : columns)
        list.InsertColumn(index++, LoadLangString(column.title), LVCFMT_LEFT, column.width);
}

void RetitleListColumns(CListCtrl& list, std::initializer_list<ListColumn> columns) {
    int index = 0;
    for (const ListColumn& column : columns) {
        // item.pszText points into `title`, which must therefore live until SetColumn returns.
        CString title = LoadLangString(column.title);
        LVCOLUMN item{};
        item.mask = LVCF_TEXT;
        item.pszText = title.GetBuffer();
        list.SetColumn(index++, &item);
        title.ReleaseBuffer();
    }
}

void UseSkinIcon(CListCtrl& list, CImageList& images, int skinIcon) {
    const HICON icon = LoadSkinIcon(skinIcon);
    if (!icon) return;
    images.Create(::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), ILC_COLOR32, 1, 1);
    // The image list takes its own copy, so the icon can be destroyed right after.
    images.Add(icon);
    ::DestroyIcon(icon);
    list.SetImageList(&images, LVSIL_SMALL);
}

BOOL CreateReportList(CListCtrl& list, CWnd* parent, UINT id) {
    if (!list.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 0, 0),
                     parent, id))
        return FALSE;
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    return TRUE;
}

void ShowContextMenu(CWnd& owner, UINT menuId, int popup, CPoint point,
                     const std::function<void(CMenu& popupMenu)>& prepare) {
    CMenu menu;
    if (!menu.LoadMenu(menuId)) return;
    TranslateMenu(menu.m_hMenu, menuId);
    if (CMenu* items = menu.GetSubMenu(popup)) {
        // Runs after translation and before tracking, since TrackPopupMenu returns only once the
        // menu is closed.
        if (prepare) prepare(*items);
        items->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, &owner);
    }
    menu.DestroyMenu();
}
