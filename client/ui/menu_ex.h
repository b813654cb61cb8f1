// The owner-drawn pop-up menu of Ostrel's context menus: a menu copied from a menu resource into
// a menu of its own whose pop-ups draw their items themselves (a light icon column, a framed
// highlight, a boxed check mark, thin separators). Every item carries a record (tagMENUITEM) as
// its owner-draw data; every pop-up is a CMenuEx of its own, owned by its record.
//
// Use: load a resource into a CMenuEx on the stack, translate its texts, take a pop-up, make it
// owner-drawn (PrepareOwnerDraw), edit and show it; the owner window passes its
// WM_MEASUREITEM to MeasureMenuItem, and WM_DRAWITEM reaches DrawItem through the framework's
// menu handle map. Records of other owner-draw schemes are never read.
#pragma once

#include <memory>
#include <vector>

#include "afxwin.h"

class CMenuEx;

// One item of a CMenuEx; its address is the item's owner-draw data.
// NOLINTNEXTLINE(readability-identifier-naming): the system's name
struct tagMENUITEM {
    CString strText;                   // may hold a tab and a key text
    UINT nID = 0;                      // 0 for a separator, (UINT)-1 for a pop-up
    int nWidth = 0;                    // text width + 10 (pop-up + 25, separator 0)
    int nHeight = 0;                   // 2 (separator: the menu's separator height)
    CImageList* pImageList = nullptr;  // the menu's, not owned
    CImageList* pDisabledImageList = nullptr;
    CImageList* pHotImageList = nullptr;
    int nImageIndex = -1;  // -1: no image
    int nPopup = 0;
    std::unique_ptr<CMenuEx> pSubMenu;  // a pop-up's own menu
};

class CMenuEx : public CMenu {
    DECLARE_DYNAMIC(CMenuEx)

public:
    CMenuEx();
    ~CMenuEx() override;

    // Rebuilds the menu from a menu resource, or from the menu pMenu holds, which it takes over
    // (pMenu is left empty; the menu and its pop-ups are destroyed once copied). A menu already
    // held is destroyed first. With m_bPopupMenu set the menu is a pop-up of owner-drawn items, else a plain
    // menu of text items; every pop-up below becomes an owner-drawn CMenuEx. Check marks and grey states of
    // command items are dropped: callers set them afterwards. FALSE when the menu cannot be
    // made or an item cannot be copied (the copy stops there).
    BOOL LoadMenu(UINT nIDResource);
    BOOL LoadMenu(CMenu* pMenu);
    // Inserts an item at nPosition; FALSE without MF_BYPOSITION. MF_POPUP: nIDNewItem is a menu
    // handle, taken over as by LoadMenu (also when the item cannot be made).
    BOOL AppendMenuItem(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem);
    // Brings the records in line with the menu's items as they are now (texts translated,
    // items inserted or removed by the caller) and makes every item owner-drawn again,
    // pop-ups below included. Nothing for a menu whose m_bPopupMenu is 0.
    void ChangeToOwnerDraw();
    // ChangeToOwnerDraw when pMenu is a CMenuEx.
    static void PrepareOwnerDraw(CMenu* pMenu);
    // The size of one of this menu's items (pop-ups below included); other items and controls
    // are left alone.
    void MeasureMenuItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    // The owner's answer to WM_MENUCHAR while this menu is up: a letter typed in `menu` (this
    // menu or a pop-up below) picks the item whose text has it as its mnemonic.
    LRESULT AnswerMenuChar(HMENU menu, UINT typed) const;
    // The same for an owner whose menu `shown` may be null (none up); 0: the loop's default.
    static LRESULT AnswerMenuChar(const CMenuEx* shown, CMenu* menu, UINT typed);
    // Frees the records and pop-ups and destroys the menu, each menu once.
    virtual BOOL DestroyMenu();

    int m_bPopupMenu = 0;
    int m_nSeparatorHeight = 10;
    COLORREF m_clrBackground;
    COLORREF m_clrSelectedText;
    COLORREF m_clrText;
    COLORREF m_clrIconColumn = RGB(221, 221, 240);
    std::unique_ptr<CPen> m_pSelectPen;  // made at first use
    std::unique_ptr<CBrush> m_pSelectBrush;
    COLORREF m_clrSelectFrame = RGB(49, 106, 197);
    COLORREF m_clrSelectFill = RGB(200, 220, 253);
    int m_nIconBoxWidth = 20;
    int m_nIconBoxHeight = 20;
    CImageList* m_pImageList = nullptr;
    CImageList* m_pDisabledImageList = nullptr;
    CImageList* m_pHotImageList = nullptr;
    std::vector<std::unique_ptr<tagMENUITEM>> m_menuItems;  // one per item position

private:
    BOOL LoadFromHandle(HMENU hMenu);
    // The record at an item's data when it is one of this menu's (pop-ups below included).
    tagMENUITEM* FindRecord(ULONG_PTR itemData, bool below) const;
    bool HoldsSubMenu(HMENU hSubMenu) const;
    // A pop-up menu object held by one of this menu's records, handed over.
    std::unique_ptr<CMenuEx> TakeSubMenu(HMENU hSubMenu);
    std::unique_ptr<tagMENUITEM> NewRecord() const;
    // An owner-drawn pop-up loaded from hSubMenu (taken over).
    static std::unique_ptr<CMenuEx> LoadSubMenu(HMENU hSubMenu);
    void SelectPenAndBrush(CDC* pDC);
};
