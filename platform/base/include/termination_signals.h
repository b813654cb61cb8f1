// SIGTERM and SIGINT as a window message, so that a program ends through its own exit sequence
// (its files closed, its state saved) when a terminal's Ctrl-C or a session's stop asks it to.
//
// The signal handler only writes the signal's number into a pipe, which is async-signal-safe;
// a thread of its own reads the pipe and posts the message. When the post fails (the window is
// gone, its queue full) the signal takes its default action again and is raised once more, so a
// program whose window cannot take the request still ends.
#pragma once

#include "wintypes.h"

namespace px {

// From now on SIGTERM and SIGINT post `message` to `window` (wParam the signal's number,
// lParam 0). A later call names another window and message. FALSE when the pipe, the thread or
// the handlers cannot be set up (the signals keep their actions).
BOOL PostTerminationSignals(HWND window, UINT message);
// The signals' previous actions come back and the thread ends.
void StopPostingTerminationSignals();

}  // namespace px
