// The cool menu manager: gives every pop-up menu of a frame a flat, owner-drawn look without
// changing the menus themselves. It hooks the frame's window procedure, turns a pop-up's items
// into owner-drawn items just before it shows (with the accelerator texts of the frame's table
// after a tab), measures and draws them, answers mnemonic keys, and puts every item back as it
// was when the menu closes.
//
// Use: set m_pFrame, then AttachToWindow(frame window). Items whose data belongs to another
// owner-draw scheme are left alone: the manager knows its items by its own set of records.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "afxwin.h"
#include "subclass_wnd.h"

// The owner-draw data of an item the manager converted.
// NOLINTNEXTLINE(readability-identifier-naming): the system's name
struct CoolMenuItemData {
    static constexpr uint32_t kSignature = 0x3064696D;

    uint32_t dwSignature = kSignature;
    CString strText;          // shown: the item's text with the key text after a tab
    UINT fType = 0;           // MENUITEMINFO type flags after conversion
    int iButton = -1;         // image index, -1 none
    CString strOriginalText;  // the item's text before conversion, put back when it closes
};

class CCoolMenuManager : public CSubclassWnd {
    DECLARE_DYNAMIC(CCoolMenuManager)

public:
    CCoolMenuManager();
    ~CCoolMenuManager() override;

    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    // Frees the images, the menu font, the maps and the accelerator copy.
    virtual void Destroy();
    // Destroy, then an empty button image list and the default button size.
    virtual void Refresh();
    virtual void OnInitMenuPopup(CMenu* pMenu, UINT nIndex, BOOL bSysMenu);
    virtual BOOL OnMeasureItem(LPMEASUREITEMSTRUCT lpms);
    virtual BOOL OnDrawItem(LPDRAWITEMSTRUCT lpds);
    virtual LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
    virtual void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);

    // Converts a menu's items to owner-drawn items or back; a system menu's separators and
    // system commands stay as they are.
    void SwitchPopupItems(CMenu* pMenu, BOOL bSysMenu, BOOL bOwnerDraw);
    // Reads the frame's accelerator table into the map of command → its entries.
    void BuildAccelMap(HACCEL hAccel);
    // Replaces what follows the first tab of `text` with the command's key texts ("\tCtrl+O, F5");
    // FALSE when the command has no key.
    BOOL AddAccelKeyText(CString& text, UINT nID) const;

    BOOL m_bShowButtons = TRUE;
    BOOL m_bAutoAccel = TRUE;
    BOOL m_bUseDrawState = FALSE;
    BOOL m_bDrawDisabledButtonsInColor = FALSE;
    CFrameWnd* m_pFrame = nullptr;
    CUIntArray m_arToolbarID;
    CImageList m_ilButtons;
    CMapWordToPtr m_mapIDtoImage{10};
    CMapWordToPtr m_mapIDtoAccel{10};  // command → its last entry in m_pAccel
    HACCEL m_hAccel = 0;
    std::unique_ptr<ACCEL[]> m_pAccel;  // each entry's cmd: the distance back to the command's previous entry
    CPtrList m_menusToConvert{10};      // pop-ups that are owner-drawn now
    CSize m_szBitmap{0, 0};
    CSize m_szButton{20, 19};
    CFont m_fontMenu;  // the system menu font, made at first use
    int m_nStyle = 0x8002;

private:
    bool Owns(ULONG_PTR itemData) const;
    CFont* MenuFont();
    void RestoreConvertedMenus();

    // The records of the converted items, by their address (the items' data).
    std::unordered_map<ULONG_PTR, std::unique_ptr<CoolMenuItemData>> m_records;
};
