/*
 * Keeps an ordered list of bands and turns it into rows of placed child windows. Messages edit the
 * list, mostly through SetBand, and each edit ends in Layout, which writes the rectangle of every
 * visible band, moves the children and settles the bar's height. Painting, RB_GETRECT and the
 * width in RB_GETBANDINFO only read those rectangles, so a change to a band that skips Layout
 * would be drawn and reported with old positions. HasGripper and HeaderWidth serve both layout and
 * painting, which keeps titles and children from overlapping.
 */
#include "rebar.h"

#include <algorithm>

#include "control_drawing.h"

namespace px::win::controls {

namespace {
constexpr int kGripperWidth = 10;  // the gripper's room at a band's left
constexpr int kBandBorder = 2;     // around a band's child
// Added after a title, so that the child does not touch the text.
constexpr int kTextGap = 4;
}  // namespace

bool Rebar::OnCreate(const CREATESTRUCT&) {
    // With no bands the rows add up to 0, which equals the initial height_, so the window keeps
    // the height it was created with and no RBN_HEIGHTCHANGE goes out.
    Layout();
    return true;
}

std::optional<LRESULT> Rebar::OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case RB_INSERTBAND: {
            // A negative index appends: with three bands, -1 becomes 3. The cast to int is needed
            // because WPARAM is unsigned and would never test below zero.
            const WPARAM at = static_cast<int>(wParam) < 0 ? bands_.size() : wParam;
            return SetBand(at, reinterpret_cast<const REBARBANDINFOW*>(lParam), true);
        }
        case RB_SETBANDINFO: return SetBand(wParam, reinterpret_cast<const REBARBANDINFOW*>(lParam), false);
        case RB_GETBANDINFO: return GetBand(wParam, reinterpret_cast<REBARBANDINFOW*>(lParam));
        case RB_DELETEBAND:
            if (!Valid(wParam)) return FALSE;
            // The child is only hidden, neither destroyed nor given back to an earlier parent.
            // This has to come before the erase, which drops the band's record of the handle.
            if (HWND child = bands_[wParam].info.hwndChild) ShowWindow(child, SW_HIDE);
            bands_.erase(bands_.begin() + static_cast<ptrdiff_t>(wParam));
            Layout();
            return TRUE;
        case RB_GETBANDCOUNT: return static_cast<LRESULT>(bands_.size());
        case RB_GETROWCOUNT: {
            int rows = 0;
            for (size_t i = 0; i < bands_.size(); ++i)
                if (!(bands_[i].info.fStyle & RBBS_HIDDEN) &&
                    (rows == 0 || (bands_[i].info.fStyle & RBBS_BREAK)))
                    ++rows;
            return rows;
        }
        case RB_GETBARHEIGHT: return height_;
        // Gives the rectangle of the last Layout. Layout passes over hidden bands, so a hidden one
        // still reports where it last stood, or an empty rectangle if it was never placed.
        case RB_GETRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            if (!Valid(wParam) || !rect) return FALSE;
            *rect = bands_[wParam].rect;
            return TRUE;
        }
        // When several bands share an ID, the first one wins.
        case RB_IDTOINDEX:
            for (size_t i = 0; i < bands_.size(); ++i)
                if (bands_[i].info.wID == wParam) return static_cast<LRESULT>(i);
            return -1;
        case RB_SHOWBAND: {
            if (!Valid(wParam)) return FALSE;
            Band& band = bands_[wParam];
            // The flag must change before Layout runs, since Layout leaves out bands by it. The
            // child is shown or hidden separately, because Layout only moves children.
            band.info.fStyle = lParam ? (band.info.fStyle & ~RBBS_HIDDEN) : (band.info.fStyle | RBBS_HIDDEN);
            if (band.info.hwndChild) ShowWindow(band.info.hwndChild, lParam ? SW_SHOWNA : SW_HIDE);
            Layout();
            return TRUE;
        }
        case WM_COMMAND:
        case WM_NOTIFY:
            // The bands' children talk to the rebar's parent.
            return Parent() ? SendMessage(Parent(), msg, wParam, lParam) : 0;
        default: return std::nullopt;
    }
}

// Inserts a band or changes one, copying just the fields that fMask names. An insertion may go one
// past the last band, a change needs an existing one. Fields not named keep their values, which in
// a new band are zero.
LRESULT Rebar::SetBand(WPARAM index, const REBARBANDINFOW* info, bool insert) {
    if (!info || (insert ? index > bands_.size() : !Valid(index))) return FALSE;
    if (insert) bands_.insert(bands_.begin() + static_cast<ptrdiff_t>(index), Band{});
    // Taken only after the insertion, which can move the vector's storage and leave earlier
    // references dangling.
    Band& band = bands_[index];
    REBARBANDINFOW& to = band.info;
    const UINT mask = info->fMask;
    if (mask & RBBIM_STYLE) to.fStyle = info->fStyle;
    if (mask & RBBIM_COLORS) to.clrFore = info->clrFore, to.clrBack = info->clrBack;
    // The text is copied into the band, so the caller's buffer need not outlive the call. A null
    // pointer clears the title.
    if (mask & RBBIM_TEXT) band.text = info->lpText ? info->lpText : L"";
    if (mask & RBBIM_IMAGE) to.iImage = info->iImage;
    if (mask & RBBIM_CHILDSIZE) {
        to.cxMinChild = info->cxMinChild;
        to.cyMinChild = info->cyMinChild;
        to.cyChild = info->cyChild;
        to.cyMaxChild = info->cyMaxChild;
        to.cyIntegral = info->cyIntegral;
    }
    if (mask & RBBIM_SIZE) to.cx = info->cx;
    if (mask & RBBIM_BACKGROUND) to.hbmBack = info->hbmBack;
    if (mask & RBBIM_ID) to.wID = info->wID;
    if (mask & RBBIM_IDEALSIZE) to.cxIdeal = info->cxIdeal;
    if (mask & RBBIM_LPARAM) to.lParam = info->lParam;
    // Comes after the style has been copied, because RBBS_HIDDEN decides below whether the new
    // child is shown.
    if (mask & RBBIM_CHILD) {
        // A replaced child is hidden but stays a child window of the rebar. Setting the same child
        // again skips this, so it does not vanish for a moment.
        if (to.hwndChild && to.hwndChild != info->hwndChild) ShowWindow(to.hwndChild, SW_HIDE);
        to.hwndChild = info->hwndChild;
        if (to.hwndChild) {
            // Must happen before Layout, whose child positions are relative to the rebar's client
            // area.
            SetParent(to.hwndChild, Hwnd());
            ShowWindow(to.hwndChild, (to.fStyle & RBBS_HIDDEN) ? SW_HIDE : SW_SHOWNA);
        }
    }
    Layout();
    return TRUE;
}

// Fills in only the fields named by the caller's fMask and leaves the rest of the structure as it
// was.
LRESULT Rebar::GetBand(WPARAM index, REBARBANDINFOW* info) const {
    if (!info || !Valid(index)) return FALSE;
    const Band& band = bands_[index];
    const UINT mask = info->fMask;
    const REBARBANDINFOW& from = band.info;
    if (mask & RBBIM_STYLE) info->fStyle = from.fStyle;
    if (mask & RBBIM_COLORS) info->clrFore = from.clrFore, info->clrBack = from.clrBack;
    if (mask & RBBIM_TEXT) CopyText(band.text, info->lpText, info->cch);
    if (mask & RBBIM_IMAGE) info->iImage = from.iImage;
    if (mask & RBBIM_CHILD) info->hwndChild = from.hwndChild;
    if (mask & RBBIM_CHILDSIZE) {
        info->cxMinChild = from.cxMinChild;
        info->cyMinChild = from.cyMinChild;
    }
    // The width as laid out, not the one asked for: a band set to 100 that stands alone in a
    // client area 400 wide reports 400.
    if (mask & RBBIM_SIZE) info->cx = static_cast<UINT>(band.rect.right - band.rect.left);
    if (mask & RBBIM_BACKGROUND) info->hbmBack = from.hbmBack;
    if (mask & RBBIM_ID) info->wID = from.wID;
    if (mask & RBBIM_IDEALSIZE) info->cxIdeal = from.cxIdeal;
    if (mask & RBBIM_LPARAM) info->lParam = from.lParam;
    return TRUE;
}

// RBBS_NOGRIPPER wins over RBBS_GRIPPERALWAYS. Without either, a band that is not of fixed size
// has a gripper once there are two or more bands, hidden ones included. Adding or deleting a band
// can therefore change the header width of the others.
bool Rebar::HasGripper(const Band& band) const {
    if (band.info.fStyle & RBBS_NOGRIPPER) return false;
    if (band.info.fStyle & RBBS_GRIPPERALWAYS) return true;
    return !(band.info.fStyle & RBBS_FIXEDSIZE) && bands_.size() > 1;
}

// The distance from the band's left edge to its child. A title 30 wide gives 10 + 30 + 4 = 44 with
// a gripper and 2 + 30 + 4 = 36 without. OnPaint starts the title at the same offsets, so the two
// must change together.
int Rebar::HeaderWidth(const Band& band) const {
    int width = HasGripper(band) ? kGripperWidth : kBandBorder;
    if (!band.text.empty()) width += TextWidth(Font(), band.text) + kTextGap;
    return width;
}

// Works row by row: it collects the visible bands and the row's height first, since a child can be
// centred only when the tallest band is known, and then places them from left to right.
void Rebar::Layout() {
    const RECT client = ClientRect();
    int top = 0;
    size_t i = 0;
    while (i < bands_.size()) {
        // One row: from this band to the next break.
        size_t end = i;
        int rowHeight = 0;
        std::vector<size_t> row;
        for (; end < bands_.size(); ++end) {
            // The test end > i lets the band that opens the row carry RBBS_BREAK itself. Without
            // it such a band would end its own row at once, i would not advance and the outer loop
            // would never finish.
            if (end > i && (bands_[end].info.fStyle & RBBS_BREAK)) break;
            if (bands_[end].info.fStyle & RBBS_HIDDEN) continue;
            row.push_back(end);
            // The tallest child decides: minimum heights of 22 and 26 give a row of 26 + 4 = 30. A
            // row with only hidden bands keeps height 0 and takes no space.
            rowHeight = std::max(rowHeight, static_cast<int>(bands_[end].info.cyMinChild) + 2 * kBandBorder);
        }
        if (!row.empty() && top > 0 && (Style() & RBS_BANDBORDERS)) top += 2;  // a line between rows
        int left = 0;
        for (size_t k = 0; k < row.size(); ++k) {
            Band& band = bands_[row[k]];
            const int header = HeaderWidth(band);
            // With a header of 44 and a child minimum of 100, a band without a size is 44 + 100 +
            // 2 = 146 wide. A size of 80 is raised to 144, so the child's minimum always fits
            // behind the header.
            int width = band.info.cx ? static_cast<int>(band.info.cx)
                                     : header + static_cast<int>(band.info.cxMinChild) + kBandBorder;
            width = std::max(width, header + static_cast<int>(band.info.cxMinChild));
            // Only widens: if the earlier bands already fill the client area, the last one keeps
            // its own width and runs past the right edge.
            if (k + 1 == row.size()) width = std::max<int>(width, client.right - left);
            band.rect = RECT{left, top, left + width, top + rowHeight};
            if (HWND child = band.info.hwndChild) {
                const int childHeight = static_cast<int>(band.info.cyMinChild);
                // Centred in the row: a child 22 high in a row of 30 starts 4 below its top. The
                // width is held at 0 because a band exactly as wide as its header would otherwise
                // give -2.
                SetWindowPos(child, 0, left + header, top + (rowHeight - childHeight) / 2,
                             std::max(0, width - header - kBandBorder), childHeight,
                             SWP_NOZORDER | SWP_NOACTIVATE);
            }
            left += width;
        }
        top += rowHeight;
        i = end;
    }
    // Comes before the early return, since bands can move or change without altering the total
    // height.
    Invalidate();
    if (top == height_) return;
    // Stored before the window is resized. The resize can bring Layout back through OnSize, and
    // that inner call then finds the height unchanged and stops.
    height_ = top;
    if (!(Style() & CCS_NORESIZE)) {
        RECT window;
        GetWindowRect(Hwnd(), &window);
        SetWindowPos(Hwnd(), 0, 0, 0, window.right - window.left, height_,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Sent after the resize and also with CCS_NORESIZE, so a parent that asks for RB_GETBARHEIGHT
    // in its handler gets the new value.
    NMHDR header;
    Notify(RBN_HEIGHTCHANGE, header);
}

// Paints each band from the back to the front: bitmap, gripper, title, then the separator. The
// children are windows of their own and paint themselves.
void Rebar::OnPaint(HDC dc) {
    const RECT client = ClientRect();
    FillSolidRect(dc, client, GetSysColor(COLOR_BTNFACE));
    for (const Band& band : bands_) {
        if (band.info.fStyle & RBBS_HIDDEN) continue;
        const RECT& r = band.rect;
        if (HBITMAP back = band.info.hbmBack) {
            BITMAP bm{};
            // A bitmap that cannot be read or has no size is skipped, as its width and height are
            // divisors and loop steps below.
            if (GetObject(back, sizeof(bm), &bm) && bm.bmWidth > 0 && bm.bmHeight > 0) {
                // Tiles from the rebar's corner (RBBS_FIXEDBMP) or the band's.
                const POINT origin = (band.info.fStyle & RBBS_FIXEDBMP) ? POINT{0, 0} : POINT{r.left, r.top};
                HDC source = CreateCompatibleDC(dc);
                HGDIOBJ old = SelectObject(source, back);
                const int saved = SaveDC(dc);
                // Tiles overrun the band's edges, so drawing is clipped to the band. RestoreDC
                // lifts the clip again, or it would cut off the bands painted later.
                IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
                // Starts at the last tile edge at or before the band. With the origin at 0, a band
                // at x = 130 and a bitmap 50 wide, the first tile goes to 100 and its first 30
                // pixels are clipped, so the pattern runs on unbroken across bands.
                for (int y = origin.y + (r.top - origin.y) / bm.bmHeight * bm.bmHeight; y < r.bottom;
                     y += bm.bmHeight)
                    for (int x = origin.x + (r.left - origin.x) / bm.bmWidth * bm.bmWidth; x < r.right;
                         x += bm.bmWidth)
                        BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, source, 0, 0, SRCCOPY);
                RestoreDC(dc, saved);
                // The bitmap is taken out before the DC is deleted. It is not deleted here, since
                // the band holds only the handle it was given.
                SelectObject(source, old);
                DeleteDC(source);
            }
        }
        if (HasGripper(band)) {
            RECT grip{r.left + 2, r.top + 2, r.left + 5, r.bottom - 2};
            DrawEdge(dc, &grip, BDR_RAISEDINNER, BF_RECT);
        }
        if (!band.text.empty()) {
            RECT text{r.left + (HasGripper(band) ? kGripperWidth : kBandBorder), r.top, r.right, r.bottom};
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
            DrawText(dc, band.text.c_str(), static_cast<int>(band.text.size()), &text,
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        // A band that reaches the client area's right edge gets no separator, which normally
        // spares the last one of a row.
        if ((Style() & RBS_BANDBORDERS) && r.right < client.right) {
            RECT line{r.right - 2, r.top, r.right, r.bottom};
            DrawEdge(dc, &line, EDGE_ETCHED, BF_RIGHT);
        }
    }
}

}  // namespace px::win::controls
