// Ctrl-C for a subcommand that waits in a message loop: SIGINT posts `message` to `window`
// (the latest one given). The signal handler only writes a pipe; a thread reads it and posts.
#pragma once

#include "winmsg.h"

namespace cli {

void PostOnInterrupt(HWND window, UINT message);

}  // namespace cli
