/*
 * Empties the thread's message queue with the framework's pretranslation hooked in, for tests that
 * run no application loop.
 */
#include "px_mfc_testing/modeless_dialog.h"

#include "px_ui_testing/pump.h"

namespace px::mfc::test {

bool RunUntilIdle() {
    px::ui_testing::PumpOptions options;
    options.preTranslate = [](MSG& msg) {
        const HWND root = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : 0;
        // Messages without a window, or under a root with no permanent CWnd, go untranslated.
        if (!root || !CWnd::FromHandlePermanent(root)) return false;
        CWinThread* thread = AfxGetThread();
        return (thread ? thread->PreTranslateMessage(&msg) : CWnd::WalkPreTranslateTree(root, &msg)) != FALSE;
    };
    return px::ui_testing::PumpUntilIdle(options);
}

}  // namespace px::mfc::test
