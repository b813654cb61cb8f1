// The PTZ steering window over a tile twice as wide as high: directions, the camera calls with
// the pause before a new direction on the virtual clock, and every way it ends (keys, the
// wheel, other buttons, leaving the tile, the tile going) with the owner told once afterwards.
#include "window_scroller.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/device.h"
#include "toolkit_test.h"

namespace {

using Seen = ui_test::RecordingWnd::Seen;
using ui_test::RecordingWnd;

// A camera that records its drag moves with the time of each.
class SteeredCamera : public CIDevice {
public:
    // Moves are compared whole, so an expected list pins direction, speed, order and the exact
    // clock time at once.
    struct Move {
        int direction;
        int speed;
        uint64_t at;
        bool operator==(const Move&) const = default;
    };
    std::vector<Move> moves;
    bool viewing = true;

    // The time is read at the call itself, so a start that was held back shows when it fired, not
    // when the mouse moved.
    int PtzDragMove(int direction, int speed) override {
        moves.push_back(Move{direction, speed, px::CurrentClock().Now()});
        return 0;
    }
    BOOL HasViewStream() const override { return viewing; }
    BOOL IsViewing() const override { return viewing; }
};

class Tile : public RecordingWnd, public IWindowScrollerOwner {
public:
    Tile() : RecordingWnd({CWindowScroller::DestroyedMessage(), WM_KEYDOWN, WM_MOUSEWHEEL}) {}
    CIDevice* GetScrollerDevice() override { return &camera; }
    // The 7 comes back as the speed of each expected move, the stops (direction 0) included.
    int GetScrollerSpeed() override { return 7; }
    SteeredCamera camera;
};

class WindowScrollerTest : public ui_test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // Taken before the scroller opens; At(ms) counts from here, so the expected times do not
        // depend on where the clock begins.
        start_ = clock_.Now();
        // 200 x 100 at (50, 50): the origin in the middle, (100, 50).
        ASSERT_TRUE(
            tile_.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, 50, 50, 200, 100, host_.m_hWnd, 0));
        // The tile is passed twice, as the window steered over and as the owner that is asked for
        // camera and speed. ATileGoneMeanwhileIsNeverAskedAgain passes two different objects.
        scroller_ = CWindowScroller::Open(&tile_, &tile_, 100, 50);
        ASSERT_NE(scroller_, nullptr);
        // The handle is kept apart so that Open() and TearDown can ask about the window without
        // going through scroller_ once it has ended.
        window_ = scroller_->m_hWnd;
        Pump();
    }
    void TearDown() override {
        // Closed while the tile still exists; the pump then handles what this leaves in the queue
        // before the tile itself goes.
        if (::IsWindow(window_)) ::DestroyWindow(window_);
        Pump();
        if (tile_.m_hWnd) tile_.DestroyWindow();
        ToolkitTest::TearDown();
    }
    // The mouse at an offset from the origin (in the tile's coordinates; the scroller has the
    // mouse).
    void MoveBy(int dx, int dy) { Mouse(tile_.m_hWnd, 100 + dx, 50 + dy, WM_MOUSEMOVE); }
    void Press(UINT message = WM_LBUTTONDOWN) { Mouse(tile_.m_hWnd, 100, 50, message); }
    bool Open() const { return ::IsWindow(window_) != FALSE; }
    uint64_t At(uint64_t ms) const { return start_ + ms; }
    // A count rather than a flag, so a second notice for the same end fails the test too.
    int DestroyedMessages() const {
        int count = 0;
        for (const Seen& s : tile_.seen) count += s.message == CWindowScroller::DestroyedMessage();
        return count;
    }

    uint64_t start_ = 0;
    Tile tile_;
    CWindowScroller* scroller_ = nullptr;
    HWND window_ = 0;
};

TEST(WindowScrollerDirections, TheOffsetPicksADirectionByTheTilesShape) {
    // Up to 16 pixels on both axes is neutral, 17 on one is enough. Beyond that the vertical
    // offset is scaled by width / height before the two are compared: 25 down counts as 50 in 200
    // x 100, so 60 across gives right, while in a square 25 stays 25 and 40 across is enough.
    const struct {
        CPoint offset;
        int width, height;
        int direction;
    } cases[] = {
        {{0, 0}, 200, 100, CWindowScroller::kNone},
        {{16, -16}, 200, 100, CWindowScroller::kNone},
        {{17, 0}, 200, 100, CWindowScroller::kRight},
        {{-17, 3}, 200, 100, CWindowScroller::kLeft},
        {{0, -17}, 200, 100, CWindowScroller::kUp},
        {{0, 17}, 200, 100, CWindowScroller::kDown},
        {{40, 25}, 200, 100, CWindowScroller::kDown},  // 40 is not more than 25 x 2
        {{60, 25}, 200, 100, CWindowScroller::kRight},
        {{40, 25}, 100, 100, CWindowScroller::kRight},
        {{40, 25}, 200, 0, -1},  // no height: no change
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.offset.x << "," << c.offset.y << " in " << c.width << "x" << c.height);
        EXPECT_EQ(CWindowScroller::DirectionFor(c.offset, c.width, c.height), c.direction);
    }
}

TEST_F(WindowScrollerTest, ItOpensRoundOverTheOriginWithTheMouseAndTheOwnersFocus) {
    CRect placed;
    ::GetWindowRect(window_, &placed);
    CPoint origin(100, 50);
    tile_.ClientToScreen(&origin);
    // The window reaches from 17 pixels before the origin to 19 after it, so the origin is its
    // pixel (17, 17).
    EXPECT_EQ(placed, CRect(origin - CSize(17, 17), CSize(36, 36)));
    EXPECT_EQ(::GetCapture(), window_);
    EXPECT_EQ(::GetFocus(), tile_.m_hWnd);
    EXPECT_EQ(::GetActiveWindow(), ::GetAncestor(tile_.m_hWnd, GA_ROOT)) << "the tile's window stays active";
    EXPECT_TRUE(::GetWindowLong(window_, GWL_EXSTYLE) & WS_EX_NOACTIVATE)
        << "a display server gives it no focus either";
    EXPECT_EQ(::GetWindowRgn(window_, CRgn().GetSafeHandle()), ERROR) << "no region handle given";
    CRgn shape;
    // GetWindowRgn copies into a region that already exists, so an empty one is made first.
    shape.CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(window_, shape), ERROR);
    EXPECT_FALSE(shape.PtInRegion(0, 0));
    EXPECT_TRUE(shape.PtInRegion(18, 18));
}

TEST_F(WindowScrollerTest, AClickStartsAndStopsAndANewDirectionFollowsAPause) {
    // Timeline: the click at 0 starts right (4); the move at 100 stops it and makes down due at
    // 300; the move at 250 stops again and makes left due at 450 instead, where it starts (3).
    MoveBy(60, 25);  // right
    EXPECT_EQ(scroller_->m_nDirection, CWindowScroller::kRight);
    EXPECT_TRUE(tile_.camera.moves.empty()) << "moving starts with a click";
    Press();
    Advance(100);
    MoveBy(40, 25);  // down: stop now, start after 200 ms
    Advance(150);
    MoveBy(-60, 0);  // left before the pause ends: it replaces the pending start
    // The wait is split at 449 and 450 ms, and only the second step reaches the end of the 200 ms
    // pause.
    Advance(199);
    Advance(1);
    Press();  // stop
    Advance(300);
    // The second click switched steering off, so a new direction now adds no move to the list.
    MoveBy(0, -30);
    using Move = SteeredCamera::Move;
    EXPECT_EQ(tile_.camera.moves,
              (std::vector<Move>{
                  {4, 7, At(0)}, {0, 7, At(100)}, {0, 7, At(250)}, {3, 7, At(450)}, {0, 7, At(450)}}));
}

TEST_F(WindowScrollerTest, ANeutralClickStartsNothingThatMovesAndACameraNotViewingIsLeftAlone) {
    // Ten pixels each way lies inside the neutral zone, so the click sends direction 0.
    MoveBy(10, -10);
    Press();
    EXPECT_EQ(tile_.camera.moves, (std::vector<SteeredCamera::Move>{{0, 7, At(0)}}));
    // Switches steering off again; whatever that sends is cleared, and the second half starts from
    // an empty list.
    Press();
    tile_.camera.moves.clear();
    tile_.camera.viewing = false;
    MoveBy(0, 40);
    Press();
    MoveBy(60, 0);
    // Longer than the 200 ms pause, so a start held back by the last move would have shown up.
    Advance(500);
    EXPECT_TRUE(tile_.camera.moves.empty());
}

TEST_F(WindowScrollerTest, AKeyEndsItAndStillReachesTheTile) {
    MoveBy(0, 40);
    Press();
    bool goneFirst = false;
    // Looks at the window at the moment the notice arrives; a check after Pump() could not tell
    // which came first.
    tile_.onSeen = [&](const Seen& seen) {
        if (seen.message == CWindowScroller::DestroyedMessage()) goneFirst = !::IsWindow(window_);
    };
    px::win::InjectKey('A', true);
    px::win::InjectKey('A', false);
    Pump();
    EXPECT_FALSE(Open());
    // The lParam is copied from the message itself, so just the message and the key are compared.
    // Being first also shows that the key came before the notice.
    EXPECT_EQ(tile_.seen.front(), (Seen{WM_KEYDOWN, 'A', tile_.seen.front().lParam}));
    EXPECT_EQ(DestroyedMessages(), 1);
    EXPECT_TRUE(goneFirst) << "told once the window is gone";
    EXPECT_EQ(tile_.camera.moves.back().direction, 0) << "the movement stops";
    px::win::InjectKey('B', true);  // the hooks are gone
    Pump();
    // The notice came after the first key, so a key as the last message must be the second one.
    EXPECT_EQ(tile_.seen.back().message, static_cast<UINT>(WM_KEYDOWN));
}

TEST_F(WindowScrollerTest, TheWheelEndsItAndIsSwallowed) {
    Mouse(tile_.m_hWnd, 100, 50, WM_MOUSEWHEEL, 120);
    EXPECT_FALSE(Open());
    EXPECT_EQ(DestroyedMessages(), 1);
    for (const Seen& s : tile_.seen) EXPECT_NE(s.message, static_cast<UINT>(WM_MOUSEWHEEL));
    Mouse(tile_.m_hWnd, 100, 50, WM_MOUSEWHEEL, 120);
    EXPECT_EQ(tile_.seen.back().message, static_cast<UINT>(WM_MOUSEWHEEL)) << "the hooks are gone";
}

TEST_F(WindowScrollerTest, OtherButtonsLeavingTheTileOrLosingTheMouseEndIt) {
    const struct {
        const char* name;
        std::function<void()> end;
    } cases[] = {
        {"right press", [this] { Press(WM_RBUTTONDOWN); }},
        {"middle press", [this] { Press(WM_MBUTTONDOWN); }},
        {"out of the tile", [this] { Mouse(tile_.m_hWnd, 201, 50, WM_MOUSEMOVE); }},
        {"capture taken", [this] { host_.SetCapture(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.end();
        Pump();
        EXPECT_FALSE(Open());
        EXPECT_EQ(DestroyedMessages(), 1);
        ::ReleaseCapture();
        // Each case counts its own notice from zero and gets a fresh scroller; the one opened
        // after the last case is closed by TearDown.
        tile_.seen.clear();
        scroller_ = CWindowScroller::Open(&tile_, &tile_, 100, 50);
        window_ = scroller_->m_hWnd;
        Pump();
    }
}

TEST_F(WindowScrollerTest, ATileWithoutHeightHasNoRoomForTheMouse) {
    tile_.MoveWindow(50, 50, 200, 0);
    // x 160 is within the width, but a rectangle of height 0 contains no point, so the first move
    // ends it.
    Mouse(tile_.m_hWnd, 160, 0, WM_MOUSEMOVE);
    EXPECT_FALSE(Open());
    EXPECT_TRUE(tile_.camera.moves.empty());
}

// Whoever the tile asks, apart from it: it may go with the tile.
class Steering : public IWindowScrollerOwner {
public:
    // The camera belongs to the fixture's tile object, which outlives both its window and this
    // owner, so its moves can still be read at the end.
    explicit Steering(SteeredCamera& camera) : camera_(camera) {}
    CIDevice* GetScrollerDevice() override { return &camera_; }
    int GetScrollerSpeed() override { return 3; }

private:
    SteeredCamera& camera_;
};

TEST_F(WindowScrollerTest, ATileGoneMeanwhileIsNeverAskedAgain) {
    ::DestroyWindow(window_);
    Pump();
    auto steering = std::make_unique<Steering>(tile_.camera);
    scroller_ = CWindowScroller::Open(&tile_, steering.get(), 100, 50);
    window_ = scroller_->m_hWnd;
    MoveBy(60, 0);
    Press();
    MoveBy(0, 40);  // stops, and starts down after the pause
    // Emptied before the tile goes, so any call after that point is caught.
    tile_.camera.moves.clear();
    tile_.DestroyWindow();
    // From here a call through the owner pointer would reach a freed object.
    steering.reset();
    Advance(200);  // the pending start finds no tile
    // The spot in the host where the tile's (100, 91) was: inside the old tile, yet the move ends
    // the scroller.
    Mouse(host_.m_hWnd, 150, 141, WM_MOUSEMOVE);
    EXPECT_FALSE(Open());
    EXPECT_TRUE(tile_.camera.moves.empty());
}

}  // namespace
