// Window subclassing: chains of hooks on one window, unhooking in either order, the window's end
// unhooking every hook first, and the message the framework reports inside a hook.
#include "subclass_wnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit_test.h"

namespace {

// Both messages lie in the WM_APP range, which the system leaves to applications, so the log
// entries come only from what the tests send.
constexpr UINT kProbe = WM_APP + 7;
constexpr UINT kSwallowed = WM_APP + 8;

// Notes each probe it sees, and what GetCurrentMessage reports meanwhile; keeps kSwallowed.
class RecordingHook : public CSubclassWnd {
public:
    // The log is kept by reference and shared with the window, so one list shows the order across
    // all hooks; it must outlive the hook.
    RecordingHook(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}

    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == kProbe) {
            // The bare name is logged only if message and both parameters match the probe.
            // Otherwise the suffix makes the expected log differ, so each comparison of names also
            // checks GetCurrentMessage.
            const MSG* current = CWnd::GetCurrentMessage();
            log_.push_back(name_ +
                           (current->message == kProbe && current->wParam == wp && current->lParam == lp
                                ? ""
                                : " (other current message)"));
        }
        // Returning without calling the base class ends the chain here: neither older hooks nor
        // the window get the message, and the sender receives 7.
        if (msg == kSwallowed) return 7;
        return CSubclassWnd::WindowProc(msg, wp, lp);
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// The hooked window: notes the probes that reach it, and which hooks were still attached when
// its last message came.
class HookedWnd : public CWnd {
public:
    // Must be set before a probe arrives, since WindowProc uses it unchecked.
    std::vector<std::string>* log = nullptr;
    // Not owned. Hooks listed here must still exist when the window is destroyed, because their
    // handles are read then.
    std::vector<const CSubclassWnd*> hooks;
    std::vector<HWND> attachedAtEnd;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == kProbe) log->push_back("window");
        if (msg == kSwallowed) log->push_back("window saw the kept message");
        // WM_NCDESTROY is the last message a window gets. The handles are noted before the base
        // class handles it, so a null entry means that hook was already detached on arrival.
        if (msg == WM_NCDESTROY)
            for (const CSubclassWnd* hook : hooks) attachedAtEnd.push_back(hook->m_hWnd);
        return CWnd::WindowProc(msg, wp, lp);
    }
};

class SubclassWndTest : public ui_test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        window_.log = &log_;
        ASSERT_TRUE(window_.CreateEx(0, nullptr, L"hooked", WS_POPUP, 0, 0, 50, 50, 0, 0));
        // Read after creation and before any hook, as the baseline that OwnProcedure compares
        // with.
        ownProc_ = ::GetWindowLongPtr(window_.m_hWnd, GWLP_WNDPROC);
    }
    void TearDown() override {
        // A test may have destroyed the window itself, which leaves the handle null.
        if (window_.m_hWnd) window_.DestroyWindow();
        ToolkitTest::TearDown();
    }

    // SendMessage returns only after the whole chain has run, so the log is complete when copied.
    // The parameters 3 and 4 differ, so swapped ones would show up.
    std::vector<std::string> Probe() {
        log_.clear();
        window_.SendMessage(kProbe, 3, 4);
        return log_;
    }
    bool OwnProcedure() const { return ::GetWindowLongPtr(window_.m_hWnd, GWLP_WNDPROC) == ownProc_; }

    // Declared before the window that points to it, so it is destroyed after it.
    std::vector<std::string> log_;
    HookedWnd window_;
    LONG_PTR ownProc_ = 0;
};

using Log = std::vector<std::string>;

TEST_F(SubclassWndTest, HooksChainNewestFirstAndLeaveInEitherOrder) {
    struct Case {
        const char* name;
        bool olderLeavesFirst;
        Log afterFirstLeaves;
    };
    const Case cases[] = {
        {"older leaves first", true, {"newer", "window"}},
        {"newer leaves first", false, {"older", "window"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHook older("older", log_), newer("newer", log_);
        ASSERT_TRUE(older.AttachToWindow(window_.m_hWnd));
        ASSERT_TRUE(newer.AttachToWindow(window_.m_hWnd));
        // The newest hook heads the list and links to the older one. Both hold the same saved
        // procedure, the window's own, so the newer has not saved a hook procedure as if it were
        // the original.
        EXPECT_EQ(newer.m_pNext, &older);
        EXPECT_EQ(newer.m_pOldWndProc, older.m_pOldWndProc);
        EXPECT_EQ(Probe(), (Log{"newer", "older", "window"}));
        log_.clear();
        EXPECT_EQ(window_.SendMessage(kSwallowed), 7);
        // The newer hook keeps the message, so nothing is logged even though the older hook and
        // the window are still in the chain.
        EXPECT_EQ(log_, (Log{}));

        (c.olderLeavesFirst ? older : newer).AttachToWindow(0);
        // Whichever hook goes first, the window's procedure must stay replaced until the last one
        // leaves, or the remaining hook would get no messages.
        EXPECT_FALSE(OwnProcedure()) << "the remaining hook is still served";
        EXPECT_EQ(Probe(), c.afterFirstLeaves);
        (c.olderLeavesFirst ? newer : older).AttachToWindow(0);
        EXPECT_TRUE(OwnProcedure());
        EXPECT_EQ(Probe(), (Log{"window"}));
        // Detaching also resets the hook's own fields, whichever position it had in the chain.
        EXPECT_EQ(older.m_hWnd, HWND{});
        EXPECT_EQ(newer.m_pOldWndProc, nullptr);
    }
}

TEST_F(SubclassWndTest, UnhookingAnUnattachedHookChangesNothing) {
    RecordingHook hook("hook", log_), idle("idle", log_);
    hook.AttachToWindow(window_.m_hWnd);
    // Detaching with nothing attached succeeds and must leave the other hook's chain on the window
    // intact.
    EXPECT_TRUE(idle.AttachToWindow(0));
    EXPECT_EQ(idle.m_hWnd, HWND{});
    EXPECT_EQ(Probe(), (Log{"hook", "window"}));
    {
        // A hook that goes out of scope unhooks itself.
        RecordingHook passing("passing", log_);
        passing.AttachToWindow(window_.m_hWnd);
        EXPECT_EQ(Probe(), (Log{"passing", "hook", "window"}));
    }
    // The inner hook's destructor has taken it out of the chain; had it stayed linked, this probe
    // would reach a destroyed object.
    EXPECT_EQ(Probe(), (Log{"hook", "window"}));
}

TEST_F(SubclassWndTest, TheWindowsEndUnhooksEveryHookBeforeItsOwnProcedure) {
    RecordingHook first("first", log_), second("second", log_), third("third", log_);
    for (RecordingHook* hook : {&first, &second, &third}) {
        hook->AttachToWindow(window_.m_hWnd);
        // Registers the hook so that the window can note its handle during WM_NCDESTROY.
        window_.hooks.push_back(hook);
    }
    ASSERT_TRUE(window_.DestroyWindow());
    // Three null entries: the window's last message did arrive, and by then no hook was attached.
    EXPECT_EQ(window_.attachedAtEnd, (std::vector<HWND>{0, 0, 0}));
    for (const RecordingHook* hook : {&first, &second, &third}) {
        EXPECT_EQ(hook->m_hWnd, HWND{});
        EXPECT_EQ(hook->m_pOldWndProc, nullptr);
        EXPECT_EQ(hook->m_pNext, nullptr);
    }
    // The objects outlive the window and can hook another one.
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, L"other", WS_POPUP, 0, 0, 10, 10, 0, 0));
    first.AttachToWindow(other.m_hWnd);
    log_.clear();
    other.SendMessage(kProbe, 3, 4);
    // This window keeps no log, so only the hook's entry appears. It also shows that no link to
    // the second or third hook survived from the first window.
    EXPECT_EQ(log_, (Log{"first"}));
    other.DestroyWindow();
    EXPECT_EQ(first.m_hWnd, HWND{});
}

}  // namespace
