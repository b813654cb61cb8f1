// Shared test fixture: p2pd in-process on ephemeral loopback ports, a client initialised for it,
// device registrations cleaned up after each test, and a virtual clock.
#pragma once

#include "PPCS_API.h"
#include "p2p_device.h"

#include "clock.h"
#include "rendezvous.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace px::p2p::test {

constexpr uint32_t kLoopback = 0x7F000001u;
constexpr uint32_t kRelayAddress1 = 0x7F4D0001u;  // P2P_RELAY_ADDRESS_1

class TestService {
public:
    explicit TestService(std::vector<Endpoint> relays = {});
    ~TestService();
    std::string InitString() const { return initString_; }
    const Rendezvous& Server() const { return *server_; }
    void Stop();
    // Stops the service and starts it again on the same addresses, as an operator restarts p2pd.
    void Restart();

private:
    void Start(const ServiceConfig& config);

    ServiceConfig config_;
    std::unique_ptr<Rendezvous> server_;
    std::string initString_;
    std::thread thread_;
};

// Polls predicate until it holds, for at most limit of real time.
bool Eventually(const std::function<bool()>& predicate,
                std::chrono::milliseconds limit = std::chrono::seconds(10));

// Reads exactly size bytes from the channel or fails the test.
std::string ReadAll(int session, int channel, size_t size, unsigned timeoutMs = 10000);
void WriteAll(int session, int channel, const std::string& bytes);
// Distinct, position-dependent bytes so that a lost, doubled or misrouted chunk shows.
std::string Pattern(size_t size, int seed);
unsigned ReadBuffered(int session, int channel);
unsigned WriteBuffered(int session, int channel);
// Whether a thread sleeps in the kernel (its state in /proc), to know a call has begun waiting.
bool Sleeping(pid_t thread);

// A clock that stands still until advanced; waits on it look at the virtual time every
// millisecond of real time.
class VirtualClock final : public Clock {
public:
    TimePoint Now() override;
    void WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                   TimePoint deadline) override;
    void Wait(std::condition_variable& cv, std::unique_lock<std::mutex>& lock) override;
    void Advance(std::chrono::milliseconds by);
    int Waiters() const { return waiters_; }
    int WaitCalls() const { return waitCalls_; }  // timed waits begun so far

private:
    std::atomic<int> waitCalls_{0};
    std::atomic<int64_t> elapsedMs_{0};
    std::atomic<int> waiters_{0};
};

class P2PTest : public ::testing::Test {
protected:
    explicit P2PTest(std::vector<Endpoint> relays = {}) : service_(std::move(relays)) {}
    void SetUp() override;
    void TearDown() override;

    // Registers did (failing the test when refused) and remembers it for clean-up.
    int RegisterDevice(const std::string& did, const st_P2P_DeviceOptions* options = nullptr);
    // A client session to did and the device's end of it.
    struct Pair {
        int client = -1;
        int device = -1;
    };
    Pair Connect(const std::string& did, int deviceHandle);

    TestService service_;
    std::vector<int> devices_;
};

}  // namespace px::p2p::test
