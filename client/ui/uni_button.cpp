/*
 * A button drawn from one bitmap per state, with its window cut to the outline of the normal
 * bitmap. SetBitmaps takes over the handles and builds the region, which HitRegion later uses to
 * decide whether the cursor is on the button. Hover works by holding the mouse capture while the
 * cursor is over the shape, so that the move that leaves it still arrives here. The mouse handlers
 * share m_bPressed, m_bCapture and m_bHover, and DrawItem picks the bitmap from the hover flag and
 * the item state.
 */
#include "uni_button.h"

#include <algorithm>

namespace {

// Compared exactly, so an almost white pixel belongs to the shape.
constexpr COLORREF kBackground = RGB(255, 255, 255);

// Adds the rectangle to the region of what leaves the shape.
void Remove(HRGN removed, int left, int top, int right, int bottom) {
    // The scans below call this with empty strips too, for example when a column's first pixel is
    // not white.
    if (left >= right || top >= bottom) return;
    const HRGN piece = ::CreateRectRgn(left, top, right, bottom);
    ::CombineRgn(removed, removed, piece, RGN_OR);
    ::DeleteObject(piece);
}

}  // namespace

BEGIN_MESSAGE_MAP(CUniButton, CButton)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

BOOL CUniButton::SetBitmaps(HBITMAP hNormal, HBITMAP hPressed, HBITMAP hHover, HBITMAP hDisabled,
                            int /*nSpare*/, int nRegionMode) {
    std::vector<std::unique_ptr<CBitmap>> bitmaps;
    // A handle given for several states gets one shared object, so it is freed once. A null handle
    // gives a null pointer, for which DrawItem falls back to the normal bitmap.
    const auto wrap = [&bitmaps](HBITMAP handle) -> CBitmap* {
        if (!handle) return nullptr;
        for (const auto& bitmap : bitmaps)
            if (bitmap->GetSafeHandle() == handle) return bitmap.get();
        bitmaps.push_back(std::make_unique<CBitmap>());
        bitmaps.back()->Attach(handle);
        return bitmaps.back().get();
    };
    m_pbmNormal = wrap(hNormal);
    m_pbmPressed = wrap(hPressed);
    m_pbmHover = wrap(hHover);
    m_pbmDisabled = wrap(hDisabled);
    m_pbmShape = m_pbmNormal;
    // A handle passed again stays with its new object rather than being freed with the old.
    for (auto& old : bitmaps_)
        if (std::any_of(bitmaps.begin(), bitmaps.end(),
                        [&old](const auto& b) { return b->GetSafeHandle() == old->GetSafeHandle(); }))
            old->Detach();
    // Frees the old bitmaps that were not passed again. The state pointers set above stay valid,
    // because moving the vector does not move the objects it points to.
    bitmaps_ = std::move(bitmaps);

    BITMAP info{};
    m_sizeBitmap =
        m_pbmNormal && m_pbmNormal->GetBitmap(&info) ? CSize(info.bmWidth, info.bmHeight) : CSize(0, 0);
    // The window takes ownership of the region, so it is not deleted here; null restores the full
    // rectangle. Without a window no shape is set, so the call has to come after creation for the
    // outline to apply.
    if (m_hWnd) SetWindowRgn(m_pbmNormal ? CreateShapeRegion(hNormal, nRegionMode) : 0, TRUE);
    return TRUE;
}

// The caller owns the returned region. A null or unreadable bitmap gives an empty one.
HRGN CUniButton::CreateShapeRegion(HBITMAP hBitmap, int nRegionMode) {
    BITMAP info{};
    if (!hBitmap || !::GetObject(hBitmap, sizeof info, &info)) return ::CreateRectRgn(0, 0, 0, 0);
    const int width = info.bmWidth, height = info.bmHeight;
    const HRGN shape = ::CreateRectRgn(0, 0, width, height);
    const HRGN removed = ::CreateRectRgn(0, 0, 0, 0);
    const HDC screen = ::GetDC(0);
    const HDC dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(0, screen);
    const HGDIOBJ previous = ::SelectObject(dc, hBitmap);
    const auto white = [dc](int x, int y) { return ::GetPixel(dc, x, y) == kBackground; };
    switch (nRegionMode) {
        case kColumns:
            // White is cut from the top and bottom edges inwards until the first other pixel;
            // white enclosed further in stays. In an all white column of height 10 the upper scan
            // stops at 6 and so does the lower one, so the two strips remove the whole column.
            for (int x = 0; x < width; ++x) {
                int top = 0;
                while (top <= height / 2 && white(x, top)) ++top;
                int bottom = height;
                while (bottom - 1 > height / 2 && white(x, bottom - 1)) --bottom;
                Remove(removed, x, 0, x + 1, top);
                Remove(removed, x, bottom, x + 1, height);
            }
            break;
        case kRows:
            // The same by rows, from the left and right edges towards the middle.
            for (int y = 0; y < height; ++y) {
                int left = 0;
                while (left <= width / 2 && white(left, y)) ++left;
                int right = width;
                while (right - 1 > width / 2 && white(right - 1, y)) --right;
                Remove(removed, 0, y, left, y + 1);
                Remove(removed, right, y, width, y + 1);
            }
            break;
        case kAllWhite:
            // Removes white wherever it lies, holes included, one run at a time: with white at 2
            // and 3, the strip from 2 to 4 goes and the scan continues at 4.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width;) {
                    int end = x;
                    while (end < width && white(end, y)) ++end;
                    Remove(removed, x, y, end, y + 1);
                    // On a pixel that is not white, end equals x; the x + 1 keeps the loop moving.
                    x = std::max(end, x + 1);
                }
            break;
        default: break;
    }
    ::SelectObject(dc, previous);
    ::DeleteDC(dc);
    ::CombineRgn(shape, shape, removed, RGN_DIFF);
    ::DeleteObject(removed);
    return shape;
}

void CUniButton::PreSubclassWindow() {
    // Owner drawing is what brings the paint requests to DrawItem.
    ModifyStyle(0, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
}

int CUniButton::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CButton::OnCreate(lpCreateStruct) == -1) return -1;
    SetWindowRgn(0, FALSE);
    return 0;
}

// Reports the background as erased, so nothing flashes between two bitmaps.
BOOL CUniButton::OnEraseBkgnd(CDC* /*pDC*/) { return TRUE; }

void CUniButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    const UINT state = lpDrawItemStruct->itemState;
    // Disabled wins over pressed, and pressed over hover.
    CBitmap* chosen = (state & ODS_DISABLED)   ? m_pbmDisabled
                      : (state & ODS_SELECTED) ? m_pbmPressed
                      : m_bHover               ? m_pbmHover
                                               : m_pbmNormal;
    // A state without a bitmap of its own shows the normal one.
    if (!chosen) chosen = m_pbmNormal;
    if (!chosen) return;
    BITMAP info{};
    chosen->GetBitmap(&info);
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    const CRect& item = lpDrawItemStruct->rcItem;
    CDC memory;
    memory.CreateCompatibleDC(dc);
    const HGDIOBJ previous = memory.SelectObject(chosen->GetSafeHandle());
    // Copied without stretching: a bitmap 80 wide in an item 100 wide leaves the last 20 pixels
    // untouched.
    dc->BitBlt(item.left, item.top, std::min<int>(item.Width(), info.bmWidth),
               std::min<int>(item.Height(), info.bmHeight), &memory, 0, 0, SRCCOPY);
    // A bitmap can be selected into just one memory DC at a time, so it is let go for the next
    // paint.
    memory.SelectObject(previous);
}

void CUniButton::Notify(UINT message) {
    if (!m_bNotify) return;
    if (CWnd* parent = GetParent()) parent->SendMessage(message, static_cast<WPARAM>(GetDlgCtrlID()), 0);
}

void CUniButton::OnLButtonDown(UINT nFlags, CPoint point) {
    m_bPressed = TRUE;
    // Hovering usually holds the capture already.
    if (!m_bCapture) {
        SetCapture();
        m_bCapture = TRUE;
    }
    Notify(WM_UNIBUTTON_DOWN);
    CButton::OnLButtonDown(nFlags, point);
}

void CUniButton::OnLButtonUp(UINT nFlags, CPoint point) {
    // Runs while m_bPressed is still set, so if the base class gives up the capture here,
    // OnCaptureChanged leaves the hover state alone.
    CButton::OnLButtonUp(nFlags, point);
    m_bPressed = FALSE;
    if (GetCapture() == this) ::ReleaseCapture();
    // Cleared so that UpdateHover takes the capture again if the cursor is still over the shape.
    m_bCapture = FALSE;
    Notify(WM_UNIBUTTON_UP);
    UpdateHover(point);
}

void CUniButton::OnMouseMove(UINT nFlags, CPoint point) {
    // Hover is frozen during a press; the release brings it up to date.
    if (!m_bPressed) UpdateHover(point);
    CButton::OnMouseMove(nFlags, point);
}

void CUniButton::OnCaptureChanged(CWnd* pWnd) {
    // Another window took the mouse: this one no longer hears the cursor leave.
    if (pWnd != this) {
        m_bCapture = FALSE;
        if (m_bHover && !m_bPressed) {
            m_bHover = FALSE;
            RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        }
    }
    CButton::OnCaptureChanged(pWnd);
}

BOOL CUniButton::HitRegion(CPoint point) const {
    CRgn region;
    region.CreateRectRgn(0, 0, 0, 0);
    // ERROR means that no region is set, and then the whole client area counts. An empty region is
    // hit nowhere.
    if (::GetWindowRgn(m_hWnd, region) == ERROR) {
        CRect client;
        GetClientRect(&client);
        return client.PtInRect(point);
    }
    CRect box;
    region.GetRgnBox(&box);
    return box.PtInRect(point) && region.PtInRegion(point);
}

void CUniButton::UpdateHover(CPoint point) {
    if (HitRegion(point)) {
        if (!m_bCapture) {
            SetCapture();
            m_bCapture = TRUE;
        }
        if (m_bHover) return;
        m_bHover = TRUE;
    } else {
        // Releasing calls OnCaptureChanged at once, which clears m_bHover and redraws, so the
        // check below then returns without a second redraw.
        if (m_bCapture && GetCapture() == this) ::ReleaseCapture();
        m_bCapture = FALSE;
        if (!m_bHover) return;
        m_bHover = FALSE;
    }
    // Reached when the hover state changed here, and painted immediately rather than with the next
    // WM_PAINT.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}
