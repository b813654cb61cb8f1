// The playback widgets in a host window, driven by the mouse: the position bar, the colour check
// box, the speed popup, the hover button, the owner-drawn menu and the PNG pictures.
#include <gtest/gtest.h>

#include <memory>

#include "brindle_resource.h"
#include "color_check_box.h"
#include "hover_button.h"
#include "play_pane.h"
#include "playback_fixture.h"
#include "png_image.h"
#include "px_ui_testing/message_boxes.h"
#include "speed_cfg_dlg.h"
#include "xp_menu.h"

namespace {

using playback::test::PlaybackTest;
using playback::test::Received;
using px::ui_testing::WindowPixel;

class WidgetsTest : public PlaybackTest {};

// A click's second is x * range / width, so on this bar 400 wide x 200 gives 200 * 3600 / 400 =
// 1800 and the last column, 399, gives 3591.
TEST_F(WidgetsTest, APositionBarClickSeeksToTheSecondUnderTheMouse) {
    CPlayPane bar;
    // SS_NOTIFY is needed for the clicks: a static control without it lets the mouse through to
    // its parent.
    ASSERT_TRUE(bar.Create(L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(10, 10, 410, 20), &host_, 65536));
    bar.SetRange(3600);
    struct Case {
        int x, second;
    };
    for (const Case& c : {Case{200, 1800}, Case{0, 0}, Case{399, 3591}}) {
        host_.received.clear();
        Click(bar.m_hWnd, c.x, 5);
        EXPECT_EQ(host_.Of(WM_SEEK_TO),
                  (std::vector<Received>{{WM_SEEK_TO, static_cast<WPARAM>(c.second), 0}}))
            << c.x;
    }
    bar.SetRange(0);
    host_.received.clear();
    Click(bar.m_hWnd, 200, 5);
    EXPECT_EQ(host_.Of(WM_SEEK_TO), (std::vector<Received>{{WM_SEEK_TO, 0, 0}}))
        << "a bar of no range seeks to 0";
    // SecondAt takes x, the width and the range. Without width there is nothing to divide by, so
    // -1 tells that apart from second 0; an x off either end is held to 0 or the full range.
    EXPECT_EQ(CPlayPane::SecondAt(200, 0, 3600), -1) << "a bar without width points at nothing";
    EXPECT_EQ(CPlayPane::SecondAt(-5, 400, 3600), 0);
    EXPECT_EQ(CPlayPane::SecondAt(900, 400, 3600), 3600);
}

TEST_F(WidgetsTest, APositionBarFillsItsTrackUpToThePosition) {
    CPlayPane bar;
    ASSERT_TRUE(bar.Create(L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(10, 10, 410, 20), &host_, 65536));
    bar.SetRange(100);
    // Position 25 of 100 fills 100 of the 400 columns, so x 50 is inside the fill and x 150 past
    // it.
    bar.SetPos(25);
    bar.Invalidate();
    Pump();
    EXPECT_EQ(WindowPixel(bar.m_hWnd, 50, 5), RGB(13, 120, 210)) << "filled";
    EXPECT_EQ(WindowPixel(bar.m_hWnd, 150, 5), RGB(22, 22, 22)) << "track";
    EXPECT_EQ(WindowPixel(bar.m_hWnd, 50, 1), RGB(122, 122, 122)) << "frame above the track";
    bar.SetRange(0);
    bar.Invalidate();
    Pump();
    EXPECT_EQ(WindowPixel(bar.m_hWnd, 50, 5), RGB(22, 22, 22)) << "no range, nothing filled";
}

// The host hears of each flip with the control's ID, 1092, as the first value and the new state as
// the second. Two flips bring it back to unchecked, and a third leaves it checked for the pixel
// below.
TEST_F(WidgetsTest, AColourCheckBoxFlipsAndTellsItsParent) {
    CColorCheckBox box;
    ASSERT_TRUE(box.SubclassWindow(
        PlainControl(L"STATIC", L"Motion Detection", SS_NOTIFY, CRect(10, 10, 130, 30), 1092)));
    LoadPngResource(box.uncheckedImage, IDB_BOX_UNCHECKED);
    LoadPngResource(box.checkedImage, IDB_BOX_CHECKED);
    box.textColor = RGB(61, 131, 216);
    // Clicks a second apart: two quick ones make a double click, which flips nothing.
    Click(box.m_hWnd, 60, 10);
    Advance(1000);
    Click(box.m_hWnd, 60, 10);
    Advance(1000);
    EXPECT_EQ(host_.Of(WM_FILTER_CHECK),
              (std::vector<Received>{{WM_FILTER_CHECK, 1092, 1}, {WM_FILTER_CHECK, 1092, 0}}));
    EXPECT_FALSE(box.checked);
    Click(box.m_hWnd, 60, 10);
    // The checked box's mark at (m + 7, m + 8), m = (20 - 16) / 2.
    EXPECT_EQ(WindowPixel(box.m_hWnd, 2 + 7, 2 + 10), RGB(13, 120, 210));
}

class SpeedPopupTest : public PlaybackTest {
protected:
    void Open(int height) {
        ASSERT_TRUE(popup_.Create(&host_));
        // The client `height` high, whatever the frame takes.
        CRect window, client;
        popup_.GetWindowRect(&window);
        popup_.GetClientRect(&client);
        // What the frame takes is measured from the created window and added to the asked height,
        // since SetWindowPos sizes the whole window and the rows are laid out in the client.
        const int frame = window.Height() - client.Height();
        popup_.SetWindowPos(&CWnd::wndTopMost, 100, 100, 40, height + frame, SWP_SHOWWINDOW);
        Pump();
    }
    CSpeedCfgDlg popup_;
};

// A row is height / 9 in whole pixels and what is left over is split, half of it above the first
// row: 185 gives rows of 20 and (185 - 180) / 2 = 2 at the top. At 8 the rows come to 0 high and
// start at 4.
TEST_F(SpeedPopupTest, NineRowsFillThePopupFromTheMiddle) {
    struct Case {
        int height, rowHeight, top;
    };
    for (const Case& c : {Case{180, 20, 0}, Case{185, 20, 2}, Case{8, 0, 4}}) {
        Open(c.height);
        CRect client;
        popup_.GetClientRect(&client);
        ASSERT_EQ(client.Height(), c.height);
        EXPECT_EQ(popup_.RowRect(0).top, c.top) << c.height;
        EXPECT_EQ(popup_.RowRect(8).bottom, c.top + 9 * c.rowHeight) << c.height;
        popup_.DestroyWindow();
    }
}

// Rows of 20 put y 90 in row 4 and y 170 in row 8. The speed sent falls going down: row 4 sends 0
// and row 7 sends 4 - 7 = -3. The popup hides after a choice and is not destroyed, so the later
// parts show it again.
TEST_F(SpeedPopupTest, ReleasingOnARowChoosesItsSpeedAndAnyOtherReleaseOnlyCloses) {
    Open(180);
    px::win::InjectMouse(popup_.m_hWnd, 20, 90, WM_MOUSEMOVE);
    Pump();
    EXPECT_EQ(popup_.HoveredRow(), 4);
    EXPECT_EQ(WindowPixel(popup_.m_hWnd, 3, 81), RGB(253, 126, 14)) << "the hovered row";
    px::win::InjectMouse(popup_.m_hWnd, 20, 90, WM_LBUTTONDOWN);
    px::win::InjectMouse(popup_.m_hWnd, 20, 90, WM_LBUTTONUP);
    Pump();
    EXPECT_EQ(host_.Of(WM_SET_SPEED), (std::vector<Received>{{WM_SET_SPEED, 0, 0}})) << "the fifth row is 1x";
    EXPECT_FALSE(popup_.IsWindowVisible());

    popup_.ShowWindow(SW_SHOW);
    px::win::InjectMouse(popup_.m_hWnd, 20, 170, WM_MOUSEMOVE);
    px::win::InjectMouse(popup_.m_hWnd, 20, 170, WM_LBUTTONDOWN);
    px::win::InjectMouse(popup_.m_hWnd, 20, 300, WM_MOUSEMOVE);
    px::win::InjectMouse(popup_.m_hWnd, 20, 300, WM_LBUTTONUP);
    Pump();
    EXPECT_EQ(host_.Of(WM_SET_SPEED).size(), 1u) << "released outside: no speed";
    EXPECT_FALSE(popup_.IsWindowVisible());

    popup_.ShowWindow(SW_SHOW);
    px::win::InjectMouse(popup_.m_hWnd, 20, 10, WM_MOUSEMOVE);
    px::win::InjectMouse(popup_.m_hWnd, -30, 10, WM_LBUTTONDOWN);
    Pump();
    EXPECT_FALSE(popup_.IsWindowVisible()) << "a press outside closes it";
    // Closing must give up the mouse capture, or the hidden popup would go on receiving the mouse.
    EXPECT_EQ(::GetCapture(), 0u);

    popup_.ShowWindow(SW_SHOW);
    popup_.SetFocus();
    Key(VK_UP);  // from no row: the last one
    Key(VK_UP);
    Key(VK_RETURN);
    EXPECT_EQ(host_.Of(WM_SET_SPEED).back(), (Received{WM_SET_SPEED, static_cast<WPARAM>(-3), 0})) << "1/8x";
}

// With 8 pixels for nine rows the row height is 0, so finding a row by division must be ruled out
// first; the pointer at y 4 then hovers none, told as -1.
TEST_F(SpeedPopupTest, APopupTooSmallForItsRowsChoosesNothing) {
    Open(8);
    px::win::InjectMouse(popup_.m_hWnd, 20, 4, WM_MOUSEMOVE);
    px::win::InjectMouse(popup_.m_hWnd, 20, 4, WM_LBUTTONDOWN);
    px::win::InjectMouse(popup_.m_hWnd, 20, 4, WM_LBUTTONUP);
    Pump();
    EXPECT_TRUE(host_.Of(WM_SET_SPEED).empty());
    EXPECT_EQ(popup_.HoveredRow(), -1);
}

TEST_F(WidgetsTest, AHoverButtonDrawsTheImageOfItsState) {
    struct Case {
        bool pressed, toggled, disabled, hovered;
        int image;
    };
    // Image 0 is plain, 1 hovered, 2 pressed or toggled, 3 disabled. The order of precedence shows
    // in the last two rows: disabled beats hovered, but pressed beats disabled.
    const Case cases[] = {
        {false, false, false, false, 0}, {false, false, false, true, 1}, {true, false, false, true, 2},
        {false, true, false, false, 2},  {false, false, true, true, 3},  {true, false, true, false, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CHoverButton::ImageFor(c.pressed, c.toggled, c.disabled, c.hovered), c.image);

    CHoverButton button;
    ASSERT_TRUE(
        button.SubclassWindow(PlainControl(L"BUTTON", L"", BS_PUSHBUTTON, CRect(10, 10, 36, 36), 1001)));
    EXPECT_EQ(button.GetButtonStyle() & BS_TYPEMASK, static_cast<UINT>(BS_OWNERDRAW));
    px::win::InjectMouse(button.m_hWnd, 5, 5, WM_MOUSEMOVE);
    Pump();
    EXPECT_TRUE(button.IsHovered());
    px::win::InjectMouse(host_.m_hWnd, 300, 300, WM_MOUSEMOVE);
    Pump();
    EXPECT_FALSE(button.IsHovered()) << "leaving clears it";
    // The toggle flips when the button is painted pressed, not on the click itself. The press
    // therefore needs a Pump of its own; with press and release handled together there might be no
    // pressed drawing.
    button.SetToggleMode(true);
    px::win::InjectMouse(button.m_hWnd, 5, 5, WM_LBUTTONDOWN);
    Pump();  // drawn pressed while the button is held
    px::win::InjectMouse(button.m_hWnd, 5, 5, WM_LBUTTONUP);
    Pump();
    EXPECT_TRUE(button.IsToggled()) << "a pressed drawing flips the toggle";
}

TEST_F(WidgetsTest, PngPicturesLoadDrawAndAMissingOneSaysSo) {
    PngImage strip;
    EXPECT_EQ(LoadPngResource(strip, IDB_PANE_STRIP), 1);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->GetWidth(), 754u);
    EXPECT_EQ(strip->GetHeight(), 26u);

    CClientDC screen(&host_);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    // Made compatible with the screen and not with dc: a new memory DC holds a 1 x 1 monochrome
    // bitmap, and one compatible with that would have no colours.
    bitmap.CreateCompatibleBitmap(&screen, 26, 26);
    // The DC's own bitmap is put back at the end, because a bitmap cannot be deleted while it is
    // selected and this one is destroyed before dc.
    CBitmap* previous = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 26, 26, RGB(1, 2, 3));
    DrawImageEx(strip, dc, 0, 0, 26, 26, 123, 26, 26);  // the stop icon: a square from (6, 6)
    EXPECT_EQ(dc.GetPixel(13, 13), RGB(0xE6, 0xE6, 0xE6));
    EXPECT_EQ(dc.GetPixel(2, 2), RGB(1, 2, 3)) << "transparent around it";
    PngImage none;
    DrawImageEx(none, dc, 0, 0, 26, 26);
    EXPECT_EQ(dc.GetPixel(2, 2), RGB(1, 2, 3)) << "an empty holder draws nothing";
    dc.SelectObject(previous);

    px::ui_testing::MessageBoxScript boxes;
    boxes.Answer(L"find resouce error", IDOK);
    PngImage missing;
    EXPECT_EQ(LoadPngResource(missing, 4321), 0);
    EXPECT_FALSE(missing);
}

TEST_F(WidgetsTest, AnOwnerDrawnMenuKeepsOneEntryPerItemAndNoMoreThanItsTable) {
    CXPMenu bar;
    ASSERT_TRUE(bar.CreateMenu());
    CMenu system, more;
    system.CreatePopupMenu();
    system.AppendMenu(MF_STRING, 32780, L"最顶层(&T)");
    system.AppendMenu(MF_SEPARATOR);
    more.CreatePopupMenu();
    more.AppendMenu(MF_STRING, 32810, L"English");
    // Detach hands the popup to its parent menu, which destroys its submenus with itself;
    // otherwise the CMenu here would destroy the handle too.
    system.AppendMenu(MF_POPUP, static_cast<UINT_PTR>(more.Detach()), L"Language");
    bar.AppendMenu(MF_POPUP, static_cast<UINT_PTR>(system.Detach()), L"系统(&S)");
    bar.MakeOwnerDraw(&bar);
    // An entry comes before those of the submenu it opens: the bar's drop-down, its first item,
    // the separator, Language and then English. A popup on the bar and one inside a popup get
    // different ids.
    ASSERT_EQ(bar.EntriesUsed(), 5);
    const int ids[] = {CXPMenu::kDropDown, 32780, CXPMenu::kSeparator, CXPMenu::kSubMenuItem, 32810};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bar.EntryAt(i).id, ids[i]) << i;
    EXPECT_EQ(CString(bar.EntryAt(0).text), L"系统(&S)");
    MENUITEMINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_DATA;
    ::GetMenuItemInfo(bar.GetSubMenu(0)->m_hMenu, 0, TRUE, &info);
    EXPECT_TRUE(info.fType & MFT_OWNERDRAW);
    // The item's data points at its entry in the table, so the entry must keep its address as long
    // as the menu is in use.
    EXPECT_EQ(info.dwItemData, reinterpret_cast<ULONG_PTR>(&bar.EntryAt(1)));

    MEASUREITEMSTRUCT separator{ODT_MENU, 0, 0, 0, 0, reinterpret_cast<ULONG_PTR>(&bar.EntryAt(2))};
    bar.MeasureItem(&separator);
    EXPECT_EQ(separator.itemHeight, 1u);
    MEASUREITEMSTRUCT item{ODT_MENU, 0, 32780, 0, 0, reinterpret_cast<ULONG_PTR>(&bar.EntryAt(1))};
    MEASUREITEMSTRUCT dropDown{ODT_MENU, 0, 0, 0, 0, reinterpret_cast<ULONG_PTR>(&bar.EntryAt(0))};
    bar.MeasureItem(&item);
    bar.MeasureItem(&dropDown);
    EXPECT_EQ(item.itemHeight, 22u);
    EXPECT_GT(item.itemWidth, 25u) << "the text and the gutter";

    CXPMenu big;
    ASSERT_TRUE(big.CreatePopupMenu());
    // One entry per item, up to kEntries: with 150 items the table fills up and the item at
    // position 120 (TRUE asks by position) gets no entry.
    for (UINT id = 1; id <= 150; ++id) big.AppendMenu(MF_STRING, id, L"item");
    big.MakeOwnerDraw(&big);
    EXPECT_EQ(big.EntriesUsed(), CXPMenu::kEntries);
    ::GetMenuItemInfo(big.m_hMenu, 120, TRUE, &info);
    EXPECT_FALSE(info.fType & MFT_OWNERDRAW) << "items beyond the table stay as they are";
}

TEST_F(WidgetsTest, AnOwnerDrawnItemShowsItsStateInItsColours) {
    CXPMenu menu;
    ASSERT_TRUE(menu.CreateMenu());
    CMenu popup;
    popup.CreatePopupMenu();
    popup.AppendMenu(MF_STRING, 1, L"Item");
    menu.AppendMenu(MF_POPUP, static_cast<UINT_PTR>(popup.Detach()), L"Menu");
    menu.MakeOwnerDraw(&menu);
    menu.SetCheckIcon(IDI_MENU_CHECK);
    CClientDC screen(&host_);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, 150, 22);
    CBitmap* previous = dc.SelectObject(&bitmap);
    const auto draw = [&](UINT state) {
        DRAWITEMSTRUCT item{ODT_MENU,
                            0,
                            1,
                            ODA_DRAWENTIRE,
                            state,
                            0,
                            dc.GetSafeHdc(),
                            RECT{0, 0, 150, 22},
                            reinterpret_cast<ULONG_PTR>(&menu.EntryAt(1))};
        menu.DrawItem(&item);
    };
    // The band is 25 columns wide, 0 to 24, and darkens from 253 to 241; x 100 lies right of it on
    // the plain background.
    draw(0);
    EXPECT_EQ(dc.GetPixel(0, 10), RGB(253, 253, 253)) << "the band's first column";
    EXPECT_EQ(dc.GetPixel(24, 10), RGB(241, 241, 241)) << "its last";
    EXPECT_EQ(dc.GetPixel(100, 10), RGB(253, 253, 253));
    draw(ODS_SELECTED);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(51, 154, 254)) << "the highlight's frame";
    EXPECT_EQ(dc.GetPixel(100, 10), RGB(194, 224, 255));
    // Grey wins over selected. The 253 also shows that a draw repaints the item's background,
    // since the highlight of the call before is gone.
    draw(ODS_SELECTED | ODS_GRAYED);
    EXPECT_EQ(dc.GetPixel(100, 10), RGB(253, 253, 253)) << "a grey item is not highlighted";
    draw(ODS_CHECKED);
    EXPECT_EQ(dc.GetPixel(1 + 8, 1 + 14), RGB(22, 22, 22)) << "the check icon";
    dc.SelectObject(previous);
}

}  // namespace
