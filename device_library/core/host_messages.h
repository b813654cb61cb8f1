// The one way the library posts to a host window.
#pragma once

#include <cstdint>

namespace pallox {

// Posts a message to a window of the host; dropped when the window is gone.
void PostHostMessage(uint32_t window, uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace pallox
