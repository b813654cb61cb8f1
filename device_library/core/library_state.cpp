/*
 * Holds the values shared by the whole library and carries events to the host. Client events go to
 * the callback or the client's notify window, device link events to the pool window.
 */
#include "library_state.h"

#include "host_messages.h"

#include "p2p_service.h"

#include <chrono>
#include <cstdlib>

namespace pallox {

LibraryGlobals& Globals() {
    // Built on first use, once even when several threads arrive together.
    static LibraryGlobals globals;
    return globals;
}

uint32_t TickCount() {
    using namespace std::chrono;
    // Wraps to 0 after about 49.7 days, so measure intervals by unsigned subtraction.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

const char* P2PInitString() {
    const char* configured = std::getenv("PX_P2P_INIT_STRING");
    return configured && *configured ? configured : P2P_DEFAULT_INIT_STRING;
}

void NotifyClient(NET_CLIENT client, const ClientStartParams& params, int kind, int value) {
    if (ClientEventCallback callback = Globals().clientCallback.load()) {
        // Kind 7 passes 0 instead of the client's user value.
        uint32_t user = kind == 7 ? 0 : params.userData;
        try {
            callback(client, kind, value, user);
        } catch (...) {
            // A host's exception must not end a library thread.
        }
        return;
    }
    if ((kind == 1 || kind == 6) && params.notifyWnd != 0)
        PostHostMessage(params.notifyWnd, params.notifyMsg, static_cast<uintptr_t>(kind), value);
}

void NotifyDeviceLink(int deviceId, uint32_t linkEvent, uint32_t reason) {
    LibraryGlobals& g = Globals();
    if (uint32_t window = g.poolWindow.load())
        PostHostMessage(window, g.poolMessageBase.load() + static_cast<uint32_t>(deviceId), linkEvent,
                        reason);
}

}  // namespace pallox
