// The window tree: creation and destruction order, relations, geometry, positions, longs,
// properties, subclassing and enumeration.
#include <algorithm>

#include "window_fixture.h"

using namespace px::win::test;

namespace {

// Keeps the order and the repeats of `all`; the order of `wanted` has no effect. A message that
// comes twice therefore stays twice, and a comparison with an exact list fails on duplicates as
// well as on wrong order.
std::vector<UINT> Only(const std::vector<UINT>& all, std::initializer_list<UINT> wanted) {
    std::vector<UINT> out;
    for (UINT m : all)
        if (std::find(wanted.begin(), wanted.end(), m) != wanted.end()) out.push_back(m);
    return out;
}

// The logged WM_DESTROY and WM_NCDESTROY messages, in order.
std::vector<std::pair<HWND, UINT>> DestroyMessages() {
    // Covers the windows of the whole log, not one tree, so a test clears the log just before the
    // DestroyWindow it wants to look at.
    std::vector<std::pair<HWND, UINT>> order;
    for (const Logged& l : Log())
        if (l.message == WM_DESTROY || l.message == WM_NCDESTROY) order.emplace_back(l.hwnd, l.message);
    return order;
}

}  // namespace

// Follows a three-level tree from hidden creation through showing to destruction, reading the
// order of messages from the log that RecorderProc fills.
TEST_F(WindowTest, CreationSendsMessagesInOrderAndDestroyOrdersChildren) {
    HWND top = Make(WS_OVERLAPPEDWINDOW, 10, 20, 300, 200);
    ASSERT_NE(top, 0u);
    // Filtered through Only, so other messages sent during creation may come in between without
    // failing the test; only the relative order of these five counts.
    EXPECT_EQ(Only(MessagesOf(top), {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}),
              (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
    // For a WS_CHILD window the last argument is the control id, which Make passes in the menu
    // parameter; GetDlgItem and GetDlgCtrlID read it back below.
    HWND child = Make(WS_CHILD | WS_VISIBLE, 5, 5, 100, 50, top, 7);
    HWND grandchild = Make(WS_CHILD | WS_VISIBLE, 1, 1, 10, 10, child, 8);
    EXPECT_EQ(GetParent(grandchild), child);
    EXPECT_EQ(GetDlgItem(top, 7), child);
    EXPECT_EQ(GetDlgCtrlID(grandchild), 8);
    EXPECT_TRUE(IsChild(top, grandchild));
    EXPECT_FALSE(IsWindowVisible(child));  // its top-level window is still hidden

    Log().clear();
    ShowWindow(top, SW_SHOW);
    // The grandchild has had WS_VISIBLE since creation; showing the top window was the last thing
    // needed, as visibility depends on every ancestor.
    EXPECT_TRUE(IsWindowVisible(grandchild));
    EXPECT_EQ(Only(MessagesOf(top), {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_ACTIVATE}),
              (std::vector<UINT>{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_ACTIVATE}));
    EXPECT_EQ(GetActiveWindow(), top);

    Log().clear();
    ASSERT_TRUE(DestroyWindow(top));
    // WM_DESTROY travels down from the parent, while its children still exist, and WM_NCDESTROY
    // comes back up, so a window gets its last message after those of its descendants.
    EXPECT_EQ(DestroyMessages(), (std::vector<std::pair<HWND, UINT>>{{top, WM_DESTROY},
                                                                     {child, WM_DESTROY},
                                                                     {grandchild, WM_DESTROY},
                                                                     {grandchild, WM_NCDESTROY},
                                                                     {child, WM_NCDESTROY},
                                                                     {top, WM_NCDESTROY}}));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(grandchild));
    EXPECT_EQ(GetActiveWindow(), 0u);
}

TEST_F(WindowTest, DestroyingFromWmDestroyAndOwnedWindowsGoFirst) {
    HWND owner = Make(WS_POPUP, 0, 0, 100, 100);
    // Without WS_CHILD the parent argument makes `owner` the owner: the new window is not a child
    // of it, yet is destroyed with it.
    HWND owned = Make(WS_POPUP, 0, 0, 50, 50, owner);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
    EXPECT_EQ(GetParent(owned), owner);  // a popup's parent is its owner
    // A WM_DESTROY handler that destroys its own window again must not recurse.
    Handlers().push_back([&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        // The test on `h` matters because handlers see the messages of all recorder windows, and
        // `owned` gets a WM_DESTROY too.
        if (m == WM_DESTROY && h == owner) {
            EXPECT_TRUE(DestroyWindow(owner));
        }
        // Returning false lets RecorderProc go on to its default handling, so the handler adds an
        // action without replacing the answer.
        return false;
    });
    Log().clear();
    DestroyWindow(owner);
    // Stops the test here when the log is too short, since front() on an empty vector is
    // undefined.
    ASSERT_GE(Log().size(), 2u);
    EXPECT_EQ(Log().front().hwnd, owned);
    // Exactly one WM_NCDESTROY shows that the nested DestroyWindow did not start a second
    // teardown.
    EXPECT_EQ(Count(owner, WM_NCDESTROY), 1);
    EXPECT_FALSE(IsWindow(owned));
}

// Z-order requests that name the place a child already holds (the bottom child sent to the
// bottom, the top one to the top) keep it linked under its parent, so destroying the parent
// takes it along.
TEST_F(WindowTest, ZOrderRequestsForTheChildsOwnPlaceKeepItInTheTree) {
    struct Case {
        const char* name;
        int children;
        // Index into `children` in creation order, which is also the z-order before the move: 0 is
        // the top child.
        int moved;
        HWND after;
        std::vector<int> order;  // the children's indices, topmost first, after the move
    };
    const Case cases[] = {
        {"only child to the bottom", 1, 0, HWND_BOTTOM, {0}},
        {"bottom child to the bottom", 3, 2, HWND_BOTTOM, {0, 1, 2}},
        {"middle child to the bottom", 3, 1, HWND_BOTTOM, {0, 2, 1}},
        {"top child to the top", 3, 0, HWND_TOP, {0, 1, 2}},
        {"bottom child to the top", 3, 2, HWND_TOP, {2, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND top = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
        std::vector<HWND> children;
        // Ids are index + 1, so the walk below gets the index back by subtracting 1.
        for (int i = 0; i < c.children; ++i)
            children.push_back(Make(WS_CHILD | WS_VISIBLE, 10 * i, 0, 50, 50, top, i + 1));
        // The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the
        // z-order changes.
        ASSERT_TRUE(SetWindowPos(children[static_cast<size_t>(c.moved)], c.after, 0, 0, 0, 0,
                                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
        std::vector<int> order;
        // The size check ends the walk if the sibling links form a loop: with 3 children it stops
        // after 4 entries, and the comparison fails instead of the test hanging.
        for (HWND h = GetWindow(top, GW_CHILD); h && order.size() <= children.size();
             h = GetWindow(h, GW_HWNDNEXT))
            order.push_back(GetDlgCtrlID(h) - 1);
        EXPECT_EQ(order, c.order);
        for (HWND child : children) EXPECT_EQ(GetParent(child), top);

        Log().clear();
        ASSERT_TRUE(DestroyWindow(top));
        for (HWND child : children) {
            EXPECT_FALSE(IsWindow(child));
            EXPECT_EQ(Count(child, WM_NCDESTROY), 1);
        }
    }
}

// A window destroyed from its parent's WM_DESTROY goes at once, through its own WM_DESTROY and
// WM_NCDESTROY (where a control frees what it keeps), and its parent's teardown passes it over.
TEST_F(WindowTest, ChildDestroyedFromItsParentsWmDestroyGoesAtOnce) {
    HWND top = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND bar = Make(WS_CHILD | WS_VISIBLE, 0, 0, 200, 30, top, 1);
    HWND entry = Make(WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, bar, 2);
    HWND inner = Make(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, entry, 3);
    // Set inside the handler, because after DestroyWindow(top) returns both windows would be gone
    // in either case.
    bool goneAtOnce = false;
    Handlers().push_back([&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m == WM_DESTROY && h == bar) {
            EXPECT_TRUE(DestroyWindow(entry));
            goneAtOnce = !IsWindow(entry) && !IsWindow(inner);
        }
        return false;
    });
    Log().clear();
    ASSERT_TRUE(DestroyWindow(top));
    EXPECT_TRUE(goneAtOnce);
    // Plain top-down teardown would give this same order, so `goneAtOnce` shows the early
    // destruction, while this list shows that no window gets either message twice.
    EXPECT_EQ(DestroyMessages(), (std::vector<std::pair<HWND, UINT>>{{top, WM_DESTROY},
                                                                     {bar, WM_DESTROY},
                                                                     {entry, WM_DESTROY},
                                                                     {inner, WM_DESTROY},
                                                                     {inner, WM_NCDESTROY},
                                                                     {entry, WM_NCDESTROY},
                                                                     {bar, WM_NCDESTROY},
                                                                     {top, WM_NCDESTROY}}));
}

TEST_F(WindowTest, GeometryClientAreaAndCoordinateMapping) {
    HWND top = Make(WS_OVERLAPPEDWINDOW, 100, 50, 400, 300);
    RECT wr, cr;
    GetWindowRect(top, &wr);
    GetClientRect(top, &cr);
    EXPECT_EQ(wr.left, 100);
    EXPECT_EQ(wr.right - wr.left, 400);
    // The frame and caption take their share of the window.
    RECT adjusted = cr;
    // Grows the client rectangle to the window rectangle around it, with FALSE for no menu. Its
    // left and top edges move too, so the sizes are compared, not the edges.
    AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW, FALSE, 0);
    EXPECT_EQ(adjusted.right - adjusted.left, 400);
    EXPECT_EQ(adjusted.bottom - adjusted.top, 300);

    HWND a = Make(WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 20, 100, 80, top, 1);
    HWND b = Make(WS_CHILD | WS_VISIBLE, 200, 30, 50, 50, top, 2);
    GetClientRect(a, &cr);
    EXPECT_EQ(cr.right, 98);  // one-pixel border on each side
    POINT p{0, 0};
    ClientToScreen(a, &p);
    POINT topOrigin{0, 0};
    ClientToScreen(top, &topOrigin);
    // Child position 10 plus the one-pixel border gives 11; vertically 20 + 1 gives 21.
    EXPECT_EQ(p.x, topOrigin.x + 11);
    EXPECT_EQ(p.y, topOrigin.y + 21);
    POINT q{5, 5};
    MapWindowPoints(a, b, &q, 1);
    // The point (5, 5) in `a` is (16, 26) in the client area of `top`; `b` has no border and
    // starts at (200, 30), so the result is (-184, -4).
    EXPECT_EQ(q.x, 5 + 11 - 200);
    EXPECT_EQ(q.y, 5 + 21 - 30);
    ScreenToClient(a, &p);
    EXPECT_EQ(p.x, 0);

    // Moving sends WM_SIZE with the new client size; deferred moves land together.
    Log().clear();
    MoveWindow(b, 0, 0, 70, 40, TRUE);
    // Points into the log's vector, so it must be read before another message is logged, which may
    // move the entries.
    const Logged* size = Last(WM_SIZE);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(LOWORD(static_cast<uintptr_t>(size->lParam)), 70);
    EXPECT_EQ(HIWORD(static_cast<uintptr_t>(size->lParam)), 40);
    HDWP batch = BeginDeferWindowPos(2);
    // Each call returns the handle to use from then on, so the result replaces `batch`.
    batch = DeferWindowPos(batch, a, 0, 1, 2, 30, 30, SWP_NOZORDER);
    batch = DeferWindowPos(batch, b, 0, 3, 4, 30, 30, SWP_NOZORDER);
    RECT before;
    GetWindowRect(a, &before);
    EXPECT_EQ(before.right - before.left, 100);  // nothing moves until the batch ends
    ASSERT_TRUE(EndDeferWindowPos(batch));
    GetWindowRect(a, &wr);
    EXPECT_EQ(wr.right - wr.left, 30);
    GetWindowRect(b, &wr);
    EXPECT_EQ(wr.left, topOrigin.x + 3);
}

TEST_F(WindowTest, ZOrderParentsTextLongsPropsAndEnumeration) {
    HWND top = Make(WS_POPUP, 0, 0, 200, 200);
    HWND first = Make(WS_CHILD, 0, 0, 10, 10, top, 1);
    HWND second = Make(WS_CHILD, 0, 0, 10, 10, top, 2);
    EXPECT_EQ(GetWindow(top, GW_CHILD), first);  // creation order is z-order, first on top
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
    SetWindowPos(second, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), second);

    HWND other = Make(WS_POPUP, 0, 0, 50, 50);
    // SetParent returns the previous parent.
    EXPECT_EQ(SetParent(first, other), top);
    EXPECT_EQ(GetParent(first), other);
    EXPECT_EQ(GetDlgItem(top, 1), 0u);

    SetWindowText(top, L"连接中 Camera");
    wchar_t buf[64];
    // Three Chinese characters, a space and six letters make 10; the terminator is not counted.
    EXPECT_EQ(GetWindowText(top, buf, 64), 10);
    EXPECT_STREQ(buf, L"连接中 Camera");
    EXPECT_EQ(GetWindowText(top, buf, 4), 3);  // cut to the buffer, terminated
    EXPECT_STREQ(buf, L"连接中");
    EXPECT_EQ(GetWindowTextLength(top), 10);

    LONG style = GetWindowLong(second, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    // Ors the new bit into the style just read, because the call replaces the whole value and
    // would otherwise drop WS_CHILD.
    SetWindowLong(second, GWL_STYLE, style | WS_CLIPCHILDREN);
    EXPECT_TRUE(GetWindowLong(second, GWL_STYLE) & WS_CLIPCHILDREN);
    SetWindowLongPtr(second, GWLP_USERDATA, 1234);
    EXPECT_EQ(GetWindowLongPtr(second, GWLP_USERDATA), 1234);

    EXPECT_TRUE(SetProp(top, L"Key", 99));
    EXPECT_EQ(GetProp(top, L"key"), 99u);  // names compare without case
    EXPECT_EQ(RemoveProp(top, L"KEY"), 99u);
    EXPECT_EQ(GetProp(top, L"Key"), 0u);

    // Static because the callbacks are lambdas without captures, as a plain function pointer
    // requires. The separate assignment resets it when the test runs again in the same process.
    static int seen;
    seen = 0;
    EnumChildWindows(
        other,
        [](HWND, LPARAM) -> BOOL {
            ++seen;
            return TRUE;
        },
        0);
    // `first` was moved under `other` above and is its only child.
    EXPECT_EQ(seen, 1);
    seen = 0;
    EnumChildWindows(
        top,
        [](HWND, LPARAM) -> BOOL {
            ++seen;
            return FALSE;
        },
        0);
    EXPECT_EQ(seen, 1);  // FALSE stops the enumeration

    EXPECT_EQ(FindWindow(L"RECORDER", L"连接中 Camera"), top);  // class without case, title exactly
    EXPECT_EQ(FindWindow(nullptr, L"连接中 camera"), 0u);
}

TEST_F(WindowTest, SubclassingChainsWindowProcedures) {
    HWND w = Make(WS_POPUP, 0, 0, 10, 10);
    // Static so that the captureless window procedure below can reach it.
    static WNDPROC previous;
    static int hooked;
    hooked = 0;
    previous = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
        w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_USER + 1) ++hooked;
            // Passes each message on to the replaced procedure; without this RecorderProc would
            // log nothing for the window.
            return CallWindowProc(previous, h, m, wp, lp);
        })));
    EXPECT_EQ(previous, &RecorderProc);
    Log().clear();
    // SendMessage returns after the procedure has run, so no Pump is needed before the counts are
    // checked.
    SendMessage(w, WM_USER + 1, 0, 0);
    EXPECT_EQ(hooked, 1);
    EXPECT_EQ(Count(w, WM_USER + 1), 1);  // the original procedure still sees it
    // Puts the recorder back, so the messages of TearDown's DestroyWindow no longer go through the
    // hook.
    SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
}
