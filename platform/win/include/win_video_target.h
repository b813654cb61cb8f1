// Windows whose client area is drawn outside GDI, by a video presenter (a "video target"):
// the presenter tells the window layer how to show its kept picture again, and the window asks
// for it whenever its client area is exposed (shown again, uncovered, or painted over by its
// parent) instead of painting its background - otherwise a paused picture would be lost. The
// layer's "Static" control asks; the media layer's presenters answer. The window layer knows
// nothing of presenters: a target is only a function.
#pragma once

#include <functional>

#include "wintypes.h"

namespace px::win {

// Shows the kept picture again in the window; true when it drew. Runs on the window's
// thread, from its WM_PAINT.
using PresentAgainFn = std::function<bool()>;

// Makes `owner` (any address that names the presenter) the window's video target, replacing
// another owner's.
void SetVideoTarget(HWND window, const void* owner, PresentAgainFn presentAgain);
// Removes the target if `owner` is still the window's one; a later owner's stays.
void RemoveVideoTarget(HWND window, const void* owner);
// Asks the window's target to show its picture again; false without a target or when it drew
// nothing (the window then paints as usual).
bool PresentVideoTargetAgain(HWND window);

}  // namespace px::win
