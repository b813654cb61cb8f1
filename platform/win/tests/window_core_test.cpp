// The window core's contracts: visible regions follow every kind of change, a deferred batch is
// applied whole before anything is told or painted, z-order rules of owned and topmost windows,
// placements, message data, the defaults of DefWindowProc, fixed metrics and key names, and
// mouse tracking ending when the tracked window hides.
#include "winclock.h"
#include "window_fixture.h"

using namespace px::win::test;
using px::win::GetPresentTarget;
using px::win::InjectMouse;
using px::win::PresentTarget;

// Found by the comparisons of gtest and the standard library (RECT is a global type).
bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace {

// The visible client area of a window as the presenter call reports it, in client coordinates.
std::vector<RECT> VisibleParts(HWND hwnd) {
    // Hidden and destroyed windows give an empty list, and so does a shown window that is covered
    // completely. Tests that need to tell these apart look at the state itself.
    const PresentTarget t = GetPresentTarget(hwnd);
    std::vector<RECT> out;
    if (t.state != PresentTarget::State::kShown) return out;
    // The parts are in screen coordinates. Each is copied before it is shifted by the client
    // origin, so the presenter's region stays as it is: with the origin at 10, a part from 15 to
    // 40 becomes 5 to 30.
    for (RECT r : *t.visible) {
        OffsetRect(&r, -t.client.left, -t.client.top);
        out.push_back(r);
    }
    return out;
}

// Walks the z-order from the top and keeps the listed windows. The result is topmost first,
// whatever the order of the arguments and whatever other windows lie in between.
std::vector<HWND> TopLevelOrder(std::initializer_list<HWND> of) {
    std::vector<HWND> out;
    for (HWND h = GetTopWindow(0); h; h = GetWindow(h, GW_HWNDNEXT))
        if (std::find(of.begin(), of.end(), h) != of.end()) out.push_back(h);
    return out;
}

}  // namespace

TEST_F(WindowTest, VisibleRegionsFollowEveryChangeThatShapesThem) {
    HWND top = Make(WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
    HWND tile = Make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 100, 100, top, 1);
    HWND over = Make(WS_CHILD | WS_CLIPSIBLINGS, 200, 0, 50, 50, top, 2);
    // The sibling has to be the higher of the two, or moving it over the tile would cut nothing.
    // It is still hidden here, so the tile starts out whole.
    SetWindowPos(over, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    const std::vector<RECT> whole{{0, 0, 100, 100}};
    // What a 50 by 50 window leaves of the tile when it covers its upper left corner: the right
    // half of the upper band, then the full lower band. The comparison depends on this order, top
    // to bottom.
    const std::vector<RECT> cornerCut{{50, 0, 100, 50}, {0, 50, 100, 100}};
    EXPECT_EQ(GetPresentTarget(tile).state, PresentTarget::State::kShown);
    EXPECT_EQ(VisibleParts(tile), whole);  // asked once: cached from here on

    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<RECT> visible;
    };
    // Each step starts from what the steps before it left, so they cannot be reordered alone. The
    // first shows the sibling at x 200, clear of the tile; the cut comes with the move. The region
    // 10 wide then lets the tile show from x 10 on. SetWindowRgn takes the region over, so it is
    // not deleted here.
    const Step steps[] = {
        {"shown over it", [&] { ShowWindow(over, SW_SHOWNA); }, {{0, 0, 100, 100}}},
        {"moved over it", [&] { MoveWindow(over, 0, 0, 50, 50, TRUE); }, cornerCut},
        {"given a region",
         [&] { SetWindowRgn(over, CreateRectRgn(0, 0, 10, 50), TRUE); },
         {{10, 0, 100, 50}, {0, 50, 100, 100}}},
        {"region removed", [&] { SetWindowRgn(over, 0, TRUE); }, cornerCut},
        {"raised above it", [&] { SetWindowPos(tile, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
         whole},
        {"lowered again", [&] { SetWindowPos(tile, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
         cornerCut},
        {"stops clipping siblings",
         [&] { SetWindowLong(tile, GWL_STYLE, GetWindowLong(tile, GWL_STYLE) & ~WS_CLIPSIBLINGS); }, whole},
        {"clips them again",
         [&] { SetWindowLong(tile, GWL_STYLE, GetWindowLong(tile, GWL_STYLE) | WS_CLIPSIBLINGS); },
         cornerCut},
        {"hidden over it", [&] { ShowWindow(over, SW_HIDE); }, whole},
        {"resized", [&] { MoveWindow(tile, 0, 0, 60, 30, TRUE); }, {{0, 0, 60, 30}}},
        {"cut by its parent", [&] { MoveWindow(top, 0, 0, 40, 200, TRUE); }, {{0, 0, 40, 30}}},
        {"its parent hidden", [&] { ShowWindow(top, SW_HIDE); }, {}},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(VisibleParts(tile), s.visible) << s.what;
    }
    // The tile still has its own WS_VISIBLE style; its hidden parent is what makes it hidden.
    EXPECT_EQ(GetPresentTarget(tile).state, PresentTarget::State::kHidden);
    DestroyWindow(tile);
    // The handle is stale by now, and asking about it has to give an answer of its own and not
    // look like a hidden window.
    EXPECT_EQ(GetPresentTarget(tile).state, PresentTarget::State::kGone);
}

TEST_F(WindowTest, DeferredBatchIsAppliedWholeThenToldAndPaintedOnce) {
    HWND top = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 300, 100);
    std::vector<HWND> tiles;
    for (int i = 0; i < 3; ++i) {
        tiles.push_back(Make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, i * 100, 0, 100, 100, top, i + 1));
        PaintColours()[tiles.back()] = RGB(50 * i, 0, 0);
    }
    Pump();
    // When the first window hears of its move, every window of the batch has moved.
    std::vector<LONG> seenLefts;
    // Looks at the tiles during the first WM_WINDOWPOSCHANGED of the first tile and not again, as
    // seenLefts is filled by then. The parent lies at 0, 0, so screen positions equal positions
    // inside it.
    Handlers().push_back([&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m == WM_WINDOWPOSCHANGED && h == tiles[0] && seenLefts.empty())
            for (HWND t : tiles) {
                RECT r;
                GetWindowRect(t, &r);
                seenLefts.push_back(r.left);
            }
        return false;
    });
    Log().clear();
    HDWP batch = BeginDeferWindowPos(3);
    // The tiles change places in a ring: 0 goes to 100, 1 to 200 and 2 to 0, each onto ground
    // another one held. The handle is taken anew from each call, because DeferWindowPos may return
    // a different one.
    for (int i = 0; i < 3; ++i)
        batch = DeferWindowPos(batch, tiles[i], 0, (i + 1) % 3 * 100, 0, 100, 100, SWP_NOZORDER);
    ASSERT_TRUE(EndDeferWindowPos(batch));
    EXPECT_EQ(seenLefts, (std::vector<LONG>{100, 200, 0}));
    std::vector<UINT> order;
    for (const Logged& l : Log())
        if (l.message == WM_WINDOWPOSCHANGING || l.message == WM_WINDOWPOSCHANGED) order.push_back(l.message);
    // The three questions come before the first report. Moving the tiles one by one would
    // alternate the two messages.
    EXPECT_EQ(order, (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGING,
                                        WM_WINDOWPOSCHANGED, WM_WINDOWPOSCHANGED, WM_WINDOWPOSCHANGED}));
    Pump();
    for (HWND t : tiles) EXPECT_EQ(Count(t, WM_PAINT), 1);
    EXPECT_EQ(Count(top, WM_PAINT), 0);  // the tiles cover all it showed
    // x 150 lies in the middle place, now held by the first tile, which is black. The second tile,
    // painted RGB(50, 0, 0), was there before.
    EXPECT_EQ(At(Picture(top), 150, 50), RGB(0, 0, 0));
}

TEST_F(WindowTest, OwnedWindowsStayAboveTheirOwnersAndShareTheirTopmostState) {
    HWND owner = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND owned = Make(WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, owner);
    HWND other = Make(WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    // A new top-level window goes on top, so the one made last leads, and the owned window lies
    // above its owner.
    EXPECT_EQ(TopLevelOrder({owner, owned, other}), (std::vector<HWND>{other, owned, owner}));
    SetActiveWindow(owner);  // raising the owner brings what it owns along, above it
    EXPECT_EQ(TopLevelOrder({owner, owned, other}), (std::vector<HWND>{owned, owner, other}));
    // An owned window cannot go below its owner. With the owner already above the third window,
    // the order stays as it was.
    SetWindowPos(owned, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(TopLevelOrder({owner, owned, other}), (std::vector<HWND>{owned, owner, other}));

    SetWindowPos(owner, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The style was set on the owner alone and has to show up on the window it owns.
    EXPECT_TRUE(GetWindowLong(owned, GWL_EXSTYLE) & WS_EX_TOPMOST);
    HWND later = Make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, owner);  // owned by a topmost window
    EXPECT_TRUE(GetWindowLong(later, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SetActiveWindow(other);  // a normal window stays under the topmost ones
    // Activation raises a window within its own group. The active one is on top of the normal
    // windows but still below the three topmost ones.
    EXPECT_EQ(TopLevelOrder({owner, owned, other, later}), (std::vector<HWND>{later, owned, owner, other}));
    SetWindowPos(owner, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_FALSE(GetWindowLong(owned, GWL_EXSTYLE) & WS_EX_TOPMOST);

    // Children: to the bottom, and right after a given sibling.
    HWND a = Make(WS_CHILD, 0, 0, 10, 10, other, 1);
    HWND b = Make(WS_CHILD, 0, 0, 10, 10, other, 2);
    HWND c = Make(WS_CHILD, 0, 0, 10, 10, other, 3);
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The second argument names the window to go behind, so c lands directly below b. With a at
    // the bottom already, the result is b, c, a whichever way the three started.
    SetWindowPos(c, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    std::vector<HWND> children;
    for (HWND h = GetWindow(other, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) children.push_back(h);
    EXPECT_EQ(children, (std::vector<HWND>{b, c, a}));
}

TEST_F(WindowTest, PlacementsMaximiseRestoreAndFullScreen) {
    HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300);
    // The handler edits the structure in place and returns false, so the message goes on. It
    // changes the height alone; the width stays that of the 1920 pixel wide monitor.
    Handlers().push_back([w](HWND h, UINT m, WPARAM, LPARAM l, LRESULT&) {
        if (h == w && m == WM_GETMINMAXINFO) reinterpret_cast<MINMAXINFO*>(l)->ptMaxSize.y = 700;
        return false;
    });
    ShowWindow(w, SW_MAXIMIZE);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 1920);
    EXPECT_EQ(r.bottom - r.top, 700);  // as WM_GETMINMAXINFO said
    EXPECT_EQ(Last(WM_SIZE)->wParam, SIZE_MAXIMIZED);
    WINDOWPLACEMENT placement;
    ASSERT_TRUE(GetWindowPlacement(w, &placement));
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    // The normal place is kept while the window is maximised. It is given as edges: 100 + 400 and
    // 100 + 300.
    EXPECT_EQ(placement.rcNormalPosition, (RECT{100, 100, 500, 400}));

    ShowWindow(w, SW_MINIMIZE);
    ASSERT_TRUE(GetWindowPlacement(w, &placement));
    // The flag records that the window was maximised when it was minimised, and it decides what
    // the next restore does.
    EXPECT_TRUE(placement.flags & WPF_RESTORETOMAXIMIZED);
    ShowWindow(w, SW_RESTORE);  // back to maximised, as it was
    EXPECT_TRUE(IsZoomed(w));
    ShowWindow(w, SW_RESTORE);  // and then to its normal place
    GetWindowRect(w, &r);
    EXPECT_EQ(r, (RECT{100, 100, 500, 400}));

    placement.showCmd = SW_SHOWNORMAL;
    // The structure still holds the flags read while the window was minimised; they are cleared so
    // that just the normal place is set.
    placement.flags = 0;
    placement.rcNormalPosition = RECT{10, 20, 210, 220};
    ASSERT_TRUE(SetWindowPlacement(w, &placement));
    GetWindowRect(w, &r);
    EXPECT_EQ(r, (RECT{10, 20, 210, 220}));

    // Full screen: no caption or frame, the monitor's size.
    SetWindowLong(w, GWL_STYLE, GetWindowLong(w, GWL_STYLE) & ~(WS_CAPTION | WS_THICKFRAME));
    // A changed frame style takes effect on the client area when the frame is worked out again,
    // and SWP_FRAMECHANGED asks for that. Without it the client area could keep its old margins.
    SetWindowPos(w, HWND_TOP, 0, 0, 1920, 1080, SWP_FRAMECHANGED);
    GetClientRect(w, &r);
    EXPECT_EQ(r, (RECT{0, 0, 1920, 1080}));
}

TEST_F(WindowTest, EveryMessageCarriesTheCursorAndTheTimeOfItsQueueing) {
    px::VirtualClock clock(5000);
    px::ScopedClock useIt(clock);
    HWND w = Make(WS_POPUP | WS_VISIBLE, 100, 100, 100, 100);
    Pump();
    // The position is in client coordinates: 10, 20 in a window at 100, 100 puts the cursor at
    // 110, 120. The pump after it takes the move, so the cursor's place is what remains.
    InjectMouse(w, 10, 20, WM_MOUSEMOVE);
    Pump();
    // Set at 5000 with a period of 100, the timer is due at 5100. The post is made after the clock
    // has moved, so both messages carry 5100.
    SetTimer(w, 1, 100, nullptr);
    clock.Advance(100);
    PostMessage(w, WM_USER, 0, 0);
    for (UINT wanted : {WM_USER, WM_TIMER}) {
        MSG msg;
        // The same number as lower and upper bound fetches just that message, so neither can be
        // taken in place of the other.
        ASSERT_TRUE(PeekMessage(&msg, w, wanted, wanted, PM_REMOVE));
        EXPECT_EQ(msg.pt.x, 110) << wanted;
        EXPECT_EQ(msg.pt.y, 120) << wanted;
        EXPECT_EQ(msg.time, 5100u) << wanted;
        EXPECT_EQ(GetMessagePos(), MAKELONG(110, 120));
        EXPECT_EQ(GetMessageTime(), 5100);
    }
    KillTimer(w, 1);
}

TEST_F(WindowTest, DefaultsOfDefWindowProc) {
    HWND top = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND child = Make(WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top, 1);
    Pump();
    EXPECT_EQ(DefWindowProc(top, WM_QUERYOPEN, 0, 0), TRUE);
    HDC dc = GetDC(child);
    struct Colour {
        UINT message;
        int colour;
    };
    // DefWindowProc answers a colour message in two ways: it returns the system's shared brush,
    // which the caller must not delete, and it sets the background colour of the DC for the text.
    for (Colour c : {Colour{WM_CTLCOLORSTATIC, COLOR_BTNFACE}, Colour{WM_CTLCOLORDLG, COLOR_BTNFACE},
                     Colour{WM_CTLCOLOREDIT, COLOR_WINDOW}, Colour{WM_CTLCOLORSCROLLBAR, COLOR_SCROLLBAR}}) {
        EXPECT_EQ(static_cast<HBRUSH>(DefWindowProc(top, c.message, dc, child)), GetSysColorBrush(c.colour));
        EXPECT_EQ(GetBkColor(dc), GetSysColor(c.colour));
    }
    ReleaseDC(child, dc);
    EXPECT_EQ(DefWindowProc(top, 400, 1, 2), 0);  // a program's own number below WM_USER

    // A right-button release asks for a context menu, which goes up to the parent.
    Log().clear();
    InjectMouse(child, 5, 6, WM_RBUTTONDOWN);
    InjectMouse(child, 5, 6, WM_RBUTTONUP);
    Pump();
    std::vector<HWND> asked;
    for (const Logged& l : Log())
        if (l.message == WM_CONTEXTMENU) {
            asked.push_back(l.hwnd);
            // wParam names the window that was clicked, also when the message has reached the
            // parent. The position is on the screen: the child lies at 10, 10, so 5, 6 inside it
            // is 15, 16.
            EXPECT_EQ(static_cast<HWND>(l.wParam), child);
            EXPECT_EQ(GET_X_LPARAM(l.lParam), 15);
            EXPECT_EQ(GET_Y_LPARAM(l.lParam), 16);
        }
    EXPECT_EQ(asked, (std::vector<HWND>{child, top}));
}

TEST_F(WindowTest, FixedMetricsKeyNamesAndTheDragSetting) {
    struct Metric {
        int index;
        int value;
    };
    // The index is part of the failure text because the values repeat: 16 stands three times in
    // the table and 19 twice.
    for (Metric m :
         {Metric{SM_CXFRAME, 4}, Metric{SM_CYMENU, 19}, Metric{SM_CXMENUCHECK, 13}, Metric{SM_CXHTHUMB, 16},
          Metric{SM_CYSMICON, 16}, Metric{SM_CXVSCROLL, 16}, Metric{SM_CYCAPTION, 19}})
        EXPECT_EQ(GetSystemMetrics(m.index), m.value) << m.index;

    struct Key {
        UINT vk;
        bool extended;
        const wchar_t* name;
    };
    for (Key k :
         {Key{VK_CONTROL, false, L"Ctrl"}, Key{VK_HOME, true, L"Home"}, Key{VK_PRIOR, true, L"PgUp"},
          Key{VK_INSERT, true, L"Ins"}, Key{VK_DELETE, true, L"Del"}, Key{VK_NUMPAD0 + 7, false, L"Num 7"},
          Key{'O', false, L"O"}, Key{VK_F1 + 4, false, L"F5"}, Key{'7', false, L"7"}}) {
        const UINT scan = MapVirtualKey(k.vk, MAPVK_VK_TO_VSC);
        ASSERT_NE(scan, 0u) << k.name;
        wchar_t name[32];
        // Laid out like the lParam of a key message: the scan code from bit 16, the extended flag
        // in bit 24. The flag matters because Home and the 7 of the number pad share one scan code
        // and differ in nothing else.
        const LONG lParam = static_cast<LONG>((scan << 16) | (k.extended ? 1u << 24 : 0));
        EXPECT_GT(GetKeyNameText(lParam, name, 32), 0);
        EXPECT_STREQ(name, k.name);
    }
    EXPECT_EQ(MapVirtualKey(MapVirtualKey('Q', MAPVK_VK_TO_VSC), MAPVK_VSC_TO_VK), static_cast<UINT>('Q'));

    HWND w = Make(WS_POPUP, 0, 0, 10, 10);
    // Starts as the opposite of the expected answer, so a call that writes nothing fails the
    // check.
    BOOL full = TRUE;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETDRAGFULLWINDOWS, 0, &full, 0));
    EXPECT_FALSE(full);
    Log().clear();
    // The new value travels in the second argument, with no pointer. SPIF_SENDCHANGE is what makes
    // top-level windows hear of it, hidden ones like this included.
    ASSERT_TRUE(SystemParametersInfo(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, SPIF_SENDCHANGE));
    SystemParametersInfo(SPI_GETDRAGFULLWINDOWS, 0, &full, 0);
    EXPECT_TRUE(full);
    ASSERT_EQ(Count(w, WM_SETTINGCHANGE), 1);
    EXPECT_EQ(Last(WM_SETTINGCHANGE)->wParam, SPI_SETDRAGFULLWINDOWS);
    // Puts the setting back, as it outlives this test's window and the check above expects it off
    // at the start. No window is told this time.
    SystemParametersInfo(SPI_SETDRAGFULLWINDOWS, FALSE, nullptr, 0);
}

TEST_F(WindowTest, MouseLeaveWhenTheTrackedWindowHidesOrTheCaptureMoves) {
    HWND top = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    HWND a = Make(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, 1);
    HWND b = Make(WS_CHILD | WS_VISIBLE, 100, 0, 50, 50, top, 2);
    Pump();
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    for (auto [what, end] :
         {std::pair<const char*, std::function<void()>>{"hidden", [&] { ShowWindow(a, SW_HIDE); }},
          {"capture elsewhere", [&] { SetCapture(b); }},
          {"parent hidden", [&] { ShowWindow(top, SW_HIDE); }}}) {
        // Undoes what the round before did: the parent and the window are shown again and the
        // capture is let go.
        ShowWindow(top, SW_SHOW);
        ShowWindow(a, SW_SHOW);
        ReleaseCapture();
        // The cursor must be over the window before tracking starts. Asked for elsewhere,
        // TrackMouseEvent reports the leave at once, and the count would not be due to the change
        // under test.
        InjectMouse(a, 10, 10, WM_MOUSEMOVE);
        Pump();
        tme.hwndTrack = a;
        // A leave ends the tracking, so it is asked for again in each round.
        ASSERT_TRUE(TrackMouseEvent(&tme));
        Log().clear();
        end();
        Pump();
        EXPECT_EQ(Count(a, WM_MOUSELEAVE), 1) << what;
    }
}

TEST_F(WindowTest, VisibleRegionsOfManyOverlappingSiblingsMatchWhatIsOnTop) {
    // Enough siblings for the grid that finds the ones near a window, overlapping at random.
    HWND top = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 200);
    std::vector<HWND> children;
    // A fixed seed keeps the layout repeatable, so a failure can be looked at again. The product
    // wraps at 32 bits, and the upper bits are used because the low ones of such a generator
    // repeat quickly.
    uint32_t seed = 12345;
    auto next = [&](int range) {
        seed = seed * 1103515245 + 12345;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(range));
    };
    for (int i = 0; i < 48; ++i)
        children.push_back(Make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, next(180) - 10, next(180) - 10,
                                10 + next(60), 10 + next(60), top, i + 1));
    // Two draws may hit the same child, so this hides six at most. A hidden child must neither cut
    // the others nor own a pixel.
    for (int i = 0; i < 6; ++i) ShowWindow(children[static_cast<size_t>(next(48))], SW_HIDE);
    // Brute force: each pixel of the parent belongs to the topmost shown child over it.
    std::vector<HWND> owner(200 * 200, 0);
    // Goes from the topmost child down, and a pixel already taken is not given again. Corners run
    // from -10 to 169 and sizes from 10 to 69, so children can stick out of the parent; the loops
    // clamp them to its 200 by 200 pixels.
    for (HWND h = GetWindow(top, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (!IsWindowVisible(h)) continue;
        RECT r;
        GetWindowRect(h, &r);
        for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, 200); ++y)
            for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, 200); ++x)
                if (!owner[static_cast<size_t>(y * 200 + x)]) owner[static_cast<size_t>(y * 200 + x)] = h;
    }
    for (HWND child : children) {
        const PresentTarget t = GetPresentTarget(child);
        if (!IsWindowVisible(child)) {
            EXPECT_EQ(t.state, PresentTarget::State::kHidden);
            continue;
        }
        std::vector<bool> shown(200 * 200, false);
        // The parts are used in screen coordinates, which match the parent's as it lies at 0, 0.
        // The index has no clamp here and relies on the parts being cut to the parent.
        for (const RECT& r : *t.visible)
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) shown[static_cast<size_t>(y * 200 + x)] = true;
        int wrong = 0;
        // Counts errors both ways: a pixel reported but owned by another window, and one owned but
        // not reported. A child that is covered completely passes with no parts.
        for (size_t i = 0; i < owner.size(); ++i) wrong += shown[i] != (owner[i] == child);
        EXPECT_EQ(wrong, 0) << "window " << GetDlgCtrlID(child);
    }
}

TEST_F(WindowTest, AMoveKeepsWhatItsFlagsKeepAsTheWindowIsWhenItIsMade) {
    // A WM_WINDOWPOSCHANGING handler resizes the window in the middle of a move that keeps the
    // size: the size kept is the new one, not the one read before the handler ran.
    HWND top = Make(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    HWND w = Make(WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, top, 1);
    bool nested = false;
    Handlers().push_back([&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        // MoveWindow sends this same message again from inside the handler. The flag, set before
        // the call, stops it from nesting without end.
        if (h == w && m == WM_WINDOWPOSCHANGING && !nested) {
            nested = true;
            MoveWindow(w, 0, 0, 30, 40, TRUE);
        }
        return false;
    });
    // The zeros for the size are ignored because of SWP_NOSIZE.
    SetWindowPos(w, 0, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT r;
    GetWindowRect(w, &r);
    // The outer move decides the place and the inner one the size: 50 + 30 and 60 + 40. With the
    // size read too early the result would end at 150, 160.
    EXPECT_EQ(r, (RECT{50, 60, 80, 100}));
}
