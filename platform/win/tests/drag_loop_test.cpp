// The drag loop between two top-level windows of the program, driven by injected input on the
// headless backend. Input comes in steps run from a timer of the source window, so each step
// comes after the loop has taken everything the one before caused.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "gdi_canvas.h"
#include "global_memory.h"
#include "px_drag_loop.h"
#include "window_fixture.h"

namespace px::win::test {
namespace {

// Runs RunDragLoop against real windows and checks its result, the reported effect, the cursor and
// the calls a target hears. The loop blocks, so the fixture queues steps beforehand and a timer
// handler on the source window runs one per tick while the loop pumps messages. The target writes
// each call into a trace, which persists between drags, so tests that compare it after several
// drags clear it in between. The last two tests need no drag: they check how an answer is fitted
// to the allowed effects and how the cursors look, pixel by pixel.
constexpr UINT_PTR kStepTimer = 61;

// A target that answers from a function of the key state and writes what it hears.
class RecordingTarget : public DragTarget {
public:
    // Asked on enter, over and drop alike, with the key state of that moment, so one function can
    // change its mind when Ctrl goes down.
    std::function<DROPEFFECT(DWORD keys)> answer = [](DWORD) { return DROPEFFECT_COPY; };
    std::vector<std::string> trace;
    std::string dropped;  // the CF_TEXT block seen on the drop
    // Changes the reply of Drop alone; enter and over still accept, so the drag gets as far as a
    // drop.
    bool refuseDrop = false;

    DROPEFFECT DragEnter(HWND, const DragData&, DWORD keys, POINT) override {
        trace.push_back("enter" + Keys(keys));
        return answer(keys);
    }
    DROPEFFECT DragOver(HWND, const DragData&, DWORD keys, POINT) override {
        trace.push_back("over" + Keys(keys));
        return answer(keys);
    }
    void DragLeave(HWND) override { trace.push_back("leave"); }
    DROPEFFECT Drop(HWND, const DragData& data, DWORD keys, POINT, DROPEFFECT effect) override {
        // The effect is written as its number, 1 for copy and 2 for move. The button is already up
        // when a drop is reported, so the traces expect "drop as 1" with no " L" in it.
        trace.push_back("drop" + Keys(keys) + " as " + std::to_string(effect));
        EXPECT_EQ(GetCapture(), HWND(0)) << "the drag is over: a drop may run a modal loop";
        auto it = data.find(CF_TEXT);
        if (it != data.end())
            dropped.assign(static_cast<const char*>(GlobalLock(it->second)), GlobalSize(it->second));
        // The raw answer goes back even where the source does not allow it: with a move answer and
        // only copy allowed, Drop returns move and the test still expects copy in effect_.
        return refuseDrop ? DROPEFFECT_NONE : answer(keys);
    }

private:
    static std::string Keys(DWORD keys) {
        // Each name brings its own leading space, so the result can be appended to "enter" or
        // "over" directly and is empty when none of the three keys is held.
        std::string s;
        if (keys & MK_LBUTTON) s += " L";
        if (keys & MK_RBUTTON) s += " R";
        if (keys & MK_CONTROL) s += " Ctrl";
        return s;
    }
};

// Holds the windows, the dragged block and the queue of steps. Since RunDragLoop does not return
// until the drag ends, whatever should happen during a drag has to be queued through Drag.
class DragLoopTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        source_ = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
        other_ = Make(WS_POPUP | WS_VISIBLE, 300, 0, 300, 200);
        // In other_'s client area the zone covers x 100 to 249 and y 50 to 149, so (10, 10) there
        // is outside it and (120, 60) inside. The tests rely on both.
        zone_ = Make(WS_CHILD | WS_VISIBLE, 100, 50, 150, 100, other_, 1);
        // Has no target of its own, so the mouse over it has to be credited to zone_, its parent.
        inner_ = Make(WS_CHILD | WS_VISIBLE, 10, 10, 40, 40, zone_, 2);
        ASSERT_EQ(RegisterDragTarget(zone_, &target_), S_OK);
        Handlers().push_back([this](HWND h, UINT m, WPARAM w, LPARAM, LRESULT&) {
            if (h != source_ || m != WM_TIMER || w != kStepTimer) return false;
            // A window timer repeats until it is killed; stopping it here gives one step per tick.
            KillTimer(source_, kStepTimer);
            // The step is taken off the queue and the next timer set before it runs. A step that
            // pumped messages itself would thus not be run twice, and the steps behind it would
            // still come.
            auto step = std::move(steps_.front());
            steps_.pop_front();
            NextStep();
            step();
            return true;
        });
        block_ = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 6);
        auto* bytes = static_cast<BYTE*>(GlobalLock(block_));
        const BYTE content[6] = {0xF8, 0xF8, 0x2A, 0, 0, 0};  // a device id, not an address
        std::copy(std::begin(content), std::end(content), bytes);
        Pump();
    }
    void TearDown() override {
        // One block serves all the drags of a test, so the loop borrows it and must not free it.
        GlobalFree(block_);
        WindowTest::TearDown();
    }

    // Presses the left button on the source, then runs the loop with the steps.
    HRESULT Drag(std::vector<std::function<void()>> steps, DROPEFFECT allowed = DROPEFFECT_COPY) {
        // The press is pumped through first, so the left button already counts as held when the
        // loop starts.
        InjectMouse(source_, 20, 20, WM_LBUTTONDOWN);
        Pump();
        const HCURSOR cursor = GetCursor();
        px::VirtualClock clock;
        px::ScopedClock useIt(clock);
        steps_.assign(steps.begin(), steps.end());
        HRESULT result;
        {
            // The clock is replaced before the first timer is set. IdleTime lives for this inner
            // block alone, so the checks and LetGo after it run without it.
            IdleTime idle(clock);
            NextStep();
            result = RunDragLoop(DragData{{CF_TEXT, block_}}, allowed, &effect_);
            // A loop that ends early leaves a timer pending. Without this, the Pump below could
            // run a step meant for the drag; now it stays in the queue and is reported by the
            // check on steps_.
            KillTimer(source_, kStepTimer);
            MSG quit;
            // Taking the WM_QUIT out both records that the loop passed it on and keeps it from the
            // Pump that follows and from the next drag.
            quitAfter_ = PeekMessage(&quit, 0, WM_QUIT, WM_QUIT, PM_REMOVE);
            Pump();
        }
        EXPECT_TRUE(steps_.empty()) << steps_.size() << " steps never ran";
        EXPECT_EQ(GetCapture(), HWND(0)) << "the loop gives the capture back";
        EXPECT_EQ(GetCursor(), cursor) << "and the cursor";
        LetGo();
        return result;
    }
    // Releases what the steps left held.
    void LetGo() {
        // The high bit means the key is down now. Cancelled drags end with the left button held,
        // and some with Esc or the right button too, which would otherwise carry over into the
        // next drag.
        if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) InjectMouse(source_, 20, 20, WM_LBUTTONUP);
        if (GetAsyncKeyState(VK_RBUTTON) & 0x8000) InjectMouse(source_, 20, 20, WM_RBUTTONUP);
        for (UINT vk : {VK_CONTROL, VK_ESCAPE})
            if (GetAsyncKeyState(vk) & 0x8000) InjectKey(vk, false);
        Pump();
    }
    void NextStep() {
        // With an empty queue no timer is set, so the last step leaves nothing pending.
        if (!steps_.empty()) SetTimer(source_, kStepTimer, 10, nullptr);
    }

    // Mouse input in a window's client coordinates.
    std::function<void()> Mouse(HWND hwnd, int x, int y, UINT message = WM_MOUSEMOVE) {
        // The window handle is copied when the list of steps is built, not when the step runs.
        return [hwnd, x, y, message] { InjectMouse(hwnd, x, y, message); };
    }
    static std::function<void()> Key(UINT vk, bool down) {
        return [vk, down] { InjectKey(vk, down); };
    }
    std::function<void()> ExpectCursor(DROPEFFECT effect) {
        // Placed after a mouse or key step, it sees the cursor the loop chose in response to that
        // step.
        return [effect] { EXPECT_EQ(GetCursor(), DragCursor(effect)); };
    }

    HWND source_ = 0, other_ = 0, zone_ = 0, inner_ = 0;
    HGLOBAL block_ = 0;
    RecordingTarget target_;
    // Starts as a value no test expects, so a first drag that failed to write the effect would be
    // noticed.
    DROPEFFECT effect_ = 0xFF;
    bool quitAfter_ = false;  // a WM_QUIT was left for the enclosing loop
    std::deque<std::function<void()>> steps_;
};

using Trace = std::vector<std::string>;

TEST_F(DragLoopTest, ADropTakesTheTargetsAnswerAsTheSourceAllowsIt) {
    struct Case {
        const char* name;
        DROPEFFECT answer;
        DROPEFFECT allowed;
        HRESULT result;
        DROPEFFECT effect;
        Trace trace;
    };
    const Case cases[] = {
        {"copy",
         DROPEFFECT_COPY,
         DROPEFFECT_COPY,
         DRAGDROP_S_DROP,
         DROPEFFECT_COPY,
         {"enter L", "drop as 1"}},
        {"move carried out as copy",
         DROPEFFECT_MOVE,
         DROPEFFECT_COPY,
         DRAGDROP_S_DROP,
         DROPEFFECT_COPY,
         {"enter L", "drop as 1"}},
        {"copy carried out as move",
         DROPEFFECT_COPY,
         DROPEFFECT_MOVE,
         DRAGDROP_S_DROP,
         DROPEFFECT_MOVE,
         {"enter L", "drop as 2"}},
        {"none: no drop",
         DROPEFFECT_NONE,
         DROPEFFECT_COPY,
         DRAGDROP_S_CANCEL,
         DROPEFFECT_NONE,
         {"enter L", "leave"}},
        {"link not allowed",
         DROPEFFECT_LINK,
         DROPEFFECT_COPY,
         DRAGDROP_S_CANCEL,
         DROPEFFECT_NONE,
         {"enter L", "leave"}},
    };
    for (const Case& c : cases) {
        target_.trace.clear();
        target_.dropped.clear();
        target_.answer = [&c](DWORD) { return c.answer; };
        EXPECT_EQ(
            Drag({Mouse(zone_, 5, 5), ExpectCursor(c.effect), Mouse(zone_, 5, 5, WM_LBUTTONUP)}, c.allowed),
            c.result)
            << c.name;
        EXPECT_EQ(effect_, c.effect) << c.name;
        EXPECT_EQ(target_.trace, c.trace) << c.name;
        if (c.result == DRAGDROP_S_DROP) {
            // The explicit length matters: the block ends in three zero bytes, and a plain C
            // string would stop before them.
            EXPECT_EQ(target_.dropped, std::string("\xF8\xF8\x2A\0\0\0", 6)) << c.name;
        }
    }

    // Accepted while hovering, refused by the drop itself: dropped, to no effect.
    target_.answer = [](DWORD) { return DROPEFFECT_COPY; };
    // The result still says dropped, because the target was asked to take the data; its refusal
    // shows in the effect alone.
    target_.refuseDrop = true;
    EXPECT_EQ(Drag({Mouse(zone_, 5, 5), Mouse(zone_, 5, 5, WM_LBUTTONUP)}), DRAGDROP_S_DROP);
    EXPECT_EQ(effect_, DROPEFFECT_NONE);
}

TEST_F(DragLoopTest, TargetsFollowTheMouseAndCtrlAsTheyHappen) {
    // Copy with Ctrl, move without, as the group tree answers; the source allows both.
    target_.answer = [](DWORD keys) { return (keys & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE; };
    EXPECT_EQ(Drag({Mouse(source_, 150, 150), Mouse(inner_, 5, 5),  // over a child of the zone
                    Mouse(zone_, 60, 60), ExpectCursor(DROPEFFECT_MOVE), Key(VK_CONTROL, true),
                    ExpectCursor(DROPEFFECT_COPY), Mouse(other_, 10, 10), Mouse(zone_, 70, 70),
                    Mouse(zone_, 70, 70, WM_LBUTTONUP)},
                   DROPEFFECT_COPY | DROPEFFECT_MOVE),
              DRAGDROP_S_DROP);
    EXPECT_EQ(effect_, DROPEFFECT_COPY);
    // The source window adds nothing to the trace. inner_ enters the zone, and (60, 60), past
    // inner_'s edge at 50, is an over and not a second enter. Ctrl alone causes the next over
    // without a mouse move. Leaving for other_ and coming back gives leave and a fresh enter, and
    // the release drops as copy, 1.
    EXPECT_EQ(target_.trace,
              (Trace{"enter L", "over L", "over L Ctrl", "leave", "enter L Ctrl", "drop Ctrl as 1"}));
}

TEST_F(DragLoopTest, EscRightButtonCaptureLossAndQuitCancel) {
    HWND thief = Make(WS_POPUP | WS_VISIBLE, 0, 300, 50, 50);
    const struct {
        const char* name;
        std::function<void()> cancel;
    } cases[] = {
        {"Esc", Key(VK_ESCAPE, true)},
        {"right button", Mouse(zone_, 5, 5, WM_RBUTTONDOWN)},
        {"capture loss",
         [thief] {
             // Taking the capture is what cancels. It is released again at once so that Drag's
             // check for no capture afterwards is not upset by the thief window.
             SetCapture(thief);
             ReleaseCapture();
         }},
        {"quit", [] { PostQuitMessage(3); }},
    };
    for (const auto& c : cases) {
        target_.trace.clear();
        // No button release is queued, so the cancelling step itself has to end the loop.
        EXPECT_EQ(Drag({Mouse(zone_, 5, 5), c.cancel}), DRAGDROP_S_CANCEL) << c.name;
        EXPECT_EQ(effect_, DROPEFFECT_NONE) << c.name;
        EXPECT_EQ(target_.trace, (Trace{"enter L", "leave"})) << c.name;
        EXPECT_EQ(quitAfter_, std::string(c.name) == "quit") << c.name;
    }
}

TEST_F(DragLoopTest, ReleasedAwayFromTargetsOrOverAGoneTargetNothingDrops) {
    // Out of the target again, then released: the leave comes once.
    EXPECT_EQ(Drag({Mouse(zone_, 5, 5), Mouse(other_, 5, 5), ExpectCursor(DROPEFFECT_NONE),
                    Mouse(other_, 5, 5, WM_LBUTTONUP)}),
              DRAGDROP_S_CANCEL);
    EXPECT_EQ(target_.trace, (Trace{"enter L", "leave"}));

    // The target's window destroyed under the mouse: nothing more is said to it.
    target_.trace.clear();
    // The point (120, 60) in other_ is where the zone's (20, 10) used to be, so the mouse stays
    // over the same spot while the window under it is gone.
    EXPECT_EQ(Drag({Mouse(zone_, 5, 5), [this] { DestroyWindow(zone_); }, Mouse(other_, 120, 60),
                    Mouse(other_, 120, 60, WM_LBUTTONUP)}),
              DRAGDROP_S_CANCEL);
    EXPECT_EQ(target_.trace, (Trace{"enter L"}));
    EXPECT_EQ(RevokeDragTarget(zone_), DRAGDROP_E_NOTREGISTERED) << "forgotten with its window";
}

TEST_F(DragLoopTest, RegistrationErrors) {
    RecordingTarget second;
    // A window takes one target at a time. The refused call leaves the first registration in
    // place, which is why the revoke further down succeeds.
    EXPECT_EQ(RegisterDragTarget(zone_, &second), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_EQ(RegisterDragTarget(0, &second), DRAGDROP_E_INVALIDHWND);
    // A missing target is reported with the same code as a bad window, although other_ itself is
    // valid.
    EXPECT_EQ(RegisterDragTarget(other_, nullptr), DRAGDROP_E_INVALIDHWND);
    EXPECT_EQ(RevokeDragTarget(other_), DRAGDROP_E_NOTREGISTERED);
    EXPECT_EQ(RevokeDragTarget(zone_), S_OK);
    EXPECT_EQ(RegisterDragTarget(zone_, &second), S_OK);
}

TEST(DropEffects, AnswersAreMadeOnesTheSourceAllows) {
    const struct {
        DROPEFFECT answer, allowed, expected;
    } cases[] = {
        {DROPEFFECT_COPY, DROPEFFECT_COPY, DROPEFFECT_COPY},
        {DROPEFFECT_MOVE, DROPEFFECT_COPY, DROPEFFECT_COPY},
        {DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        {DROPEFFECT_MOVE, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        {DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        {DROPEFFECT_LINK, DROPEFFECT_COPY, DROPEFFECT_NONE},
        {DROPEFFECT_NONE, DROPEFFECT_COPY, DROPEFFECT_NONE},
        {0x80000000u | DROPEFFECT_COPY, DROPEFFECT_COPY, DROPEFFECT_COPY},  // unknown bits dropped
        {DROPEFFECT_COPY, DROPEFFECT_NONE, DROPEFFECT_NONE},
    };
    // An answer keeps the bits the source allows. If none remain, copy and move stand in for each
    // other, so move under copy-only becomes copy, while link has no substitute and becomes none.
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeDropEffect(c.answer, c.allowed), c.expected) << c.answer << " " << c.allowed;
}

TEST(DragCursors, AnArrowWithABoxAndAPlusForCopies) {
    const HCURSOR copy = DragCursor(DROPEFFECT_COPY), move = DragCursor(DROPEFFECT_MOVE);
    EXPECT_EQ(DragCursor(DROPEFFECT_NONE), LoadCursor(0, IDC_NO));
    ICONINFO info;
    // GetIconInfo hands out new bitmaps that belong to the caller, hence the two deletions below;
    // the cursor itself is not affected.
    ASSERT_TRUE(GetIconInfo(copy, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 0u) << "the hot spot at the arrow's tip";
    EXPECT_EQ(info.yHotspot, 0u);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // The grey occurs in neither part of the cursor, so a pixel that still has it was left
    // transparent.
    const COLORREF back = RGB(90, 90, 90), white = RGB(255, 255, 255), black = RGB(0, 0, 0);
    const struct {
        HCURSOR cursor;
        COLORREF boxMiddle;
    } cases[] = {{copy, black}, {move, white}};
    for (const auto& c : cases) {
        Canvas canvas(32, 32);
        canvas.clear(back);
        ASSERT_TRUE(DrawIconEx(canvas.Dc(), 0, 0, c.cursor, 32, 32, 0, 0, DI_NORMAL));
        EXPECT_EQ(canvas.At(0, 0), black) << "the tip";
        EXPECT_EQ(canvas.At(1, 5), white) << "inside the arrow";
        EXPECT_EQ(canvas.At(6, 18), black) << "the box's corner";
        // The middle lies five pixels right and down of the box's corner: the strokes of the plus
        // cross there for copy, while the move box is empty and white.
        EXPECT_EQ(canvas.At(11, 23), c.boxMiddle);
        EXPECT_EQ(canvas.At(31, 0), back) << "around it, nothing";
    }
}

}  // namespace
}  // namespace px::win::test
