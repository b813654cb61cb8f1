/*
 * Runs the service on a background thread and gives tests blocking helpers over the client API.
 * The fixture initialises the library with the running service's string, collects device handles
 * as they are registered, and releases them before shutting the library down. Virtual time moves
 * only through Advance, while waits on it still block on real condition variables.
 */
#include "p2p_fixture.h"

#include <fstream>

namespace px::p2p::test {

TestService::TestService(std::vector<Endpoint> relays) {
    config_.service = {kLoopback, 0};
    config_.relays = std::move(relays);
    config_.verbosity = 0;
    Start(config_);
}

// Open comes before InitString and the thread, so a failed start throws with no thread left to
// join.
void TestService::Start(const ServiceConfig& config) {
    server_ = std::make_unique<Rendezvous>(config);
    std::string error = server_->Open();
    if (!error.empty()) throw std::runtime_error(error);
    initString_ = server_->InitString();
    thread_ = std::thread([this] { server_->Run(); });
}

TestService::~TestService() { Stop(); }

void TestService::Stop() {
    // Lets the destructor follow an explicit Stop. The server object stays, so it can still be
    // queried.
    if (!thread_.joinable()) return;
    server_->Stop();
    thread_.join();
}

void TestService::Restart() {
    ServiceConfig again = config_;
    // config_ asks for port 0, so the ports really bound must be read while the server still
    // exists.
    again.service = server_->ServiceEndpoint();
    if (!again.relays.empty()) again.relays = server_->RelayEndpoints();
    Stop();
    server_.reset();  // closes the listeners and every connection
    Start(again);
}

bool Eventually(const std::function<bool()>& predicate, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    // The predicate is tested before the time, so it runs at least once, and once more after a
    // sleep that passes the deadline.
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool Sleeping(pid_t thread) {
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The thread name sits in parentheses and may itself contain ")", so the last one is sought:
    // in "7 (a) b) S 1" the state is two characters after it. An unreadable file gives false.
    size_t end = line.rfind(')');
    return end != std::string::npos && line.size() > end + 2 && line[end + 2] == 'S';
}

std::string ReadAll(int session, int channel, size_t size, unsigned timeoutMs) {
    std::string bytes(size, '\0');
    int got = static_cast<int>(size);
    int result = PPCS_Read(session, static_cast<unsigned char>(channel), bytes.data(), &got, timeoutMs);
    EXPECT_EQ(result, PPCS_OK) << "channel " << channel;
    EXPECT_EQ(got, static_cast<int>(size));
    // After a failed or short read the caller gets just the bytes reported, and the test goes on.
    bytes.resize(static_cast<size_t>(std::max(got, 0)));
    return bytes;
}

void WriteAll(int session, int channel, const std::string& bytes) {
    ASSERT_EQ(PPCS_Write(session, static_cast<unsigned char>(channel), bytes.data(),
                         static_cast<int>(bytes.size())),
              static_cast<int>(bytes.size()));
}

std::string Pattern(size_t size, int seed) {
    std::string bytes(size, '\0');
    uint32_t state = 2166136261u ^ static_cast<uint32_t>(seed);
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after short
        // periods.
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

unsigned ReadBuffered(int session, int channel) {
    unsigned written = 0, read = 0;
    PPCS_Check_Buffer(session, static_cast<unsigned char>(channel), &written, &read);
    return read;
}

unsigned WriteBuffered(int session, int channel) {
    unsigned written = 0, read = 0;
    PPCS_Check_Buffer(session, static_cast<unsigned char>(channel), &written, &read);
    return written;
}

Clock::TimePoint VirtualClock::Now() { return TimePoint{} + std::chrono::milliseconds(elapsedMs_.load()); }

// Returns after about a millisecond even if the deadline is still ahead, so callers must loop.
// With the clock at 0 and a deadline of 50 ms, calls keep returning early until Advance(50). The
// counters rise while the caller holds the lock, before the wait releases it.
void VirtualClock::WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                             TimePoint deadline) {
    if (Now() >= deadline) return;
    ++waitCalls_;
    ++waiters_;
    cv.wait_for(lock, std::chrono::milliseconds(1));
    --waiters_;
}

// Advance does not notify, so this wait needs a notification from elsewhere.
void VirtualClock::Wait(std::condition_variable& cv, std::unique_lock<std::mutex>& lock) {
    ++waiters_;
    cv.wait(lock);
    --waiters_;
}

void VirtualClock::Advance(std::chrono::milliseconds by) { elapsedMs_ += by.count(); }

void P2PTest::SetUp() { ASSERT_EQ(PPCS_Initialize(service_.InitString().c_str()), PPCS_OK); }

void P2PTest::TearDown() {
    // Goes first so that clean-up does not run on a clock the test installed.
    SetWaitClock(nullptr);
    for (int device : devices_) P2P_DeviceUnregister(device);
    PPCS_DeInitialize();
}

int P2PTest::RegisterDevice(const std::string& did, const st_P2P_DeviceOptions* options) {
    int device = P2P_DeviceRegister(service_.InitString().c_str(), did.c_str(), options);
    EXPECT_GE(device, 0) << did;
    if (device >= 0) devices_.push_back(device);
    return device;
}

P2PTest::Pair P2PTest::Connect(const std::string& did, int deviceHandle) {
    Pair pair;
    pair.client = PPCS_Connect(did.c_str(), 31, 0);
    EXPECT_GE(pair.client, 0) << did;
    // Starts at -1 so that an accept which leaves it unset fails the comparison with a valid
    // handle.
    int owner = -1;
    pair.device = P2P_DeviceAccept(deviceHandle, 10000, &owner);
    EXPECT_GE(pair.device, 0) << did;
    EXPECT_EQ(owner, deviceHandle);
    return pair;
}

}  // namespace px::p2p::test
