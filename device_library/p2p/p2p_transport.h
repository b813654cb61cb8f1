// The P2P session calls the library makes, behind one interface so that tests can stand in for
// the network with scripted sessions.
#pragma once

#include <cstdint>
#include <string>

namespace pallox {

class P2PTransport {
public:
    virtual ~P2PTransport() = default;
    virtual int Connect(const char* did) = 0;  // PPCS_Connect(did, 31, 0)
    virtual int Check(int session) = 0;
    virtual int Read(int session, int channel, char* buffer, int* size, unsigned timeoutMs) = 0;
    virtual int Write(int session, int channel, const char* data, int size) = 0;
    virtual int CheckBuffer(int session, int channel, unsigned* writeBuffered, unsigned* readBuffered) = 0;
    virtual int Close(int session) = 0;
    // The peer's dotted IPv4 address as PPCS_Check reports it (the relay's when relayed); empty
    // when unknown.
    virtual std::string RemoteAddress(int session) {
        (void)session;
        return {};
    }
};

// The process's transport: PPCS_API unless a test installed another one.
P2PTransport& Transport();
// Installs a transport (nullptr restores PPCS_API); returns the previous one.
P2PTransport* SetTransport(P2PTransport* transport);

constexpr int kPpcsTimeout = -3;

}  // namespace pallox
