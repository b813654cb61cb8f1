/*
 * Docks a bar to its parent's edge and divides it into parts, each with a right edge, a text and
 * drawing flags. Place sets the window's position when it is created and on each WM_SIZE. PartRect
 * works out a part's rectangle from the current client area whenever one is needed, so nothing
 * stored goes stale when the width changes.
 */
#include "status_bar.h"

#include <algorithm>

#include "control_drawing.h"

namespace px::win::controls {

namespace {
constexpr int kMaxParts = 256;
constexpr int kBorder = 2;  // between parts and around them
constexpr int kGripSize = 12;
}  // namespace

bool StatusBar::OnCreate(const CREATESTRUCT&) {
    Place();
    return true;
}

std::optional<LRESULT> StatusBar::OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case SB_SETPARTS: {
            const auto* rights = reinterpret_cast<const int*>(lParam);
            if (!rights || wParam == 0 || wParam > kMaxParts) return FALSE;
            // Parts that remain keep their text and flags, added ones start empty and surplus ones
            // are dropped. A count of 0 was refused above, so a successful call leaves at least
            // one part.
            parts_.resize(wParam);
            for (size_t i = 0; i < wParam; ++i) parts_[i].right = rights[i];
            Invalidate();
            return TRUE;
        }
        case SB_GETPARTS: {
            auto* rights = reinterpret_cast<int*>(lParam);
            if (rights)
                for (size_t i = 0; i < std::min(parts_.size(), static_cast<size_t>(wParam)); ++i)
                    rights[i] = parts_[i].right;
            // The full number of parts, even if the caller's array took fewer or was null, so a
            // caller can ask for the count first.
            return static_cast<LRESULT>(parts_.size());
        }
        case SB_SETTEXT: {
            // The low byte is the part and the next byte holds its flags: 0x0201 means part 1 with
            // SBT_POPOUT. One byte reaches 255, the last index kMaxParts allows.
            const size_t part = LOBYTE(LOWORD(wParam));
            if (part >= parts_.size()) return FALSE;
            parts_[part].text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
            parts_[part].flags = static_cast<UINT>(wParam) & 0xFF00;
            const RECT r = PartRect(part);
            InvalidateRect(Hwnd(), &r, FALSE);
            return TRUE;
        }
        case SB_GETTEXT:
        case SB_GETTEXTLENGTH: {
            if (wParam >= parts_.size()) return 0;
            const Part& part = parts_[wParam];
            // The message carries no buffer size, so the whole text and its terminator are copied.
            // The caller must provide that much room, which SB_GETTEXTLENGTH tells beforehand.
            if (msg == SB_GETTEXT)
                CopyText(part.text, reinterpret_cast<LPWSTR>(lParam), part.text.size() + 1);
            // Length in the low word, drawing flags in the high word.
            return static_cast<LRESULT>(
                MAKELPARAM(static_cast<WORD>(part.text.size()), static_cast<WORD>(part.flags)));
        }
        case SB_GETRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            if (wParam >= parts_.size() || !rect) return FALSE;
            *rect = PartRect(wParam);
            return TRUE;
        }
        // The message's own numbers are ignored and the place is worked out from the parent. The
        // resize in Place can cause another WM_SIZE, but that one computes the same rectangle and
        // the exchange ends.
        case WM_SIZE: Place(); return 0;
        default: return std::nullopt;
    }
}

void StatusBar::Place() {
    const DWORD style = Style();
    HWND parent = Parent();
    if (!parent || (style & (CCS_NOPARENTALIGN | CCS_NORESIZE))) return;
    RECT area;
    GetClientRect(parent, &area);
    // The extra 8 leaves room for borders and text margins: a line height of 16 gives a bar of 24.
    const int height = FontLineHeight(Font()) + 8;
    // CCS_BOTTOM contains the bit of CCS_TOP, so the masked value has to be compared whole. With
    // neither set the bar goes to the bottom.
    const bool top = (style & CCS_BOTTOM) == CCS_TOP;
    SetWindowPos(Hwnd(), 0, 0, top ? 0 : area.bottom - height, area.right, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// A part starts 2 after the previous one's right edge, and a negative right edge means up to the
// end of the bar. With edges 100 and 300 in a client area of 80, the second part would run from
// 102 to 80, so its right is raised to 102 and it comes out empty.
RECT StatusBar::PartRect(size_t part) const {
    const RECT client = ClientRect();
    const int left = part == 0 ? 0 : parts_[part - 1].right + kBorder;
    const int right = parts_[part].right < 0 ? client.right : std::min<int>(parts_[part].right, client.right);
    return RECT{left, kBorder, std::max(left, right), client.bottom};
}

void StatusBar::OnPaint(HDC dc) {
    const RECT client = ClientRect();
    FillSolidRect(dc, client, GetSysColor(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (size_t i = 0; i < parts_.size(); ++i) {
        RECT r = PartRect(i);
        if (!(parts_[i].flags & SBT_NOBORDERS))
            DrawEdge(dc, &r, (parts_[i].flags & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
        // The text is inset alike with and without a border, so SBT_NOBORDERS does not shift it.
        RECT text{r.left + 3, r.top + 1, r.right - 3, r.bottom - 1};
        DrawText(dc, parts_[i].text.c_str(), static_cast<int>(parts_[i].text.size()), &text,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (Style() & SBARS_SIZEGRIP) {
        // Three diagonal ridges in the corner.
        const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
        // Runs for d = 3, 7 and 11, each ridge being two shadow lines and a light one from the
        // bottom edge to the right edge. It comes after the parts so that they do not paint over
        // it.
        for (int d = 3; d < kGripSize; d += 4) {
            DrawLine(dc, client.right - d, client.bottom - 1, client.right, client.bottom - d - 1, shadow);
            DrawLine(dc, client.right - d - 1, client.bottom - 1, client.right, client.bottom - d - 2,
                     shadow);
            DrawLine(dc, client.right - d - 2, client.bottom - 1, client.right, client.bottom - d - 3, light);
        }
    }
}

}  // namespace px::win::controls
