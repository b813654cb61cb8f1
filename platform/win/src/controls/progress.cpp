#include "progress.h"

#include <algorithm>
#include <utility>

#include "control_drawing.h"

namespace px::win::controls {

const StyleSupport Progress::kStyles{0, {}, PBS_SMOOTH};

namespace {
constexpr int kBlockGap = 2;  // between two blocks, and between the border and the bar
}

std::optional<LRESULT> Progress::OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case PBM_SETRANGE: return SetRange(LOWORD(lParam), HIWORD(lParam));
        case PBM_SETRANGE32: return SetRange(static_cast<int>(wParam), static_cast<int>(lParam));
        case PBM_GETRANGE:
            if (auto* range = reinterpret_cast<PBRANGE*>(lParam)) *range = PBRANGE{low_, high_};
            return wParam ? low_ : high_;
        case PBM_SETPOS: return SetPosition(static_cast<int>(wParam));
        case PBM_DELTAPOS: return SetPosition(position_ + static_cast<int>(wParam));
        case PBM_GETPOS: return position_;
        case PBM_SETSTEP: return std::exchange(step_, static_cast<int>(wParam));
        case PBM_STEPIT: {
            // Stepping past the end starts again from the beginning.
            int next = position_ + step_;
            if (next > high_) next = low_ + (next - high_);
            if (next < low_) next = high_ - (low_ - next);
            return SetPosition(next);
        }
        default: return std::nullopt;
    }
}

// The previous range as MAKELPARAM(low, high); a range that is empty or reversed is refused.
LRESULT Progress::SetRange(int low, int high) {
    const LRESULT previous = MAKELPARAM(static_cast<WORD>(low_), static_cast<WORD>(high_));
    if (low >= high) return 0;
    low_ = low;
    high_ = high;
    position_ = std::clamp(position_, low_, high_);
    Invalidate();
    return previous;
}

LRESULT Progress::SetPosition(int position) {
    const int previous = position_;
    position_ = std::clamp(position, low_, high_);
    if (position_ != previous) Invalidate();
    return previous;
}

void Progress::OnPaint(HDC dc) {
    RECT r = ClientRect();
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    FillSolidRect(dc, r, GetSysColor(COLOR_BTNFACE));
    InflateRect(&r, -1, -1);
    const int room = std::max<int>(0, r.right - r.left);
    const int filled = static_cast<int>(static_cast<long long>(room) * (position_ - low_) / (high_ - low_));
    const COLORREF bar = GetSysColor(COLOR_HIGHLIGHT);
    if (Style() & PBS_SMOOTH) {
        FillSolidRect(dc, RECT{r.left, r.top, r.left + filled, r.bottom}, bar);
        return;
    }
    // Whole blocks two thirds as wide as the bar is high, as many as the position reaches.
    const int block = std::max(1, (r.bottom - r.top) * 2 / 3);
    for (int x = r.left; x < r.left + filled; x += block + kBlockGap)
        FillSolidRect(dc, RECT{x, r.top, std::min<LONG>(x + block, r.right), r.bottom}, bar);
}

}  // namespace px::win::controls
