// The pop-out window and the pop-up players on the headless backend: pages taken and given
// back, close refused in full screen, full screen and back (styles, primary screen, placement),
// the smallest size; the test frame's wall to full screen and back by the tile menu and Escape;
// the players' choice and their ends.
#include <gtest/gtest.h>

#include "ostrel_liveview_testing/live_view_test_frame.h"
#include "ostrel_resource.h"
#include "pop_player.h"
#include "pop_wnd_pane.h"
#include "px_mfc_testing/framework_test.h"
#include "video_pane_manager.h"
#include "wall_fixture.h"
#include "win_display.h"

namespace liveview::test {
namespace {

// The main window's side: the pages given back, in order.
class CReturnsWnd : public CWnd {
public:
    std::vector<HWND> returned;

protected:
    // Watches the queue and direct calls alike: a sent WM_PANE_RETURNED is recorded before the
    // sender's call returns, a posted one only when Pump dispatches it. The tests rely on that
    // difference to tell how a page was given back. wParam carries the page's window handle, and
    // the message still goes on to the base class.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PANE_RETURNED) returned.push_back(static_cast<HWND>(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Both pages begin as children of the main window, and the pop-out is created with that same
// window, which is where its WM_PANE_RETURNED messages arrive. The main window here only records a
// returned page, it does not lay it out again.
class PopOutTest : public px::mfc::test::FrameworkTest {
public:
    void SetUp() override {
        FrameworkTest::SetUp();
        ASSERT_TRUE(
            main_.CreateEx(0, nullptr, L"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, 0, 0));
        for (CWnd& page : pages_)
            ASSERT_TRUE(
                page.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &main_, 1));
        ASSERT_TRUE(pop_.Create(&main_));
        // 900 x 700 lies above the 800 x 600 minimum, and the corner is away from 0, 0, so this
        // place cannot be mistaken for the full screen rectangle.
        pop_.MoveWindow(100, 80, 900, 700);
        Pump();
    }
    void TearDown() override {
        // The pop-out goes before the window it was created with. A page still attached is its
        // child at this point and is destroyed along with it.
        pop_.DestroyWindow();
        main_.DestroyWindow();
        FrameworkTest::TearDown();
    }
    // GetWindowRect gives screen coordinates. Converted to the pop-out's client area they compare
    // directly with PopClient, whose corner is 0, 0, so equality means the page fills the window
    // exactly.
    CRect PageRect(CWnd& page) {
        CRect rect;
        page.GetWindowRect(&rect);
        pop_.ScreenToClient(&rect);
        return rect;
    }
    CRect PopClient() {
        CRect client;
        pop_.GetClientRect(&client);
        return client;
    }

    CReturnsWnd main_;
    CWnd pages_[2];
    CPopWndPane pop_;
};

TEST_F(PopOutTest, AnAttachedPageFillsTheWindowAndASecondGivesTheFirstBack) {
    pop_.AttachPane(&pages_[0]);
    EXPECT_EQ(pages_[0].GetParent(), &pop_);
    EXPECT_EQ(PageRect(pages_[0]), PopClient());
    // Attaching the page already held must not give it back: the list checked below has one entry
    // for this page, from its replacement by the second one.
    pop_.AttachPane(&pages_[0]);
    pop_.AttachPane(&pages_[1]);
    EXPECT_TRUE(main_.returned.empty()) << "posted, not sent";
    Pump();
    // The posted message was waiting in the queue, so the record fills only after Pump. The
    // pop-out already holds the second page by then.
    EXPECT_EQ(main_.returned, (std::vector<HWND>{pages_[0].m_hWnd}));
    EXPECT_EQ(pop_.Page(), pages_[1].m_hWnd);
    // The page follows the window's size.
    pop_.MoveWindow(100, 80, 1000, 750);
    // There is no Pump after MoveWindow, so the page has to be resized while the size message is
    // handled, not later from the queue.
    EXPECT_EQ(PageRect(pages_[1]), PopClient());
}

TEST_F(PopOutTest, ClosingGivesThePageBackExceptInFullScreen) {
    pop_.AttachPane(&pages_[0]);
    pop_.ShowWindow(SW_SHOW);
    pop_.EnterFullScreen();
    // Both ways to close are tried: WM_CLOSE with a zero wParam, and WM_COMMAND with IDCANCEL, the
    // command Escape gives in a dialog.
    for (const UINT message : {WM_CLOSE, WM_COMMAND})
        pop_.SendMessage(message, message == WM_COMMAND ? IDCANCEL : 0, 0);
    Pump();
    EXPECT_TRUE(pop_.IsWindowVisible());
    EXPECT_EQ(pop_.Page(), pages_[0].m_hWnd);
    // Pump has run since the two messages, so a page given back by post would show up here as well
    // as one given back by send.
    EXPECT_TRUE(main_.returned.empty());

    pop_.ExitFullScreen();
    // Leaving full screen has already given the first page back. Clearing the record lets the last
    // check see the second page alone, returned by WM_CLOSE.
    main_.returned.clear();
    pop_.AttachPane(&pages_[1]);
    pop_.ShowWindow(SW_SHOW);
    pop_.SendMessage(WM_CLOSE);
    Pump();
    EXPECT_FALSE(pop_.IsWindowVisible());
    EXPECT_EQ(pop_.Page(), HWND{0});
    EXPECT_EQ(main_.returned, (std::vector<HWND>{pages_[1].m_hWnd}));
}

TEST_F(PopOutTest, FullScreenCoversThePrimaryScreenAndLeavingItRestoresThePlaceHidden) {
    pop_.AttachPane(&pages_[0]);
    pop_.ShowWindow(SW_SHOW);
    // Taken while the window is shown at its normal place; the rectangle after full screen is
    // compared with it at the end.
    CRect before;
    pop_.GetWindowRect(&before);
    pop_.EnterFullScreen();
    EXPECT_TRUE(pop_.FullScreen());
    // WS_CAPTION is itself two style bits, so the masked value is compared as a whole: zero here
    // means no part of the caption or sizing frame is left, and the full mask after ExitFullScreen
    // means every part is back.
    EXPECT_EQ(pop_.GetStyle() & (WS_CAPTION | WS_THICKFRAME), 0u);
    CRect screen;
    pop_.GetWindowRect(&screen);
    EXPECT_EQ(screen, CRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)));
    EXPECT_EQ(PageRect(pages_[0]), PopClient());
    // If this call saved the placement again, it would save the full screen rectangle, and the
    // comparison of after with before would fail.
    pop_.EnterFullScreen();  // a second call changes nothing

    pop_.ExitFullScreen();
    // No Pump stands between ExitFullScreen and this check, unlike the replaced page of
    // AttachPane, whose message is posted. The main window therefore has the page before
    // ExitFullScreen returns.
    EXPECT_EQ(main_.returned, (std::vector<HWND>{pages_[0].m_hWnd})) << "sent: back on return";
    EXPECT_FALSE(pop_.FullScreen());
    EXPECT_EQ(pop_.Page(), HWND{0});
    EXPECT_EQ(pop_.GetStyle() & (WS_CAPTION | WS_THICKFRAME), static_cast<DWORD>(WS_CAPTION | WS_THICKFRAME));
    EXPECT_FALSE(pop_.IsWindowVisible());
    CRect after;
    pop_.GetWindowRect(&after);
    EXPECT_EQ(after, before);
    // Outside full screen the call has no page to give back, so the record keeps its single entry.
    pop_.ExitFullScreen();
    EXPECT_EQ(main_.returned.size(), 1u);
}

TEST_F(PopOutTest, TheWindowIsNeverSmallerThan800By600) {
    // The structure starts zeroed, so the minimum sizes read below can only come from the window's
    // handler.
    MINMAXINFO info{};
    pop_.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, kPopOutMinWidth);
    EXPECT_EQ(info.ptMinTrackSize.y, kPopOutMinHeight);
}

// The test frame's wall, taken to full screen through the pop-out window as the main window does.
class FrameFullScreenTest : public px::mfc::test::FrameworkTest {
public:
    void SetUp() override {
        FrameworkTest::SetUp();
        ASSERT_TRUE(frame_.Create(CRect(0, 0, 800, 500), true, testing::VideoWallPane()));
        Pump();
    }
    void TearDown() override {
        frame_.DestroyWindow();
        FrameworkTest::TearDown();
    }
    CVideoPane& Pane() { return *frame_.Pane().Panes()->Pane(0); }

    // Members are built in this order and destroyed in reverse. The frame is constructed with the
    // device map, so the map has to stand before it and outlive it.
    CWinApp app_{L"popout"};
    DeviceMap devices_;
    testing::CLiveViewTestFrame frame_{devices_};
};

TEST_F(FrameFullScreenTest, TheTileMenuTakesTheWallToFullScreenAndEscapeBringsItBack) {
    // The pane's place in screen coordinates before it moves to another parent. Screen coordinates
    // stay comparable across the change, and the pane has to come back to exactly this rectangle.
    CRect slot;
    Pane().GetWindowRect(&slot);
    Pane().SendMessage(WM_COMMAND, ID_TILE_FULL_SCREEN, 0);
    Pump();
    EXPECT_TRUE(Pane().FullScreen());
    EXPECT_EQ(Pane().GetParent(), &frame_.PopOut());
    EXPECT_TRUE(frame_.PopOut().FullScreen());
    EXPECT_TRUE(frame_.PopOut().IsWindowVisible());
    CRect shown;
    Pane().GetWindowRect(&shown);
    EXPECT_EQ(shown.Size(), CSize(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)));
    frame_.PopOut().SendMessage(WM_CLOSE);
    Pump();
    EXPECT_EQ(Pane().GetParent(), &frame_.PopOut()) << "closing is refused in full screen";

    // An injected key goes to the window with the focus, so the focus is first put on the selected
    // tile. Escape must then work from a tile inside the pane, not only from the pop-out itself.
    CVideoPlayer& tile = Pane().Tile(Pane().Selected());
    tile.SetFocus();
    px::win::InjectKey(VK_ESCAPE, true);
    px::win::InjectKey(VK_ESCAPE, false);
    Pump();
    EXPECT_FALSE(Pane().FullScreen());
    EXPECT_EQ(Pane().GetParent(), &frame_);
    EXPECT_FALSE(frame_.PopOut().IsWindowVisible());
    CRect back;
    Pane().GetWindowRect(&back);
    EXPECT_EQ(back, slot);
    // One request to enter and one to leave, in that order. The WM_CLOSE refused in between leaves
    // no request of its own.
    EXPECT_EQ(frame_.Requests(), (std::vector<std::string>{"full screen 0 1", "full screen 0 0"}));
}

// Players without the device library's clients: the choice of a player and its ends.
class PopPlayersTest : public px::mfc::test::FrameworkTest {
public:
    void SetUp() override {
        FrameworkTest::SetUp();
        // This transport type makes the device a relayed one, which a player remembers without
        // creating a client. The tests can thus check the choice of players with no library behind
        // them.
        relay_.SetTransType(1);
        // The host finds devices by id, so 10 and 20 are known and 999, used below, is not.
        for (FakeDevice* device : {&lobby_, &relay_}) host_.devices[device->GetID()] = device;
        ASSERT_TRUE(main_.CreateEx(0, nullptr, L"main", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0));
        ASSERT_TRUE(players_.Create(&main_));
    }
    void TearDown() override {
        main_.DestroyWindow();
        FrameworkTest::TearDown();
    }

    FakeDevice lobby_{10, L"Lobby", nullptr};
    FakeDevice relay_{20, L"Relay", nullptr};
    FakeHost host_;
    CWnd main_;
    PopPlayerSet players_{host_};
};

TEST_F(PopPlayersTest, ADeviceTakesItsOwnPlayerOrTheFirstHiddenOne) {
    CPopPlayer& relayed = players_.ShowDevice(20, true);
    // No player is shown yet, so the first hidden one is player 0.
    EXPECT_EQ(&relayed, &players_.Player(0));
    EXPECT_EQ(relayed.DeviceId(), 20) << "a relayed device is only remembered";
    EXPECT_EQ(relayed.Client(), nullptr);
    EXPECT_TRUE(relayed.InUse());
    EXPECT_TRUE(relayed.IsWindowVisible());
    CString title;
    relayed.GetWindowText(title);
    EXPECT_EQ(title, CString(L"Relay"));
    // Player 1 is still hidden and free, yet the device gets player 0 again: a player that already
    // holds the device comes before the first hidden one.
    EXPECT_EQ(&players_.ShowDevice(20, true), &relayed);
    // An unknown device gets a player with an empty title and nothing played.
    CPopPlayer& unknown = players_.ShowDevice(999, false);
    // Player 0 is visible and holds device 20, so the first hidden player is number 1. It keeps
    // device id 0, which stands for no device.
    EXPECT_EQ(&unknown, &players_.Player(1));
    EXPECT_EQ(unknown.DeviceId(), 0);
    EXPECT_FALSE(unknown.IsWindowVisible());

    players_.Rename(20, L"Renamed");
    relayed.GetWindowText(title);
    EXPECT_EQ(title, CString(L"Renamed"));
    // Deleting the device stops its player at once; Cancel does the same for the operator.
    players_.ReleaseDevice(20);
    EXPECT_EQ(relayed.DeviceId(), 0);
    EXPECT_FALSE(relayed.InUse());
    EXPECT_FALSE(relayed.IsWindowVisible());
    // The release hid player 0, so it is again the first hidden one and the same reference can be
    // used to check Cancel.
    players_.ShowDevice(20, true);
    relayed.SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(relayed.DeviceId(), 0);
    EXPECT_FALSE(relayed.IsWindowVisible());
}

// The operator's way out: a click on the shown player and Escape, through the program's loop.
TEST_F(PopPlayersTest, EscapeInAClickedPlayerIsItsCancel) {
    CWinApp app(L"players");
    app.m_pMainWnd = &main_;
    CPopPlayer& player = players_.ShowDevice(20, true);
    Pump();
    // The press and release are injected at a point inside the player and pumped before the key,
    // so that the click has settled the focus when Escape arrives.
    px::win::InjectMouse(player.m_hWnd, 20, 20, WM_LBUTTONDOWN);
    px::win::InjectMouse(player.m_hWnd, 20, 20, WM_LBUTTONUP);
    Pump();
    px::win::InjectKey(VK_ESCAPE, true);
    px::win::InjectKey(VK_ESCAPE, false);
    // The keys must pass through the application's PumpMessage, which lets windows translate a
    // message before it is dispatched; that is where a dialog turns Escape into IDCANCEL.
    // PM_NOREMOVE only looks, leaving each message for PumpMessage to take, and the loop ends with
    // an empty queue, where PumpMessage would wait.
    MSG next;
    while (::PeekMessage(&next, 0, 0, 0, PM_NOREMOVE)) app.PumpMessage();
    EXPECT_FALSE(player.IsWindowVisible());
    EXPECT_EQ(player.DeviceId(), 0);
    app.m_pMainWnd = nullptr;
}

}  // namespace
}  // namespace liveview::test
