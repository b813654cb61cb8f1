/*
 * Checks the value arithmetic of CRect, CPoint and CSize: edges, emptiness, growing, moving,
 * combining, and the conversions between points, sizes and message parameters. ExpectRect compares
 * the four edges one by one, so a failure names the edge that is off. In the longer tests one
 * rectangle or point is changed step by step and many expectations build on the calls before them,
 * so the order of the lines matters.
 */
#include "afx_geometry.h"

#include <gtest/gtest.h>

namespace {

void ExpectRect(const RECT& rect, LONG left, LONG top, LONG right, LONG bottom) {
    EXPECT_EQ(rect.left, left);
    EXPECT_EQ(rect.top, top);
    EXPECT_EQ(rect.right, right);
    EXPECT_EQ(rect.bottom, bottom);
}

TEST(CRect, CornersAreTheRectanglesOwnEdges) {
    CRect rect(10, 20, 110, 70);
    EXPECT_EQ(rect.Width(), 100);
    EXPECT_EQ(rect.Height(), 50);
    EXPECT_EQ(rect.Size(), CSize(100, 50));
    EXPECT_EQ(rect.CenterPoint(), CPoint(60, 45));
    // The corners are references into the rectangle, so writing one leaves the opposite corner
    // alone: after both lines the width is 115, not 100.
    rect.TopLeft() = CPoint(0, 0);
    rect.BottomRight() += CSize(5, 5);
    ExpectRect(rect, 0, 0, 115, 75);
    const CRect& constant = rect;
    EXPECT_EQ(constant.BottomRight(), CPoint(115, 75));

    // A CRect goes wherever a RECT pointer is asked for.
    CRect other;
    ::CopyRect(other, rect);
    EXPECT_TRUE(other.EqualRect(rect));
    EXPECT_TRUE(other == rect);
}

TEST(CRect, EmptinessContainmentAndNormalising) {
    // Left beyond right makes the width negative, which counts as empty; null means that all four
    // edges are zero.
    CRect rect(30, 40, 10, 20);
    EXPECT_TRUE(rect.IsRectEmpty());
    EXPECT_FALSE(rect.IsRectNull());
    rect.NormalizeRect();
    ExpectRect(rect, 10, 20, 30, 40);
    EXPECT_FALSE(rect.IsRectEmpty());
    EXPECT_TRUE(rect.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(rect.PtInRect(CPoint(30, 20)));  // the right edge is outside
    EXPECT_TRUE(CRect(5, 5, 5, 9).IsRectEmpty());
    EXPECT_TRUE(CRect().IsRectNull());
    rect.SetRectEmpty();
    EXPECT_TRUE(rect.IsRectNull());
}

TEST(CRect, GrowingMovingAndCombining) {
    CRect rect(10, 10, 20, 20);
    rect.InflateRect(2, 3);
    ExpectRect(rect, 8, 7, 22, 23);
    // The sides shrink separately, in the order left, top, right, bottom: 8 + 1, 7 + 2, 22 - 3 and
    // 23 - 4 give 9, 9, 19, 19.
    rect.DeflateRect(1, 2, 3, 4);
    ExpectRect(rect, 9, 9, 19, 19);
    rect.InflateRect(CRect(1, 1, 1, 1));
    ExpectRect(rect, 8, 8, 20, 20);
    rect.OffsetRect(CPoint(-8, 2));
    ExpectRect(rect, 0, 10, 12, 22);
    rect.MoveToXY(100, 200);
    ExpectRect(rect, 100, 200, 112, 212);

    CRect meet;
    EXPECT_TRUE(meet.IntersectRect(CRect(0, 0, 10, 10), CRect(5, 5, 15, 15)));
    ExpectRect(meet, 5, 5, 10, 10);
    EXPECT_FALSE(meet.IntersectRect(CRect(0, 0, 10, 10), CRect(10, 0, 20, 10)));  // only touching
    EXPECT_TRUE(meet.IsRectNull());
    CRect both;
    EXPECT_TRUE(both.UnionRect(CRect(0, 0, 10, 10), CRect(50, 50, 50, 60)));  // the empty one takes no part
    ExpectRect(both, 0, 0, 10, 10);
    ExpectRect(CRect(0, 0, 10, 10) | CRect(20, 5, 30, 30), 0, 0, 30, 30);
    ExpectRect(CRect(0, 0, 10, 10) & CRect(5, -5, 30, 5), 5, 0, 10, 5);

    ExpectRect(CRect(0, 0, 10, 10) + CPoint(1, 2), 1, 2, 11, 12);
    ExpectRect(CRect(0, 0, 10, 10) - CSize(1, 2), -1, -2, 9, 8);
    ExpectRect(CRect(5, 5, 10, 10) + CRect(1, 2, 3, 4), 4, 3, 13, 14);  // a RECT added inflates
    ExpectRect(CRect(CPoint(3, 4), CSize(10, 20)), 3, 4, 13, 24);
}

TEST(CPoint, PointsAndSizes) {
    // The cast stores -5 as 65531 in the low word, so the constructor has to extend the sign to
    // get -5 back.
    const CPoint fromMessage(MAKELPARAM(static_cast<WORD>(-5), 300));  // signed coordinates
    EXPECT_EQ(fromMessage, CPoint(-5, 300));
    CPoint point(10, 20);
    point += CSize(1, 2);
    point -= CPoint(5, 5);
    EXPECT_EQ(point, CPoint(6, 17));
    EXPECT_EQ(point - CPoint(1, 1), CSize(5, 16));
    EXPECT_EQ(point + CSize(1, 1), CPoint(7, 18));
    EXPECT_EQ(-point, CPoint(-6, -17));
    EXPECT_NE(point, CPoint(6, 18));
    EXPECT_EQ(CSize(3, 4) + CSize(1, 1), CSize(4, 5));
    // The right operand decides the type: a size plus a size stays a size, a size plus a point
    // becomes a point.
    EXPECT_EQ(CSize(3, 4) + CPoint(1, 1), CPoint(4, 5));
    EXPECT_EQ(CSize(static_cast<DWORD>(MAKELONG(7, 8))), CSize(7, 8));
    ExpectRect(CPoint(1, 1) + CRect(0, 0, 10, 10), 1, 1, 11, 11);
}

}  // namespace
