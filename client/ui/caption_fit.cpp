/*
 * Fits texts and tabs into limited room, measuring text in the font selected into the DC.
 */
#include "caption_fit.h"

#include <algorithm>
#include <numeric>

namespace docking {

namespace {

CString WithoutLast(const CString& text, int count) {
    return text.Left(std::max(text.GetLength() - count, 0));
}

}  // namespace

CString ShortenText(CDC* pDC, CString text, int width) {
    int steps = 0;
    for (; steps < 10 && !text.IsEmpty() && pDC->GetTextExtent(text).cx > width; ++steps)
        text = WithoutLast(text, 2);
    // A 12-character text too wide twice drops to 8, then ends as 6 characters and the dots; the
    // dots are not measured.
    return steps ? WithoutLast(text, 2) + L"..." : text;
}

CString ShortenTextByChars(CDC* pDC, CString text, int width) {
    bool shortened = false;
    for (; !text.IsEmpty() && pDC->GetTextExtent(text).cx > width; shortened = true)
        text = WithoutLast(text, 1);
    return shortened ? WithoutLast(text, 1) + L"..." : text;
}

std::vector<CRect> LayoutTabs(const std::vector<int>& widths, const CRect& row) {
    std::vector<CRect> tabs;
    if (widths.empty()) return tabs;
    const int room = row.Width();
    const bool squeeze = std::accumulate(widths.begin(), widths.end(), 0) > room;
    const int share = std::max(room / static_cast<int>(widths.size()), 0);
    int x = row.left;
    for (int width : widths) {
        // Widths 50 and 20 in a row of 60 get a share of 30: the first spans 0 to 30, the second
        // 31 to 51.
        const int right = squeeze ? x + std::min(width, share) : x + std::max(width, 1) - 1;
        tabs.emplace_back(x, row.top, right, row.bottom);
        x = right + 1;
    }
    return tabs;
}

}  // namespace docking
