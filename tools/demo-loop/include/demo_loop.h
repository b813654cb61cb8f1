// The end of a window demo's main: the message loop for trying the windows by hand, or, with
// --save, the window's picture for a screenshot.
#pragma once

#include <string>

#include "wintypes.h"

namespace demo {

// With `savePath` empty, runs the thread's message loop until WM_QUIT, giving `dialog` (when
// not 0) its keyboard navigation first. Otherwise handles what the queue holds, saves
// `window`'s picture as PNG to `savePath` and destroys the window. Returns the exit status: 1
// when the picture could not be saved, else 0.
int RunOrSave(HWND window, const std::string& savePath, HWND dialog = 0);

}  // namespace demo
