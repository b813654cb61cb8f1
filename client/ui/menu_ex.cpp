/*
 * Copies menus into CMenuEx objects that keep one record per item position; in pop-ups the
 * record's address is the item's owner-draw data. LoadFromHandle takes the source apart and
 * appends its items one by one, and a nested pop-up becomes a CMenuEx of its own by the same path.
 * After a caller has edited the items, ChangeToOwnerDraw must run so that records and positions
 * agree again. Measuring, drawing and typed letters all find their record by comparing that
 * address.
 */
#include "menu_ex.h"

#include <algorithm>
#include <utility>

#include "menu_item_text.h"

IMPLEMENT_DYNAMIC(CMenuEx, CMenu)

namespace {

constexpr UINT kPopupItemId = static_cast<UINT>(-1);
constexpr int kItemHeight = 2;
constexpr int kCommandExtraWidth = 10;
constexpr int kPopupExtraWidth = 25;
constexpr int kImageBoxSize = 20;  // what MeasureMenuItem adds without an image list
constexpr UINT kSeparatorOwnerDraw = MF_BYPOSITION | MF_OWNERDRAW | MF_SEPARATOR;  // 0xD00
constexpr UINT kPopupOwnerDraw = MF_POPUP | MF_OWNERDRAW | MF_BYPOSITION;          // 0x510
constexpr UINT kCommandOwnerDraw = MF_BYPOSITION | MF_OWNERDRAW;                   // 0x500
constexpr COLORREF kSeparatorLine = RGB(197, 194, 184);
constexpr int kCheckMarkLift = 4;
constexpr wchar_t kCheckMark[] = L"\u221A";

// GetMenuState of a pop-up carries its item count in the high byte; its flags are the low one
// (a bitmap's handle would be taken from the text).
UINT PopupFlags(UINT state) { return state & 0xFF & ~(MF_POPUP | MF_BITMAP); }

// Width of a text in a DC of the main window, or of the screen when there is none.
int TextWidth(const CString& text) {
    CWnd* main = AfxGetMainWnd();
    const HWND window = main ? main->GetSafeHwnd() : 0;
    const HDC dc = ::GetDC(window);
    SIZE size{};
    ::GetTextExtentPoint32(dc, text, text.GetLength(), &size);
    ::ReleaseDC(window, dc);
    return size.cx;
}

// An item of a menu that is being copied.
struct SourceItem {
    UINT state = 0;
    UINT id = 0;
    HMENU subMenu = 0;
    CString text;
};

// Takes the items of `source` and destroys it; its pop-ups are taken out first, so each is
// destroyed once, by whoever takes it.
std::vector<SourceItem> TakeItems(HMENU source) {
    std::vector<SourceItem> items;
    const int count = ::GetMenuItemCount(source);
    for (int i = 0; i < count; ++i) {
        SourceItem item;
        item.state = ::GetMenuState(source, i, MF_BYPOSITION);
        item.id = ::GetMenuItemID(source, i);
        item.subMenu = ::GetSubMenu(source, i);
        item.text = GetMenuItemText(source, i);
        items.push_back(item);
    }
    // Counts down because removing an item shifts those after it. RemoveMenu only detaches a
    // pop-up, while DestroyMenu destroys whatever is still attached.
    for (int i = count; i-- > 0;)
        if (items[static_cast<size_t>(i)].subMenu) ::RemoveMenu(source, i, MF_BYPOSITION);
    ::DestroyMenu(source);
    return items;
}

}  // namespace

CMenuEx::CMenuEx()
    : m_clrBackground(::GetSysColor(COLOR_MENU)),
      m_clrSelectedText(::GetSysColor(COLOR_MENUTEXT)),
      m_clrText(::GetSysColor(COLOR_MENUTEXT)) {}

// Has to run before the members go: the records would otherwise destroy pop-ups still attached to
// this menu.
CMenuEx::~CMenuEx() { DestroyMenu(); }

BOOL CMenuEx::LoadMenu(UINT nIDResource) {
    const HMENU source = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
    if (!source) {
        DestroyMenu();
        return FALSE;
    }
    return LoadFromHandle(source);
}

// Detach leaves pMenu without a handle, so the source has one owner from here on. A null pMenu
// leaves the present menu as it was.
BOOL CMenuEx::LoadMenu(CMenu* pMenu) { return pMenu ? LoadFromHandle(pMenu->Detach()) : FALSE; }

// The old menu goes before hMenu is checked, so a bad handle leaves the object empty. Set
// m_bPopupMenu first: it decides the kind of menu made and whether AppendMenuItem makes its items
// owner-drawn.
BOOL CMenuEx::LoadFromHandle(HMENU hMenu) {
    if (m_hMenu) DestroyMenu();
    if (!::IsMenu(hMenu)) return FALSE;
    std::vector<SourceItem> items = TakeItems(hMenu);
    BOOL copied = m_bPopupMenu ? CreatePopupMenu() : CreateMenu();
    for (SourceItem& item : items) {
        if (!copied) break;
        const auto position = static_cast<UINT>(m_menuItems.size());
        // A pop-up's state has its item count in the high byte, where MF_SEPARATOR is too.
        if (item.subMenu) {
            // Clearing the entry hands the pop-up to AppendMenuItem, which disposes of it even on
            // failure. Otherwise the loop at the end would destroy the same menu a second time.
            const HMENU subMenu = std::exchange(item.subMenu, HMENU{});
            copied = AppendMenuItem(position, PopupFlags(item.state) | MF_BYPOSITION | MF_POPUP,
                                    static_cast<UINT_PTR>(subMenu), item.text);
        } else if (item.state & MF_SEPARATOR) {
            copied = AppendMenuItem(position, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        } else {
            // A copy is a text item: another scheme's owner-draw data or bitmap is not taken along.
            copied = AppendMenuItem(position, (item.state & ~(MF_OWNERDRAW | MF_BITMAP)) | MF_BYPOSITION,
                                    item.id, item.text);
        }
    }
    for (const SourceItem& item : items)
        if (item.subMenu) ::DestroyMenu(item.subMenu);  // not reached by a failed copy
    return copied;
}

// Inserts the item as text and then, in a pop-up menu, makes it owner-drawn with the record as its
// data. The record joins m_menuItems only after both steps worked, which keeps records and items
// one to one; on failure it is freed here together with its pop-up.
BOOL CMenuEx::AppendMenuItem(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
    if (!(nFlags & MF_BYPOSITION)) return FALSE;
    std::unique_ptr<tagMENUITEM> record = NewRecord();
    UINT ownerDrawFlags = kCommandOwnerDraw;
    if (nFlags & MF_SEPARATOR) {
        record->nHeight = m_nSeparatorHeight;
        ownerDrawFlags = kSeparatorOwnerDraw;
        lpszNewItem = nullptr;
    } else {
        record->strText = lpszNewItem ? lpszNewItem : L"";
        record->nHeight = kItemHeight;
        if (nFlags & MF_POPUP) {
            record->pSubMenu = LoadSubMenu(static_cast<HMENU>(nIDNewItem));
            // LoadSubMenu has destroyed the source pop-up by now, so the item must get the handle
            // of the copy.
            nIDNewItem = static_cast<UINT_PTR>(record->pSubMenu->m_hMenu);
            record->nID = kPopupItemId;
            record->nWidth = TextWidth(record->strText) + kPopupExtraWidth;
            record->nPopup = 1;
            ownerDrawFlags = nFlags | kPopupOwnerDraw;
        } else {
            record->nID = static_cast<UINT>(nIDNewItem);
            record->nWidth = TextWidth(record->strText) + kCommandExtraWidth;
        }
    }
    if (!InsertMenu(nPosition, nFlags, nIDNewItem, lpszNewItem)) return FALSE;
    if (m_bPopupMenu &&
        !ModifyMenu(nPosition, ownerDrawFlags, nIDNewItem, reinterpret_cast<LPCTSTR>(record.get()))) {
        RemoveMenu(nPosition, MF_BYPOSITION);  // its pop-up goes with the record
        return FALSE;
    }
    const size_t at = std::min<size_t>(nPosition, m_menuItems.size());
    // Moving the unique_ptr leaves the record itself in place, so the address given to ModifyMenu
    // stays valid.
    m_menuItems.insert(m_menuItems.begin() + static_cast<ptrdiff_t>(at), std::move(record));
    return TRUE;
}

// On reaching position p, the first p records already match their items. A mismatch inserts a new
// record there and pushes the old ones down; the surplus is cut at the end. With records A, B, C
// and a new item X in front, X gets a record and A, B, C match again at 1 to 3. If A was removed
// instead, B and C get new records and the three old ones are dropped.
void CMenuEx::ChangeToOwnerDraw() {
    if (!m_bPopupMenu || !m_hMenu) return;
    const int count = GetMenuItemCount();
    for (int position = 0; position < count; ++position) {
        const auto at = static_cast<UINT>(position);
        const UINT id = GetMenuItemID(position);
        const UINT state = GetMenuState(at, MF_BYPOSITION);
        const HMENU subMenu = ::GetSubMenu(m_hMenu, position);
        const CString text = GetMenuItemText(m_hMenu, at);
        // The same item: the same command, and for a pop-up the very menu its record holds.
        tagMENUITEM* record = at < m_menuItems.size() ? m_menuItems[at].get() : nullptr;
        // The text plays no part in the match, so a translated item keeps its record and with it
        // any image index set there.
        if (record && record->nID == id &&
            (!subMenu || (record->pSubMenu && record->pSubMenu->m_hMenu == subMenu))) {
            record->strText = text;
            if (subMenu) {
                ModifyMenu(at, PopupFlags(state) | kPopupOwnerDraw, static_cast<UINT_PTR>(subMenu),
                           reinterpret_cast<LPCTSTR>(record));
                PrepareOwnerDraw(CMenu::FromHandlePermanent(subMenu));
            } else {
                ModifyMenu(at, state | kCommandOwnerDraw, id, reinterpret_cast<LPCTSTR>(record));
            }
            continue;
        }
        std::unique_ptr<tagMENUITEM> added = NewRecord();
        UINT_PTR idOrMenu = id;
        UINT flags = state | kCommandOwnerDraw;
        // The pop-up test comes first: eight items put 0x0800 into a pop-up's state, which is the
        // value of MF_SEPARATOR.
        if (!subMenu && (state & MF_SEPARATOR)) {
            added->nHeight = m_nSeparatorHeight;
            idOrMenu = 0;
            flags = kSeparatorOwnerDraw;
        } else {
            added->strText = text;
            added->nHeight = kItemHeight;
            if (subMenu) {
                // A pop-up one of the records already holds moves over; another one is copied.
                added->pSubMenu = TakeSubMenu(subMenu);
                if (!added->pSubMenu) {
                    // LoadSubMenu destroys the menu it copies, so the item has to let go of it
                    // first; the zeroed hSubMenu does that.
                    MENUITEMINFO detach{};
                    detach.cbSize = sizeof(detach);
                    detach.fMask = MIIM_SUBMENU;
                    ::SetMenuItemInfo(m_hMenu, at, TRUE, &detach);
                    added->pSubMenu = LoadSubMenu(subMenu);
                }
                added->nID = kPopupItemId;
                added->nPopup = 1;
                added->nWidth = TextWidth(text) + kPopupExtraWidth;
                idOrMenu = static_cast<UINT_PTR>(added->pSubMenu->m_hMenu);
                flags = PopupFlags(state) | kPopupOwnerDraw;
            } else {
                added->nID = id;
                added->nWidth = TextWidth(text) + kCommandExtraWidth;
            }
        }
        ModifyMenu(at, flags, idOrMenu, reinterpret_cast<LPCTSTR>(added.get()));
        m_menuItems.insert(m_menuItems.begin() + position, std::move(added));
    }
    if (m_menuItems.size() > static_cast<size_t>(count)) m_menuItems.resize(static_cast<size_t>(count));
}

void CMenuEx::PrepareOwnerDraw(CMenu* pMenu) {
    if (pMenu && pMenu->IsKindOf(RUNTIME_CLASS(CMenuEx))) static_cast<CMenuEx*>(pMenu)->ChangeToOwnerDraw();
}

// Searches the pop-ups below as well, since the owner window gets this message for every level.
// Without image lists, a command text 60 wide is stored as 70 by 2 and reported as 90 by 22; a
// pop-up with that text is 105 wide. A separator gets no image space.
void CMenuEx::MeasureMenuItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    if (!lpMeasureItemStruct || lpMeasureItemStruct->CtlType != ODT_MENU) return;
    const tagMENUITEM* record = FindRecord(lpMeasureItemStruct->itemData, true);
    if (!record) return;
    int width = record->nWidth, height = record->nHeight;
    if (record->nID != 0) {
        int imageWidth = kImageBoxSize, imageHeight = kImageBoxSize;
        for (const CImageList* images :
             {record->pImageList, record->pDisabledImageList, record->pHotImageList})
            if (images && images->GetSafeHandle()) {
                ::ImageList_GetIconSize(images->GetSafeHandle(), &imageWidth, &imageHeight);
                break;
            }
        width += imageWidth;
        height += imageHeight;
    }
    lpMeasureItemStruct->itemWidth = static_cast<UINT>(width);
    lpMeasureItemStruct->itemHeight = static_cast<UINT>(height);
}

// Searches deep because `menu` may be a pop-up below this one. A null result makes the free
// function pass over an item that has no record here.
LRESULT CMenuEx::AnswerMenuChar(HMENU menu, UINT typed) const {
    return ::AnswerMenuChar(menu, typed, [this](ULONG_PTR data) -> const CString* {
        const tagMENUITEM* record = FindRecord(data, true);
        return record ? &record->strText : nullptr;
    });
}

LRESULT CMenuEx::AnswerMenuChar(const CMenuEx* shown, CMenu* menu, UINT typed) {
    return shown && menu ? shown->AnswerMenuChar(menu->m_hMenu, typed) : 0;
}

// The framework calls this on the object of the menu the item sits in, so only its own records are
// searched. Later layers cover earlier ones, so the order matters: background, icon column,
// highlight, text or line, then mark or image. With the default box the column is 22 wide and text
// starts 30 from the left.
void CMenuEx::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (!lpDrawItemStruct || lpDrawItemStruct->CtlType != ODT_MENU) return;
    const tagMENUITEM* record = FindRecord(lpDrawItemStruct->itemData, false);
    if (!record) return;
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    const CRect r(lpDrawItemStruct->rcItem);
    const UINT state = lpDrawItemStruct->itemState;
    // ID 0 is what marks a separator, so a command with that ID would be drawn as a line.
    const bool separator = record->nID == 0;
    const bool grey = (state & ODS_GRAYED) != 0;
    const bool selected = (state & ODS_SELECTED) != 0;

    dc->FillSolidRect(&r, m_clrBackground);
    dc->FillSolidRect(r.left, r.top, 2 + m_nIconBoxWidth, r.Height(), m_clrIconColumn);
    if (!separator && !(state & (ODS_GRAYED | ODS_DISABLED)) && selected) {
        SelectPenAndBrush(dc);
        dc->Rectangle(&r);
    }

    dc->SetBkMode(TRANSPARENT);
    CRect text(r.left + 10 + m_nIconBoxWidth, r.top, r.right, r.bottom);
    if (separator) {
        CPen line(PS_SOLID, 1, kSeparatorLine);
        CPen* old = dc->SelectObject(&line);
        const int y = r.top + r.Height() / 2 - 1;
        dc->MoveTo(text.left, y);
        dc->LineTo(r.right, y);
        dc->SelectObject(old);
    } else {
        // Centred by hand, because DT_VCENTER works only with DT_SINGLELINE, which the DrawText
        // for this text does not set. In a 22-high item, text 16 high starts 3 down.
        text.top = r.top + (r.bottom - dc->GetTextExtent(record->strText).cy - r.top) / 2;
        if (grey) {
            dc->DrawState(text.TopLeft(), CSize(0, 0), record->strText, DST_PREFIXTEXT | DSS_DISABLED, TRUE,
                          0, static_cast<HBRUSH>(0));
        } else {
            dc->SetTextColor(selected ? m_clrSelectedText : m_clrText);
            dc->DrawText(record->strText, &text, DT_VCENTER | DT_EXPANDTABS);
        }
    }

    const CRect box(r.left + 1, r.top + 1, r.left + 1 + m_nIconBoxWidth, r.top + 1 + m_nIconBoxHeight);
    // The check mark takes the image's place: a checked item does not show its image.
    if (state & ODS_CHECKED) {
        SelectPenAndBrush(dc);
        dc->Rectangle(&box);
        const CSize mark = dc->GetTextExtent(kCheckMark);
        CRect at(box.left + (box.Width() - mark.cx) / 2, box.top - kCheckMarkLift, box.right,
                 box.bottom - kCheckMarkLift);
        if (grey) {
            dc->DrawState(CPoint(at.left, at.top + (at.Height() - mark.cy) / 2), CSize(0, 0), kCheckMark,
                          DST_TEXT | DSS_DISABLED, FALSE, 0, static_cast<HBRUSH>(0));
        } else {
            dc->SetTextColor(selected ? m_clrSelectedText : m_clrText);
            dc->DrawText(kCheckMark, -1, &at, DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS);
        }
    } else if (record->nImageIndex != -1) {
        CImageList* images = record->pImageList;
        if (grey && record->pDisabledImageList)
            images = record->pDisabledImageList;
        else if (selected && record->pHotImageList)
            images = record->pHotImageList;
        if (images) images->Draw(dc, record->nImageIndex, box.TopLeft(), ILD_TRANSPARENT);
    }
    dc->SetBkMode(OPAQUE);
}

// Leaves an empty object that can be loaded again. The image list objects are the caller's and
// must still exist here, but their images are deleted, also when a new menu is loaded over an old
// one.
BOOL CMenuEx::DestroyMenu() {
    m_pSelectPen.reset();
    m_pSelectBrush.reset();
    for (CImageList* images : {m_pImageList, m_pDisabledImageList, m_pHotImageList})
        if (images) images->DeleteImageList();
    // The records' pop-ups leave this menu before their objects destroy them, so each goes once.
    if (m_hMenu)
        for (int i = GetMenuItemCount(); i-- > 0;)
            if (const HMENU subMenu = ::GetSubMenu(m_hMenu, i); subMenu && HoldsSubMenu(subMenu))
                RemoveMenu(static_cast<UINT>(i), MF_BYPOSITION);
    m_menuItems.clear();
    return CMenu::DestroyMenu();
}

// Compares addresses and does not read through itemData, so data of another owner-draw scheme just
// finds no record. With `below` the search goes depth first into the pop-ups.
tagMENUITEM* CMenuEx::FindRecord(ULONG_PTR itemData, bool below) const {
    for (const auto& record : m_menuItems) {
        if (reinterpret_cast<ULONG_PTR>(record.get()) == itemData) return record.get();
        if (below && record->pSubMenu)
            if (tagMENUITEM* found = record->pSubMenu->FindRecord(itemData, true)) return found;
    }
    return nullptr;
}

// Tells pop-ups that a record will destroy from those only the menu holds, which stay attached and
// go with it.
bool CMenuEx::HoldsSubMenu(HMENU hSubMenu) const {
    return std::any_of(m_menuItems.begin(), m_menuItems.end(), [&](const auto& record) {
        return record->pSubMenu && record->pSubMenu->m_hMenu == hSubMenu;
    });
}

// The record stays behind with a null pSubMenu, matches no pop-up item any more and falls to the
// final cut in ChangeToOwnerDraw.
std::unique_ptr<CMenuEx> CMenuEx::TakeSubMenu(HMENU hSubMenu) {
    for (const auto& record : m_menuItems)
        if (record->pSubMenu && record->pSubMenu->m_hMenu == hSubMenu) return std::move(record->pSubMenu);
    return nullptr;
}

// The list pointers are copied now, so lists set on the menu later do not reach existing records.
std::unique_ptr<tagMENUITEM> CMenuEx::NewRecord() const {
    auto record = std::make_unique<tagMENUITEM>();
    record->pImageList = m_pImageList;
    record->pDisabledImageList = m_pDisabledImageList;
    record->pHotImageList = m_pHotImageList;
    return record;
}

// The flag must be set before the load, which reads it. Deeper pop-ups come back here through
// AppendMenuItem, one object per level.
std::unique_ptr<CMenuEx> CMenuEx::LoadSubMenu(HMENU hSubMenu) {
    auto subMenu = std::make_unique<CMenuEx>();
    subMenu->m_bPopupMenu = 1;
    subMenu->LoadFromHandle(hSubMenu);
    return subMenu;
}

// The colours are read at first use only; a later change shows once DestroyMenu has dropped the
// pen and brush.
void CMenuEx::SelectPenAndBrush(CDC* pDC) {
    if (!m_pSelectPen) m_pSelectPen = std::make_unique<CPen>(PS_SOLID, 1, m_clrSelectFrame);
    if (!m_pSelectBrush) m_pSelectBrush = std::make_unique<CBrush>(m_clrSelectFill);
    pDC->SelectObject(m_pSelectPen.get());
    pDC->SelectObject(m_pSelectBrush.get());
}
