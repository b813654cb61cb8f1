// The page bar's arithmetic: client insets by side and page count, tab rows and their squeezing,
// and the shortening of captions that do not fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "caption_fit.h"
#include "dock_page_bar.h"

namespace {

TEST(PageBarLayout, ClientInsetsFollowSideAndPageCount) {
    struct Case {
        const char* name;
        UINT side;
        int pages;
        CRect client;
    };
    const CRect window(0, 0, 200, 300);
    // In the 200 x 300 window a second page costs a left bar 24 pixels at the bottom for the tab
    // row, 297 to 273, and a floating bar the same, 299 to 275. One page needs no row, so the left
    // bar keeps the rectangle it has with none.
    const Case cases[] = {
        {"left, no page", AFX_IDW_DOCKBAR_LEFT, 0, CRect(3, 22, 196, 297)},
        {"left, one page", AFX_IDW_DOCKBAR_LEFT, 1, CRect(3, 22, 196, 297)},
        {"left, two pages: the tab row", AFX_IDW_DOCKBAR_LEFT, 2, CRect(3, 22, 196, 273)},
        {"top: 2 px more at the right", AFX_IDW_DOCKBAR_TOP, 1, CRect(3, 22, 194, 297)},
        {"floating without pages: the sizing bar's", AFX_IDW_DOCKBAR_FLOAT, 0, CRect(0, 3, 199, 299)},
        {"floating with two pages", AFX_IDW_DOCKBAR_FLOAT, 2, CRect(1, 3, 198, 275)},
    };
    for (const Case& c : cases) {
        CDockPageBar bar;
        for (int i = 0; i < c.pages; ++i) bar.m_PageList.AddTail(new CPageItem);
        CRect rect = window;
        bar.CalcClientRect(rect, c.side);
        EXPECT_EQ(rect, c.client) << c.name;
    }
}

TEST(PageBarLayout, TabsKeepTheirWidthsOrShareTheRow) {
    struct Case {
        const char* name;
        std::vector<int> widths;
        CRect row;
        std::vector<std::pair<int, int>> spans;  // left, right
    };
    // In the fitting row a tab's last pixel is the gap: 40 from x 5 gives 5 to 44, and the next
    // starts at 45. When 300 pixels must share 150, each of the three tabs gets 150 / 3 = 50, and
    // they start at 5, 56 and 107. A row of -2 pixels gives empty tabs.
    const Case cases[] = {
        {"fitting: own widths, one pixel apart", {40, 50}, CRect(5, 0, 193, 20), {{5, 44}, {45, 94}}},
        {"too wide: min(own, share)", {150, 50, 100}, CRect(5, 0, 155, 20), {{5, 55}, {56, 106}, {107, 157}}},
        {"no room: empty, never negative", {40, 40}, CRect(5, 0, 3, 20), {{5, 5}, {6, 6}}},
    };
    for (const Case& c : cases) {
        const std::vector<CRect> tabs = docking::LayoutTabs(c.widths, c.row);
        ASSERT_EQ(tabs.size(), c.spans.size()) << c.name;
        for (size_t i = 0; i < tabs.size(); ++i) {
            EXPECT_EQ(tabs[i].left, c.spans[i].first) << c.name << " tab " << i;
            EXPECT_EQ(tabs[i].right, c.spans[i].second) << c.name << " tab " << i;
            EXPECT_GE(tabs[i].Width(), 0) << c.name;
        }
    }
}

TEST(PageBarLayout, CaptionsAreShortenedTwoCharactersAtATime) {
    CWindowDC screen(nullptr);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    // The widths below are multiples of a measured W, so the cases hold for whatever font the
    // memory DC has.
    const int charWidth = dc.GetTextExtent(CString(L"W")).cx;
    ASSERT_GT(charWidth, 0);
    const CString longText(L'W', 500);
    struct Case {
        const char* name;
        CString text;
        int width;
        CString shortened;
    };
    // Ten letters in room for seven go to 8, then to 6, which fits; two more make way for the
    // dots, leaving 4. Cutting stops after 10 steps even if the text is still too wide: 500 - 20 =
    // 480, less 2 is 478.
    const Case cases[] = {
        {"fits: unchanged", L"PTZ", 1000, L"PTZ"},
        {"empty stays empty", L"", 0, L""},
        {"one character in no room: only the dots", L"W", 0, L"..."},
        {"cut 2 at a time, then 2 more and the dots", CString(L'W', 10), charWidth * 7,
         CString(L'W', 4) + L"..."},
        {"at most 10 steps", longText, charWidth * 5, CString(L'W', 478) + L"..."},
    };
    for (const Case& c : cases) EXPECT_EQ(docking::ShortenText(&dc, c.text, c.width), c.shortened) << c.name;
    // Chinese captions are cut by characters as any other.
    const CString chinese(L"设备列表设备列表");
    EXPECT_EQ(docking::ShortenText(&dc, chinese, 0).Right(3), CString(L"..."));
}

}  // namespace
