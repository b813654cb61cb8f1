#include "p2p_transport.h"

#include "PPCS_API.h"

#include <atomic>
#include <cstring>

namespace pallox {
namespace {

class PpcsTransport final : public P2PTransport {
public:
    int Connect(const char* did) override { return PPCS_Connect(did, 31, 0); }
    int Check(int session) override {
        st_PPCS_Session info{};
        return PPCS_Check(session, &info);
    }
    int Read(int session, int channel, char* buffer, int* size, unsigned timeoutMs) override {
        return PPCS_Read(session, static_cast<unsigned char>(channel), buffer, size, timeoutMs);
    }
    int Write(int session, int channel, const char* data, int size) override {
        return PPCS_Write(session, static_cast<unsigned char>(channel), data, size);
    }
    int CheckBuffer(int session, int channel, unsigned* writeBuffered, unsigned* readBuffered) override {
        return PPCS_Check_Buffer(session, static_cast<unsigned char>(channel), writeBuffered, readBuffered);
    }
    int Close(int session) override { return PPCS_Close(session); }
    std::string RemoteAddress(int session) override {
        st_PPCS_Session info{};
        if (PPCS_Check(session, &info) != PPCS_OK) return {};
        return std::string(info.remoteAddress, strnlen(info.remoteAddress, sizeof info.remoteAddress));
    }
};

// Never destroyed: a library thread may still be in a transfer while the process exits (a
// program ended by a signal, or returning from main), and must not call into a dead object.
P2PTransport& Ppcs() {
    static auto* const ppcs = new PpcsTransport;
    return *ppcs;
}

// nullptr: PPCS_API.
std::atomic<P2PTransport*> gTransport{nullptr};

}  // namespace

P2PTransport& Transport() {
    P2PTransport* installed = gTransport.load();
    return installed ? *installed : Ppcs();
}

P2PTransport* SetTransport(P2PTransport* transport) {
    P2PTransport* previous = gTransport.exchange(transport);
    return previous ? previous : &Ppcs();
}

}  // namespace pallox
