// The sizing bar's arithmetic: the row negotiation on rows of bars, the sizing edges and the
// client rectangle per dock side.
#include "sizing_control_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using docking::NegotiateRow;
using docking::RowMember;
using docking::RowVerdict;

// Builds a sizing bar for a row. The defaults for thickness and hold let most cases name only the
// length and the minimum.
RowMember Sizing(int length, int minLength, int thickness = 100, bool hold = false) {
    return RowMember{true, length, minLength, thickness, hold};
}
// A bar that cannot be sized; its minimum and thickness stay zero, and the tables expect its
// length to come back unchanged.
RowMember Fixed(int length) { return RowMember{false, length, 0, 0, false}; }

std::vector<int> Lengths(const std::vector<RowMember>& row) {
    std::vector<int> lengths;
    for (const RowMember& member : row) lengths.push_back(member.length);
    return lengths;
}

TEST(NegotiateRow, DividesTheDocksLengthBetweenTheSizingBars) {
    struct Case {
        const char* name;
        std::vector<RowMember> row;
        int self;
        // The dock's length to divide. The overlap below is added to it: 500 with an overlap of 2
        // leaves 502 for a lone bar.
        int total;
        int overlap;
        std::vector<int> lengths;
        RowVerdict verdict;
    };
    // A fixed bar counts 2 pixels less than its length, so beside Fixed(102) a total of 500 leaves
    // 500 - 100 = 400. Differences are dealt one pixel per bar in turn: 305 over three bars of 100
    // is 5 extra, shared as 2, 2 and 1; 197 over two is 3 short, taken as 2 and 1. With Fixed(300)
    // before it and a total of 320, the last bar would get 22, below its minimum, so it stays at
    // 60 and the row overflows.
    const Case cases[] = {
        {"one bar absorbs the difference", {Sizing(300, 60)}, 0, 500, 0, {500}, {}},
        {"with another bar in the row, less its overlap",
         {Fixed(102), Sizing(300, 60)},
         1,
         500,
         0,
         {102, 400},
         {}},
        {"counting the sizing bars' overlaps too", {Sizing(300, 60)}, 0, 500, 2, {502}, {}},
        {"grown one pixel each in row order",
         {Sizing(100, 60), Sizing(100, 60), Sizing(100, 60)},
         0,
         305,
         0,
         {102, 102, 101},
         {}},
        {"shrunk one pixel each in row order", {Sizing(100, 60), Sizing(100, 60)}, 0, 197, 0, {98, 99}, {}},
        {"a bar at its minimum gives nothing", {Sizing(60, 60), Sizing(100, 60)}, 0, 150, 0, {60, 90}, {}},
        {"a held bar keeps its length for one pass",
         {Sizing(100, 60, 100, true), Sizing(100, 60)},
         0,
         210,
         0,
         {100, 110},
         {}},
        {"row too long after this bar: broken before that bar",
         {Sizing(100, 60), Fixed(300), Sizing(100, 60)},
         0,
         300,
         0,
         {300, 300, 100},
         {true, RowVerdict::kBefore, 1}},
        {"row too long before this bar: broken after that bar, no layout",
         {Fixed(300), Sizing(100, 60), Sizing(100, 60)},
         2,
         320,
         0,
         {300, 100, 100},
         {false, RowVerdict::kAfter, 1}},
        {"row too long at this bar: it drops to its minimum",
         {Fixed(300), Sizing(100, 60)},
         1,
         320,
         0,
         {300, 60},
         {}},
        {"all at their minimum and still too long: the row overflows",
         {Sizing(60, 60), Sizing(60, 60), Sizing(60, 60)},
         0,
         176,
         0,
         {60, 60, 60},
         {}},
    };
    for (const Case& c : cases) {
        // NegotiateRow writes the new lengths into the row it is given, so each case works on a
        // copy of the constant table entry.
        std::vector<RowMember> row = c.row;
        const RowVerdict verdict = NegotiateRow(row, c.self, c.total, c.overlap);
        EXPECT_EQ(Lengths(row), c.lengths) << c.name;
        EXPECT_EQ(verdict.proceed, c.verdict.proceed) << c.name;
        EXPECT_EQ(verdict.rowBreak, c.verdict.rowBreak) << c.name;
        // The member index says where to break the row, so it is compared only when a break is
        // expected.
        if (c.verdict.rowBreak != RowVerdict::kNone) {
            EXPECT_EQ(verdict.member, c.verdict.member) << c.name;
        }
    }
}

TEST(NegotiateRow, GivesEverySizingBarTheRowsThicknessAndClearsTheHolds) {
    // Both sizing bars start held at 100, with unequal thicknesses, so the call must both even out
    // the thickness and release the holds.
    std::vector<RowMember> row = {Sizing(100, 60, 120, true), Fixed(50), Sizing(100, 60, 180, true)};
    NegotiateRow(row, 0, 300, 0);
    // The thicker of the two, 180, wins for both bars.
    EXPECT_EQ(row[0].thickness, 180);
    EXPECT_EQ(row[2].thickness, 180);
    EXPECT_FALSE(row[0].hold);
    EXPECT_FALSE(row[2].hold);
    // The fixed bar of 50 counts as 48, leaving 252. The bars start at 200 together, so the
    // missing 52 pixels can be dealt out only once the holds no longer block growth.
    EXPECT_EQ(row[0].length + row[2].length, 300 - 48);
}

// A bar that is never created: its edges and client rectangle are pure arithmetic.
class SizingArithmeticTest : public ::testing::Test {
protected:
    // Has no window handle, so the tests set its dock side and edge flags directly before calling
    // it.
    CSizingControlBar bar_;
};

TEST_F(SizingArithmeticTest, SizingEdgesAreStripsShortenedAcrossTheRow) {
    // Placed away from the origin, so a strip computed from width and height alone would not
    // match.
    const CRect window(100, 50, 360, 150);
    struct Case {
        const char* name;
        UINT side;
        DWORD edges;
        LRESULT hit;
        BOOL has;
        CRect edge;
    };
    // Strips are 5 pixels wide. The flags are 0x01 left, 0x02 right, 0x04 top and 0x08 bottom. On
    // a left bar the right edge keeps the full height, while top and bottom lose 5 pixels at each
    // end (105 to 355 out of 100 to 360), so strips never share a corner. On a bottom bar the top
    // edge keeps the full width and the left edge is shortened instead.
    const Case cases[] = {
        {"left bar's right edge", AFX_IDW_DOCKBAR_LEFT, 0x02, HTRIGHT, TRUE, CRect(355, 50, 360, 150)},
        {"left bar's bottom edge, shortened at both ends", AFX_IDW_DOCKBAR_LEFT, 0x08, HTBOTTOM, TRUE,
         CRect(105, 145, 355, 150)},
        {"left bar's top edge", AFX_IDW_DOCKBAR_LEFT, 0x04, HTTOP, TRUE, CRect(105, 50, 355, 55)},
        {"bottom bar's left edge, shortened at both ends", AFX_IDW_DOCKBAR_BOTTOM, 0x01, HTLEFT, TRUE,
         CRect(100, 55, 105, 145)},
        {"bottom bar's top edge", AFX_IDW_DOCKBAR_BOTTOM, 0x04, HTTOP, TRUE, CRect(100, 50, 360, 55)},
        {"an edge the bar does not have", AFX_IDW_DOCKBAR_LEFT, 0x02, HTLEFT, FALSE,
         CRect(100, 50, 360, 150)},
        {"another hit code: the whole rectangle", AFX_IDW_DOCKBAR_LEFT, 0x0F, HTCAPTION, TRUE, window},
    };
    for (const Case& c : cases) {
        bar_.m_nDockSide = c.side;
        bar_.m_dwSizingEdges = c.edges;
        CRect edge;
        EXPECT_EQ(bar_.GetSizingEdgeRect(window, static_cast<UINT>(c.hit), edge), c.has) << c.name;
        // For an edge the bar lacks only the FALSE result counts; the rectangle in that row is not
        // compared.
        if (c.has) {
            EXPECT_EQ(edge, c.edge) << c.name;
        }
    }
}

TEST_F(SizingArithmeticTest, ClientRectangleAndTheEdgeFacingTheCentre) {
    struct Case {
        const char* name;
        UINT side;
        CRect client;
        DWORD edge;
    };
    const CRect window(0, 0, 200, 100);
    // Docked bars lose 2 pixels on the left and 3 on the other sides, whichever side they dock to;
    // a floating one loses 3 at the top and 1 at the right and bottom. The flag names the edge
    // opposite the dock side, such as 0x08 (bottom) for a top bar.
    const Case cases[] = {
        {"top", AFX_IDW_DOCKBAR_TOP, CRect(2, 3, 197, 97), 0x08},
        {"left", AFX_IDW_DOCKBAR_LEFT, CRect(2, 3, 197, 97), 0x02},
        {"right", AFX_IDW_DOCKBAR_RIGHT, CRect(2, 3, 197, 97), 0x01},
        {"bottom", AFX_IDW_DOCKBAR_BOTTOM, CRect(2, 3, 197, 97), 0x04},
        {"floating", AFX_IDW_DOCKBAR_FLOAT, CRect(0, 3, 199, 99), 0},
    };
    for (const Case& c : cases) {
        // CalcClientRect also sets the edge flags. Clearing them first keeps one case's flag out
        // of the next; the floating case expects 0 right after the bottom case expects 0x04.
        bar_.m_dwSizingEdges = 0;
        CRect rect = window;
        bar_.CalcClientRect(rect, c.side);
        EXPECT_EQ(rect, c.client) << c.name;
        EXPECT_EQ(bar_.m_dwSizingEdges, c.edge) << c.name;
    }
}

}  // namespace
