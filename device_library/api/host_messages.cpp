#include "host_messages.h"

namespace pallox {

// The platform message core is not in yet: until it is, host messages are dropped, as for a
// window that is gone.
void PostHostMessage(uint32_t, uint32_t, uintptr_t, intptr_t) {}

}  // namespace pallox
