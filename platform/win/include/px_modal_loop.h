// The nested message loop every modal piece of the user interface runs: modal dialogs, message
// boxes, menus, drag and drop, dock and sizing drags, the move and size loop of windows.
//
// Rules every such loop keeps, so that they nest in any order:
// - It pumps what the outer loop would: calls sent from other threads, posted messages, input,
//   WM_PAINT and timers. It runs no application idle work, except that a modal dialog's loop
//   sends WM_KICKIDLE (wParam MSGF_DIALOGBOX, lParam the idle count) to the dialog each time its
//   queue runs empty, again while the dialog answers non-zero, once more after new input.
// - Every message goes through CallMsgFilter with the loop's code (MSGF_DIALOGBOX, MSGF_MENU)
//   first; a non-zero result from a WH_MSGFILTER hook skips it.
// - WM_QUIT ends the loop and is posted again, so every enclosing loop ends too and the
//   thread's own GetMessage finally sees it.
// - A loop started while another window holds the mouse capture sends it WM_CANCELMODE.
// - A modal loop disables its owner (and nothing else) while it runs and enables it again when
//   it ends, before the modal window hides, so activation returns to the owner.
#pragma once

#include <functional>

#include "winuser.h"

namespace px::win {

struct NestedLoop {
    // The code CallMsgFilter hands to WH_MSGFILTER hooks.
    int filterCode = MSGF_DIALOGBOX;
    // Gets WM_KICKIDLE when the queue runs empty (the dialog of a modal-dialog loop); 0: none.
    HWND idleWindow = 0;
    // Disabled while the loop runs when it was enabled at its start; 0: none.
    HWND owner = 0;
    // The loop ends once this window no longer holds the capture (drag and menu loops); 0: none.
    HWND captureWindow = 0;
    // Sees each message after the filter hooks and before it is translated and dispatched;
    // true when it took the message.
    std::function<bool(MSG&)> preTranslate;
    // Asked before each message; true ends the loop.
    std::function<bool()> done;
};

enum class LoopEnd {
    kDone,         // `done` said so
    kQuit,         // WM_QUIT arrived (and was posted again)
    kCaptureLost,  // the capture window lost the capture
};

LoopEnd RunNestedLoop(const NestedLoop& loop);

}  // namespace px::win
