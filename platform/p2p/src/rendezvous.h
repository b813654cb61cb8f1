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
    std::string open();
    Endpoint serviceEndpoint() const { return service_; }
    const std::vector<Endpoint>& relayEndpoints() const { return relays_; }
    std::string initString() const;

    void run();   // serves on the calling thread until stop()
    void stop();  // any thread, also from a signal handler

    // Serves a connection accepted elsewhere (one end of a socket pair) as if it came to the
    // service listener.
    void serve(Fd fd, Endpoint peer);
    // Instead of run(), serving step by step on the calling thread, which must ignore or block
    // SIGPIPE: one round without waiting (IoLoop::runReady), and every time-out at once.
    int runReady() { return loop_.runReady(); }
    void expireDeadlines() { loop_.expireDeadlines(); }
    // Connections being served, listeners not counted.
    size_t connections() const { return loop_.registered() - listeners_.size(); }

private:
    class Connection;
    class Listener;
    struct Registration {
        std::weak_ptr<Connection> control;
        uint64_t owner = 0;
        Endpoint direct;
    };

    void log(int level, const std::string& text) const;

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
