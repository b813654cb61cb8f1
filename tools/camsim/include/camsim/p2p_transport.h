// Sessions through the P2P layer: cameras register their DIDs with p2pd and accept the
// sessions that PPCS_Connect opens to them.
#pragma once

#include <atomic>
#include <string>

#include "camsim/link.h"

namespace camsim {

// A P2P session handle of either side (accepted or connected) as a link; closing the link
// closes the session.
std::unique_ptr<DeviceLink> MakeP2pLink(int session);

class P2pTransport final : public DeviceTransport {
public:
    // initString: the 142-letter service string; listenAddress: where direct sessions arrive;
    // relayOnly: the cameras take no direct sessions, so clients fall back to p2pd's relay.
    P2pTransport(std::string initString, std::string listenAddress, bool relayOnly = false);

    int Register(const std::string& did) override;
    std::unique_ptr<DeviceLink> Accept(int timeoutMs, int* registration) override;
    void Unregister(int registration) override;

private:
    std::string initString_;
    std::string listenAddress_;
    bool relayOnly_;
    std::atomic<int> lastError_{0};
};

}  // namespace camsim
