// Host names resolve on a worker and never keep the caller past its deadline; the resolver is
// injected, so no name server is asked.
#include "winsock.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "winclock.h"

namespace {

// A resolver that answers only when the test lets it.
class HeldResolver {
public:
    std::vector<DWORD> Resolve(const std::string& name) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return released_; });
        return name == "camera.example" ? std::vector<DWORD>{0xC0A80102, 0x0A000001} : std::vector<DWORD>{};
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
};

class Resolution : public ::testing::Test {
protected:
    void SetUp() override {
        px::SetHostResolver(
            [resolver = resolver_](const std::string& name) { return resolver->Resolve(name); });
    }
    // Every lookup of the test ends before the next test.
    void TearDown() override {
        resolver_->Release();
        for (const std::string& name : names_) px::ResolveHost(name.c_str(), INFINITE);
        EXPECT_EQ(px::PendingHostLookups(), 0u);
        px::SetHostResolver({});
    }

    // ResolveHost on another thread, waited for once it has reached its deadline.
    std::optional<DWORD> ResolveAndTimeOut(const char* name) {
        std::optional<DWORD> result = 0;
        std::thread caller([&] { result = px::ResolveHost(name, 3000); });
        clock_.WaitForTimedWaiters(1);
        clock_.Advance(2999);
        EXPECT_EQ(clock_.TimedWaiters(), 1u);  // still waiting just before the deadline
        clock_.Advance(1);
        caller.join();
        return result;
    }

    std::vector<std::string> names_{"camera.example"};
    std::shared_ptr<HeldResolver> resolver_ = std::make_shared<HeldResolver>();
    px::VirtualClock clock_;
    px::ScopedClock scoped_{clock_};
};

TEST_F(Resolution, ANameServerThatNeverAnswersCostsTheDeadlineOnly) {
    EXPECT_EQ(ResolveAndTimeOut("camera.example"), std::nullopt);
    // The lookup still runs; asking again joins it instead of starting another.
    EXPECT_EQ(px::PendingHostLookups(), 1u);
    EXPECT_EQ(ResolveAndTimeOut("camera.example"), std::nullopt);
    EXPECT_EQ(px::PendingHostLookups(), 1u);

    // Once the answer comes, the first address is given, first number in the top byte.
    resolver_->Release();
    EXPECT_EQ(px::ResolveHost("camera.example", INFINITE), 0xC0A80102u);
    EXPECT_EQ(px::ResolveHost("unknown.example", INFINITE), std::nullopt);
}

TEST_F(Resolution, TooManyPendingLookupsFailAtOnce) {
    std::vector<std::thread> callers;
    for (size_t i = 0; i < px::kMaxPendingLookups; ++i)
        names_.push_back("host" + std::to_string(i) + ".example");
    for (size_t i = 0; i < px::kMaxPendingLookups; ++i)
        callers.emplace_back([name = names_[i + 1]] { px::ResolveHost(name.c_str(), 1000); });
    clock_.WaitForTimedWaiters(px::kMaxPendingLookups);
    EXPECT_EQ(px::PendingHostLookups(), px::kMaxPendingLookups);
    // Refused without waiting: the clock stands still, so a wait would never end.
    EXPECT_EQ(px::ResolveHost("one.more.example", 1000), std::nullopt);
    EXPECT_EQ(px::PendingHostLookups(), px::kMaxPendingLookups);
    clock_.Advance(1000);
    for (std::thread& caller : callers) caller.join();
}

TEST_F(Resolution, AddressesAndRefusedNamesNeedNoLookup) {
    EXPECT_EQ(px::ResolveHost("192.168.1.2"), 0xC0A80102u);
    EXPECT_EQ(px::ResolveHost(nullptr), std::nullopt);
    EXPECT_EQ(px::ResolveHost(""), std::nullopt);
    EXPECT_EQ(px::ResolveHost(std::string(256, 'a').c_str()), std::nullopt);
    EXPECT_EQ(px::PendingHostLookups(), 0u);
}

TEST(Winsock, StartupKeepsItsSuccessResult) {
    WSADATA data;
    EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
    EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
    EXPECT_EQ(WSAStartup(MAKEWORD(3, 0), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
    EXPECT_EQ(WSACleanup(), 0);
}

}  // namespace
