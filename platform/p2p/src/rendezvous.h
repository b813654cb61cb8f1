// The p2pd service: registrations of devices, look-ups for clients, and the relay that pipes a
// client's connection to a connection the device opens on request (docs/p2p.md).
#pragma once

#include "io_loop.h"

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace px::p2p {

struct ServiceConfig {
    Endpoint service{0x7F000001u, 47100};
    // Further listeners that look-ups name as the relay; empty: the service listener is the relay.
    std::vector<Endpoint> relays;
    int verbosity = 1;                          // 0 errors, 1 registrations and relays, 2 every connection
    std::chrono::milliseconds relayWait{5000};  // for the device to come to the relay
    std::chrono::milliseconds firstMessageWait{10000};
};

class Rendezvous {
public:
    explicit Rendezvous(ServiceConfig config);
    ~Rendezvous();

    // Binds the listeners; an error text, or empty on success.
    std::string Open();
    Endpoint ServiceEndpoint() const { return service_; }
    const std::vector<Endpoint>& RelayEndpoints() const { return relays_; }
    std::string InitString() const;

    void Run();   // serves on the calling thread until Stop()
    void Stop();  // any thread, also from a signal handler

    // Serves a connection accepted elsewhere (one end of a socket pair) as if it came to the
    // service listener.
    void Serve(Fd fd, Endpoint peer);
    // Instead of Run(), serving step by step on the calling thread, which must ignore or block
    // SIGPIPE: one round without waiting (IoLoop::RunReady), and every time-out at once.
    int RunReady() { return loop_.RunReady(); }
    void ExpireDeadlines() { loop_.ExpireDeadlines(); }
    // Connections being served, listeners not counted.
    size_t Connections() const { return loop_.Registered() - listeners_.size(); }

private:
    class Connection;
    class Listener;
    struct Registration {
        std::weak_ptr<Connection> control;
        uint64_t owner = 0;
        Endpoint direct;
    };

    void Log(int level, const std::string& text) const;

    ServiceConfig config_;
    IoLoop loop_;
    std::vector<std::shared_ptr<Listener>> listeners_;
    Endpoint service_;
    std::vector<Endpoint> relays_;
    std::unordered_map<std::string, Registration> registrations_;
    std::unordered_map<uint64_t, std::weak_ptr<Connection>> waitingClients_;
    std::mt19937_64 tokens_;
};

}  // namespace px::p2p
