// The objects of the tree view, tab control, slider, date-time picker, IP address control,
// tooltip, tool bar and rebar: each member is the control's message, with the framework's conveniences on
// top.
#include "afx_controls.h"
#include "control_messages.h"
#include "window_objects.h"

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CIPAddressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CReBarCtrl, CWnd)

using px::mfc::Address;
using px::mfc::Send;

namespace {

// Item handles cross the message interface as plain integers: this is the way out, and ItemOf is
// the way back.
LPARAM ItemParam(HTREEITEM item) { return reinterpret_cast<LPARAM>(item); }
HTREEITEM ItemOf(LRESULT result) { return reinterpret_cast<HTREEITEM>(result); }
// A null list is sent as a zero handle, which is how the image list messages say "no list".
LPARAM ListParam(const CImageList* list) { return list ? static_cast<LPARAM>(list->m_hImageList) : 0; }

}  // namespace

// ---- tree view ----------------------------------------------------------------------------------

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_TREEVIEW, L"", dwStyle, rect, pParentWnd, nID);
}

HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT lpInsertStruct) {
    // The result is the new item's handle, or null if the insertion failed.
    return ItemOf(Send(this, TVM_INSERTITEM, 0, Address(lpInsertStruct)));
}

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter) {
    TVINSERTSTRUCT insert;
    insert.hParent = hParent;
    insert.hInsertAfter = hInsertAfter;
    // The mask decides which of the item's fields the control reads, so the fields below can be
    // filled in without regard to whether the caller meant them.
    insert.item.mask = nMask;
    // The const is cast off because the same structure serves for reading and writing items; an
    // insertion just reads the text.
    insert.item.pszText = const_cast<LPWSTR>(lpszItem);
    insert.item.iImage = nImage;
    insert.item.iSelectedImage = nSelectedImage;
    insert.item.state = nState;
    insert.item.stateMask = nStateMask;
    insert.item.lParam = lParam;
    return InsertItem(&insert);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
    // With TVIF_TEXT alone in the mask, the zeros for the images, state and data are placeholders
    // that the control does not look at.
    return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter) {
    // The images join the text in the mask; state and data stay out of it, so their zeros are not
    // taken as values.
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0,
                      hParent, hInsertAfter);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem) { return Send<BOOL>(this, TVM_DELETEITEM, 0, ItemParam(hItem)); }
// TVI_ROOT is not an item of its own: deleting it stands for deleting everything in the tree.
BOOL CTreeCtrl::DeleteAllItems() { return DeleteItem(TVI_ROOT); }
UINT CTreeCtrl::GetCount() const { return Send<UINT>(this, TVM_GETCOUNT); }
// The caller sets mask and hItem beforehand, and for text also a buffer and its size; the control
// fills in the masked fields. The getters below are built on this.
BOOL CTreeCtrl::GetItem(TVITEM* pItem) const { return Send<BOOL>(this, TVM_GETITEM, 0, Address(pItem)); }
BOOL CTreeCtrl::SetItem(TVITEM* pItem) { return Send<BOOL>(this, TVM_SETITEM, 0, Address(pItem)); }

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
    // Grown until the text fits with room to spare: the copy is cut to the buffer.
    for (int size = 256;; size *= 2) {
        std::wstring buffer(static_cast<size_t>(size), L'\0');
        TVITEM item;
        item.mask = TVIF_TEXT;
        item.hItem = hItem;
        item.pszText = buffer.data();
        item.cchTextMax = size;
        // A failed query, such as one for a handle the control rejects, ends the loop with an
        // empty string instead of asking again with a larger buffer.
        if (!GetItem(&item)) return CString();
        const int length = static_cast<int>(wcslen(buffer.c_str()));
        // A text that fills the buffer up to its terminator may have been cut, so it is read
        // again. With the first buffer of 256, a text of 254 characters is accepted, while 255 go
        // round once more with 512.
        if (length < size - 1) return CString(buffer.c_str(), length);
    }
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem) {
    TVITEM item;
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = const_cast<LPWSTR>(lpszItem);
    return SetItem(&item);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
    TVITEM item;
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    // Zero is returned for a failed query as well as for an item whose data is zero, so the caller
    // cannot tell the two apart.
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
    TVITEM item;
    // With only this bit in the mask the item's text, images and state stay as they are.
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    item.lParam = static_cast<LPARAM>(dwData);
    return SetItem(&item);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const {
    TVITEM item;
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = hItem;
    // On failure the caller's two variables keep their old values.
    if (!GetItem(&item)) return FALSE;
    nImage = item.iImage;
    nSelectedImage = item.iSelectedImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage) {
    TVITEM item;
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = hItem;
    item.iImage = nImage;
    item.iSelectedImage = nSelectedImage;
    return SetItem(&item);
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const {
    // This message takes the item in wParam and the mask in lParam, unlike the neighbouring ones
    // that carry the item in lParam, hence the direct cast instead of ItemParam.
    return Send<UINT>(this, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hItem), nStateMask);
}

BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
    TVITEM item;
    item.mask = TVIF_STATE;
    item.hItem = hItem;
    item.state = nState;
    // Bits outside nStateMask are left alone, so a caller can change one state without reading the
    // others first.
    item.stateMask = nStateMask;
    return SetItem(&item);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
    TVITEM item;
    item.mask = TVIF_CHILDREN;
    item.hItem = hItem;
    // The comparison reduces cChildren to 0 or 1, and a failed query counts as having no children.
    return GetItem(&item) && item.cChildren != 0;
}

BOOL CTreeCtrl::GetCheck(HTREEITEM hItem) const {
    // A check box is a state image, whose index sits in bits 12 to 15 of the state: 1 is the empty
    // box and 2 the ticked one. A state of 0x2000 gives 2 and so TRUE; 0x1000 gives 1, and an item
    // without a box gives 0, both FALSE.
    return (GetItemState(hItem, TVIS_STATEIMAGEMASK) >> 12) == 2;
}

BOOL CTreeCtrl::SetCheck(HTREEITEM hItem, BOOL fCheck) {
    // The reverse of GetCheck: index 2 becomes 0x2000 and index 1 becomes 0x1000. The mask
    // confines the change to the state image, so selection and expansion are untouched.
    return SetItemState(hItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), TVIS_STATEIMAGEMASK);
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const {
    // nCode names the relation to follow from hItem. The result is null when there is no such
    // item, which is what ends a walk over siblings or children.
    return ItemOf(Send(this, TVM_GETNEXTITEM, nCode, ItemParam(hItem)));
}
// The root, the first visible item, the selection and the drop highlight do not depend on a
// starting item, so null is passed for them.
HTREEITEM CTreeCtrl::GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
HTREEITEM CTreeCtrl::GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM hItem) const {
    return GetNextItem(hItem, TVGN_NEXTVISIBLE);
}
// The control calls its selected item the caret.
HTREEITEM CTreeCtrl::GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
HTREEITEM CTreeCtrl::GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode) {
    // nCode says whether to expand, collapse or toggle; it goes in wParam, with the item in
    // lParam.
    return Send<BOOL>(this, TVM_EXPAND, nCode, ItemParam(hItem));
}
BOOL CTreeCtrl::SelectItem(HTREEITEM hItem) {
    // SelectItem, SelectDropTarget and SelectSetFirstVisible share one message. The TVGN_ code
    // decides whether the item becomes the selection, gets the drop highlight or is scrolled to
    // the top. A null item clears the selection or the highlight.
    return Send<BOOL>(this, TVM_SELECTITEM, TVGN_CARET, ItemParam(hItem));
}
BOOL CTreeCtrl::SelectDropTarget(HTREEITEM hItem) {
    return Send<BOOL>(this, TVM_SELECTITEM, TVGN_DROPHILITE, ItemParam(hItem));
}
BOOL CTreeCtrl::SelectSetFirstVisible(HTREEITEM hItem) {
    return Send<BOOL>(this, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, ItemParam(hItem));
}
BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem) {
    return Send<BOOL>(this, TVM_ENSUREVISIBLE, 0, ItemParam(hItem));
}

// lpRect is input and output at once: the message expects the item's handle in the first bytes of
// the rectangle and then writes the coordinates over it. So lpRect must not be null, and after a
// failure the caller's earlier contents are already lost. bTextOnly chooses the label's rectangle
// over that of the whole line.
BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const {
    *reinterpret_cast<HTREEITEM*>(lpRect) = hItem;
    return Send<BOOL>(this, TVM_GETITEMRECT, bTextOnly, Address(lpRect));
}

UINT CTreeCtrl::GetVisibleCount() const { return Send<UINT>(this, TVM_GETVISIBLECOUNT); }

HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* pHitTestInfo) const {
    // Besides returning the item, the control writes the item and the flags for the spot into the
    // structure.
    return ItemOf(Send(this, TVM_HITTEST, 0, Address(pHitTestInfo)));
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const {
    TVHITTESTINFO info;
    info.pt = pt;
    HTREEITEM item = HitTest(&info);
    // The flags are handed over even when no item was hit, as they tell where the point lies in
    // that case. pFlags may be null.
    if (pFlags) *pFlags = info.flags;
    return item;
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
    // The message answers with the list that was set before, and that one is returned, not the new
    // list. nImageListType keeps the normal and the state images apart.
    return CImageList::FromHandle(
        Send<HIMAGELIST>(this, TVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType),
                         pImageList ? static_cast<LPARAM>(pImageList->m_hImageList) : 0));
}

CImageList* CTreeCtrl::GetImageList(int nImageListType) const {
    return CImageList::FromHandle(
        Send<HIMAGELIST>(this, TVM_GETIMAGELIST, static_cast<WPARAM>(nImageListType)));
}

SHORT CTreeCtrl::SetItemHeight(SHORT cyHeight) {
    // The cast through WORD prevents sign extension: -1, the request for the default height, goes
    // out as 0xFFFF and not as a WPARAM with every bit set.
    return Send<SHORT>(this, TVM_SETITEMHEIGHT, static_cast<WPARAM>(static_cast<WORD>(cyHeight)));
}
SHORT CTreeCtrl::GetItemHeight() const { return Send<SHORT>(this, TVM_GETITEMHEIGHT); }
BOOL CTreeCtrl::SetInsertMark(HTREEITEM hItem, BOOL fAfter) {
    // A null item removes the mark; otherwise fAfter puts it behind the item instead of before it.
    return Send<BOOL>(this, TVM_SETINSERTMARK, fAfter, ItemParam(hItem));
}
COLORREF CTreeCtrl::SetInsertMarkColor(COLORREF clrNew) {
    // The result is the previous colour.
    return Send<COLORREF>(this, TVM_SETINSERTMARKCOLOR, 0, clrNew);
}
COLORREF CTreeCtrl::GetInsertMarkColor() const { return Send<COLORREF>(this, TVM_GETINSERTMARKCOLOR); }

CImageList* CTreeCtrl::CreateDragImage(HTREEITEM hItem) {
    // The control builds a new image list for the item, and that list has to be owned by someone
    // from here on.
    const auto list = Send<HIMAGELIST>(this, TVM_CREATEDRAGIMAGE, 0, ItemParam(hItem));
    if (!list) return nullptr;
    auto* image = new CImageList;
    // Attach hands the list to the new object. The caller receives that object and has to delete
    // it.
    image->Attach(list);
    return image;
}

CEdit* CTreeCtrl::EditLabel(HTREEITEM hItem) {
    // The edit window belongs to the tree and goes away when the editing ends, so the returned
    // object should not be kept beyond that.
    return px::mfc::WindowObject<CEdit>(Send<HWND>(this, TVM_EDITLABEL, 0, ItemParam(hItem)),
                                        RUNTIME_CLASS(CEdit));
}

CEdit* CTreeCtrl::GetEditControl() const {
    return px::mfc::WindowObject<CEdit>(Send<HWND>(this, TVM_GETEDITCONTROL), RUNTIME_CLASS(CEdit));
}

BOOL CTreeCtrl::SortChildrenCB(LPTVSORTCB pSort) {
    // Just the direct children of the parent named in pSort are sorted, using the comparison
    // function it carries; deeper levels need a call of their own.
    return Send<BOOL>(this, TVM_SORTCHILDRENCB, 0, Address(pSort));
}

CToolTipCtrl* CTreeCtrl::SetToolTips(CToolTipCtrl* pWndTip) {
    // A null pWndTip is sent as a zero handle. The result stands for the tooltip used before the
    // call, while GetToolTips asks for the current one.
    return px::mfc::WindowObject<CToolTipCtrl>(
        Send<HWND>(this, TVM_SETTOOLTIPS, pWndTip ? static_cast<WPARAM>(pWndTip->m_hWnd) : 0),
        RUNTIME_CLASS(CToolTipCtrl));
}

CToolTipCtrl* CTreeCtrl::GetToolTips() const {
    return px::mfc::WindowObject<CToolTipCtrl>(Send<HWND>(this, TVM_GETTOOLTIPS),
                                               RUNTIME_CLASS(CToolTipCtrl));
}

// ---- tab control --------------------------------------------------------------------------------

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_TABCONTROL, L"", dwStyle, rect, pParentWnd, nID);
}
LONG CTabCtrl::InsertItem(int nItem, TCITEM* pTabCtrlItem) {
    // The result is the index of the new tab, or -1 on failure.
    return Send<LONG>(this, TCM_INSERTITEM, static_cast<WPARAM>(nItem), Address(pTabCtrlItem));
}
LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem) {
    TCITEM item;
    // The mask limits the tab to its text, so neither an image nor item data is passed.
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(lpszItem);
    return InsertItem(nItem, &item);
}
BOOL CTabCtrl::DeleteItem(int nItem) { return Send<BOOL>(this, TCM_DELETEITEM, static_cast<WPARAM>(nItem)); }
BOOL CTabCtrl::DeleteAllItems() { return Send<BOOL>(this, TCM_DELETEALLITEMS); }
int CTabCtrl::GetItemCount() const { return Send<int>(this, TCM_GETITEMCOUNT); }
BOOL CTabCtrl::GetItem(int nItem, TCITEM* pTabCtrlItem) const {
    return Send<BOOL>(this, TCM_GETITEM, static_cast<WPARAM>(nItem), Address(pTabCtrlItem));
}
BOOL CTabCtrl::SetItem(int nItem, TCITEM* pTabCtrlItem) {
    return Send<BOOL>(this, TCM_SETITEM, static_cast<WPARAM>(nItem), Address(pTabCtrlItem));
}
// -1 means that no tab is selected.
int CTabCtrl::GetCurSel() const { return Send<int>(this, TCM_GETCURSEL); }
// The result is the tab selected before. Selecting by message does not send the parent a change
// notification, so the caller has to switch the visible page itself.
int CTabCtrl::SetCurSel(int nItem) { return Send<int>(this, TCM_SETCURSEL, static_cast<WPARAM>(nItem)); }
BOOL CTabCtrl::GetItemRect(int nItem, LPRECT lpRect) const {
    return Send<BOOL>(this, TCM_GETITEMRECT, static_cast<WPARAM>(nItem), Address(lpRect));
}
int CTabCtrl::HitTest(TCHITTESTINFO* pHitTestInfo) const {
    // The result is a tab index or -1, and the structure's flags receive the part of the tab that
    // was hit.
    return Send<int>(this, TCM_HITTEST, 0, Address(pHitTestInfo));
}
void CTabCtrl::AdjustRect(BOOL bLarger, LPRECT lpRect) {
    // The rectangle is changed in place. With bLarger TRUE a page area grows to the window needed
    // around it; with FALSE a window rectangle shrinks to the area left for the page.
    Send(this, TCM_ADJUSTRECT, bLarger, Address(lpRect));
}

// ---- slider -------------------------------------------------------------------------------------

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(TRACKBAR_CLASS, L"", dwStyle, rect, pParentWnd, nID);
}
void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw) {
    // The minimum is set without redrawing, so the slider is not painted with a half-changed
    // range; bRedraw applies to the second step.
    SetRangeMin(nMin, FALSE);
    SetRangeMax(nMax, bRedraw);
}
void CSliderCtrl::GetRange(int& nMin, int& nMax) const {
    nMin = GetRangeMin();
    nMax = GetRangeMax();
}
// For both range ends the redraw flag travels in wParam and the value in lParam.
void CSliderCtrl::SetRangeMin(int nMin, BOOL bRedraw) { Send(this, TBM_SETRANGEMIN, bRedraw, nMin); }
void CSliderCtrl::SetRangeMax(int nMax, BOOL bRedraw) { Send(this, TBM_SETRANGEMAX, bRedraw, nMax); }
int CSliderCtrl::GetRangeMin() const { return Send<int>(this, TBM_GETRANGEMIN); }
int CSliderCtrl::GetRangeMax() const { return Send<int>(this, TBM_GETRANGEMAX); }
// TRUE has the thumb redrawn at the new position right away.
void CSliderCtrl::SetPos(int nPos) { Send(this, TBM_SETPOS, TRUE, nPos); }
int CSliderCtrl::GetPos() const { return Send<int>(this, TBM_GETPOS); }
// The page size is the step for the page keys and for clicks beside the thumb, the line size the
// step for the arrow keys. Both setters return the previous size.
int CSliderCtrl::SetPageSize(int nSize) { return Send<int>(this, TBM_SETPAGESIZE, 0, nSize); }
int CSliderCtrl::GetPageSize() const { return Send<int>(this, TBM_GETPAGESIZE); }
int CSliderCtrl::SetLineSize(int nSize) { return Send<int>(this, TBM_SETLINESIZE, 0, nSize); }
int CSliderCtrl::GetLineSize() const { return Send<int>(this, TBM_GETLINESIZE); }

// ---- date and time picker -----------------------------------------------------------------------

BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(DATETIMEPICK_CLASS, L"", dwStyle, rect, pParentWnd, nID);
}

DWORD CDateTimeCtrl::GetTime(LPSYSTEMTIME pTimeDest) const {
    // The result is a GDT_ code, not a truth value: GDT_VALID is zero, so callers must compare and
    // not test for nonzero.
    return Send<DWORD>(this, DTM_GETSYSTEMTIME, 0, Address(pTimeDest));
}

// This overload and the CTime one pass the bare window handle to the free functions below, which
// need no CDateTimeCtrl object. Note the different results: a BOOL here, the GDT_ code for CTime.
BOOL CDateTimeCtrl::GetTime(COleDateTime& timeDest) const { return px::mfc::ReadDateTime(m_hWnd, timeDest); }

DWORD CDateTimeCtrl::GetTime(CTime& timeDest) const { return px::mfc::ReadDateTime(m_hWnd, timeDest); }

BOOL CDateTimeCtrl::SetTime(LPSYSTEMTIME pTimeNew) {
    // A null pointer asks for "no date", which a picker accepts if it was created with the style
    // that offers that choice.
    return Send<BOOL>(this, DTM_SETSYSTEMTIME, pTimeNew ? GDT_VALID : GDT_NONE, Address(pTimeNew));
}

BOOL CDateTimeCtrl::SetTime(const COleDateTime& timeNew) { return px::mfc::WriteDateTime(m_hWnd, timeNew); }

BOOL CDateTimeCtrl::SetTime(const CTime* pTimeNew) {
    // The cast is needed: a bare nullptr would fit both pointer overloads of SetTime. The one
    // chosen clears the picker.
    return pTimeNew ? px::mfc::WriteDateTime(m_hWnd, *pTimeNew) : SetTime(static_cast<LPSYSTEMTIME>(nullptr));
}

namespace px::mfc {

BOOL ReadDateTime(HWND picker, COleDateTime& value) {
    SYSTEMTIME st{};
    // An empty picker and a failed query both take this branch, and the status set below keeps the
    // caller from using an old date.
    if (::SendMessage(picker, DTM_GETSYSTEMTIME, 0, Address(&st)) != GDT_VALID) {
        value.SetStatus(COleDateTime::null);
        return FALSE;
    }
    value = COleDateTime(st);
    return TRUE;
}

DWORD ReadDateTime(HWND picker, CTime& value) {
    SYSTEMTIME st{};
    const auto result = static_cast<DWORD>(::SendMessage(picker, DTM_GETSYSTEMTIME, 0, Address(&st)));
    // For any other result value keeps its old contents, so the caller has to look at the returned
    // code first.
    if (result == GDT_VALID) value = CTime(st);
    return result;
}

BOOL WriteDateTime(HWND picker, const COleDateTime& value) {
    SYSTEMTIME st{};
    // A null or invalid date is refused before any message is sent and the picker keeps what it
    // shows. Clearing it takes SetTime with a null pointer.
    if (value.GetStatus() != COleDateTime::valid || !value.GetAsSystemTime(st)) return FALSE;
    return static_cast<BOOL>(::SendMessage(picker, DTM_SETSYSTEMTIME, GDT_VALID, Address(&st)));
}

BOOL WriteDateTime(HWND picker, const CTime& value) {
    SYSTEMTIME st{};
    // As above, a time that cannot be converted leaves the picker unchanged.
    if (!value.GetAsSystemTime(st)) return FALSE;
    return static_cast<BOOL>(::SendMessage(picker, DTM_SETSYSTEMTIME, GDT_VALID, Address(&st)));
}

}  // namespace px::mfc

// ---- IP address ---------------------------------------------------------------------------------

BOOL CIPAddressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_IPADDRESS, L"", dwStyle, rect, pParentWnd, nID);
}
void CIPAddressCtrl::SetAddress(DWORD dwAddress) {
    Send(this, IPM_SETADDRESS, 0, static_cast<LPARAM>(dwAddress));
}
void CIPAddressCtrl::SetAddress(BYTE nField0, BYTE nField1, BYTE nField2, BYTE nField3) {
    // The first field lands in the highest byte: fields 1, 2, 3 and 4 make 0x01020304.
    SetAddress(static_cast<DWORD>(MAKEIPADDRESS(nField0, nField1, nField2, nField3)));
}
int CIPAddressCtrl::GetAddress(DWORD& dwAddress) const {
    // The result is the number of fields that are filled in, not a success flag.
    return Send<int>(this, IPM_GETADDRESS, 0, Address(&dwAddress));
}
int CIPAddressCtrl::GetAddress(BYTE& nField0, BYTE& nField1, BYTE& nField2, BYTE& nField3) const {
    // Starting from zero gives the four bytes a defined value even if the control writes nothing.
    // With 0x01020304 the macros below yield 1, 2, 3 and 4 again.
    DWORD address = 0;
    const int filled = GetAddress(address);
    nField0 = static_cast<BYTE>(FIRST_IPADDRESS(address));
    nField1 = static_cast<BYTE>(SECOND_IPADDRESS(address));
    nField2 = static_cast<BYTE>(THIRD_IPADDRESS(address));
    nField3 = static_cast<BYTE>(FOURTH_IPADDRESS(address));
    return filled;
}
BOOL CIPAddressCtrl::IsBlank() const { return Send<BOOL>(this, IPM_ISBLANK); }
void CIPAddressCtrl::ClearAddress() { Send(this, IPM_CLEARADDRESS); }
// Fields are counted from zero, starting at the left.
void CIPAddressCtrl::SetFieldFocus(WORD nField) { Send(this, IPM_SETFOCUS, nField); }
void CIPAddressCtrl::SetFieldRange(int nField, BYTE nLower, BYTE nUpper) {
    // Both limits share one word, with the lower one in the low byte: a range of 10 to 20 is sent
    // as 0x140A.
    Send(this, IPM_SETRANGE, static_cast<WPARAM>(nField), MAKEIPRANGE(nLower, nUpper));
}

// ---- tooltips -----------------------------------------------------------------------------------

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
    // A tip never takes the activation (nor, on X, the keyboard) from the window under it.
    return CreateEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE, TOOLTIPS_CLASS, L"", WS_POPUP | dwStyle,
                    CRect(0, 0, 0, 0), pParentWnd, 0);
}

// Describes a tool for the messages below. The control recognises a tool by the pair of hwnd and
// uId, so DelTool, SetToolRect and UpdateTipText need the same pWnd and nIDTool that AddTool was
// given.
void CToolTipCtrl::FillIn(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const {
    // A whole window is a tool by its handle, told about through its parent.
    const HWND hwnd = pWnd ? pWnd->m_hWnd : HWND{0};
    if (nIDTool == 0) {
        // A window without a parent is named as its own recipient.
        ti.hwnd = ::GetParent(hwnd) ? ::GetParent(hwnd) : hwnd;
        ti.uFlags = TTF_IDISHWND;
        ti.uId = static_cast<UINT_PTR>(hwnd);
    } else {
        // With an id of its own the tool is an area inside pWnd, told from others in the same
        // window by nIDTool.
        ti.hwnd = hwnd;
        ti.uId = nIDTool;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
    TOOLINFO ti;
    FillIn(ti, pWnd, nIDTool);
    // The rectangle matters for tools with an id; for a whole window the control goes by the
    // window itself.
    if (lpRectTool) ti.rect = *lpRectTool;
    ti.lpszText = const_cast<LPWSTR>(lpszText);
    return Send<BOOL>(this, TTM_ADDTOOL, 0, Address(&ti));
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
    CString text;
    // The string resource becomes text here, and the text overload does the rest.
    text.LoadString(nIDText);
    return AddTool(pWnd, text.GetString(), lpRectTool, nIDTool);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
    TOOLINFO ti;
    FillIn(ti, pWnd, nIDTool);
    Send(this, TTM_DELTOOL, 0, Address(&ti));
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect) {
    TOOLINFO ti;
    FillIn(ti, pWnd, nIDTool);
    if (lpRect) ti.rect = *lpRect;
    Send(this, TTM_NEWTOOLRECT, 0, Address(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
    TOOLINFO ti;
    FillIn(ti, pWnd, nIDTool);
    // The tool is found by hwnd and uId; its text is the part this message replaces.
    ti.lpszText = const_cast<LPWSTR>(lpszText);
    Send(this, TTM_UPDATETIPTEXT, 0, Address(&ti));
}

void CToolTipCtrl::UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool) {
    CString text;
    text.LoadString(nIDText);
    UpdateTipText(text.GetString(), pWnd, nIDTool);
}

void CToolTipCtrl::Activate(BOOL bActivate) { Send(this, TTM_ACTIVATE, bActivate); }
// Unless a tool's window is subclassed by the tip, the tip learns of mouse movement only from
// messages relayed to it here.
void CToolTipCtrl::RelayEvent(LPMSG lpMsg) { Send(this, TTM_RELAYEVENT, 0, Address(lpMsg)); }
// Setting a width also lets the tip break its text over several lines. The result is the previous
// width.
int CToolTipCtrl::SetMaxTipWidth(int iWidth) { return Send<int>(this, TTM_SETMAXTIPWIDTH, 0, iWidth); }
void CToolTipCtrl::SetDelayTime(UINT nDelay) {
    // One value from which the control derives its initial, reshow and display times.
    Send(this, TTM_SETDELAYTIME, TTDT_AUTOMATIC, static_cast<LPARAM>(nDelay));
}
// dwDuration is the TTDT_ code that selects which delay to set; the time itself, in milliseconds,
// is iTime. It travels in the low word, so it must fit in 16 bits: 70000 would arrive as 4464.
void CToolTipCtrl::SetDelayTime(DWORD dwDuration, int iTime) {
    Send(this, TTM_SETDELAYTIME, dwDuration, MAKELPARAM(static_cast<WORD>(iTime), 0));
}
int CToolTipCtrl::GetDelayTime(DWORD dwDuration) const {
    return Send<int>(this, TTM_GETDELAYTIME, dwDuration);
}
int CToolTipCtrl::GetToolCount() const { return Send<int>(this, TTM_GETTOOLCOUNT); }
void CToolTipCtrl::Pop() { Send(this, TTM_POP); }
void CToolTipCtrl::Update() { Send(this, TTM_UPDATE); }

// ---- tool bar -----------------------------------------------------------------------------------

BOOL CToolBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(TOOLBARCLASSNAME, L"", dwStyle, rect, pParentWnd, nID);
}
void CToolBarCtrl::SetButtonStructSize(int nSize) {
    // Has to be sent before the first button is added, since it tells the control which layout of
    // TBBUTTON the caller uses.
    Send(this, TB_BUTTONSTRUCTSIZE, static_cast<WPARAM>(nSize));
}
BOOL CToolBarCtrl::AddButtons(int nNumButtons, LPTBBUTTON lpButtons) {
    // lpButtons must point to at least nNumButtons structures in a row.
    return Send<BOOL>(this, TB_ADDBUTTONS, static_cast<WPARAM>(nNumButtons), Address(lpButtons));
}
BOOL CToolBarCtrl::InsertButton(int nIndex, LPTBBUTTON lpButton) {
    return Send<BOOL>(this, TB_INSERTBUTTON, static_cast<WPARAM>(nIndex), Address(lpButton));
}
BOOL CToolBarCtrl::DeleteButton(int nIndex) {
    return Send<BOOL>(this, TB_DELETEBUTTON, static_cast<WPARAM>(nIndex));
}
int CToolBarCtrl::GetButtonCount() const { return Send<int>(this, TB_BUTTONCOUNT); }
BOOL CToolBarCtrl::GetButton(int nIndex, LPTBBUTTON lpButton) const {
    return Send<BOOL>(this, TB_GETBUTTON, static_cast<WPARAM>(nIndex), Address(lpButton));
}
// Inserting, deleting, GetButton and GetItemRect go by index, while the state methods below go by
// command id. This translates an id into an index, or gives -1 if no button has it.
int CToolBarCtrl::CommandToIndex(UINT nID) const { return Send<int>(this, TB_COMMANDTOINDEX, nID); }
BOOL CToolBarCtrl::EnableButton(int nID, BOOL bEnable) {
    // The flag travels in the low word, so a nonzero value there is needed to enable: 0x10000
    // would be sent as zero. The same holds for checking, pressing and hiding.
    return Send<BOOL>(this, TB_ENABLEBUTTON, static_cast<WPARAM>(nID), MAKELPARAM(bEnable, 0));
}
BOOL CToolBarCtrl::CheckButton(int nID, BOOL bCheck) {
    return Send<BOOL>(this, TB_CHECKBUTTON, static_cast<WPARAM>(nID), MAKELPARAM(bCheck, 0));
}
BOOL CToolBarCtrl::PressButton(int nID, BOOL bPress) {
    return Send<BOOL>(this, TB_PRESSBUTTON, static_cast<WPARAM>(nID), MAKELPARAM(bPress, 0));
}
BOOL CToolBarCtrl::HideButton(int nID, BOOL bHide) {
    return Send<BOOL>(this, TB_HIDEBUTTON, static_cast<WPARAM>(nID), MAKELPARAM(bHide, 0));
}
BOOL CToolBarCtrl::IsButtonEnabled(int nID) const {
    // The comparison with TRUE makes any other answer, such as -1 for an unknown command, count as
    // not enabled.
    return Send<BOOL>(this, TB_ISBUTTONENABLED, static_cast<WPARAM>(nID)) == TRUE;
}
BOOL CToolBarCtrl::IsButtonChecked(int nID) const {
    return Send<BOOL>(this, TB_ISBUTTONCHECKED, static_cast<WPARAM>(nID)) == TRUE;
}
int CToolBarCtrl::GetState(int nID) const { return Send<int>(this, TB_GETSTATE, static_cast<WPARAM>(nID)); }
BOOL CToolBarCtrl::SetState(int nID, UINT nState) {
    // nState replaces the button's whole set of TBSTATE_ bits. To change one of them, start from
    // what GetState returns.
    return Send<BOOL>(this, TB_SETSTATE, static_cast<WPARAM>(nID), MAKELPARAM(nState, 0));
}
BOOL CToolBarCtrl::SetButtonSize(CSize size) {
    // Width goes in the low word and height in the high word, so each has 16 bits.
    return Send<BOOL>(this, TB_SETBUTTONSIZE, 0, MAKELPARAM(size.cx, size.cy));
}
CSize CToolBarCtrl::GetButtonSize() const {
    const auto size = Send<DWORD>(this, TB_GETBUTTONSIZE);
    // The same packing in reverse: 0x00160018 is 24 wide and 22 high.
    return CSize(LOWORD(size), HIWORD(size));
}
BOOL CToolBarCtrl::SetBitmapSize(CSize size) {
    return Send<BOOL>(this, TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy));
}
BOOL CToolBarCtrl::SetButtonWidth(int cxMin, int cxMax) {
    return Send<BOOL>(this, TB_SETBUTTONWIDTH, 0, MAKELPARAM(cxMin, cxMax));
}
BOOL CToolBarCtrl::GetItemRect(int nIndex, LPRECT lpRect) const {
    // Takes a button's index, whereas GetRect below takes its command id.
    return Send<BOOL>(this, TB_GETITEMRECT, static_cast<WPARAM>(nIndex), Address(lpRect));
}
BOOL CToolBarCtrl::GetRect(int nID, LPRECT lpRect) const {
    return Send<BOOL>(this, TB_GETRECT, static_cast<WPARAM>(nID), Address(lpRect));
}
CImageList* CToolBarCtrl::SetImageList(CImageList* pImageList) {
    // As in the tree, the returned list is the one that was replaced; the normal, hot and disabled
    // lists are set separately.
    return CImageList::FromHandle(Send<HIMAGELIST>(this, TB_SETIMAGELIST, 0, ListParam(pImageList)));
}
CImageList* CToolBarCtrl::GetImageList() const {
    return CImageList::FromHandle(Send<HIMAGELIST>(this, TB_GETIMAGELIST));
}
CImageList* CToolBarCtrl::SetHotImageList(CImageList* pImageList) {
    return CImageList::FromHandle(Send<HIMAGELIST>(this, TB_SETHOTIMAGELIST, 0, ListParam(pImageList)));
}
CImageList* CToolBarCtrl::GetHotImageList() const {
    return CImageList::FromHandle(Send<HIMAGELIST>(this, TB_GETHOTIMAGELIST));
}
CImageList* CToolBarCtrl::SetDisabledImageList(CImageList* pImageList) {
    return CImageList::FromHandle(Send<HIMAGELIST>(this, TB_SETDISABLEDIMAGELIST, 0, ListParam(pImageList)));
}
int CToolBarCtrl::GetButtonInfo(int nID, TBBUTTONINFO* ptbbi) const {
    // The caller fills in the structure's size and mask first. The result is the button's index,
    // so 0 is a success and -1 the failure.
    return Send<int>(this, TB_GETBUTTONINFO, static_cast<WPARAM>(nID), Address(ptbbi));
}
BOOL CToolBarCtrl::SetButtonInfo(int nID, TBBUTTONINFO* ptbbi) {
    return Send<BOOL>(this, TB_SETBUTTONINFO, static_cast<WPARAM>(nID), Address(ptbbi));
}
// A negative result means that the point is not on a button.
int CToolBarCtrl::HitTest(LPPOINT ppt) const { return Send<int>(this, TB_HITTEST, 0, Address(ppt)); }
int CToolBarCtrl::GetHotItem() const { return Send<int>(this, TB_GETHOTITEM); }
// The result is the previous hot item; -1 stands for none, here and in GetHotItem.
int CToolBarCtrl::SetHotItem(int nHot) { return Send<int>(this, TB_SETHOTITEM, static_cast<WPARAM>(nHot)); }
void CToolBarCtrl::AutoSize() { Send(this, TB_AUTOSIZE); }
CToolTipCtrl* CToolBarCtrl::GetToolTips() const {
    return px::mfc::WindowObject<CToolTipCtrl>(Send<HWND>(this, TB_GETTOOLTIPS), RUNTIME_CLASS(CToolTipCtrl));
}

// ---- rebar --------------------------------------------------------------------------------------

BOOL CReBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(REBARCLASSNAME, L"", dwStyle, rect, pParentWnd, nID);
}
BOOL CReBarCtrl::InsertBand(UINT uIndex, REBARBANDINFO* prbbi) {
    // The structure is sent as it stands, so its size and mask have to be set by the caller, as
    // for reading and changing a band.
    return Send<BOOL>(this, RB_INSERTBAND, uIndex, Address(prbbi));
}
BOOL CReBarCtrl::DeleteBand(UINT uBand) { return Send<BOOL>(this, RB_DELETEBAND, uBand); }
UINT CReBarCtrl::GetBandCount() const { return Send<UINT>(this, RB_GETBANDCOUNT); }
BOOL CReBarCtrl::GetBandInfo(UINT uBand, REBARBANDINFO* prbbi) const {
    return Send<BOOL>(this, RB_GETBANDINFO, uBand, Address(prbbi));
}
BOOL CReBarCtrl::SetBandInfo(UINT uBand, REBARBANDINFO* prbbi) {
    return Send<BOOL>(this, RB_SETBANDINFO, uBand, Address(prbbi));
}
UINT CReBarCtrl::GetBarHeight() const { return Send<UINT>(this, RB_GETBARHEIGHT); }
UINT CReBarCtrl::GetRowCount() const { return Send<UINT>(this, RB_GETROWCOUNT); }
BOOL CReBarCtrl::GetRect(UINT uBand, LPRECT prc) const {
    return Send<BOOL>(this, RB_GETRECT, uBand, Address(prc));
}
// The other band methods take an index, which shifts when the user rearranges the bands. Keep the
// id and translate it just before use; -1 means there is no such band.
int CReBarCtrl::IDToIndex(UINT uBandID) const { return Send<int>(this, RB_IDTOINDEX, uBandID); }
BOOL CReBarCtrl::ShowBand(UINT uBand, BOOL fShow) { return Send<BOOL>(this, RB_SHOWBAND, uBand, fShow); }
