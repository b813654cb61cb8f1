// LAN discovery exports. A search handle is the CSearch itself.
#include "Pallox.h"
#include "library_state.h"

#include "search.h"

#include <memory>

using pallox::CSearch;

namespace {
CSearch* FromHandle(NET_SEARCH handle) { return reinterpret_cast<CSearch*>(handle); }
}  // namespace

extern "C" {

// The callback is library-wide: a later start replaces it for searches already running too. It is
// stored before Start so that it is in place for the first answer.
NET_SEARCH NET_Client_StartDiscover(uintptr_t userValue, int port, DiscoverCallback callback) {
    pallox::Globals().discoverCallback.store(callback);
    auto search = std::make_unique<CSearch>(userValue, port);
    // On failure the unique_ptr destroys the search; on success the handle owns it until
    // NET_Client_StopDiscover.
    if (search->Start() < 0) return nullptr;
    return search.release()->Handle();
}

bool NET_Client_ContinueDiscover(NET_SEARCH handle) {
    if (!handle) return false;
    FromHandle(handle)->Probe();
    return true;
}

bool NET_Client_StopDiscover(NET_SEARCH handle) {
    if (!handle) return false;
    delete FromHandle(handle);
    return true;
}

bool NET_Client_ModifyIP(NET_SEARCH handle, uint8_t tag, int all, const uint8_t* mac, uint32_t address1,
                         uint32_t address2, uint32_t address4, uint32_t address3) {
    if (!handle) return false;
    pallox::ModifyIpRequest request;
    request.tag = tag;
    // Only the low byte counts: 1 gives true, 256 gives false.
    request.all = (all & 0xFF) != 0;
    // mac must point at 6 bytes; null leaves the request's initial value.
    if (mac) std::copy(mac, mac + 6, request.mac.begin());
    // The parameters arrive in the order 1, 2, 4, 3 and are stored as 1, 2, 3, 4.
    request.address = {address1, address2, address3, address4};
    FromHandle(handle)->ModifyIp(request);
    return false;
}

}  // extern "C"
