// p2pd's rendezvous and relay as a script of clients and devices acting on it in any order: each
// op connects, sends raw bytes or one of the protocol's messages, half-closes or closes one of
// four connections, or lets every time-out pass. The service runs step by step on this thread
// and everything it sends is read at once. After every op the service settles (it does not spin
// on a socket with nothing to do), and once every peer has gone it serves no connection.
//
// Ops: a byte whose low two bits pick the connection and whose rest picks the op, then the op's
// arguments from the following bytes.
#include "rendezvous.h"
#include "wire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

using namespace px::p2p;

namespace {

constexpr size_t kPeers = 4;
constexpr const char* kDids[] = {"PXFUZZ-000001-ABCDE", "PXFUZZ-000002-ABCDE"};

struct Peer {
    Fd fd;
    wire::FrameReader in;
};

class Script {
public:
    Script(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Done() const { return at_ == size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::vector<uint8_t> Bytes(size_t count) {
        count = std::min(count, size_ - at_);
        std::vector<uint8_t> out(data_ + at_, data_ + at_ + count);
        at_ += count;
        return out;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

class Harness {
public:
    Harness() : service_(ServiceConfig{.relays = {}, .verbosity = -1}) {}

    void Run(Script& script) {
        while (!script.Done()) {
            const uint8_t op = script.Byte();
            Peer& peer = peers_[op & 3];
            switch ((op >> 2) % 10) {
                case 0: Connect(peer); break;
                case 1: Send(peer, script.Bytes(script.Byte())); break;
                case 2: {
                    const uint8_t which = script.Byte();
                    wire::Register message;
                    message.owner = which >> 1 & 1;
                    message.direct = {0, static_cast<uint16_t>(which >> 2 & 1 ? 5000 : 0)};
                    message.did = kDids[which & 1];
                    Send(peer, wire::Encode(message));
                    break;
                }
                case 3:
                    Send(peer, wire::EncodeDidMessage(wire::Type::kLookup, kDids[script.Byte() & 1]));
                    break;
                case 4:
                    Send(peer, wire::EncodeDidMessage(wire::Type::kRelayConnect, kDids[script.Byte() & 1]));
                    break;
                case 5:
                    Send(peer, wire::EncodeToken(wire::Type::kRelayAccept, lastToken_.value_or(0)));
                    break;
                case 6:
                    if (peer.fd) shutdown(peer.fd.Get(), SHUT_WR);
                    break;
                case 7: peer.fd.Reset(); break;
                case 8: service_.ExpireDeadlines(); break;
                default: {
                    // A long stream, as a client may send before its relay is up.
                    const size_t length = (script.Byte() | script.Byte() << 8) * 8u;
                    const std::vector<uint8_t> pattern = script.Bytes(16);
                    std::vector<uint8_t> bytes;
                    bytes.reserve(length + pattern.size());
                    while (!pattern.empty() && bytes.size() < length)
                        bytes.insert(bytes.end(), pattern.begin(), pattern.end());
                    Send(peer, bytes);
                }
            }
            Settle();
        }
        for (Peer& peer : peers_) peer.fd.Reset();
        Settle();
        if (service_.Connections() != 0) __builtin_trap();
    }

private:
    void Connect(Peer& peer) {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) return;
        peer.fd = Fd(ends[0]);
        peer.in = {};
        service_.Serve(Fd(ends[1]), Endpoint{0x7F000001u, static_cast<uint16_t>(40000 + ends[0])});
    }

    // What the socket takes now; a peer that sends more than the service reads stops there.
    static void Send(Peer& peer, const std::vector<uint8_t>& bytes) {
        if (peer.fd && !bytes.empty()) {
            [[maybe_unused]] ssize_t sent = ::send(peer.fd.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        }
    }

    // Reads what the service sent each peer; true when anything came.
    bool Drain() {
        bool any = false;
        uint8_t buffer[16384];
        for (Peer& peer : peers_) {
            while (peer.fd) {
                const ssize_t got = recv(peer.fd.Get(), buffer, sizeof buffer, 0);
                if (got <= 0) break;
                any = true;
                peer.in.Feed(buffer, static_cast<size_t>(got));
                while (auto frame = peer.in.Next()) {
                    if (frame->type != wire::Type::kIncoming) continue;
                    if (auto token = wire::DecodeToken(frame->payload)) lastToken_ = token;
                }
            }
        }
        return any;
    }

    void Settle() {
        for (int round = 0;; ++round) {
            if (round == 10000) __builtin_trap();
            const int handled = service_.RunReady();
            if (!Drain() && handled == 0) return;
        }
    }

    Rendezvous service_;
    std::array<Peer, kPeers> peers_;
    std::optional<uint64_t> lastToken_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] { return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
    (void)quiet;
    Script script(data, size);
    Harness harness;
    harness.Run(script);
    return 0;
}
