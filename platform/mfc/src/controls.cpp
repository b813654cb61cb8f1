// The control objects: each member is the control's message.
#include "afx_app.h"
#include "afx_controls.h"
#include "control_messages.h"
#include "thread_state.h"
#include "window_objects.h"
#include "winuser.h"

// Turns calls on static, button, edit, combo box, progress bar, header and list view objects into
// messages sent to the control behind m_hWnd, with the reply cast to the return type. Text, items
// and selection live in the control, so a window must be created or attached before the other
// calls mean anything. Image lists work differently: the object holds a handle, passes it to the
// ImageList_ functions and destroys it in its destructor. Bitmap buttons keep their own pictures,
// and a WM_DRAWITEM passed to OnChildNotify leads to DrawItem, which picks one and copies it to
// the screen.
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CBitmapButton, CButton)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CImageList, CObject)
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

using px::mfc::Address;
using px::mfc::Send;

// ---- static -------------------------------------------------------------------------------------

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(L"Static", lpszText, dwStyle, rect, pParentWnd, nID);
}
// The reply is the icon shown before, or zero if there was none. Nothing here destroys it, so the
// caller decides what becomes of it.
HICON CStatic::SetIcon(HICON hIcon) { return Send<HICON>(this, STM_SETICON, hIcon); }
HICON CStatic::GetIcon() const { return Send<HICON>(this, STM_GETICON); }
HBITMAP CStatic::SetBitmap(HBITMAP hBitmap) {
    // IMAGE_BITMAP tells the control how to read the handle in lParam. As with SetIcon, the
    // previous picture comes back and is not destroyed here.
    return Send<HBITMAP>(this, STM_SETIMAGE, IMAGE_BITMAP, hBitmap);
}
HBITMAP CStatic::GetBitmap() const { return Send<HBITMAP>(this, STM_GETIMAGE, IMAGE_BITMAP); }

// ---- buttons ------------------------------------------------------------------------------------

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(L"Button", lpszCaption, dwStyle, rect, pParentWnd, nID);
}
UINT CButton::GetState() const { return Send<UINT>(this, BM_GETSTATE); }
void CButton::SetState(BOOL bHighlight) { Send(this, BM_SETSTATE, bHighlight); }
int CButton::GetCheck() const { return Send<int>(this, BM_GETCHECK); }
void CButton::SetCheck(int nCheck) { Send(this, BM_SETCHECK, static_cast<WPARAM>(nCheck)); }
// The low 16 bits of a window style belong to the window class and hold the button kind. The mask
// drops the general bits such as WS_CHILD and WS_VISIBLE.
UINT CButton::GetButtonStyle() const { return GetStyle() & 0xFFFF; }
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) { Send(this, BM_SETSTYLE, nStyle, bRedraw); }
// A plain button draws nothing of its own here. CBitmapButton has a DrawItem that does the
// painting.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// Takes over owner drawing when the button is handed its parent's WM_DRAWITEM. Other messages go
// on to CWnd.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    // TRUE is the message's own answer for a handled WM_DRAWITEM. The return value below
    // separately reports that the notification was consumed. pResult may be null when the caller
    // has no use for the answer.
    if (pResult) *pResult = TRUE;
    return TRUE;
}

namespace {

// Fills one picture slot. A null name counts as success for an optional picture and as failure for
// a required one.
BOOL LoadInto(CBitmap& bitmap, LPCTSTR name, bool required) {
    // The old bitmap goes before the new one is looked up, so a failed or omitted load leaves the
    // slot empty instead of keeping a stale picture.
    bitmap.DeleteObject();
    if (!name) return !required;
    const HBITMAP loaded = ::LoadBitmap(AfxGetResourceHandle(), name);
    return loaded ? bitmap.Attach(loaded) : FALSE;
}

// Id 0 stands for "no picture" and becomes a null name, which LoadInto then treats as omitted.
// Other ids are packed into the name pointer by MAKEINTRESOURCE.
LPCTSTR Named(UINT id) { return id ? MAKEINTRESOURCE(id) : nullptr; }

}  // namespace

// The id form only translates its arguments; the name form below does the loading, so both follow
// the same rules for omitted pictures.
BOOL CBitmapButton::LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel,
                                UINT nIDBitmapResourceFocus, UINT nIDBitmapResourceDisabled) {
    return LoadBitmaps(Named(nIDBitmapResource), Named(nIDBitmapResourceSel), Named(nIDBitmapResourceFocus),
                       Named(nIDBitmapResourceDisabled));
}

BOOL CBitmapButton::LoadBitmaps(LPCTSTR lpszBitmapResource, LPCTSTR lpszBitmapResourceSel,
                                LPCTSTR lpszBitmapResourceFocus, LPCTSTR lpszBitmapResourceDisabled) {
    // Every named bitmap is tried, so one missing picture does not hide the others' errors.
    BOOL ok = LoadInto(m_bitmap, lpszBitmapResource, true);
    // LoadInto must stand to the left of &&. With ok first, an earlier failure would short-circuit
    // the expression and this picture would not be loaded or its old one released.
    ok = LoadInto(m_bitmapSel, lpszBitmapResourceSel, false) && ok;
    ok = LoadInto(m_bitmapFocus, lpszBitmapResourceFocus, false) && ok;
    ok = LoadInto(m_bitmapDisabled, lpszBitmapResourceDisabled, false) && ok;
    return ok;
}

// Resizes the window to the normal picture, whatever size the other three have. Without a loaded
// normal picture the window keeps its size.
void CBitmapButton::SizeToContent() {
    BITMAP bm;
    if (!m_bitmap.m_hObject || !m_bitmap.GetBitmap(&bm)) return;
    // SWP_NOMOVE makes the two zeros irrelevant, and SWP_NOZORDER does the same for the null
    // window, so only width and height change.
    SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Chooses a picture by state in the order selected, focused, disabled, normal. A state without a
// loaded picture falls through to the next test: a pressed button that has focus, with only the
// normal and focus pictures loaded, shows the focus picture.
void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    const UINT state = lpDrawItemStruct->itemState;
    CBitmap* bitmap = &m_bitmap;
    if ((state & ODS_SELECTED) && m_bitmapSel.m_hObject)
        bitmap = &m_bitmapSel;
    else if ((state & ODS_FOCUS) && m_bitmapFocus.m_hObject)
        bitmap = &m_bitmapFocus;
    else if ((state & ODS_DISABLED) && m_bitmapDisabled.m_hObject)
        bitmap = &m_bitmapDisabled;
    // With neither a picture for the state nor a normal one, the button area is left as it was.
    if (!bitmap->m_hObject) return;
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    CDC memory;
    memory.CreateCompatibleDC(dc);
    // The bitmap that came with the memory DC is kept so that it can be put back after the copy.
    CBitmap* previous = memory.SelectObject(bitmap);
    const CRect rect(lpDrawItemStruct->rcItem);
    // The copy is not scaled. The item rectangle sets the size and the picture is read from its
    // top-left corner, so a button smaller than the picture shows just that corner. SizeToContent
    // makes the two match.
    dc->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memory, 0, 0, SRCCOPY);
    // Our bitmap must leave the memory DC before that DC is destroyed at the end of the function.
    // While selected there, it could not be selected into another DC or reliably deleted.
    memory.SelectObject(previous);
}

// ---- edit ---------------------------------------------------------------------------------------

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(L"Edit", nullptr, dwStyle, rect, pParentWnd, nID);
}
// The limit applies to what the user enters later. Text already in the control is not shortened.
void CEdit::LimitText(int nChars) { Send(this, EM_LIMITTEXT, static_cast<WPARAM>(nChars)); }
void CEdit::SetLimitText(UINT nMax) { Send(this, EM_SETLIMITTEXT, nMax); }
UINT CEdit::GetLimitText() const { return Send<UINT>(this, EM_GETLIMITTEXT); }
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL) {
    // Casting a negative start to WPARAM keeps its sign bits, so the control still sees -1.
    // SetSel(0, -1) selects the whole text, and a start of -1 removes the selection.
    Send(this, EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
}
void CEdit::SetSel(DWORD dwSelection, BOOL bNoScroll) {
    // The halves go through SHORT so that 0xFFFF becomes -1 again. For example 0xFFFF0000 splits
    // into start 0 and end -1, which selects everything; without the casts the end would be 65535.
    SetSel(static_cast<SHORT>(LOWORD(dwSelection)), static_cast<SHORT>(HIWORD(dwSelection)), bNoScroll);
}
void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
    // EM_GETSEL writes two 32-bit values through the pointers, so this form also works for
    // positions that do not fit in 16 bits.
    DWORD start = 0, end = 0;
    Send(this, EM_GETSEL, reinterpret_cast<WPARAM>(&start), Address(&end));
    nStartChar = static_cast<int>(start);
    nEndChar = static_cast<int>(end);
}
// Start and end come packed as the low and high word of one value. For text longer than 65535
// characters, use the form with two references.
DWORD CEdit::GetSel() const { return Send<DWORD>(this, EM_GETSEL); }
void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo) {
    // With nothing selected, the text is inserted at the caret. bCanUndo decides whether the user
    // can undo the replacement.
    Send(this, EM_REPLACESEL, bCanUndo, Address(lpszNewText));
}
BOOL CEdit::SetReadOnly(BOOL bReadOnly) { return Send<BOOL>(this, EM_SETREADONLY, bReadOnly); }
int CEdit::GetLineCount() const { return Send<int>(this, EM_GETLINECOUNT); }
// A character of zero turns masking off and shows the text as typed.
void CEdit::SetPasswordChar(TCHAR ch) { Send(this, EM_SETPASSWORDCHAR, static_cast<WPARAM>(ch)); }

// ---- combo box ----------------------------------------------------------------------------------

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(L"ComboBox", nullptr, dwStyle, rect, pParentWnd, nID);
}
int CComboBox::GetCount() const { return Send<int>(this, CB_GETCOUNT); }
// The result is CB_ERR, which is -1, when no entry is selected. Check for it before using the
// result as an index.
int CComboBox::GetCurSel() const { return Send<int>(this, CB_GETCURSEL); }
// An index of -1 clears the selection. The control answers CB_ERR in that case too, so that reply
// alone does not prove a failure.
int CComboBox::SetCurSel(int nSelect) { return Send<int>(this, CB_SETCURSEL, static_cast<WPARAM>(nSelect)); }
// Returns the new entry's index, which in a sorted combo box need not be the last one. Use it for
// a following SetItemData.
int CComboBox::AddString(LPCTSTR lpszString) { return Send<int>(this, CB_ADDSTRING, 0, Address(lpszString)); }
int CComboBox::InsertString(int nIndex, LPCTSTR lpszString) {
    // Index -1 appends to the end. Unlike AddString, this message does not sort, even in a sorted
    // combo box.
    return Send<int>(this, CB_INSERTSTRING, static_cast<WPARAM>(nIndex), Address(lpszString));
}
// The reply is the number of entries left, not the index removed. Entries behind the deleted one
// move down by one.
int CComboBox::DeleteString(UINT nIndex) { return Send<int>(this, CB_DELETESTRING, nIndex); }
void CComboBox::ResetContent() { Send(this, CB_RESETCONTENT); }
// The message carries no buffer size, so lpszText must have room for GetLBTextLen(nIndex)
// characters plus the terminator.
int CComboBox::GetLBText(int nIndex, LPTSTR lpszText) const {
    return Send<int>(this, CB_GETLBTEXT, static_cast<WPARAM>(nIndex), Address(lpszText));
}
// Asks for the length first, then copies into a buffer of exactly that size. A bad index gives an
// empty string.
void CComboBox::GetLBText(int nIndex, CString& rString) const {
    const int length = GetLBTextLen(nIndex);
    if (length < 0) {
        rString.Empty();
        return;
    }
    // The reported length excludes the terminator that the control writes, hence one extra
    // element: a 5-character entry needs 6.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetLBText(nIndex, text.data());
    // The copy can fail even after the length was read, and a negative count must not reach the
    // string constructor as a length.
    rString = CString(text.c_str(), copied < 0 ? 0 : copied);
}
int CComboBox::GetLBTextLen(int nIndex) const {
    return Send<int>(this, CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex));
}
int CComboBox::FindString(int nStartAfter, LPCTSTR lpszString) const {
    // Matches entries that begin with the text, without regard to case. The search starts after
    // nStartAfter and wraps around; -1 starts at the top.
    return Send<int>(this, CB_FINDSTRING, static_cast<WPARAM>(nStartAfter), Address(lpszString));
}
int CComboBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
    // Works like FindString, but the whole entry has to match, so "Red" does not find "Reddish".
    return Send<int>(this, CB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), Address(lpszFind));
}
int CComboBox::SelectString(int nStartAfter, LPCTSTR lpszString) {
    // Uses the prefix search of FindString and also selects the match. If nothing matches, the
    // selection stays as it was.
    return Send<int>(this, CB_SELECTSTRING, static_cast<WPARAM>(nStartAfter), Address(lpszString));
}
DWORD_PTR CComboBox::GetItemData(int nIndex) const {
    // A failure is reported as CB_ERR, which looks the same as a stored value of -1.
    return Send<DWORD_PTR>(this, CB_GETITEMDATA, static_cast<WPARAM>(nIndex));
}
int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return Send<int>(this, CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData));
}
BOOL CComboBox::GetDroppedState() const { return Send<BOOL>(this, CB_GETDROPPEDSTATE); }
void CComboBox::ShowDropDown(BOOL bShowIt) { Send(this, CB_SHOWDROPDOWN, bShowIt); }

// ---- progress bar -------------------------------------------------------------------------------

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(PROGRESS_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}
void CProgressCtrl::SetRange(short nLower, short nUpper) {
    // Both limits share one LPARAM, so they are cut to 16 bits first. A range of -10 to 100 is
    // sent as 0xFFF6 in the low word and 0x0064 in the high word. Wider limits need SetRange32.
    Send(this, PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(nLower), static_cast<WORD>(nUpper)));
}
void CProgressCtrl::SetRange32(int nLower, int nUpper) {
    Send(this, PBM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper);
}
void CProgressCtrl::GetRange(int& nLower, int& nUpper) const {
    PBRANGE range;
    // The control fills in both limits through the pointer. wParam only chooses which one is also
    // returned, and that reply is ignored here.
    Send(this, PBM_GETRANGE, FALSE, Address(&range));
    nLower = range.iLow;
    nUpper = range.iHigh;
}
// Returns the position before the change, as OffsetPos and StepIt do. Use GetPos for the current
// one.
int CProgressCtrl::SetPos(int nPos) { return Send<int>(this, PBM_SETPOS, static_cast<WPARAM>(nPos)); }
int CProgressCtrl::GetPos() const { return Send<int>(this, PBM_GETPOS); }
int CProgressCtrl::OffsetPos(int nPos) { return Send<int>(this, PBM_DELTAPOS, static_cast<WPARAM>(nPos)); }
int CProgressCtrl::SetStep(int nStep) { return Send<int>(this, PBM_SETSTEP, static_cast<WPARAM>(nStep)); }
// Moves on by the amount given to SetStep. Passing the end of the range wraps round to its start.
int CProgressCtrl::StepIt() { return Send<int>(this, PBM_STEPIT); }

// ---- image lists --------------------------------------------------------------------------------

CImageList::~CImageList() { DeleteImageList(); }

CImageList* CImageList::FromHandle(HIMAGELIST hImageList) {
    // Wraps a handle obtained elsewhere, such as the list a list view reports. The member pointer
    // tells the template which field holds the handle.
    return px::mfc::Temporary<CImageList, &CImageList::m_hImageList>(hImageList);
}

BOOL CImageList::Attach(HIMAGELIST hImageList) {
    // A second handle is refused while one is held. Overwriting it would lose the old list with
    // nobody left to destroy it.
    if (!hImageList || m_hImageList) return FALSE;
    m_hImageList = hImageList;
    return TRUE;
}

// Gives up ownership: afterwards the destructor finds no handle, and the caller must destroy the
// returned list.
HIMAGELIST CImageList::Detach() {
    const HIMAGELIST list = m_hImageList;
    m_hImageList = 0;
    return list;
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
    const HIMAGELIST list = ::ImageList_Create(cx, cy, nFlags, nInitial, nGrow);
    return list ? Attach(list) : FALSE;
}

// Builds a list from a bitmap resource that holds its images side by side, each cx wide and as
// high as the bitmap. CLR_NONE means no mask; with another colour, pixels of that colour become
// transparent.
BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
    CBitmap bitmap;
    BITMAP bm;
    // A cx of zero must be turned away first, as it is the divisor for the image count below.
    if (cx <= 0 || !bitmap.Attach(::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(nBitmapID))) ||
        !bitmap.GetBitmap(&bm))
        return FALSE;
    const bool masked = crMask != CLR_NONE;
    // The initial size comes from the strip: a bitmap 64 pixels wide with cx 16 gives room for 4
    // images.
    if (!Create(cx, bm.bmHeight, ILC_COLOR32 | (masked ? ILC_MASK : 0), bm.bmWidth / cx, nGrow)) return FALSE;
    // Both forms of Add return the index of the first new image, or -1 on failure. The list copies
    // the pixels, so the local bitmap may be destroyed on return.
    if ((masked ? Add(&bitmap, crMask) : Add(&bitmap, static_cast<CBitmap*>(nullptr))) < 0) {
        // Removes the empty list so that a failed call leaves the object without a handle and
        // ready for another Create.
        DeleteImageList();
        return FALSE;
    }
    return TRUE;
}

BOOL CImageList::DeleteImageList() {
    if (!m_hImageList) return FALSE;
    // Detach clears the member before the list is destroyed, so a later call or the destructor
    // cannot destroy it twice.
    return ::ImageList_Destroy(Detach());
}

int CImageList::GetImageCount() const { return ::ImageList_GetImageCount(m_hImageList); }
int CImageList::Add(HICON hIcon) { return ::ImageList_AddIcon(m_hImageList, hIcon); }
int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask) {
    // A missing image bitmap gives -1, the same result as a failed add. The mask is optional and
    // is passed as zero when absent.
    return pbmImage ? ::ImageList_Add(m_hImageList, *pbmImage, pbmMask ? static_cast<HBITMAP>(*pbmMask) : 0)
                    : -1;
}
int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
    return pbmImage ? ::ImageList_AddMasked(m_hImageList, *pbmImage, crMask) : -1;
}
BOOL CImageList::Remove(int nImage) { return ::ImageList_Remove(m_hImageList, nImage); }
COLORREF CImageList::SetBkColor(COLORREF cr) { return ::ImageList_SetBkColor(m_hImageList, cr); }
COLORREF CImageList::GetBkColor() const { return ::ImageList_GetBkColor(m_hImageList); }
// Starts a drag with one image of this list; ptHotSpot is the cursor's place inside that image.
// DragEnter then shows it, DragMove follows the mouse, and DragLeave and EndDrag finish.
BOOL CImageList::BeginDrag(int nImage, CPoint ptHotSpot) {
    return ::ImageList_BeginDrag(m_hImageList, nImage, ptHotSpot.x, ptHotSpot.y);
}
BOOL CImageList::DragEnter(CWnd* pWndLock, CPoint point) {
    // Without a window, handle zero is passed and the point counts from the corner of the screen.
    // With one, it counts from the corner of the whole window, not its client area.
    return ::ImageList_DragEnter(pWndLock ? pWndLock->m_hWnd : HWND{0}, point.x, point.y);
}
// No list handle is needed, because the image being dragged is state kept by the common controls
// library since BeginDrag.
BOOL CImageList::DragMove(CPoint pt) { return ::ImageList_DragMove(pt.x, pt.y); }
BOOL CImageList::DragLeave(CWnd* pWndLock) {
    // Pass the same window as to DragEnter, since this call unlocks its updates.
    return ::ImageList_DragLeave(pWndLock ? pWndLock->m_hWnd : HWND{0});
}
BOOL CImageList::DragShowNolock(BOOL bShow) { return ::ImageList_DragShowNolock(bShow); }
void CImageList::EndDrag() { ::ImageList_EndDrag(); }

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
    return pDC && ::ImageList_Draw(m_hImageList, nImage, pDC->m_hDC, pt.x, pt.y, nStyle);
}

// ---- header -------------------------------------------------------------------------------------

int CHeaderCtrl::GetItemCount() const { return Send<int>(this, HDM_GETITEMCOUNT); }
BOOL CHeaderCtrl::GetItem(int nPos, HDITEM* pHeaderItem) const {
    // The caller sets the mask in the structure beforehand; it decides which fields the header
    // fills in.
    return Send<BOOL>(this, HDM_GETITEM, static_cast<WPARAM>(nPos), Address(pHeaderItem));
}
BOOL CHeaderCtrl::SetItem(int nPos, HDITEM* pHeaderItem) {
    return Send<BOOL>(this, HDM_SETITEM, static_cast<WPARAM>(nPos), Address(pHeaderItem));
}

// ---- list view ----------------------------------------------------------------------------------

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_LISTVIEW, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn) {
    return Send<int>(this, LVM_INSERTCOLUMN, static_cast<WPARAM>(nCol), Address(pColumn));
}

// Builds the column description from separate values. -1 for width or subitem means "not given",
// and the matching mask bit is then left out so the control ignores that field. With a width of 80
// and subitem -1, the mask holds format, text and width.
int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem) {
    LVCOLUMN column;
    column.mask = LVCF_FMT | LVCF_TEXT;
    column.fmt = nFormat;
    // The structure's text pointer is not const because the same type is used for reading.
    // Inserting only reads the text.
    column.pszText = const_cast<LPTSTR>(lpszColumnHeading);
    if (nWidth != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &column);
}

BOOL CListCtrl::SetColumn(int nCol, const LVCOLUMN* pColumn) {
    return Send<BOOL>(this, LVM_SETCOLUMN, static_cast<WPARAM>(nCol), Address(pColumn));
}
BOOL CListCtrl::GetColumn(int nCol, LVCOLUMN* pColumn) const {
    return Send<BOOL>(this, LVM_GETCOLUMN, static_cast<WPARAM>(nCol), Address(pColumn));
}
BOOL CListCtrl::DeleteColumn(int nCol) {
    return Send<BOOL>(this, LVM_DELETECOLUMN, static_cast<WPARAM>(nCol));
}
int CListCtrl::GetColumnWidth(int nCol) const {
    return Send<int>(this, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(nCol));
}
BOOL CListCtrl::SetColumnWidth(int nCol, int cx) {
    return Send<BOOL>(this, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nCol), cx);
}

int CListCtrl::InsertItem(const LVITEM* pItem) { return Send<int>(this, LVM_INSERTITEM, 0, Address(pItem)); }

// Returns the index where the item landed, which can differ from nItem in a sorted list. Use the
// returned index for later calls on the new item.
int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem) {
    LVITEM item;
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    item.pszText = const_cast<LPTSTR>(lpszItem);
    return InsertItem(&item);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage) {
    LVITEM item;
    // The image bit makes the control read iImage; without it the index would be ignored.
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = nItem;
    item.pszText = const_cast<LPTSTR>(lpszItem);
    item.iImage = nImage;
    return InsertItem(&item);
}

BOOL CListCtrl::GetItem(LVITEM* pItem) const { return Send<BOOL>(this, LVM_GETITEM, 0, Address(pItem)); }
BOOL CListCtrl::SetItem(const LVITEM* pItem) { return Send<BOOL>(this, LVM_SETITEM, 0, Address(pItem)); }

// Subitem 0 is the item's own label, and higher numbers are the further columns. The item index
// travels in wParam, so iItem is not set.
BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText) {
    LVITEM item;
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPTSTR>(lpszText);
    return Send<BOOL>(this, LVM_SETITEMTEXT, static_cast<WPARAM>(nItem), Address(&item));
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const {
    LVITEM item;
    item.iSubItem = nSubItem;
    item.pszText = lpszText;
    // The limit counts the terminator: with nLen 10, up to 9 characters arrive.
    item.cchTextMax = nLen;
    return Send<int>(this, LVM_GETITEMTEXT, static_cast<WPARAM>(nItem), Address(&item));
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
    // Grown until the text fits with room to spare: the copy is cut to the buffer.
    for (int size = 256;; size *= 2) {
        std::wstring buffer(static_cast<size_t>(size), L'\0');
        const int copied = GetItemText(nItem, nSubItem, buffer.data(), size);
        // A result of size - 1 may mean that the text was cut. With 256 elements, up to 254
        // characters are accepted at once, while 255 causes another try with 512. A negative count
        // becomes an empty string.
        if (copied < size - 1) return CString(buffer.c_str(), copied < 0 ? 0 : copied);
    }
}

// The stored value is also what SortItems hands to its compare function for this item.
BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
    LVITEM item;
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    item.lParam = static_cast<LPARAM>(dwData);
    return SetItem(&item);
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const {
    LVITEM item;
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    // Zero is returned both for a failed read and for a stored zero.
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

// Bits outside nMask keep their value. To clear a state, name it in nMask and leave it out of
// nState. Index -1 applies the change to the whole list.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
    LVITEM item;
    item.state = nState;
    item.stateMask = nMask;
    return SetItemState(nItem, &item);
}

BOOL CListCtrl::SetItemState(int nItem, LVITEM* pItem) {
    return Send<BOOL>(this, LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), Address(pItem));
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const {
    return Send<UINT>(this, LVM_GETITEMSTATE, static_cast<WPARAM>(nItem), nMask);
}

BOOL CListCtrl::DeleteItem(int nItem) { return Send<BOOL>(this, LVM_DELETEITEM, static_cast<WPARAM>(nItem)); }
BOOL CListCtrl::DeleteAllItems() { return Send<BOOL>(this, LVM_DELETEALLITEMS); }
int CListCtrl::GetItemCount() const { return Send<int>(this, LVM_GETITEMCOUNT); }
int CListCtrl::GetSelectedCount() const { return Send<int>(this, LVM_GETSELECTEDCOUNT); }
// Searches after nItem and does not test nItem itself, so -1 starts with the first item. The
// result is -1 when nothing matches.
int CListCtrl::GetNextItem(int nItem, int nFlags) const {
    return Send<int>(this, LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), nFlags);
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const {
    // The message takes its selector through the left field, which the control then overwrites
    // with the result. lpRect is therefore read as well as written and must not be null.
    lpRect->left = static_cast<LONG>(nCode);
    return Send<BOOL>(this, LVM_GETITEMRECT, static_cast<WPARAM>(nItem), Address(lpRect));
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK) {
    return Send<BOOL>(this, LVM_ENSUREVISIBLE, static_cast<WPARAM>(nItem), bPartialOK);
}
int CListCtrl::GetTopIndex() const { return Send<int>(this, LVM_GETTOPINDEX); }
int CListCtrl::GetCountPerPage() const { return Send<int>(this, LVM_GETCOUNTPERPAGE); }

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle) {
    // A mask of zero in wParam makes the call replace the full set of extended styles. To add one,
    // combine it with GetExtendedStyle first. The previous set is returned.
    return Send<DWORD>(this, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, dwNewStyle);
}
DWORD CListCtrl::GetExtendedStyle() const { return Send<DWORD>(this, LVM_GETEXTENDEDLISTVIEWSTYLE); }

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
    // The control receives the bare handle, and a null object takes the current list away. The
    // result wraps the list that was set before.
    return CImageList::FromHandle(
        Send<HIMAGELIST>(this, LVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType),
                         pImageList ? static_cast<LPARAM>(pImageList->m_hImageList) : 0));
}

CImageList* CListCtrl::GetImageList(int nImageList) const {
    return CImageList::FromHandle(Send<HIMAGELIST>(this, LVM_GETIMAGELIST, static_cast<WPARAM>(nImageList)));
}

// The check mark is kept as a state image index in bits 12 to 15: 1 is unchecked and 2 is checked.
// A state of 0x2000 shifted by 12 gives 2, hence TRUE; an item without a check box has 0 there.
BOOL CListCtrl::GetCheck(int nItem) const { return (GetItemState(nItem, LVIS_STATEIMAGEMASK) >> 12) == 2; }

BOOL CListCtrl::SetCheck(int nItem, BOOL fCheck) {
    // Writes the index that GetCheck reads: 0x2000 for checked and 0x1000 for unchecked. The mask
    // leaves selection and focus untouched.
    return SetItemState(nItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), LVIS_STATEIMAGEMASK);
}

namespace {

// Stores an item index in a POSITION as index plus one, because null has to mean "no more items".
// Item 0 becomes 1, and a search result of -1 becomes null.
POSITION PositionOf(int item) {
    return item < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(item) + 1);
}

}  // namespace

POSITION CListCtrl::GetFirstSelectedItemPosition() const {
    return PositionOf(GetNextItem(-1, LVNI_SELECTED));
}

// Returns the item that pos stands for and moves pos to the next selected one. A pos of 6 gives
// item 5. Begin with GetFirstSelectedItemPosition and stop once pos is null; a null pos would
// return -1 and restart the search at the top.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
    const int item = static_cast<int>(reinterpret_cast<uintptr_t>(pos)) - 1;
    // The next item is looked up before the caller handles this one, and pos holds a plain index.
    // Deleting the returned item shifts later items down, so pos would then point one too far.
    pos = PositionOf(GetNextItem(item, LVNI_SELECTED));
    return item;
}

int CListCtrl::HitTest(LVHITTESTINFO* pHitTestInfo) const {
    return Send<int>(this, LVM_HITTEST, 0, Address(pHitTestInfo));
}

// Returns the item under a point in client coordinates, or -1. The flags say which part was hit
// and are skipped when pFlags is null.
int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const {
    LVHITTESTINFO info;
    info.pt = pt;
    const int item = HitTest(&info);
    if (pFlags) *pFlags = info.flags;
    return item;
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) {
    // dwData goes to the compare function unchanged as its third argument. The first two are the
    // values set by SetItemData, not item indexes.
    return Send<BOOL>(this, LVM_SORTITEMS, dwData, reinterpret_cast<LPARAM>(pfnCompare));
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
    // The list view creates the header window itself, so the object is found or made from its
    // handle, with CHeaderCtrl as the wanted class.
    return px::mfc::WindowObject<CHeaderCtrl>(Send<HWND>(this, LVM_GETHEADER), RUNTIME_CLASS(CHeaderCtrl));
}
