/*
 * Makes a frame's pop-up menus owner-drawn while they are up and gives the items their own text
 * and type back afterwards. WindowProc sees the frame's messages: opening a pop-up leads through
 * OnInitMenuPopup to SwitchPopupItems, which makes one record per converted item and stores its
 * address as the item's data. Measuring, drawing and mnemonic keys find their item through that
 * address, and m_records is also the test of whether an item belongs here at all. m_menusToConvert
 * lists the pop-ups to walk back when the menu closes or the manager goes.
 */
#include "cool_menu_manager.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <utility>

#include "gui_draw_layer.h"
#include "menu_item_text.h"

IMPLEMENT_DYNAMIC(CCoolMenuManager, CSubclassWnd)

namespace {

constexpr UINT kMenuClosed = 0xFFFF;
constexpr UINT kFirstSystemCommand = 0xF000;
constexpr COLORREF kColumnColour = RGB(221, 221, 240);
constexpr COLORREF kItemColour = RGB(247, 247, 252);
constexpr COLORREF kSelectedFill = RGB(200, 220, 253);
constexpr COLORREF kSelectedFrame = RGB(49, 106, 197);
constexpr COLORREF kGreyHighlight = RGB(188, 190, 201);
constexpr int kImageWidth = 16;
constexpr int kImageHeight = 15;
constexpr int kImageGrowth = 10;
constexpr int kButtonWidth = 20;
constexpr int kButtonHeight = 19;

void* MenuKey(HMENU menu) { return reinterpret_cast<void*>(static_cast<uintptr_t>(menu)); }
HMENU MenuOf(void* key) { return static_cast<HMENU>(reinterpret_cast<uintptr_t>(key)); }

// Key names of the number pad that stand for the keys above the arrows.
struct KeyNameFix {
    const wchar_t* name;
    const wchar_t* shown;
};
// KeyText passes GetKeyNameText a scan code without the extended-key bit, the bit that tells Home
// from the 7 of the number pad. So Ctrl with VK_HOME comes back as Num 7 on an English layout and
// is shown as Ctrl+Home. A name not listed here is shown as the system gives it.
constexpr KeyNameFix kKeyNameFixes[] = {
    {L"Num 7", L"Home"}, {L"Num 1", L"End"}, {L"Num 9", L"PgUp"},
    {L"Num 3", L"PgDn"}, {L"Num 0", L"Ins"}, {L"Num Del", L"Del"},
};

CString KeyText(const ACCEL& accel) {
    CString text;
    if (accel.fVirt & FALT) text += L"Alt+";
    if (accel.fVirt & FCONTROL) text += L"Ctrl+";
    if (accel.fVirt & FSHIFT) text += L"Shift+";
    if (!(accel.fVirt & FVIRTKEY)) return text + static_cast<wchar_t>(accel.key);
    wchar_t name[128] = {};
    ::GetKeyNameText(static_cast<LONG>(::MapVirtualKey(accel.key, MAPVK_VK_TO_VSC) << 16), name, 128);
    for (const KeyNameFix& fix : kKeyNameFixes)
        if (CString(name) == fix.name) return text + fix.shown;
    return text + name;
}

}  // namespace

CCoolMenuManager::CCoolMenuManager() { Refresh(); }

CCoolMenuManager::~CCoolMenuManager() {
    // The items' data points at records in m_records, which dies with this object, so menus still
    // converted must be put back first.
    RestoreConvertedMenus();
    Destroy();
}

LRESULT CCoolMenuManager::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_SYSCOLORCHANGE:
        case WM_SETTINGCHANGE: Refresh(); break;
        case WM_MEASUREITEM:
            if (OnMeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lp))) return TRUE;
            break;
        case WM_DRAWITEM:
            if (OnDrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lp))) return TRUE;
            break;
        case WM_INITMENUPOPUP:
            // The frame's own update handlers set checks and states first.
            CSubclassWnd::WindowProc(msg, wp, lp);
            OnInitMenuPopup(CMenu::FromHandle(static_cast<HMENU>(wp)), LOWORD(lp), HIWORD(lp));
            return 0;
        case WM_MENUSELECT: OnMenuSelect(LOWORD(wp), HIWORD(wp), static_cast<HMENU>(lp)); break;
        case WM_MENUCHAR:
            if (const LRESULT result =
                    OnMenuChar(LOWORD(wp), HIWORD(wp), CMenu::FromHandle(static_cast<HMENU>(lp))))
                return result;
            break;
        default: break;
    }
    return CSubclassWnd::WindowProc(msg, wp, lp);
}

// Leaves m_records and m_menusToConvert alone, so a colour or settings change while a menu is open
// does not cut converted items off from their records. m_mapIDtoAccel holds pointers into
// m_pAccel, so the two are dropped together.
void CCoolMenuManager::Destroy() {
    m_ilButtons.DeleteImageList();
    m_fontMenu.DeleteObject();
    m_mapIDtoImage.RemoveAll();
    m_mapIDtoAccel.RemoveAll();
    m_arToolbarID.RemoveAll();
    m_szBitmap = m_szButton = CSize(0, 0);
    m_pAccel.reset();
}

void CCoolMenuManager::Refresh() {
    Destroy();
    m_szButton = CSize(kButtonWidth, kButtonHeight);
    m_ilButtons.Create(kImageWidth, kImageHeight, ILC_MASK, 0, kImageGrowth);
}

void CCoolMenuManager::OnInitMenuPopup(CMenu* pMenu, UINT /*nIndex*/, BOOL bSysMenu) {
    // Has to come before the conversion below, which appends the key texts. The table is read
    // again when the frame's handle differs from the one last read.
    if (m_bAutoAccel && m_pFrame && m_pFrame->m_hAccelTable != m_hAccel)
        BuildAccelMap(m_pFrame->m_hAccelTable);
    SwitchPopupItems(pMenu, bSysMenu, m_bShowButtons);
}

void CCoolMenuManager::OnMenuSelect(UINT /*nItemID*/, UINT nFlags, HMENU hSysMenu) {
    if (!hSysMenu && nFlags == kMenuClosed) RestoreConvertedMenus();
}

void CCoolMenuManager::RestoreConvertedMenus() {
    // IsMenu skips menus that were destroyed after they were shown. FALSE for bSysMenu serves a
    // system menu too: its standard items were given neither data nor the owner-draw flag here, so
    // the restore finds nothing to undo on them.
    while (!m_menusToConvert.IsEmpty()) {
        const HMENU menu = MenuOf(m_menusToConvert.RemoveHead());
        if (::IsMenu(menu)) SwitchPopupItems(CMenu::FromHandle(menu), FALSE, FALSE);
    }
}

bool CCoolMenuManager::Owns(ULONG_PTR itemData) const { return m_records.count(itemData) != 0; }

void CCoolMenuManager::SwitchPopupItems(CMenu* pMenu, BOOL bSysMenu, BOOL bOwnerDraw) {
    if (!pMenu || !::IsMenu(pMenu->m_hMenu)) return;
    const HMENU menu = pMenu->m_hMenu;
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        const auto position = static_cast<UINT>(i);
        MENUITEMINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_SUBMENU | MIIM_DATA | MIIM_ID | MIIM_FTYPE;
        if (!::GetMenuItemInfo(menu, position, TRUE, &info)) continue;
        if (info.dwItemData && !Owns(info.dwItemData)) continue;  // another scheme's item
        // Commands from 0xF000 up are the system's own, such as SC_CLOSE at 0xF060. Items an
        // application added to the system menu with lower ids are converted like others.
        if (bSysMenu && ((info.fType & MFT_SEPARATOR) || info.wID == 0 || info.wID >= kFirstSystemCommand))
            continue;

        // fMask starts empty and gathers just what has to change, so an item that is already
        // converted is not written again.
        MENUITEMINFO change{};
        change.cbSize = sizeof(change);
        change.fType = info.fType;
        if (bOwnerDraw) {
            if (!(info.fType & MFT_OWNERDRAW)) {
                change.fType |= MFT_OWNERDRAW;
                change.fMask |= MIIM_FTYPE;
            }
            CoolMenuItemData* record = nullptr;
            // A pop-up opened again before the menu closes still has its records. The shown text
            // is read anew, while strOriginalText keeps what the first conversion found for the
            // restore.
            if (info.dwItemData) {
                record = m_records.at(info.dwItemData).get();
                record->strText = GetMenuItemText(menu, position);
            } else {
                auto added = std::make_unique<CoolMenuItemData>();
                added->fType = change.fType;
                void* image = nullptr;
                if (m_mapIDtoImage.Lookup(static_cast<WORD>(info.wID), image))
                    added->iButton = static_cast<int>(reinterpret_cast<intptr_t>(image));
                added->strOriginalText = added->strText = GetMenuItemText(menu, position);
                record = added.get();
                change.dwItemData = reinterpret_cast<ULONG_PTR>(record);
                change.fMask |= MIIM_DATA;
                // The key is the record's own address. The unique_ptr keeps the record in place
                // when the map grows, so the data stored in the menu item stays valid until the
                // entry is erased, and record still points at it after the move.
                m_records.emplace(change.dwItemData, std::move(added));
            }
            if (!m_menusToConvert.Find(MenuKey(menu))) m_menusToConvert.AddTail(MenuKey(menu));
            if (m_pAccel && m_bAutoAccel) AddAccelKeyText(record->strText, info.wID);
        } else if (info.fType & MFT_OWNERDRAW) {
            // Back exactly as it was: its own text, no data.
            change.fType &= ~MFT_OWNERDRAW;
            change.fMask |= MIIM_FTYPE | MIIM_DATA;
            change.dwItemData = 0;
            // A copy, because the erase below frees the record; dwTypeData points into this string
            // until SetMenuItemInfo returns.
            CString text;
            if (info.dwItemData) {
                text = m_records.at(info.dwItemData)->strOriginalText;
                m_records.erase(info.dwItemData);
            }
            if (!(info.fType & MFT_SEPARATOR)) {
                change.fMask |= MIIM_STRING;
                change.dwTypeData = text.GetBuffer();
            }
            ::SetMenuItemInfo(menu, position, TRUE, &change);
            continue;
        }
        if (change.fMask) ::SetMenuItemInfo(menu, position, TRUE, &change);
    }
}

void CCoolMenuManager::BuildAccelMap(HACCEL hAccel) {
    m_mapIDtoAccel.RemoveAll();
    m_pAccel.reset();
    m_hAccel = hAccel;
    const int count = hAccel ? ::CopyAcceleratorTable(hAccel, nullptr, 0) : 0;
    if (count <= 0) return;
    m_pAccel = std::make_unique<ACCEL[]>(static_cast<size_t>(count));
    ::CopyAcceleratorTable(hAccel, m_pAccel.get(), count);
    for (int i = 0; i < count; ++i) {
        ACCEL& entry = m_pAccel[static_cast<size_t>(i)];
        const WORD command = entry.cmd;
        void* previous = nullptr;
        // The command id moves into the map, and its field becomes a link: how many entries back
        // the same command's previous one lies, 0 at the first. For commands 100, 200, 100 the
        // fields become 0, 0, 2 and the map points 100 at the third entry. A real link is at least
        // 1, so 0 can mark the end.
        entry.cmd = m_mapIDtoAccel.Lookup(command, previous)
                        ? static_cast<WORD>(&entry - static_cast<ACCEL*>(previous))
                        : 0;
        m_mapIDtoAccel.SetAt(command, &entry);
    }
}

BOOL CCoolMenuManager::AddAccelKeyText(CString& text, UINT nID) const {
    // The old key text goes before the lookup, so on FALSE the text may already be cut: "Open\tF3"
    // is then just "Open".
    if (const int tab = text.Find(L'\t'); tab > 0) text = text.Left(tab);
    void* last = nullptr;
    if (!m_pAccel || !m_mapIDtoAccel.Lookup(static_cast<WORD>(nID), last)) return FALSE;
    const ACCEL* entry = static_cast<const ACCEL*>(last);
    // Follows the links backwards, so the table's last entry for a command is shown first. With
    // the fields 0, 0, 2, command 100 shows the third entry, steps back 2 and stops at the first.
    for (bool first = true;; first = false) {
        text += first ? L"\t" : L", ";
        text += KeyText(*entry);
        if (entry->cmd == 0) break;
        entry -= entry->cmd;
    }
    return TRUE;
}

CFont* CCoolMenuManager::MenuFont() {
    if (!m_fontMenu.GetSafeHandle()) {
        NONCLIENTMETRICS metrics;
        ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
        m_fontMenu.CreateFontIndirect(&metrics.lfMenuFont);
    }
    return &m_fontMenu;
}

BOOL CCoolMenuManager::OnMeasureItem(LPMEASUREITEMSTRUCT lpms) {
    if (!lpms || lpms->CtlType != ODT_MENU || !Owns(lpms->itemData)) return FALSE;
    const CoolMenuItemData& record = *m_records.at(lpms->itemData);
    if (record.fType & MFT_SEPARATOR) {
        lpms->itemHeight = static_cast<UINT>(::GetSystemMetrics(SM_CYMENU) / 2);
        lpms->itemWidth = 0;
        return TRUE;
    }
    CClientDC screen(nullptr);
    CFont* old = screen.SelectObject(MenuFont());
    CRect text(0, 0, 0, 0);
    screen.DrawText(record.strText, &text, DT_SINGLELINE | DT_VCENTER | DT_CALCRECT);
    screen.SelectObject(old);
    lpms->itemHeight = static_cast<UINT>(std::max(::GetSystemMetrics(SM_CYMENU), text.Height()) + 2);
    // The system adds the check mark's width to an owner-drawn item itself, so it is taken off
    // here. Text 100 px wide, a 20 px button and a 15 px check mark give 100 + 40 + 40 - 15 = 165.
    // The extra 80 px make room for the image column and the margins of the text box in
    // OnDrawItem.
    lpms->itemWidth =
        static_cast<UINT>(text.Width() + 2 * m_szButton.cx + 40 - ::GetSystemMetrics(SM_CXMENUCHECK));
    return TRUE;
}

BOOL CCoolMenuManager::OnDrawItem(LPDRAWITEMSTRUCT lpds) {
    if (!lpds || lpds->CtlType != ODT_MENU || !Owns(lpds->itemData)) return FALSE;
    const CoolMenuItemData& record = *m_records.at(lpds->itemData);
    CDC& dc = *CDC::FromHandle(lpds->hDC);
    const CRect r(lpds->rcItem);
    const int buttonWidth = m_szButton.cx;
    const auto paintPlain = [&] {
        // With a 20 px button this fill is 31 px wide and the next one starts at 24, so 24 px of
        // the column stay visible.
        dc.FillSolidRect(r.left, r.top, 11 + buttonWidth, r.Height(), kColumnColour);
        dc.FillSolidRect(r.left + buttonWidth + 4, r.top, r.right - (r.left + buttonWidth + 4), r.Height(),
                         kItemColour);
    };
    if (record.fType & MFT_SEPARATOR) {
        paintPlain();
        CRect edge(r.left + buttonWidth + 9, r.top + r.Height() / 2, r.right, r.bottom);
        dc.DrawEdge(&edge, EDGE_ETCHED, BF_TOP);
        return TRUE;
    }

    const bool disabled = (lpds->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    const bool selected = (lpds->itemState & ODS_SELECTED) != 0;
    COLORREF frame = kSelectedFrame;
    if (dc.GetNearestColor(GuiDrawLayer::GetHighlightPlus10()) == kGreyHighlight)
        frame = GuiDrawLayer::GetThemeShadowColor(g_nGuiStyle);
    const auto paintSelected = [&](const CRect& box) {
        dc.FillSolidRect(&box, kSelectedFill);
        dc.Draw3dRect(&box, frame, frame);
    };
    if (selected && !disabled)
        paintSelected(r);
    else
        paintPlain();

    const CRect button(r.left, r.top + (r.Height() - m_szButton.cy) / 2, r.left + buttonWidth,
                       r.top + (r.Height() - m_szButton.cy) / 2 + m_szButton.cy);
    // Button images (none in this system: nothing fills the image map) show on enabled items.
    const bool image = record.iButton != -1 && m_ilButtons.GetSafeHandle();
    if (!disabled && (lpds->itemState & ODS_CHECKED)) {
        paintSelected(CRect(button.left, button.top, button.right + 1, button.bottom + 1));
        GuiDrawLayer::DrawMenuText(&dc, button);
    } else if (!disabled && image) {
        const CPoint imageAt(button.left + (button.Width() - m_szBitmap.cx) / 2,
                             button.top + (button.Height() - m_szBitmap.cy) / 2);
        m_ilButtons.Draw(&dc, record.iButton, imageAt, ILD_TRANSPARENT);
    }

    CFont* oldFont = dc.SelectObject(MenuFont());
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF grey = ::GetSysColor(COLOR_GRAYTEXT);
    CRect textBox(r.left + 14 + buttonWidth, r.top, r.right - buttonWidth, r.bottom);
    const int tab = record.strText.Find(L'\t');
    const CString left = tab < 0 ? record.strText : record.strText.Left(tab);
    const CString right = tab < 0 ? CString() : record.strText.Mid(tab + 1);
    const auto drawText = [&](const CRect& box, COLORREF colour) {
        dc.SetTextColor(colour);
        CRect at = box;
        dc.DrawText(left, &at, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
        at = box;
        if (!right.IsEmpty()) dc.DrawText(right, &at, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    };
    // The light copy lies one pixel down and right and is drawn first, so that the grey text
    // covers it and looks engraved.
    if (disabled && (!selected || grey == GuiDrawLayer::GetHighlightBlendSoft())) {
        CRect shadow = textBox;
        shadow.OffsetRect(1, 1);
        drawText(shadow, ::GetSysColor(COLOR_3DHILIGHT));
    }
    drawText(textBox, disabled ? grey : ::GetSysColor(COLOR_MENUTEXT));
    // The DC belongs to the menu, and the font must be out of it before a later Refresh deletes
    // the font.
    dc.SetBkMode(oldMode);
    dc.SelectObject(oldFont);
    return TRUE;
}

LRESULT CCoolMenuManager::OnMenuChar(UINT nChar, UINT /*nFlags*/, CMenu* pMenu) {
    if (!pMenu) return 0;
    // The system cannot read a mnemonic from an owner-drawn item, so AnswerMenuChar gets the shown
    // texts through this lookup. It yields null for an item without a record, and the pointer is
    // good while the record lives.
    return AnswerMenuChar(pMenu->m_hMenu, nChar, [this](ULONG_PTR data) -> const CString* {
        return Owns(data) ? &m_records.at(data)->strText : nullptr;
    });
}
