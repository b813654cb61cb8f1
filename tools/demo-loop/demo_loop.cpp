/*
 * Ends a demo in one of two ways: save a picture and quit, or pump messages.
 */
#include "demo_loop.h"

#include "win_display.h"
#include "winuser.h"

namespace demo {

int RunOrSave(HWND window, const std::string& savePath, HWND dialog) {
    MSG msg;
    if (!savePath.empty()) {
        while (::PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
        // The queue is drained first, so pending messages can still change the picture.
        const bool saved = px::win::SaveWindowPng(window, savePath);
        ::DestroyWindow(window);
        return saved ? 0 : 1;
    }
    while (::GetMessage(&msg, 0, 0, 0) > 0) {
        // A message the dialog has handled must not be dispatched again.
        if (dialog && ::IsDialogMessage(dialog, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    return 0;
}

}  // namespace demo
