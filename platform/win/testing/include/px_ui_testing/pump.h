// "Pump until idle": runs what this thread has to do now (posted and sent messages, input, paints,
// timers that are due on the clock) and the idle work, until nothing is left.
#pragma once

#include <functional>

#include "winuser.h"

namespace px::ui_testing {

struct PumpOptions {
    // Sees each message first; true when it handled it (IsDialogMessage, a framework's
    // PreTranslateMessage).
    std::function<bool(MSG&)> preTranslate;
    // The idle work (a framework's OnIdle): when the queue has run empty, called with a count
    // from 0 while it returns true; again only after new messages.
    std::function<bool(LONG count)> onIdle;
    // Rounds after which work that keeps coming fails the test.
    int limit = 100000;
};

// False, and the test fails, when work was still coming after `limit` rounds.
bool PumpUntilIdle(const PumpOptions& options = {});

// Handles the thread's messages as its message loop would until `done` holds, for at most
// `limitMs` of the clock: a wait for other processes (cameras, services), whose work comes when
// it comes. A thread timer wakes the wait to look again. Whether `done` held.
bool RunMessagesUntil(const std::function<bool()>& done, DWORD limitMs);

}  // namespace px::ui_testing
