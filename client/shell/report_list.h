// What the shell's report lists share: their columns titled from the language, the skin icon
// of their rows, and their context menus.
#pragma once

#include <functional>
#include <initializer_list>

#include "afxwin.h"

struct ListColumn {
    UINT title;  // string id
    int width;
};
// Appends the columns, each titled with its language string.
void AddListColumns(CListCtrl& list, std::initializer_list<ListColumn> columns);
// Titles the first columns anew from their language strings (after a language switch).
void RetitleListColumns(CListCtrl& list, std::initializer_list<ListColumn> columns);

// The skin icon `skinIcon` as the list's small images, kept in `images`; nothing when the skin
// has no such icon.
void UseSkinIcon(CListCtrl& list, CImageList& images, int skinIcon);

// A list window of the main frame: a report list keeping its selection visible, with full-row
// selection and grid lines.
BOOL CreateReportList(CListCtrl& list, CWnd* parent, UINT id);

// Shows pop-up `popup` of menu `menuId`, its texts from the language section of the menu's id,
// at `point` (screen) with the right button; `owner` gets the command. `prepare` greys what does
// not apply first.
void ShowContextMenu(CWnd& owner, UINT menuId, int popup, CPoint point,
                     const std::function<void(CMenu& popupMenu)>& prepare = {});
