// The tab window: adding, deleting and selecting tabs with only the selected tab's window
// shown, the messages to the parent and the main window (also when a handler changes the tabs),
// the strip buttons under left and right presses, their skin images and tips, and its faces.
#include "gui_tab_wnd.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "common/language.h"
#include "gdiplus.h"
#include "suite_common_testing/program_folder.h"
#include "toolkit_test.h"

namespace {

using Seen = ui_test::RecordingWnd::Seen;
using ui_test::RecordingWnd;

// The strip buttons of a 400-pixel tab window: "open all" from x 342, "close all" from 371.
const CPoint kOpenAll(356, 10);
const CPoint kCloseAll(385, 10);

// Sets up the parties the tests watch: main_, set as the application's main window, records the
// strip commands and removals; parent_ records selection changes; pages_ are the windows that the
// tabs show.
class GuiTabWndTest : public ui_test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        Gdiplus::GdiplusStartupInput input;
        // GDI+ runs for the whole life of the tab window: it starts here, before Make can create
        // one, and TearDown shuts it down only after tabs_ is released.
        ASSERT_EQ(Gdiplus::GdiplusStartup(&token_, &input, nullptr), Gdiplus::Ok);
        ASSERT_TRUE(main_.CreateEx(0, nullptr, L"main", WS_POPUP, 0, 0, 10, 10, 0, 0));
        app_.m_pMainWnd = &main_;
        CreateRecorder(parent_);
    }
    void TearDown() override {
        for (CWnd& page : pages_)
            if (page.m_hWnd) page.DestroyWindow();
        if (tabs_ && tabs_->m_hWnd) tabs_->DestroyWindow();
        tabs_.reset();
        parent_.DestroyWindow();
        app_.m_pMainWnd = nullptr;
        main_.DestroyWindow();
        Gdiplus::GdiplusShutdown(token_);
        ToolkitTest::TearDown();
    }
    // Skin images 102 and 103: pictures, files that are no pictures, or none.
    enum class Skin { kPictures, kNoPictures, kNone };
    // The tab window (400 x 150 at 0, 10 of the parent) and three pages in it, no tab yet.
    void Make(Skin skin = Skin::kPictures) {
        if (skin != Skin::kNone) folder_.Write("skin/skin.ini", "[0]\n102=open.bmp\n103=close.bmp\n");
        folder_.Write("skin/open.bmp",
                      skin == Skin::kPictures ? ui_test::BmpFile(4, 4, RGB(0, 160, 0)) : "no");
        folder_.Write("skin/close.bmp",
                      skin == Skin::kPictures ? ui_test::BmpFile(4, 4, RGB(200, 0, 0)) : "no");
        // A second call in one test replaces the old object, so tests that loop over Make destroy
        // the pages and the tab window at the end of each round. The pages are created without
        // WS_VISIBLE, so one that shows was shown by the tab window.
        tabs_ = std::make_unique<CGuiTabWnd>();
        ASSERT_TRUE(tabs_->Create(WS_CHILD | WS_VISIBLE, CRect(0, 10, 400, 160), &parent_, 20000));
        for (size_t i = 0; i < pages_.size(); ++i)
            ASSERT_TRUE(pages_[i].Create(nullptr, L"", WS_CHILD, CRect(0, 0, 10, 10), tabs_.get(),
                                         static_cast<UINT>(100 + i)));
        Pump();
    }
    void Add(int page, const wchar_t* caption, int position = -1) {
        tabs_->AddTab(&pages_[static_cast<size_t>(page)], caption, -1, position);
        Pump();
    }
    // The pages of the tabs, in order.
    std::vector<int> Order() const {
        // pages_ is one contiguous array, so a window's distance from its first element is the
        // page's number. This holds only for tabs whose window is one of pages_.
        std::vector<int> order;
        for (int i = 0; i < tabs_->GetCount(); ++i)
            order.push_back(static_cast<int>(tabs_->GetTab(i)->pWnd - &pages_[0]));
        return order;
    }
    // Of the tabs' windows only the selected tab's is visible (windows handed back stay as
    // they were).
    void ExpectOnlySelectedShown() const {
        // With no tab GetCurSel is -1 and GetTab gives null. Windows are compared, not indexes, so
        // a page held by two tabs counts as shown when either of them is selected.
        const CGuiTabWnd::CGuiTab* selected = tabs_->GetTab(tabs_->GetCurSel());
        EXPECT_EQ(selected == nullptr, tabs_->GetCount() == 0);
        for (const CWnd& page : pages_) {
            if (tabs_->HasTab(page.m_hWnd)) {
                EXPECT_EQ(page.IsWindowVisible() != FALSE, selected->pWnd == &page)
                    << "page " << (&page - &pages_[0]);
            }
        }
    }
    void ClickTab(int index) {
        const CPoint at = tabs_->GetTab(index)->rect.CenterPoint();
        Click(tabs_->m_hWnd, at.x, at.y);
    }
    std::wstring TipText() const {
        wchar_t text[80] = {};
        TOOLINFO info{};
        info.uFlags = TTF_IDISHWND;
        info.hwnd = parent_.m_hWnd;  // a whole-window tool is told about through its parent
        // The whole tab window is one tool, identified by its handle, and its text changes with
        // the button under the mouse.
        info.uId = static_cast<UINT_PTR>(tabs_->m_hWnd);
        info.lpszText = text;
        ::SendMessage(tabs_->m_toolTip.m_hWnd, TTM_GETTEXT, 80, reinterpret_cast<LPARAM>(&info));
        return text;
    }
    // An English language file with the strip buttons' tips.
    void UseEnglish() {
        folder_.Write("Data/config.ini",
                      "[Language ID to File]\n1033=language\\Ostrel\\English.lan\n"
                      "[Selected Language]\nLanguage ID=1033\n");
        folder_.Write(
            "language/Ostrel/English.lan",
            "[Language Info]\nLanguage ID=1033\n[String]\n370=open all video\n371=close all video\n");
        // The selected id 1033 leads to the path of the .lan file, whose strings 370 and 371 are
        // the tips. InitLanguage therefore has to run after the writes, and before the tips are
        // asked for.
        ASSERT_EQ(InitLanguage(), kLangEnglish);
    }
    COLORREF Pixel(int x, int y) const { return px::ui_testing::WindowPixel(tabs_->m_hWnd, x, y); }

    ULONG_PTR token_ = 0;
    client::test::ProgramFolder folder_;
    CWinApp app_;
    RecordingWnd main_{{WM_TAB_OPENALL, WM_TAB_CLOSEALL, WM_TAB_REMOVED}};
    RecordingWnd parent_{{WM_TAB_SELCHANGE}};
    std::unique_ptr<CGuiTabWnd> tabs_;
    std::array<CWnd, 3> pages_;
};

TEST_F(GuiTabWndTest, TabsAppendAndInsertWithTheSelectedWindowKeptAndAloneShown) {
    Make();
    ExpectOnlySelectedShown();
    for (int page = 0; page < 3; ++page) {
        Add(page, L"Tab");
        // The first tab is selected as it is added; later ones are appended without taking the
        // selection.
        EXPECT_EQ(tabs_->GetCurSel(), 0);
        ExpectOnlySelectedShown();
    }
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2}));
    CRect page;
    pages_[0].GetWindowRect(&page);
    tabs_->ScreenToClient(&page);
    EXPECT_EQ(page, CRect(0, 21, 400, 150)) << "below the strip";

    // Inserting before the selected tab keeps its window selected.
    tabs_->DeleteTab(&pages_[2]);
    // Page 2 goes in at 0 and pushes page 0 from index 0 to 1; the selection follows the window,
    // so GetCurSel gives 1.
    Add(2, L"First", 0);
    EXPECT_EQ(Order(), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(tabs_->GetCurSel(), 1);
    ExpectOnlySelectedShown();
    // One window may sit in two tabs. Position 99 is brought down to the count of 3, which
    // appends.
    Add(2, L"Again", 99);
    EXPECT_EQ(Order(), (std::vector<int>{2, 0, 1, 2})) << "clamped to the count";
    EXPECT_TRUE(tabs_->HasTab(pages_[1].m_hWnd));
    EXPECT_FALSE(tabs_->HasTab(parent_.m_hWnd));
}

TEST_F(GuiTabWndTest, DeletingSelectsTheNeighbourAndTellsTheMainWindowOnce) {
    Make();
    for (int page = 0; page < 3; ++page) Add(page, L"Tab");
    tabs_->SelectTab(2);
    ExpectOnlySelectedShown();
    tabs_->DeleteTab(&pages_[2]);
    EXPECT_EQ(tabs_->GetCurSel(), 1) << "the previous tab";
    ExpectOnlySelectedShown();
    EXPECT_TRUE(pages_[2].m_hWnd) << "the window is handed back, not destroyed";
    // Page 1 is selected at index 1 here. When page 0 goes, page 1 moves to index 0 and the
    // selected index must drop with it.
    tabs_->DeleteTab(&pages_[0]);
    EXPECT_EQ(tabs_->GetCurSel(), 0) << "the selected tab moved down";
    tabs_->DeleteTab(&pages_[2]);  // no longer a tab: nothing
    tabs_->DeleteTab(&pages_[1]);
    EXPECT_EQ(tabs_->GetCurSel(), -1);
    EXPECT_EQ(main_.seen, (std::vector<Seen>{{WM_TAB_REMOVED, reinterpret_cast<WPARAM>(&pages_[2]), 0},
                                             {WM_TAB_REMOVED, reinterpret_cast<WPARAM>(&pages_[0]), 0},
                                             {WM_TAB_REMOVED, reinterpret_cast<WPARAM>(&pages_[1]), 0}}));
    Pump();
    EXPECT_EQ(Pixel(200, 100), ::GetSysColor(COLOR_BTNFACE)) << "the empty window shows the face colour";
    // A window that is no tab and an index past the end are both ignored, so the selection stays
    // at -1.
    tabs_->SetActiveTab(&pages_[0]);
    tabs_->SelectTab(0);
    EXPECT_EQ(tabs_->GetCurSel(), -1);
}

// Adjacent tabs are the awkward case: when the first goes, the second moves into its index, and a
// walk that simply stepped on would miss it. Each of the two sends its own message.
TEST_F(GuiTabWndTest, OneWindowInTwoAdjacentTabsLosesBoth) {
    Make();
    Add(0, L"A");
    Add(0, L"A again");
    Add(1, L"B");
    tabs_->SelectTab(1);
    tabs_->DeleteTab(&pages_[0]);
    EXPECT_EQ(Order(), std::vector<int>{1});
    EXPECT_EQ(tabs_->GetCurSel(), 0);
    EXPECT_EQ(main_.seen.size(), 2u);
    ExpectOnlySelectedShown();
}

TEST_F(GuiTabWndTest, ARemovedHandlerMayDeleteAddAndSelectTabs) {
    Make();
    Add(0, L"A");
    Add(1, L"B");
    Add(0, L"A again");
    Add(2, L"C");
    std::vector<std::vector<int>> seenOrders;
    main_.onSeen = [&](const Seen& seen) {
        CWnd* removed = reinterpret_cast<CWnd*>(seen.wParam);  // `seen` moves as messages come
        // The record is gone and the selection settled when the main window hears of it.
        EXPECT_FALSE(tabs_->GetCurSel() < 0 && tabs_->GetCount() > 0);
        seenOrders.push_back(Order());
        // Only the first message changes the tabs. The DeleteTab here sends the second one from
        // inside this handler, which then just records the order and returns, so the calls do not
        // nest without end.
        if (seenOrders.size() == 1) {
            tabs_->DeleteTab(&pages_[1]);
            // From {0, 2} this gives {0, 2, 0}. The outer DeleteTab still has to drop the old tab
            // at index 0 and must spare the new one at index 2, although both hold the same
            // window.
            tabs_->AddTab(removed, L"re-hosted", -1, -1);
            tabs_->SelectTab(0);
        }
    };
    tabs_->DeleteTab(&pages_[0]);
    // The first removal left B, A again, C; its handler removed B (a second message), re-added
    // A at the end and selected; the second A tab went next, not the re-added one.
    EXPECT_EQ(seenOrders, (std::vector<std::vector<int>>{{1, 0, 2}, {0, 2}, {2, 0}}));
    EXPECT_EQ(Order(), (std::vector<int>{2, 0}));
    ExpectOnlySelectedShown();
}

TEST_F(GuiTabWndTest, AClickTellsTheParentBeforeTheNewTabShows) {
    Make();
    for (int page = 0; page < 3; ++page) Add(page, L"Tab");
    // Starts as true so that the check below also fails when the handler is never called.
    bool shownBefore = true;
    parent_.onSeen = [&](const Seen&) { shownBefore = pages_[2].IsWindowVisible() != FALSE; };
    ClickTab(2);
    // wParam is the old index and lParam the new one, here 0 and 2.
    EXPECT_EQ(parent_.seen, (std::vector<Seen>{{WM_TAB_SELCHANGE, 0, 2}}));
    EXPECT_FALSE(shownBefore);
    EXPECT_EQ(tabs_->GetCurSel(), 2);
    ExpectOnlySelectedShown();

    ClickTab(2);
    EXPECT_EQ(parent_.seen.back(), (Seen{WM_TAB_SELCHANGE, 2, 2})) << "the selected tab too";
    EXPECT_EQ(tabs_->GetCurSel(), 2);

    // A right press selects as well; without a main window nothing happens.
    const CPoint first = tabs_->GetTab(0)->rect.CenterPoint();
    Mouse(tabs_->m_hWnd, first.x, first.y, WM_RBUTTONDOWN);
    Mouse(tabs_->m_hWnd, first.x, first.y, WM_RBUTTONUP);
    EXPECT_EQ(tabs_->GetCurSel(), 0);
    app_.m_pMainWnd = nullptr;
    ClickTab(1);
    // Two clicks and the right press make three; the click without a main window told the parent
    // nothing and left the selection at 0.
    EXPECT_EQ(parent_.seen.size(), 3u);
    EXPECT_EQ(tabs_->GetCurSel(), 0);
    ExpectOnlySelectedShown();
}

TEST_F(GuiTabWndTest, SettingACaptionOutOfRangeDoesNothing) {
    Make();
    Add(0, L"A");
    const int width = tabs_->GetTab(0)->rect.Width();
    tabs_->SetTabCaption(1, L"none");
    tabs_->SetTabCaption(-1, L"none");
    EXPECT_EQ(std::wstring(tabs_->GetTab(0)->strCaption), L"A");
    tabs_->SetTabCaption(0, L"A much longer caption");
    EXPECT_EQ(std::wstring(tabs_->GetTab(0)->strCaption), L"A much longer caption");
    EXPECT_GT(tabs_->GetTab(0)->rect.Width(), width);
}

TEST_F(GuiTabWndTest, StripButtonsCommandOnlyWhenReleasedInsideWithAMainWindow) {
    Make();
    Add(0, L"A");
    // A command needs a press on the button, a release on the same button and a main window to
    // take it. Each of the last two rows takes one of these away.
    const struct {
        const char* name;
        CPoint button;
        CPoint release;
        bool mainWindow;
        std::vector<Seen> sent;
    } cases[] = {
        {"open all", kOpenAll, kOpenAll, true, {{WM_TAB_OPENALL, 0, 0}}},
        {"close all", kCloseAll, kCloseAll, true, {{WM_TAB_CLOSEALL, 0, 0}}},
        {"released outside", kOpenAll, CPoint(200, 80), true, {}},
        {"no main window", kCloseAll, kCloseAll, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        main_.seen.clear();
        app_.m_pMainWnd = c.mainWindow ? &main_ : nullptr;
        Mouse(tabs_->m_hWnd, c.button.x, c.button.y, WM_MOUSEMOVE);
        Mouse(tabs_->m_hWnd, c.button.x, c.button.y, WM_LBUTTONDOWN);
        // In the third case this move leaves the button while it is still pressed, so the release
        // that follows falls outside it.
        Mouse(tabs_->m_hWnd, c.release.x, c.release.y, WM_MOUSEMOVE);
        Mouse(tabs_->m_hWnd, c.release.x, c.release.y, WM_LBUTTONUP);
        EXPECT_EQ(main_.seen, c.sent);
        EXPECT_FALSE(tabs_->m_btnOpenAll.m_bPushed || tabs_->m_btnCloseAll.m_bPushed);
        // The button may hold the capture for as long as the mouse is over it, so the capture is
        // checked only after a move away.
        Mouse(tabs_->m_hWnd, 200, 80, WM_MOUSEMOVE);
        EXPECT_NE(::GetCapture(), tabs_->m_hWnd) << "leaving the button lets the mouse go";
    }
    EXPECT_EQ(tabs_->GetCurSel(), 0) << "presses on the buttons never reach the tabs";

    // Without strip buttons nothing is pressed there.
    main_.seen.clear();
    // The last case left no main window. It is put back so that the missing command can only be
    // due to m_bStripButtons.
    app_.m_pMainWnd = &main_;
    tabs_->m_bStripButtons = FALSE;
    Click(tabs_->m_hWnd, kOpenAll.x, kOpenAll.y);
    EXPECT_TRUE(main_.seen.empty());
}

TEST_F(GuiTabWndTest, ARightPressOrALostCaptureEndsAPressWithoutACommand) {
    Make();
    Add(0, L"A");
    Mouse(tabs_->m_hWnd, kOpenAll.x, kOpenAll.y, WM_MOUSEMOVE);
    // A right press pushes the button and captures the mouse like a left one, but its release only
    // undoes that. The left release that follows finds nothing pushed and sends no command.
    Mouse(tabs_->m_hWnd, kOpenAll.x, kOpenAll.y, WM_RBUTTONDOWN);
    EXPECT_TRUE(tabs_->m_btnOpenAll.m_bPushed);
    EXPECT_EQ(::GetCapture(), tabs_->m_hWnd);
    Mouse(tabs_->m_hWnd, kOpenAll.x, kOpenAll.y, WM_RBUTTONUP);
    EXPECT_FALSE(tabs_->m_btnOpenAll.m_bPushed);
    EXPECT_NE(::GetCapture(), tabs_->m_hWnd);
    Mouse(tabs_->m_hWnd, kOpenAll.x, kOpenAll.y, WM_LBUTTONUP);
    EXPECT_TRUE(main_.seen.empty());

    Mouse(tabs_->m_hWnd, kCloseAll.x, kCloseAll.y, WM_MOUSEMOVE);
    Mouse(tabs_->m_hWnd, kCloseAll.x, kCloseAll.y, WM_LBUTTONDOWN);
    // Another window takes the capture in the middle of a press, which lets the button up; the
    // left release afterwards must not count as a click.
    host_.SetCapture();
    Pump();
    EXPECT_FALSE(tabs_->m_btnCloseAll.m_bPushed);
    ::ReleaseCapture();
    Mouse(tabs_->m_hWnd, kCloseAll.x, kCloseAll.y, WM_LBUTTONUP);
    EXPECT_TRUE(main_.seen.empty());
}

TEST_F(GuiTabWndTest, TipsComeFromTheLanguageAndAreEmptyWithoutIt) {
    // The round without a language comes first, because the language loaded by UseEnglish would
    // still be there in a later round.
    for (bool language : {false, true}) {
        SCOPED_TRACE(language);
        if (language) UseEnglish();
        Make();
        Mouse(tabs_->m_hWnd, kOpenAll.x, kOpenAll.y, WM_MOUSEMOVE);
        EXPECT_EQ(TipText(), language ? L"open all video" : L"");
        Mouse(tabs_->m_hWnd, kCloseAll.x, kCloseAll.y, WM_MOUSEMOVE);
        Mouse(tabs_->m_hWnd, kCloseAll.x + 1, kCloseAll.y, WM_MOUSEMOVE);
        EXPECT_EQ(TipText(), language ? L"close all video" : L"");
        Mouse(tabs_->m_hWnd, 200, 80, WM_MOUSEMOVE);
        // A CWnd holds one window at a time, so the pages have to be destroyed before the next
        // Make creates them again.
        for (CWnd& page : pages_) page.DestroyWindow();
        tabs_->DestroyWindow();
    }
}

TEST_F(GuiTabWndTest, TheTipShowsOverAStripButtonEachTimeTheMouseComesBack) {
    UseEnglish();
    Make();
    const HWND tip = tabs_->m_toolTip.m_hWnd;
    // kOpenAll comes twice, so its tip must show again after it was hidden.
    for (const CPoint& button : {kOpenAll, kCloseAll, kOpenAll}) {
        SCOPED_TRACE(button.x);
        // The first move marks the button hovered, the next ones reach the tip.
        for (int dx : {0, 1}) Mouse(tabs_->m_hWnd, button.x + dx, button.y, WM_MOUSEMOVE);
        // A tooltip's default delay before it first shows is the double-click time.
        Advance(::GetDoubleClickTime());
        EXPECT_TRUE(::IsWindowVisible(tip));
        for (int dx : {0, 1}) Mouse(tabs_->m_hWnd, 200 + dx, 80, WM_MOUSEMOVE);
        EXPECT_FALSE(::IsWindowVisible(tip)) << "off the buttons";
    }
}

TEST_F(GuiTabWndTest, FacesWithoutOneAndThreeTabs) {
    const struct {
        const char* golden;
        Skin skin;
        int tabs;
        int selected;
    } cases[] = {
        {"tab_wnd_empty", Skin::kPictures, 0, -1},
        {"tab_wnd_one", Skin::kPictures, 1, 0},
        {"tab_wnd_three_first", Skin::kPictures, 3, 0},
        {"tab_wnd_three_middle", Skin::kPictures, 3, 1},
        // Skin images missing or no pictures: the buttons' frames only.
        {"tab_wnd_no_skin", Skin::kNone, 1, 0},
        {"tab_wnd_no_skin", Skin::kNoPictures, 1, 0},
    };
    const wchar_t* captions[] = {L"Video", L"E-map", L"Alarm list"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        Make(c.skin);
        for (int i = 0; i < c.tabs; ++i) Add(i, captions[i]);
        tabs_->SelectTab(c.selected);
        Mouse(tabs_->m_hWnd, kOpenAll.x, kOpenAll.y, WM_MOUSEMOVE);  // a raised frame
        tabs_->RedrawWindow();
        Pump();
        std::vector<RECT> mask;
        for (int i = 0; i < tabs_->GetCount(); ++i) {
            // Masks the caption from 4 pixels inside the tab's left and top edges, as its pixels
            // depend on the font; those two edges are still compared.
            CRect text = tabs_->GetTab(i)->rect;
            mask.push_back(RECT{text.left + 4, text.top + 4, text.right, text.bottom});
        }
        ExpectGolden(tabs_->m_hWnd, c.golden, mask);
        Mouse(tabs_->m_hWnd, 200, 80, WM_MOUSEMOVE);
        for (CWnd& page : pages_) page.DestroyWindow();
        tabs_->DestroyWindow();
    }
}

}  // namespace
