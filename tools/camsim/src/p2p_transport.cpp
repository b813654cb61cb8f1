/*
 * Connects the simulator to the P2P library: P2pTransport registers cameras and accepts sessions,
 * and each accepted session becomes a P2pLink that reads, writes and closes through the PPCS
 * calls. Library timeouts become kLinkTimeout on a read and a null link on an accept, so callers
 * can tell a quiet moment from a failure.
 */
#include "camsim/p2p_transport.h"

#include <p2p_device.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "camsim/log.h"

namespace camsim {
namespace {

class P2pLink final : public DeviceLink {
public:
    explicit P2pLink(int session) : session_(session) {}
    ~P2pLink() override { Close(); }

    int Read(int channel, uint8_t* data, int* size, int timeoutMs) override {
        const int result = PPCS_Read(session_, static_cast<unsigned char>(channel),
                                     reinterpret_cast<char*>(data), size, static_cast<unsigned>(timeoutMs));
        // Other results pass through unchanged; only the timeout has a code of its own in
        // DeviceLink.
        return result == PPCS_ERR_TIMEOUT ? kLinkTimeout : result;
    }

    int Write(int channel, const uint8_t* data, int size) override {
        return PPCS_Write(session_, static_cast<unsigned char>(channel), reinterpret_cast<const char*>(data),
                          size);
    }

    int64_t Queued(int channel) override {
        unsigned int queued = 0;
        if (PPCS_Check_Buffer(session_, static_cast<unsigned char>(channel), &queued, nullptr) < 0) {
            // A failed query counts as an empty queue, so it does not hold back a sender; the next
            // write reports the broken session.
            return 0;
        }
        return queued;
    }

    void Close() override {
        // Several threads of a session may close the link, and so does the destructor; the
        // exchange lets just the first one reach PPCS_Close.
        if (!closed_.exchange(true)) PPCS_Close(session_);
    }

private:
    const int session_;
    std::atomic<bool> closed_{false};
};

}  // namespace

std::unique_ptr<DeviceLink> MakeP2pLink(int session) { return std::make_unique<P2pLink>(session); }

P2pTransport::P2pTransport(std::string initString, std::string listenAddress, bool relayOnly)
    : initString_(std::move(initString)), listenAddress_(std::move(listenAddress)), relayOnly_(relayOnly) {}

int P2pTransport::Register(const std::string& did) {
    st_P2P_DeviceOptions options{};
    // Points into the member string, which outlives the call below.
    options.listenAddress = listenAddress_.c_str();
    options.relayOnly = relayOnly_ ? 1 : 0;
    const int device = P2P_DeviceRegister(initString_.c_str(), did.c_str(), &options);
    if (device < 0) {
        throw std::runtime_error("cannot register " + did + " with p2pd (error " + std::to_string(device) +
                                 ")");
    }
    return device;
}

std::unique_ptr<DeviceLink> P2pTransport::Accept(int timeoutMs, int* registration) {
    const int session = P2P_DeviceAccept(-1, static_cast<unsigned>(timeoutMs), registration);
    if (session >= 0) {
        // After a success the same error is news again and will be logged once more. A timeout
        // leaves the remembered error alone.
        lastError_ = 0;
        return MakeP2pLink(session);
    }
    if (session == PPCS_ERR_TIMEOUT) return nullptr;
    const bool newError = session != lastError_.exchange(session);
    if (session == P2P_ERR_REGISTRATION_LOST) {
        // The P2P layer registers the camera again by itself and keeps its sessions, as a camera
        // keeps retrying its registration.
        if (newError) Log("lost the connection to p2pd; registering again");
        return nullptr;
    }
    // No registration takes sessions: say so once, do not spin.
    if (newError) Log("accepting sessions failed (error " + std::to_string(session) + ")");
    // The failing call may return at once, so the wait keeps a polling caller from using a full
    // core, for at most 200 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 200)));
    return nullptr;
}

void P2pTransport::Unregister(int registration) { P2P_DeviceUnregister(registration); }

}  // namespace camsim
