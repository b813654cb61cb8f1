/*
 * Queues a message for a host window without waiting for its handling.
 */
#include "host_messages.h"

#include "winmsg.h"

namespace pallox {

void PostHostMessage(uint32_t window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    PostMessageA(window, message, wParam, lParam);
}

}  // namespace pallox
