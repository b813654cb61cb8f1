// The menu loop, the menu bar, pop-up placement, accelerators and the menu seam, driven by
// injected input on the headless backend. Input is injected in steps run from a timer of the
// owner, so each step comes after the loop has taken everything the one before caused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "glyph_pixels.h"
#include "menu/menu_drawing.h"
#include "px_ui_testing/menu_script.h"
#include "px_ui_testing/pixel_checks.h"
#include "resources/resource.h"
#include "window_fixture.h"
#include "winuser_controls.h"

namespace px::win::test {
namespace {

// Owner takes a WM_TIMER for itself when it carries this id; a timer with another id goes on to
// the window's normal handling.
constexpr UINT_PTR kStepTimer = 77;
// The 1xx ids belong to popup_ and the 2xx ids to zoom_. The expected traces spell them out, as in
// "select 101 in P", so renumbering one means changing those strings too.
constexpr UINT kOpen = 101, kGrey = 102, kHelp = 103, kIn = 201, kOut = 202;
// Both values need more than 32 bits. Item data cut to a UINT anywhere on its way through the menu
// would fail the itemData checks in Owner.
constexpr ULONG_PTR kOpenData = 0x123456789ABCull;  // pointer-sized item data
constexpr ULONG_PTR kGreyData = 0xFEDCBA987654ull;

// One entry of the queue that Run fills. The delay counts from the moment the previous step is
// taken off the queue, because NextStep arms the timer before that step's action runs.
struct Step {
    UINT delay;  // milliseconds of virtual time before it
    std::function<void()> action;
};

// An owner window and a five-item pop-up. By position: 0 is kOpen and 1 is kGrey, both
// owner-drawn, 2 is the separator, 3 opens zoom_, and 4 is kHelp. Traces and WM_MENUCHAR answers
// use these positions, so inserting an item shifts the expectations of many tests.
class MenuLoopTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        owner_ = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300);
        SetActiveWindow(owner_);
        SetFocus(owner_);
        Pump();
        popup_ = CreatePopupMenu();
        zoom_ = CreatePopupMenu();
        // With MF_OWNERDRAW the last argument is the item's data rather than its text, hence the
        // cast. It comes back as itemData in WM_MEASUREITEM and WM_DRAWITEM.
        AppendMenu(popup_, MF_OWNERDRAW, kOpen, reinterpret_cast<LPCWSTR>(kOpenData));
        AppendMenu(popup_, MF_OWNERDRAW | MF_GRAYED, kGrey, reinterpret_cast<LPCWSTR>(kGreyData));
        AppendMenu(popup_, MF_SEPARATOR, 0, nullptr);
        AppendMenu(zoom_, MF_STRING, kIn, L"&In");
        AppendMenu(zoom_, MF_STRING | MF_CHECKED, kOut, L"&Out\tCtrl+O");
        // Attaching zoom_ here makes it part of popup_, so TearDown has one DestroyMenu call for
        // both.
        AppendMenu(popup_, MF_POPUP, zoom_, L"&Zoom");
        AppendMenu(popup_, MF_STRING, kHelp, L"&Help");
        // The letters stand for the handles in the trace. A menu missing from this list shows up
        // as "?", so a test that opens further menus adds them here, as MenuBarTest does.
        names_ = {{popup_, "P"}, {zoom_, "Z"}};
        // Returning true means result is the answer to the message; returning false lets it go on
        // to whatever handles it next.
        Handlers().push_back([this](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT& result) {
            return h == owner_ && Owner(m, w, l, result);
        });
    }

    void TearDown() override {
        DestroyMenu(popup_);
        WindowTest::TearDown();
    }

    // Runs `track` (which enters the loop) with the steps, then delivers what it posted.
    void Run(const std::function<void()>& track, std::vector<Step> steps) {
        // The steps' delays run on this clock instead of wall time, so a 500 ms wait for a hover
        // does not hold up the test.
        px::VirtualClock clock;
        px::ScopedClock useIt(clock);
        steps_.assign(steps.begin(), steps.end());
        {
            IdleTime idle(clock);
            // The first timer has to be armed before track(), which does not return until the menu
            // loop ends. The steps run from inside that loop, so one of them has to close the
            // menu.
            NextStep();
            track();
            // If the menu closed early, a timer may still be pending. Without this, the Pump below
            // would run its step with no menu open; with it, the step stays in steps_ and the
            // check at the end reports it.
            KillTimer(owner_, kStepTimer);
            // A picked command is posted, so its WM_COMMAND arrives here, after the loop has
            // ended. That is why the traces have "exit" before "command 103".
            Pump();
        }
        EXPECT_TRUE(steps_.empty()) << steps_.size() << " steps never ran";
    }
    // The result is a plain success flag unless flags has TPM_RETURNCMD, when it is the id of the
    // picked command. The default point lies inside the owner, whose corner is at 100, 100.
    UINT Track(UINT flags = 0, int x = 150, int y = 150, LPTPMPARAMS params = nullptr) {
        return static_cast<UINT>(TrackPopupMenuEx(popup_, flags, x, y, owner_, params));
    }

    // Gives back an action to run later, not a key press now. Outside a step list it has to be
    // called as well, as in Key(VK_MENU)().
    static std::function<void()> Key(UINT vk) {
        return [vk] {
            InjectKey(vk, true);
            InjectKey(vk, false);
        };
    }
    // Injects the character alone, with no key-down or key-up around it.
    static std::function<void()> Char(wchar_t ch) {
        return [ch] { InjectChar(ch); };
    }
    // Mouse input at the middle of an item of an open pop-up (or the bar).
    std::function<void()> Mouse(HMENU menu, UINT position, std::vector<UINT> messages) {
        // The rectangle is looked up when the step runs, because a submenu has no place on the
        // screen while the step list is being built. A failed ASSERT leaves just this lambda; the
        // later steps still run and can close the menu.
        return [this, menu, position, messages] {
            RECT r{};
            ASSERT_TRUE(GetMenuItemRect(owner_, menu, position, &r));
            for (UINT m : messages) MouseAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, m);
        };
    }
    // Takes screen coordinates, but the input is injected relative to the owner's client area. A
    // point over a pop-up is therefore still given relative to owner_, and may lie outside its
    // client rectangle.
    void MouseAt(POINT screen, UINT message) {
        ScreenToClient(owner_, &screen);
        InjectMouse(owner_, screen.x, screen.y, message);
    }

    // Gives the letter from names_, "0" for a null handle and "?" for a menu that is not listed.
    std::string Name(HMENU menu) const {
        for (const auto& [m, name] : names_)
            if (m == menu) return name;
        return menu ? "?" : "0";
    }

    HWND owner_ = 0;
    HMENU popup_ = 0, zoom_ = 0;
    std::vector<std::pair<HMENU, std::string>> names_;
    std::vector<std::string> trace_;  // the menu messages the owner got, in order
    // What Owner returns for WM_MENUCHAR: an item position in the low word and an MNC_ action in
    // the high word. The initial 0 is MNC_IGNORE.
    LRESULT menuCharAnswer_ = 0;
    // Called for each WM_DRAWITEM that reaches Owner, before the item is filled, so a test can
    // look at the menu's state in the middle of a draw.
    std::function<void(const DRAWITEMSTRUCT&)> onDraw_;

private:
    // Writes the menu messages to trace_ and plays the part of an application. Messages that are
    // merely noted return false, so default handling still happens; measuring, drawing,
    // WM_MENUCHAR and the step timer are answered here.
    bool Owner(UINT m, WPARAM w, LPARAM l, LRESULT& result) {
        switch (m) {
            case WM_ENTERMENULOOP: trace_.push_back("enter"); return false;
            case WM_EXITMENULOOP: trace_.push_back("exit"); return false;
            case WM_INITMENU: trace_.push_back("init " + Name(static_cast<HMENU>(w))); return false;
            case WM_INITMENUPOPUP:
                // The low word of l is the position of the item that opens the pop-up: "popup Z 3"
                // for zoom_ under item 3, and 0 for the tracked pop-up itself.
                trace_.push_back("popup " + Name(static_cast<HMENU>(w)) + " " + std::to_string(LOWORD(l)));
                return false;
            case WM_MEASUREITEM: {
                auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
                EXPECT_EQ(mis->CtlType, ODT_MENU);
                // Every id other than kOpen is expected to carry kGreyData. Tests that turn
                // another item of popup_ into an owner-drawn one pass kGreyData for this reason.
                EXPECT_EQ(mis->itemData, mis->itemID == kOpen ? kOpenData : kGreyData);
                mis->itemWidth = 120;
                mis->itemHeight = 20;
                trace_.push_back("measure " + std::to_string(mis->itemID));
                result = TRUE;
                return true;
            }
            case WM_DRAWITEM: {
                const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
                EXPECT_EQ(dis->CtlType, ODT_MENU);
                // For menus hwndItem holds the menu handle, not a window. Only popup_ passes here,
                // so a test with owner-drawn items in another menu has to take the message before
                // this handler does.
                EXPECT_EQ(static_cast<HMENU>(dis->hwndItem), popup_);
                EXPECT_EQ(dis->itemData, dis->itemID == kOpen ? kOpenData : kGreyData);
                // The measured width plus a check mark's, which the pop-up adds.
                EXPECT_EQ(dis->rcItem.right - dis->rcItem.left, 120 + GetSystemMetrics(SM_CXMENUCHECK));
                // Anything other than ODA_SELECT is written as "entire". A highlight moving from
                // one item to the next gives two "select" lines: the old item without "selected",
                // then the new one with it.
                std::string line = "draw " + std::to_string(dis->itemID) +
                                   (dis->itemAction == ODA_SELECT ? " select" : " entire");
                if (dis->itemState & ODS_SELECTED) line += " selected";
                if (dis->itemState & ODS_GRAYED) line += " grey";
                trace_.push_back(line);
                if (onDraw_) onDraw_(*dis);
                const bool selected = (dis->itemState & ODS_SELECTED) != 0;
                // Dark blue when selected, light green for kOpen, light grey for the rest. The
                // golden image and the arrow test depend on these fills.
                HBRUSH fill = CreateSolidBrush(selected               ? RGB(0, 0, 160)
                                               : dis->itemID == kOpen ? RGB(200, 240, 200)
                                                                      : RGB(230, 230, 230));
                FillRect(dis->hDC, &dis->rcItem, fill);
                DeleteObject(fill);
                result = TRUE;
                return true;
            }
            case WM_MENUSELECT: {
                const UINT flags = HIWORD(w);
                // 0xFFFF in the high word together with a null menu is how WM_MENUSELECT says that
                // the menu has closed. It has to be told apart first, since 0xFFFF would pass
                // every flag test below.
                if (flags == 0xFFFF && l == 0) {
                    trace_.push_back("close");
                    return false;
                }
                // The low word is a command id for an ordinary item but a position for one that
                // opens a pop-up. So kHelp gives "select 103" while the Zoom item gives "select 3
                // popup".
                std::string line = "select " + std::to_string(LOWORD(w));
                if (flags & MF_POPUP) line += " popup";
                if (flags & MF_MOUSESELECT) line += " mouse";
                trace_.push_back(line + " in " + Name(static_cast<HMENU>(l)));
                return false;
            }
            case WM_MENUCHAR:
                trace_.push_back(std::string("char ") + static_cast<char>(LOWORD(w)) +
                                 ((HIWORD(w) & MF_POPUP) ? " popup" : "") + " in " +
                                 Name(static_cast<HMENU>(l)));
                // Returning true makes this value the answer; otherwise default handling would
                // decide what an unmatched letter does.
                result = menuCharAnswer_;
                return true;
            case WM_COMMAND: trace_.push_back("command " + std::to_string(LOWORD(w))); return false;
            case WM_TIMER:
                if (w != kStepTimer) return false;
                // SetTimer repeats until it is killed. Stopping it here makes each timer good for
                // one step, and NextStep sets a new one with the next step's own delay.
                KillTimer(owner_, kStepTimer);
                if (!steps_.empty()) {
                    // The step leaves the queue before NextStep looks at the front, and the next
                    // timer is armed before the action runs. An action that pumps messages itself
                    // can then still be followed by the later steps.
                    auto action = std::move(steps_.front().action);
                    steps_.pop_front();
                    NextStep();
                    action();
                }
                return true;
            default: return false;
        }
    }
    // Does nothing on an empty queue, so after the last step no timer is left running.
    void NextStep() {
        if (!steps_.empty()) SetTimer(owner_, kStepTimer, steps_.front().delay, nullptr);
    }

    std::deque<Step> steps_;
};

using Trace = std::vector<std::string>;

// The trace of popup_ opening with nothing highlighted. Drawing shows up for owner-drawn items
// alone, so the separator, Zoom and Help leave no lines here.
const Trace kOpening{"enter",       "init P",          "popup P 0",           "measure 101",
                     "measure 102", "draw 101 entire", "draw 102 entire grey"};

// Fits menus with the fixture's two owner-drawn items. A further one adds measure and draw lines
// to the opening, and such a test has to spell out its trace.
Trace Opened(const Trace& rest) {
    Trace all = kOpening;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
}

// Right opens zoom_ and highlights its first item, 201, at once; Down moves on to 202. Left closes
// zoom_ without a new WM_MENUSELECT for the Zoom item, so the next line after it is 103, which the
// mnemonic "h" both selects and picks.
TEST_F(MenuLoopTest, KeyboardWalksItemsOpensSubmenuAndPicksByMnemonic) {
    Run([this] { EXPECT_TRUE(Track()); }, {{10, Key(VK_DOWN)},
                                           {10, Key(VK_DOWN)},  // onto the grey item: it can be highlighted
                                           {10, Key(VK_DOWN)},  // past the separator to the pop-up item
                                           {10, Key(VK_RIGHT)},
                                           {10, Key(VK_DOWN)},
                                           {10, Key(VK_LEFT)},
                                           {10, Char(L'h')}});
    EXPECT_EQ(trace_, Opened({"draw 101 select selected", "select 101 in P", "draw 101 select",
                              "draw 102 select selected grey", "select 102 in P", "draw 102 select grey",
                              "select 3 popup in P", "popup Z 3", "select 201 in Z", "select 202 in Z",
                              "select 103 in P", "close", "exit", "command 103"}));
    // "#32768" is the window class of pop-up menus. After the loop no menu window may be left and
    // the mouse capture must be free again.
    EXPECT_EQ(FindWindow(L"#32768", nullptr), 0u);
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(MenuLoopTest, MouseHighlightsHoverOpensSubmenuAndClickPicks) {
    Run([this] { EXPECT_TRUE(Track()); },
        {{10, Mouse(popup_, 0, {WM_MOUSEMOVE})},
         {10, Mouse(popup_, 3, {WM_MOUSEMOVE})},
         {500, Mouse(zoom_, 1, {WM_MOUSEMOVE})},  // the submenu opened after the hover delay
         {10, Mouse(zoom_, 1, {WM_LBUTTONDOWN, WM_LBUTTONUP})}});
    // Opening by hover highlights nothing in zoom_, unlike the Right key: there is no "select
    // 201". The click falls on the item that the move already selected, so it adds no second
    // select line either.
    EXPECT_EQ(trace_, Opened({"draw 101 select selected", "select 101 mouse in P", "draw 101 select",
                              "select 3 popup mouse in P", "popup Z 3", "select 202 mouse in Z", "close",
                              "exit", "command 202"}));
}

TEST_F(MenuLoopTest, ClickOutsideAndCancelModeEndWithoutCommand) {
    struct Case {
        const char* name;
        std::function<void()> action;
    };
    const Case cases[] = {
        {"click outside",
         [this] {
             // The point is inside the owner, which starts at 100, 100, but left of and above the
             // pop-up at 150, 150.
             MouseAt(POINT{110, 140}, WM_LBUTTONDOWN);
         }},
        {"WM_CANCELMODE", [this] { SendMessage(owner_, WM_CANCELMODE, 0, 0); }},
        {"Esc", Key(VK_ESCAPE)},
        {"EndMenu", [] { EndMenu(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace_.clear();
        Run([this] { EXPECT_TRUE(Track()); }, {{10, Key(VK_DOWN)}, {10, c.action}});
        // All four endings give the same trace, with no command and no message for taking the
        // highlight off item 101 before "close".
        EXPECT_EQ(trace_, Opened({"draw 101 select selected", "select 101 in P", "close", "exit"}));
        EXPECT_EQ(FindWindow(L"#32768", nullptr), 0u);
        EXPECT_EQ(GetCapture(), 0u);
    }
}

// A letter that matches no mnemonic is sent to the owner as WM_MENUCHAR, and the answer decides
// what happens. Position 4 is Help, so MNC_EXECUTE with 4 ends in "command 103", while MNC_SELECT
// with 4 just highlights it and needs Return to run it.
TEST_F(MenuLoopTest, UnmatchedLetterAsksOwnerThroughMenuChar) {
    struct Case {
        LRESULT answer;
        UINT then;  // key after the letter
        const char* command;
    };
    const Case cases[] = {
        {MAKELRESULT(4, MNC_EXECUTE), 0, "command 103"},
        {MAKELRESULT(1, MNC_EXECUTE), VK_ESCAPE, nullptr},  // a grey item does not run
        {MAKELRESULT(4, MNC_SELECT), VK_RETURN, "command 103"},
        {MAKELRESULT(0, MNC_CLOSE), 0, nullptr},
        {MAKELRESULT(0, MNC_IGNORE), VK_ESCAPE, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(HIWORD(c.answer));
        trace_.clear();
        menuCharAnswer_ = c.answer;
        std::vector<Step> steps{{10, Char(L'q')}};
        // Added only where the answer leaves the menu open. After an answer that closes it, a
        // further step would stay in the queue and fail the check in Run; without one in the other
        // cases the loop would not end.
        if (c.then) steps.push_back({10, Key(c.then)});
        Run([this] { EXPECT_TRUE(Track()); }, steps);
        // Guards the index below: a trace cut short would otherwise be read past its end.
        ASSERT_GE(trace_.size(), kOpening.size() + 1);
        EXPECT_EQ(trace_[kOpening.size()], "char q popup in P");
        EXPECT_EQ(trace_.back(), c.command ? c.command : "exit");
    }
}

// The positions of a menu's items carrying MFS_HILITE, as GetMenuState and GetMenuItemInfo
// both tell it ("-" for none).
std::string Hilited(HMENU menu) {
    std::string positions;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const bool state = (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_HILITE) != 0;
        MENUITEMINFO info;
        info.fMask = MIIM_STATE;
        GetMenuItemInfo(menu, static_cast<UINT>(i), TRUE, &info);
        EXPECT_EQ(state, (info.fState & MFS_HILITE) != 0) << i;
        // Positions are joined without a separator, so two highlighted items at 0 and 3 would read
        // "03" and fail a comparison with a single digit.
        if (state) positions += std::to_string(i);
    }
    return positions.empty() ? "-" : positions;
}

TEST_F(MenuLoopTest, TheHighlightedItemCarriesMfsHiliteWhileTheMenuIsOpen) {
    std::vector<std::string> seen;
    // Each entry is the highlight in popup_, a space, then the one in zoom_. "3 0" means Zoom is
    // highlighted in the parent while the first item of its submenu is too.
    const auto look = [&] { seen.push_back(Hilited(popup_) + " " + Hilited(zoom_)); };
    // Owner-drawn items find it set on the item they draw selected, gone from the one they unselect.
    onDraw_ = [&](const DRAWITEMSTRUCT& dis) {
        if (dis.itemAction != ODA_SELECT) return;
        const bool hilite = (GetMenuState(popup_, dis.itemID, MF_BYCOMMAND) & MF_HILITE) != 0;
        EXPECT_EQ(hilite, (dis.itemState & ODS_SELECTED) != 0) << dis.itemID;
    };
    Run([this] { EXPECT_TRUE(Track()); }, {{10, Key(VK_DOWN)},
                                           {10, look},
                                           {10, Key(VK_DOWN)},
                                           {10, look},
                                           {10, Key(VK_DOWN)},
                                           {10, Key(VK_RIGHT)},
                                           {10, look},
                                           {10, Key(VK_LEFT)},
                                           {10, look},
                                           {10, Key(VK_ESCAPE)}});
    // Run has returned, so the menu is closed. This look shows that closing clears the flag from
    // the menu itself, giving "- -".
    look();
    EXPECT_EQ(seen, (std::vector<std::string>{"0 -", "1 -", "3 0", "3 -", "- -"}));
}

TEST_F(MenuLoopTest, OwnerDrawnSeparatorIsMeasuredAndDrawnByItsOwnerAndSkipped) {
    // The separator at position 2 keeps its MF_SEPARATOR type and gains an owner. Its id is 0, so
    // it appears in the trace as "measure 0" and "draw 0 entire".
    ASSERT_TRUE(ModifyMenu(popup_, 2, MF_BYPOSITION | MF_SEPARATOR | MF_OWNERDRAW, 0,
                           reinterpret_cast<LPCWSTR>(kGreyData)));
    Run([this] { EXPECT_TRUE(Track()); },
        {{10, Key(VK_DOWN)}, {10, Key(VK_DOWN)}, {10, Key(VK_DOWN)}, {10, Key(VK_ESCAPE)}});
    // Written out in full because the opening has lines that kOpening lacks. The third Down goes
    // from 102 straight to position 3, so there is no select line for the separator.
    EXPECT_EQ(trace_,
              (Trace{"enter", "init P", "popup P 0", "measure 101", "measure 102", "measure 0",
                     "draw 101 entire", "draw 102 entire grey", "draw 0 entire", "draw 101 select selected",
                     "select 101 in P", "draw 101 select", "draw 102 select selected grey", "select 102 in P",
                     "draw 102 select grey", "select 3 popup in P", "close", "exit"}));
}

TEST_F(MenuLoopTest, OwnerDrawnItemsAreNotMatchedByTheTextTheyKeep) {
    // Help becomes owner-drawn and keeps "&Help": the letter goes to the owner all the same.
    ASSERT_TRUE(
        ModifyMenu(popup_, kHelp, MF_BYCOMMAND | MF_OWNERDRAW, kHelp, reinterpret_cast<LPCWSTR>(kGreyData)));
    struct Case {
        LRESULT answer;
        const char* last;
    };
    const Case cases[] = {{MAKELRESULT(0, MNC_IGNORE), "exit"}, {MAKELRESULT(4, MNC_EXECUTE), "command 103"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        trace_.clear();
        menuCharAnswer_ = c.answer;
        std::vector<Step> steps{{10, Char(L'h')}};
        // MNC_IGNORE leaves the menu open, so Esc has to end it. MNC_EXECUTE ends it by itself.
        if (HIWORD(c.answer) == MNC_IGNORE) steps.push_back({10, Key(VK_ESCAPE)});
        Run([this] { EXPECT_TRUE(Track()); }, steps);
        // Searched for instead of read at a fixed index: a third owner-drawn item makes the
        // opening longer than kOpening.
        EXPECT_NE(std::find(trace_.begin(), trace_.end(), "char h popup in P"), trace_.end());
        ASSERT_FALSE(trace_.empty());
        EXPECT_EQ(trace_.back(), c.last);
    }
}

TEST_F(MenuLoopTest, ReturnCmdGivesTheCommandInsteadOfPostingIt) {
    UINT command = 0;
    // The mnemonic picks Help, and its id 103 comes back as the result. Run still pumps
    // afterwards, so a WM_COMMAND posted by mistake would follow "exit" in the trace.
    Run([&] { command = Track(TPM_RETURNCMD); }, {{10, Char(L'h')}});
    EXPECT_EQ(command, kHelp);
    EXPECT_EQ(trace_.back(), "exit");
}

// Checks the placement arithmetic alone, with no window or menu loop.
TEST(PopupPlacement, KeepsOutOfExclusionAndInsideWorkArea) {
    const RECT work{0, 0, 1000, 800};
    struct Case {
        const char* name;
        SIZE size;
        POINT at;
        UINT flags;
        std::optional<RECT> exclude;
        RECT expected;
    };
    // At x 950 a width of 100 would reach 1050, past 1000, so the pop-up ends at 950 and starts at
    // 850. With an exclusion from 90 to 400 it moves right to 400, or with TPM_VERTICAL down to
    // its bottom, 150. If that side has no room it goes to the other: left of 900 gives 800 to
    // 900. A height of 900 in 800 starts at the top, 0, and runs over the bottom.
    const Case cases[] = {
        {"fits", {100, 200}, {10, 10}, 0, {}, {10, 10, 110, 210}},
        {"right-aligned", {100, 200}, {300, 300}, TPM_RIGHTALIGN, {}, {200, 300, 300, 500}},
        {"flips left at the right edge", {100, 200}, {950, 10}, 0, {}, {850, 10, 950, 210}},
        {"flips up at the bottom", {100, 200}, {10, 700}, 0, {}, {10, 500, 110, 700}},
        {"beside the exclusion", {100, 200}, {100, 100}, 0, RECT{90, 90, 400, 150}, {400, 100, 500, 300}},
        {"below it when vertical",
         {100, 200},
         {100, 100},
         TPM_VERTICAL,
         RECT{90, 90, 400, 150},
         {100, 150, 200, 350}},
        {"left of it without room right",
         {100, 200},
         {950, 100},
         0,
         RECT{900, 90, 1000, 150},
         {800, 100, 900, 300}},
        {"above it without room below",
         {100, 200},
         {100, 700},
         TPM_VERTICAL,
         RECT{90, 690, 400, 800},
         {100, 490, 200, 690}},
        {"larger than the work area", {100, 900}, {10, 10}, 0, {}, {10, 0, 110, 900}},
        {"left of the work area", {100, 200}, {-50, 10}, 0, {}, {0, 10, 100, 210}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case without an exclusion passes a null pointer, as a caller without TPMPARAMS would
        // have none to give.
        const RECT r = menus::PlacePopup(c.size, c.at, c.flags, c.exclude ? &*c.exclude : nullptr, work);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST_F(MenuLoopTest, TrackedPopupAvoidsExclusionInsideWorkArea) {
    RECT work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    TPMPARAMS params;
    // A strip 60 wide and 40 high at the right edge, with 40 pixels left under it. The tracking
    // point lies inside it. The two owner-drawn items alone are 40 high, so the whole pop-up
    // cannot fit below and has to go above.
    params.rcExclude = RECT{work.right - 60, work.bottom - 80, work.right, work.bottom - 40};
    // Filled by a step while the pop-up is open; by the time Run returns its window is gone.
    RECT shown{};
    Run([&] { Track(TPM_VERTICAL, work.right - 30, work.bottom - 60, &params); },
        {{10, [&] { GetWindowRect(FindWindow(L"#32768", nullptr), &shown); }}, {10, Key(VK_ESCAPE)}});
    RECT overlap;
    EXPECT_FALSE(IntersectRect(&overlap, &shown, &params.rcExclude));
    EXPECT_GE(shown.left, work.left);
    EXPECT_GE(shown.top, work.top);
    EXPECT_LE(shown.right, work.right);
    EXPECT_LE(shown.bottom, work.bottom);
    EXPECT_EQ(shown.bottom, params.rcExclude.top);  // above it: no room below
}

TEST_F(MenuLoopTest, OpenOwnerDrawnMenuMatchesGolden) {
    Run([this] { Track(); },
        {{10, Key(VK_DOWN)},
         {10,
          [this] {
              const HWND window = FindWindow(L"#32768", nullptr);
              // A failed ASSERT leaves this lambda, not the test, so the Esc step still runs and
              // the loop still ends.
              ASSERT_NE(window, 0u);
              // The root of the source tree, needed to find the golden image whatever directory
              // the test is started from.
              const char* source = std::getenv("PX_SOURCE_DIR");
              ASSERT_NE(source, nullptr);
              RECT zoom{}, help{}, frame{};
              // Item rectangles are in screen coordinates, while the ignored area passed to
              // CheckGolden is relative to the window. The window's own position is fetched to
              // subtract it below.
              GetMenuItemRect(owner_, popup_, 3, &zoom);
              GetMenuItemRect(owner_, popup_, 4, &help);
              GetWindowRect(window, &frame);
              // The texts (their pixels depend on the fonts installed).
              RECT text{zoom.left + menus::kCheckColumn, zoom.top, zoom.right - menus::kArrowColumn,
                        help.bottom};
              OffsetRect(&text, -frame.left, -frame.top);
              const auto check = px::ui_testing::CheckGolden(
                  window, std::string(source) + "/platform/win/tests/golden/menu_owner_drawn.png", {text});
              EXPECT_TRUE(check.matches) << check.message;
          }},
         {10, Key(VK_ESCAPE)}});
}

TEST_F(MenuLoopTest, AnOwnerDrawnPopupItemGetsTheLoopsArrow) {
    ASSERT_TRUE(ModifyMenu(popup_, 3, MF_BYPOSITION | MF_POPUP | MF_OWNERDRAW, zoom_,
                           reinterpret_cast<LPCWSTR>(kGreyData)));
    Run([this] { Track(); },
        {{10,
          [this] {
              const HWND window = FindWindow(L"#32768", nullptr);
              ASSERT_NE(window, 0u);
              RECT item{}, frame{};
              GetMenuItemRect(owner_, popup_, 3, &item);
              GetWindowRect(window, &frame);
              // The arrow column of the item, pulled in by 1 pixel at the top and bottom and 3 at
              // the right, to look at the arrow without the item's edges.
              RECT arrow{item.right - menus::kArrowColumn, item.top + 1, item.right - 3, item.bottom - 1};
              OffsetRect(&arrow, -frame.left, -frame.top);
              // The owner filled the item with light grey; the arrow is text colour.
              const auto pixels = px::ui_testing::WindowPixels(window, arrow);
              // Owner fills and writes no text, and no item is highlighted here, so a pixel in the
              // text colour has to come from the arrow the loop draws.
              EXPECT_GT(pixels.Count(GetSysColor(COLOR_MENUTEXT)), 0);
          }},
         {10, Key(VK_ESCAPE)}});
}

// Check marks and bullets are the symbol face's glyphs, centred in the check column.
TEST_F(MenuLoopTest, CheckMarksAndBulletsAreTheSymbolGlyphs) {
    // A menu of its own, with no owner-drawn items, so that the loop draws every row and its
    // marks.
    HMENU marks = CreatePopupMenu();
    AppendMenu(marks, MF_STRING | MF_CHECKED, 301, L"Check");
    AppendMenu(marks, MF_STRING | MF_CHECKED, 302, L"Bullet");
    MENUITEMINFO radio{};
    radio.cbSize = sizeof radio;
    // MIIM_FTYPE alone changes the type and leaves the text and the checked state as they were.
    // The item must stay checked, or no bullet would be drawn.
    radio.fMask = MIIM_FTYPE;
    radio.fType = MFT_STRING | MFT_RADIOCHECK;
    ASSERT_TRUE(SetMenuItemInfo(marks, 302, FALSE, &radio));
    AppendMenu(marks, MF_STRING | MF_CHECKED | MF_GRAYED, 303, L"Grey");
    AppendMenu(marks, MF_STRING, 304, L"Plain");
    const COLORREF ink = GetSysColor(COLOR_MENUTEXT), grey = GetSysColor(COLOR_GRAYTEXT);
    // The glyphs expected in the item's check cell, each with its colour. An empty list means the
    // cell must be plain menu background.
    struct Case {
        const char* name;
        UINT position;
        std::vector<GlyphLayer> layers;
    };
    const Case cases[] = {
        {"check", 0, {{symbol::kCheck, ink}}},
        {"radio check", 1, {{symbol::kBullet, ink}}},
        {"greyed check", 2, {{symbol::kCheck, grey}}},
        {"unchecked", 3, {}},
    };
    Run([&] { TrackPopupMenuEx(marks, 0, 150, 150, owner_, nullptr); },
        {{10,
          [&] {
              const HWND window = FindWindow(L"#32768", nullptr);
              ASSERT_NE(window, 0u);
              RECT frame{};
              GetWindowRect(window, &frame);
              for (const Case& c : cases) {
                  SCOPED_TRACE(c.name);
                  RECT item{};
                  ASSERT_TRUE(GetMenuItemRect(owner_, marks, c.position, &item));
                  OffsetRect(&item, -frame.left, -frame.top);
                  // Centres the cell in the check column and in the row, in window coordinates. A
                  // row 20 high with a cell of 12, say, would start it 4 below the top of the row.
                  const POINT origin{item.left + (menus::kCheckColumn - menus::kCheckMarkCell) / 2,
                                     item.top + (item.bottom - item.top - menus::kCheckMarkCell) / 2};
                  EXPECT_EQ(GlyphCellMismatch(window, origin, menus::kCheckMarkCell, c.layers,
                                              GetSysColor(COLOR_MENU)),
                            "");
              }
          }},
         {10, Key(VK_ESCAPE)}});
    // This menu is attached to no window and no other menu, so the test has to destroy it itself.
    DestroyMenu(marks);
}

// ---- the menu bar ---------------------------------------------------------------------------

class MenuBarTest : public MenuLoopTest {
protected:
    void SetUp() override {
        MenuLoopTest::SetUp();
        bar_ = LoadMenu(GetModuleHandle(nullptr), MAKEINTRESOURCE(IDR_MAIN));
        // With these names an entry such as "popup V 1" reads as the second pop-up of the bar,
        // opened from position 1.
        names_.push_back({bar_, "B"});
        names_.push_back({GetSubMenu(bar_, 0), "F"});
        names_.push_back({GetSubMenu(bar_, 1), "V"});
        // Taken before SetMenu, as the client size without a bar that the tests compare against.
        GetClientRect(owner_, &before_);
        ASSERT_TRUE(SetMenu(owner_, bar_));
        Pump();
    }
    void TearDown() override {
        // Takes the bar off the window first, so that the window does not hold a handle to a
        // destroyed menu.
        SetMenu(owner_, 0);
        DestroyMenu(bar_);
        MenuLoopTest::TearDown();
    }
    HMENU bar_ = 0;
    RECT before_{};
};

TEST_F(MenuBarTest, BarTakesRowUnderCaptionAndGoesWithSetMenuNull) {
    EXPECT_EQ(GetMenu(owner_), bar_);
    RECT client;
    GetClientRect(owner_, &client);
    // The window keeps its size; the row for the bar comes out of the client area's height.
    EXPECT_EQ(client.bottom, before_.bottom - GetSystemMetrics(SM_CYMENU));
    RECT file;
    ASSERT_TRUE(GetMenuItemRect(owner_, bar_, 0, &file));
    POINT origin{0, 0};
    ClientToScreen(owner_, &origin);
    // Both are screen coordinates: the bottom of the bar's item has to meet the top of the client
    // area with no gap.
    EXPECT_EQ(file.bottom, origin.y);
    EXPECT_EQ(SendMessage(owner_, WM_NCHITTEST, 0, MAKELPARAM(file.left + 2, file.top + 2)), HTMENU);
    const Image img = Picture(owner_);
    RECT window;
    GetWindowRect(owner_, &window);
    EXPECT_EQ(At(img, file.right + 60, file.top + 1 - window.top), GetSysColor(COLOR_MENU));

    ASSERT_TRUE(SetMenu(owner_, 0));
    EXPECT_EQ(GetMenu(owner_), 0u);
    GetClientRect(owner_, &client);
    EXPECT_EQ(client.bottom, before_.bottom);
    EXPECT_TRUE(IsMenu(bar_));  // the window never owned it
}

TEST_F(MenuBarTest, ClickOnBarOpensPopupAndItemPosts) {
    Run(
        [this] {
            RECT file;
            GetMenuItemRect(owner_, bar_, 0, &file);
            // No menu is tracked by hand here. The press and release on the bar are queued first,
            // and the loop is entered from the Pump that delivers them.
            MouseAt(POINT{file.left + 5, file.top + 5}, WM_LBUTTONDOWN);
            MouseAt(POINT{file.left + 5, file.top + 5}, WM_LBUTTONUP);
            Pump();  // the press runs the loop
        },
        {{10, Mouse(GetSubMenu(bar_, 0), 0, {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP})}});
    // The bar's own items are named by position: "select 0 popup" is the File item. WM_INITMENU
    // names the bar, not the pop-up, since the bar is what the loop was entered for.
    EXPECT_EQ(trace_, (Trace{"enter", "init B", "select 0 popup mouse in B", "popup F 0",
                             "select " + std::to_string(ID_FILE_OPEN) + " mouse in F", "close", "exit",
                             "command " + std::to_string(ID_FILE_OPEN)}));
}

TEST_F(MenuBarTest, AltThenArrowsAndEnterPickFromBar) {
    Run(
        [] {
            Key(VK_MENU)();
            Pump();
        },
        {{10, Key(VK_RIGHT)}, {10, Key(VK_DOWN)}, {10, Key(VK_RETURN)}});
    // Alt alone highlights the first bar item and opens nothing. Right therefore moves the
    // highlight without a "popup" line, and Down is what opens V and selects its first item.
    EXPECT_EQ(trace_, (Trace{"enter", "init B", "select 0 popup in B", "select 1 popup in B", "popup V 1",
                             "select " + std::to_string(ID_VIEW_GRID) + " in V", "close", "exit",
                             "command " + std::to_string(ID_VIEW_GRID)}));
}

TEST_F(MenuBarTest, TheHotBarItemCarriesMfsHilite) {
    std::vector<std::string> seen;
    const auto look = [&] { seen.push_back(Hilited(bar_)); };
    Run(
        [] {
            Key(VK_MENU)();
            Pump();
        },
        {{10, look}, {10, Key(VK_RIGHT)}, {10, look}, {10, Key(VK_ESCAPE)}});
    // Looked at once more after the loop, when no bar item may still be highlighted.
    look();
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "1", "-"}));
}

TEST_F(MenuBarTest, AltLetterOpensItsPopupAndF10EndsTheLoop) {
    Run(
        [] {
            // Alt stays down while the letter arrives and is let go by the first step, inside the
            // loop. That release must not close the menu: if it did, the F10 step would be left
            // over and Run would report it.
            InjectKey(VK_MENU, true);
            Pump();
            InjectChar(L'v');  // Alt held: WM_SYSCHAR
            Pump();
        },
        {{10, [] { InjectKey(VK_MENU, false); }}, {10, Key(VK_F10)}});
    EXPECT_EQ(trace_, (Trace{"enter", "init B", "select 1 popup in B", "popup V 1",
                             "select " + std::to_string(ID_VIEW_GRID) + " in V", "close", "exit"}));
}

TEST_F(MenuBarTest, OwnerDrawnBarItemIsMeasuredAndDrawnByOwner) {
    std::vector<DRAWITEMSTRUCT> drawn;
    UINT measured = 0;
    // Put in front of the fixture's handler, which would otherwise take both messages and expect
    // popup_ as the menu and 120 plus a check mark as the width.
    Handlers().insert(Handlers().begin(), [&](HWND h, UINT m, WPARAM, LPARAM l, LRESULT& result) {
        if (h != owner_ || (m != WM_MEASUREITEM && m != WM_DRAWITEM)) return false;
        if (m == WM_MEASUREITEM) {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
            ++measured;
            mis->itemWidth = 70;
        } else {
            // Copied, because the structure behind l is good only while the message is being
            // handled.
            drawn.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(l));
        }
        result = TRUE;
        return true;
    });
    ASSERT_TRUE(ModifyMenu(bar_, 2, MF_BYPOSITION | MF_OWNERDRAW, ID_HELP_ABOUT,
                           reinterpret_cast<LPCWSTR>(kOpenData)));
    // Changing an item does not by itself redraw a bar that is already showing; this call brings
    // the change to the window.
    ASSERT_TRUE(DrawMenuBar(owner_));
    Pump();
    EXPECT_EQ(measured, 1u);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(static_cast<HMENU>(drawn.back().hwndItem), bar_);
    EXPECT_EQ(drawn.back().itemData, kOpenData);
    // A bar item is exactly as wide as the owner measured it. No check mark width is added, unlike
    // in a pop-up.
    EXPECT_EQ(drawn.back().rcItem.right - drawn.back().rcItem.left, 70);
    RECT about;
    ASSERT_TRUE(GetMenuItemRect(owner_, bar_, 2, &about));
    EXPECT_EQ(about.right - about.left, 70);
    InvalidateRect(owner_, nullptr, TRUE);
    // The bar is outside the client area, so InvalidateRect does not reach it. RDW_FRAME makes the
    // frame repaint as well, which has to reuse the measured size.
    RedrawWindow(owner_, nullptr, 0, RDW_FRAME | RDW_INVALIDATE);
    Pump();
    EXPECT_EQ(measured, 1u);  // once per item until the bar changes
}

// ---- the seam -------------------------------------------------------------------------------

TEST_F(MenuLoopTest, ScriptPicksFromTrackedMenuWithLoopMessages) {
    // While the script exists it answers tracked menus in place of injected input, so these calls
    // need neither Run nor steps. Its entries are used up in order, one for each tracked menu.
    px::ui_testing::MenuScript script;
    script.PickText(L"Out").Pick(kGrey).Cancel();
    TPMPARAMS params;
    // The rectangle covers the tracking point 150, 150. With TPM_VERTICAL the pop-up moves below
    // it, so its top is the exclusion's bottom, 160.
    params.rcExclude = RECT{140, 140, 300, 160};
    EXPECT_TRUE(TrackPopupMenuEx(popup_, TPM_VERTICAL, 150, 150, owner_, &params));
    // Tracking succeeds whether an item is picked, refused or the menu cancelled, so the return
    // value does not tell these apart. The trace does, by having a single command at its end.
    EXPECT_TRUE(Track());  // a grey command is refused
    EXPECT_TRUE(Track());
    // The command picked from the first menu is still waiting in the queue. It is delivered here,
    // which is why "command 202" follows the third "exit".
    Pump();
    ASSERT_EQ(script.Menus().size(), 3u);
    const px::ui_testing::TrackedMenu& first = script.Menus()[0];
    EXPECT_EQ(first.owner, owner_);
    EXPECT_EQ(first.position.x, 150);
    ASSERT_TRUE(first.exclude.has_value());
    EXPECT_EQ(first.placed.top, 160);  // below the exclusion
    ASSERT_EQ(first.items.size(), 5u);
    EXPECT_EQ(first.items[0].data, kOpenData);
    EXPECT_EQ(first.items[1].flags, MF_OWNERDRAW | MF_GRAYED);
    // The flags are compared whole: the Zoom item has MF_POPUP and nothing else. Its submenu's
    // items are recorded under it.
    EXPECT_EQ(first.items[3].flags, MF_POPUP);
    ASSERT_EQ(first.items[3].items.size(), 2u);
    EXPECT_EQ(first.items[3].items[1].flags, MF_CHECKED);
    // The same eight messages for each of the three menus. The submenu gets its WM_INITMENUPOPUP
    // too, but nothing is drawn or highlighted, so there are no draw or select lines.
    EXPECT_EQ(trace_, (Trace{"enter",       "init P",      "popup P 0",   "measure 101", "measure 102",
                             "popup Z 3",   "close",       "exit",        "enter",       "init P",
                             "popup P 0",   "measure 101", "measure 102", "popup Z 3",   "close",
                             "exit",        "enter",       "init P",      "popup P 0",   "measure 101",
                             "measure 102", "popup Z 3",   "close",       "exit",        "command 202"}));
}

// ---- accelerators and key names -------------------------------------------------------------

TEST_F(MenuLoopTest, AcceleratorsMatchKeysWithExactModifiers) {
    // Entries with FVIRTKEY are compared with key codes from key-down messages. The others are
    // compared with characters, so case matters: 'o' matches and 'O' does not. FALT on a character
    // asks for WM_SYSCHAR.
    ACCEL entries[] = {{FVIRTKEY | FCONTROL, VK_F5, 10},
                       {FVIRTKEY, VK_DELETE, 11},
                       {0, 'o', 12},
                       {FALT, 'x', 13},
                       {FVIRTKEY, VK_F4, 0xF060}};
    HACCEL table = CreateAcceleratorTable(entries, 5);
    ASSERT_NE(table, 0u);
    struct Case {
        UINT message;
        WPARAM key;
        bool ctrl;
        const char* expected;  // nullptr: not translated
    };
    const Case cases[] = {
        {WM_KEYDOWN, VK_F5, true, "command 10"},
        {WM_KEYDOWN, VK_F5, false, nullptr},  // Ctrl is part of the entry
        {WM_KEYDOWN, VK_DELETE, false, "command 11"},
        {WM_KEYDOWN, VK_DELETE, true, nullptr},  // and extra modifiers are not
        {WM_KEYUP, VK_DELETE, false, nullptr},
        {WM_CHAR, 'o', false, "command 12"},
        {WM_CHAR, 'O', false, nullptr},
        {WM_SYSCHAR, 'x', false, "command 13"},
        {WM_CHAR, 'x', false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.message) + " " + std::to_string(c.key));
        // MSG has no field for held modifiers, so Ctrl has to be really down in the injected key
        // state.
        if (c.ctrl) InjectKey(VK_CONTROL, true);
        Pump();
        // Cleared after the Pump, so that nothing caused by pressing Ctrl can end up in this
        // case's trace.
        trace_.clear();
        MSG msg{owner_, c.message, c.key, 0, 0, {}};
        const int translated = TranslateAccelerator(owner_, table, &msg);
        EXPECT_EQ(translated != 0, c.expected != nullptr);
        if (c.expected) {
            // WM_COMMAND is sent during the translation, not posted, so it is already in the trace
            // without pumping.
            EXPECT_EQ(trace_, (Trace{c.expected}));
        }
        // Let go again, or the cases after this one would run with Ctrl still held.
        if (c.ctrl) InjectKey(VK_CONTROL, false);
        Pump();
    }
    EXPECT_TRUE(DestroyAcceleratorTable(table));
}

TEST(KeyNames, NamesOfKeysFromTheirScanCodes) {
    struct Case {
        UINT vk;
        bool extended;  // keys sharing a scan code with a num-pad key
        const wchar_t* name;
    };
    const Case cases[] = {{VK_CONTROL, false, L"Ctrl"}, {VK_SHIFT, false, L"Shift"}, {VK_MENU, false, L"Alt"},
                          {'O', false, L"O"},           {'7', false, L"7"},          {VK_F5, false, L"F5"},
                          {VK_F12, false, L"F12"},      {VK_DELETE, true, L"Del"},   {VK_HOME, true, L"Home"},
                          {VK_RETURN, false, L"Enter"}};
    for (const Case& c : cases) {
        const UINT scan = MapVirtualKey(c.vk, MAPVK_VK_TO_VSC);
        ASSERT_NE(scan, 0u) << c.vk;
        // Keys that share a scan code with the number pad cannot be told apart by that code alone,
        // so mapping back to the same key is checked just for the others.
        if (!c.extended) {
            EXPECT_EQ(MapVirtualKey(scan, MAPVK_VSC_TO_VK), c.vk);
        }
        wchar_t name[32];
        // Builds the value as a key message's lParam has it: the scan code from bit 16 up, and bit
        // 24 for an extended key. Delete has scan code 0x53, which gives 0x1530000.
        GetKeyNameText(static_cast<LONG>((scan << 16) | (c.extended ? 1u << 24 : 0)), name, 32);
        EXPECT_STREQ(name, c.name);
    }
    // Room for two characters and the terminator. "Del" is cut to "De", and the returned length,
    // 2, leaves out the terminator.
    wchar_t cut[3];
    EXPECT_EQ(GetKeyNameText(
                  static_cast<LONG>((MapVirtualKey(VK_DELETE, MAPVK_VK_TO_VSC) << 16) | (1u << 24)), cut, 3),
              2);
    EXPECT_STREQ(cut, L"De");
}

}  // namespace
}  // namespace px::win::test
