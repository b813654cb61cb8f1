/*
 * Turns mouse and scroll bar input into a highlight (hot_) and a first visible row (top_), and
 * paints the rows from there. Items, row height and colours are read from the combo box when
 * needed, so the list keeps no copy that could fall out of step. SetHot and ScrollBy move the
 * view, and both refresh the scroll bar and repaint. Picking and closing are handed to the combo
 * box.
 */
#include "combo_list.h"

#include <algorithm>

#include "combo_box.h"
#include "control_drawing.h"

namespace px::win::controls {

namespace {
constexpr int kTextPadding = 2;  // item text from the list's left edge
}

bool ComboList::OnCreate(const CREATESTRUCT& cs) {
    combo_ = static_cast<ComboBox*>(cs.lpCreateParams);
    // A null combo box fails the creation, so the mouse and paint handlers can use combo_ without
    // testing it.
    return combo_ != nullptr;
}

HFONT ComboList::DefaultFont() const { return combo_ ? combo_->ItemFont() : Control::DefaultFont(); }

std::optional<LRESULT> ComboList::OnControlMessage(UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        // The pop-up never takes the activation from the window its combo box is in.
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        case WM_VSCROLL: OnScroll(LOWORD(wParam)); return 0;
        default: return std::nullopt;
    }
}

void ComboList::UpdateScrollBar() {
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // With 20 items and 8 full rows, nMax is 19 and nPage 8, so the bar stops at 19 - 8 + 1 = 12,
    // the same last top row that ScrollBy allows.
    info.nMax = std::max(0, combo_->Count() - 1);
    info.nPage = static_cast<UINT>(Rows());
    info.nPos = top_;
    SetScrollInfo(Hwnd(), SB_VERT, &info, TRUE);
}

void ComboList::OnScroll(WORD code) {
    switch (code) {
        case SB_LINEUP: ScrollBy(-1); break;
        case SB_LINEDOWN: ScrollBy(1); break;
        case SB_PAGEUP: ScrollBy(-Rows()); break;
        case SB_PAGEDOWN: ScrollBy(Rows()); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO info;
            info.fMask = SIF_TRACKPOS;
            GetScrollInfo(Hwnd(), SB_VERT, &info);
            // The thumb position is absolute but ScrollBy takes a distance: tracking to 9 from
            // top_ 4 scrolls by 5.
            ScrollBy(info.nTrackPos - top_);
            break;
        }
        default: break;
    }
}

bool ComboList::TrackScrollBar(POINT pt) {
    POINT screen = pt;
    ClientToScreen(Hwnd(), &screen);
    const LPARAM at = MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
    // While the list holds the capture, a press on the bar arrives as a client message, so it is
    // hit-tested here in screen coordinates.
    if (SendMessage(Hwnd(), WM_NCHITTEST, 0, at) != HTVSCROLL) return false;
    // The bar's loop takes the capture; without this flag OnCaptureChanged would close the list in
    // the middle of the scroll.
    trackingBar_ = true;
    Default(WM_NCLBUTTONDOWN, HTVSCROLL, at);
    trackingBar_ = false;
    // Messages handled during the loop may have destroyed the window, so it is checked before the
    // capture is taken back.
    if (IsWindow(Hwnd()) && GetCapture() != Hwnd()) SetCapture(Hwnd());
    return true;
}

int ComboList::Rows() const {
    const int height = combo_ ? combo_->ItemHeight() : 1;
    return std::max(1, ClientRect().bottom / height);
}

void ComboList::SetHot(int index) {
    if (!combo_ || index < -1 || index >= combo_->Count()) return;
    hot_ = index;
    if (index >= 0) {
        if (index < top_) top_ = index;
        // The smallest scroll that shows the item: with 6 rows, item 8 gives top_ 3, showing items
        // 3 to 8.
        if (index >= top_ + Rows()) top_ = index - Rows() + 1;
    }
    UpdateScrollBar();
    Invalidate();
}

void ComboList::ScrollBy(int rows) {
    const int last = std::max(0, combo_->Count() - Rows());
    top_ = std::clamp(top_ + rows, 0, last);
    UpdateScrollBar();
    Invalidate();
}

int ComboList::ItemAt(POINT pt) const {
    const RECT client = ClientRect();
    if (!PtInRect(&client, pt)) return -1;
    const int index = top_ + pt.y / combo_->ItemHeight();
    return index < combo_->Count() ? index : -1;
}

void ComboList::OnLButtonDown(POINT pt, WPARAM) {
    const RECT client = ClientRect();
    if (!PtInRect(&client, pt)) {
        if (!TrackScrollBar(pt)) combo_->CloseList();
        return;
    }
    const int index = ItemAt(pt);
    if (index >= 0) SetHot(index);
}

void ComboList::OnLButtonUp(POINT pt, WPARAM) {
    const int index = ItemAt(pt);
    if (index >= 0) combo_->ChooseFromList(index);
}

void ComboList::OnMouseMove(POINT pt, WPARAM keys) {
    const int index = ItemAt(pt);
    if (index >= 0) {
        if (index != hot_) SetHot(index);
        return;
    }
    // Dragging past the ends scrolls the list.
    if (!(keys & MK_LBUTTON)) return;
    const RECT client = ClientRect();
    // Each move message past an edge scrolls by one row, because the item just out of view becomes
    // the highlight.
    if (pt.y < 0 && top_ > 0)
        SetHot(top_ - 1);
    else if (pt.y >= client.bottom && top_ + Rows() < combo_->Count())
        SetHot(top_ + Rows());
}

void ComboList::OnCaptureChanged() {
    if (!trackingBar_) combo_->CloseList();
}

void ComboList::OnCancelMode() { combo_->CloseList(); }

void ComboList::OnPaint(HDC dc) {
    const RECT client = ClientRect();
    // Must come before GetTextColor: it sets the DC's text colour, which is kept to draw the rows
    // that are not highlighted.
    HBRUSH background = combo_->ListColours(dc);
    FillRect(dc, &client, background);
    const COLORREF text = GetTextColor(dc);
    const int itemHeight = combo_->ItemHeight();
    SetBkMode(dc, TRANSPARENT);
    for (int i = top_, y = 0; i < combo_->Count() && y < client.bottom; ++i, y += itemHeight) {
        RECT row{0, y, client.right, y + itemHeight};
        if (i == hot_) {
            FillSolidRect(dc, row, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(dc, text);
        }
        row.left += kTextPadding;
        const std::wstring& s = combo_->ItemText(i);
        DrawText(dc, s.c_str(), static_cast<int>(s.size()), &row,
                 DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    }
}

}  // namespace px::win::controls
