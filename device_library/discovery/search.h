// LAN discovery: probes for devices from every local IPv4 address and hands each answer to the
// process's discovery callback; also sends the address-change packet.
//
// Each local address gets a socket bound to the wildcard address, so that answers sent to the
// socket's port arrive whether the device answers to the sender or by broadcast; datagrams leave
// through the address's own interface (IP_PKTINFO), as if the socket were bound to it.
#pragma once

#include "search_messages.h"

#include "Pallox.h"
#include "jthread.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace pallox {

struct LocalAddress {
    uint32_t address = 0;  // host order
    unsigned interfaceIndex = 0;
};
// The IPv4 addresses of the interfaces that are up.
std::vector<LocalAddress> LocalIPv4Addresses();

class CSearch : public JThread {
public:
    CSearch(uintptr_t userValue, int port);
    ~CSearch() override;
    CSearch(const CSearch&) = delete;
    CSearch& operator=(const CSearch&) = delete;

    NET_SEARCH Handle() { return reinterpret_cast<NET_SEARCH>(this); }
    // Sends the probe from every socket.
    void Probe();
    // Opens sockets for new addresses, then sends the packet from each, 50 ms apart.
    void ModifyIp(const ModifyIpRequest& request);
    void Stop();

protected:
    void* Thread() override;

private:
    struct Endpoint {
        int fd = -1;
        LocalAddress local;
        bool failed = false;
    };
    void OpenSockets();
    bool SendFrom(const Endpoint& endpoint, const void* data, size_t length);
    void ReceiveAndDeliver(int fd);

    const uintptr_t userValue_;
    const int port_;
    std::mutex lock_;  // guards endpoints_ for the host's probes and the thread
    std::vector<Endpoint> endpoints_;
    char text_[kSearchTextSize] = {};
};

}  // namespace pallox
