// The layout picker: its cells, picks by click (also in a template without SS_NOTIFY, before
// the cells exist and when they are too narrow), and the levels it paints.
#include "wnd_layout_ctrl.h"

#include <gtest/gtest.h>

#include "toolkit_test.h"

namespace {

constexpr COLORREF kDark = RGB(64, 64, 64);  // COLOR_3DDKSHADOW

class WndLayoutCtrlTest : public ui_test::ToolkitTest {
protected:
    void TearDown() override {
        if (picker_.m_hWnd) picker_.DestroyWindow();
        ToolkitTest::TearDown();
    }
    // A static as a dialog template makes it (no SS_NOTIFY), taken over by the picker.
    void Make(int width, bool calcCells = true) {
        const HWND statik = ::CreateWindowEx(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 10, 10, width, 24,
                                             host_.m_hWnd, static_cast<HMENU>(1290), 0, nullptr);
        ASSERT_TRUE(picker_.SubclassWindow(statik));
        if (calcCells) picker_.CalcCells();
        Pump();
    }
    COLORREF CellColour(int cell) const {
        const CRect& r = picker_.m_rcCells[cell];
        return px::ui_testing::WindowPixel(picker_.m_hWnd, r.left + 2, r.top + 2);
    }
    CWndLayoutCtrl picker_;
};

TEST_F(WndLayoutCtrlTest, ANewPickerReportsFourPanesAndKeepsItForCountsNotInTheTable) {
    EXPECT_EQ(picker_.GetLayout(), 4);
    picker_.SetLayout(16);
    EXPECT_EQ(picker_.GetLayout(), 16);
    picker_.SetLayout(12);
    EXPECT_EQ(picker_.GetLayout(), 16);
    picker_.m_nSelected = 10;
    EXPECT_EQ(picker_.GetLayout(), 4);
}

TEST_F(WndLayoutCtrlTest, ClicksPickACellInATemplatesStaticAndTheCellsUpToItGoDark) {
    Make(202);  // cells 20 wide from x 1
    EXPECT_TRUE(picker_.GetStyle() & SS_NOTIFY);
    EXPECT_EQ(picker_.m_rcCells[0], CRect(1, 1, 20, 23));
    EXPECT_EQ(picker_.m_rcCells[9], CRect(181, 1, 200, 23));
    Click(picker_.m_hWnd, 190, 12);
    EXPECT_EQ(picker_.GetLayout(), 72);
    for (int cell = 0; cell < 10; ++cell) EXPECT_EQ(CellColour(cell), kDark) << cell;
    Click(picker_.m_hWnd, 45, 12);
    EXPECT_EQ(picker_.GetLayout(), 6);
    EXPECT_EQ(CellColour(2), kDark);
    EXPECT_EQ(CellColour(3), ::GetSysColor(COLOR_BTNFACE));
    Click(picker_.m_hWnd, 201, 12);  // outside every cell
    EXPECT_EQ(picker_.GetLayout(), 6);
}

TEST_F(WndLayoutCtrlTest, WithoutCellsClicksPickNothing) {
    const struct {
        const char* name;
        int width;
        bool calcCells;
    } cases[] = {{"before CalcCells", 202, false}, {"narrower than 10 pixels", 8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.width, c.calcCells);
        for (int x = 0; x < c.width; x += 3) Click(picker_.m_hWnd, x, 12);
        EXPECT_EQ(picker_.GetLayout(), 4);
        picker_.DestroyWindow();
    }
}

}  // namespace
