// The service driven step by step on the test's thread, its peers on socket pairs: what a relay
// does when one end goes away.
#include "rendezvous.h"
#include "wire.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <csignal>
#include <string>

using namespace px::p2p;

namespace {

constexpr const char* kDid = "PXTEST-000001-ABCDE";

class RendezvousSteps : public ::testing::Test {
protected:
    void SetUp() override { std::signal(SIGPIPE, SIG_IGN); }

    // A peer's end of a new connection to the service.
    Fd Connect() {
        int ends[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends), 0);
        service_.Serve(Fd(ends[1]), Endpoint{0x7F000001u, 40000});
        return Fd(ends[0]);
    }

    // Runs the service until it has nothing left to do; a service that keeps handling events
    // with nothing coming in spins.
    void Settle() {
        for (int round = 0; service_.RunReady() > 0; ++round) ASSERT_LT(round, 100) << "the service spins";
    }

    void Send(const Fd& peer, const std::vector<uint8_t>& frame) {
        ASSERT_EQ(send(peer.Get(), frame.data(), frame.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(frame.size()));
        Settle();
    }

    static wire::Frame Receive(const Fd& peer) {
        wire::FrameReader reader;
        uint8_t byte;
        // One byte at a time, so that nothing after the frame is taken from the socket.
        while (recv(peer.Get(), &byte, 1, 0) == 1) {
            reader.Feed(&byte, 1);
            if (auto frame = reader.Next()) return *frame;
        }
        ADD_FAILURE() << "no whole frame";
        return {};
    }

    // A device registered on its control connection, a client waiting at the relay, and the
    // device's relay connection accepted: both ends are piped.
    void OpenRelay() {
        control_ = Connect();
        Send(control_, wire::Encode(wire::Register{1, {}, kDid}));
        ASSERT_EQ(wire::DecodeStatus(Receive(control_).payload), wire::Status::kOk);
        client_ = Connect();
        Send(client_, wire::EncodeDidMessage(wire::Type::kRelayConnect, kDid));
        const auto token = wire::DecodeToken(Receive(control_).payload);
        ASSERT_TRUE(token);
        device_ = Connect();
        Send(device_, wire::EncodeToken(wire::Type::kRelayAccept, *token));
        ASSERT_EQ(wire::DecodeStatus(Receive(client_).payload), wire::Status::kOk);
        ASSERT_EQ(wire::DecodeStatus(Receive(device_).payload), wire::Status::kOk);
    }

    Rendezvous service_{ServiceConfig{.relays = {}, .verbosity = -1}};
    Fd control_, client_, device_;
};

TEST_F(RendezvousSteps, RelayEndThatGoesAwayEndsTheOtherWithoutSpinning) {
    struct Case {
        const char* name;
        bool deviceGoes;  // else the client goes
    };
    for (const Case& c : {Case{"device goes", true}, Case{"client goes", false}}) {
        SCOPED_TRACE(c.name);
        control_.Reset();
        Settle();
        OpenRelay();
        Fd& going = c.deviceGoes ? device_ : client_;
        Fd& staying = c.deviceGoes ? client_ : device_;
        Send(going, {'l', 'a', 's', 't'});
        going.Reset();
        Settle();
        // What the gone end sent arrives, then the end of its stream; the relay stays for the
        // other end until it goes too.
        char bytes[8];
        ASSERT_EQ(recv(staying.Get(), bytes, sizeof bytes, 0), 4);
        EXPECT_EQ(std::string(bytes, 4), "last");
        EXPECT_EQ(recv(staying.Get(), bytes, sizeof bytes, 0), 0);
        staying.Reset();
        control_.Reset();
        Settle();
        EXPECT_EQ(service_.Connections(), 0u);
    }
}

}  // namespace
