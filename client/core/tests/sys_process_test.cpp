/*
 * Feeds the sampler made-up proc and sys files and checks the percentages it derives from them.
 * Each step writes a new state into a temporary folder, moves a virtual clock where time matters,
 * and asks the sampler again, since its figures come from the difference between two readings. The
 * sampler keeps the earlier reading, so the order of writes and calls within a test is part of
 * what is tested. The last test runs the sampler on the real system instead.
 */
#include "core/sys_process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "px_base_testing/temp_tree.h"

namespace {

// One interface of the sample system: its link speed in Mbit/s ("-1": none reported) and the
// kernel's 64-bit byte counters.
struct Interface {
    std::string name;
    std::string speed;
    uint64_t in = 0;
    uint64_t out = 0;
};

// The operand has to be 64 bits wide before the shift, because shifting a 32-bit int by 32 is
// undefined.
constexpr uint64_t k2To32 = uint64_t{1} << 32;

// A folder holding proc/ and sys/ as the sampler reads them, and a clock to space the readings.
class SampleSystem : public ::testing::Test {
protected:
    // cpu line of /proc/stat, in clock ticks: user nice system idle iowait irq softirq.
    void SetCpu(uint64_t user, uint64_t system, uint64_t idle) {
        // The columns not passed in stay 0, so busy time is user plus system and the total is busy
        // plus idle.
        tree_.Write("proc/stat", "cpu  " + std::to_string(user) + " 0 " + std::to_string(system) + " " +
                                     std::to_string(idle) + " 0 0 0 0 0 0\n");
    }

    void SetInterfaces(const std::vector<Interface>& interfaces) {
        std::string dev =
            "Inter-|   Receive                                                |  Transmit\n"
            " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop "
            "fifo "
            "colls carrier compressed\n";
        int index = 1;
        for (const Interface& i : interfaces) {
            // Received bytes are the first number after the colon and sent bytes the ninth, with
            // the packet count and six zero columns between them.
            dev += i.name + ": " + std::to_string(i.in) + " 1 0 0 0 0 0 0 " + std::to_string(i.out) +
                   " 1 0 0 0 0 0 0\n";
            tree_.Write("sys/class/net/" + i.name + "/speed", i.speed + "\n");
            // Index numbers follow the position in the list, so an interface must keep its place
            // in both readings to keep its number, as eth0 does in the cases below.
            tree_.Write("sys/class/net/" + i.name + "/ifindex", std::to_string(index++) + "\n");
        }
        tree_.Write("proc/net/dev", dev);
    }

    int Net() {
        // No reading can produce -7, so a call that leaves the figure untouched shows up in the
        // comparison. EXPECT is used because ASSERT cannot return from a function with a result.
        int percent = -7;
        EXPECT_TRUE(sampler_.GetNetUsage(percent));
        return percent;
    }

    // Declaration order matters: the sampler is built from the folder and the clock, so both must
    // exist before it and outlive it.
    px::test::TempTree tree_;
    px::VirtualClock clock_{1000};
    CSysProcess sampler_{tree_.Root().string(), clock_};
};

TEST_F(SampleSystem, CpuLoadIsBusyTimeOverTotalTimeBetweenReadings) {
    SetCpu(100, 100, 800);
    int percent = -1;
    ASSERT_TRUE(sampler_.GetCpuUsage(percent));
    EXPECT_EQ(percent, 20);  // the first figure: the average since the system started

    // Only the growth counts now: 30 + 30 busy ticks out of 100 give 60, while the totals since
    // the start would give 260 of 1100, about 23.
    SetCpu(100 + 30, 100 + 30, 800 + 40);
    ASSERT_TRUE(sampler_.GetCpuUsage(percent));
    EXPECT_EQ(percent, 60);

    // No time passed: 0, not a division by zero.
    ASSERT_TRUE(sampler_.GetCpuUsage(percent));
    EXPECT_EQ(percent, 0);

    // An unreadable /proc/stat keeps the figure the caller had.
    std::filesystem::remove(tree_ / "proc/stat");
    // Any preset would do, as long as the failed call has to leave it alone.
    percent = 42;
    EXPECT_FALSE(sampler_.GetCpuUsage(percent));
    EXPECT_EQ(percent, 42);
}

// Two states of the interface table, the time between them and the load expected at the second.
struct NetCase {
    const char* what;
    std::vector<Interface> first;
    std::vector<Interface> second;
    uint64_t elapsedMs;
    int expected;
};

// Lets the test framework print the case's description when it fails. It must stand in the same
// namespace as NetCase to be found.
void PrintTo(const NetCase& c, std::ostream* out) { *out << c.what; }

class NetLoad : public SampleSystem, public ::testing::WithParamInterface<NetCase> {};

TEST_P(NetLoad, BytesMovedAreMeasuredAgainstWhatTheLinksCarry) {
    const NetCase& c = GetParam();
    // The first reading only sets the baseline. For "two links", 12500000 + 30000000 + 12500000
    // bytes are then held against 1100 Mbit/s, or 137500000 bytes a second, which gives 40. Both
    // directions add up, so a link full both ways would reach 200 and is held at 100.
    SetInterfaces(c.first);
    EXPECT_EQ(Net(), 0) << "no earlier reading to compare with";
    clock_.Advance(c.elapsedMs);
    SetInterfaces(c.second);
    EXPECT_EQ(Net(), c.expected) << c.what;
}

// 100 Mbit/s carry 12 500 000 bytes a second.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetLoad,
    ::testing::Values(NetCase{"half of one link",
                              {{"eth0", "100", 1000, 1000}},
                              {{"eth0", "100", 1000 + 4250000, 1000 + 2000000}},
                              1000,
                              50},
                      NetCase{"the same bytes over two seconds",
                              {{"eth0", "100", 1000, 1000}},
                              {{"eth0", "100", 1000 + 4250000, 1000 + 2000000}},
                              2000,
                              25},
                      NetCase{"a link saturated both ways reads full, not empty",
                              {{"eth0", "100", 1000, 1000}},
                              {{"eth0", "100", 1000 + 12500000, 1000 + 12500000}},
                              1000,
                              100},
                      NetCase{"two links: summed bytes over summed speeds",
                              {{"eth0", "100", 1000, 1000}, {"eth1", "1000", 1000, 1000}},
                              {{"eth0", "100", 1000 + 12500000, 1000},
                               {"eth1", "1000", 1000 + 30000000, 1000 + 12500000}},
                              1000,
                              40},
                      NetCase{"a counter passing 2^32 counts its traffic",
                              {{"eth0", "100", k2To32 - 3125000, 1000}},
                              {{"eth0", "100", k2To32 + 3125000, 1000}},
                              1000,
                              50},
                      NetCase{"interfaces without a speed or without traffic both ways do not count",
                              {{"lo", "-1", 1000, 1000}, {"wlan0", "54", 0, 1000}},
                              {{"lo", "-1", 90000000, 90000000}, {"wlan0", "54", 0, 90000000}},
                              1000,
                              0},
                      NetCase{"an interface seen once counts from its second reading",
                              {{"eth0", "100", 1000, 1000}},
                              {{"eth0", "100", 1000 + 1250000, 1000}, {"usb0", "100", 90000000, 90000000}},
                              1000,
                              10}),
    [](const ::testing::TestParamInfo<NetCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(SampleSystem, AnUnreadableInterfaceTableKeepsTheFigure) {
    int percent = 42;
    EXPECT_FALSE(sampler_.GetNetUsage(percent));
    EXPECT_EQ(percent, 42);
}

// The real load is unknown, so only its range is checked. The network figure is exact, because a
// first reading has nothing to compare with.
TEST(LiveSystem, TheSamplerReadsTheRunningSystem) {
    CSysProcess sampler;
    int cpu = -1;
    int net = -1;
    ASSERT_TRUE(sampler.GetCpuUsage(cpu));
    ASSERT_TRUE(sampler.GetNetUsage(net));
    EXPECT_GE(cpu, 0);
    EXPECT_LE(cpu, 100);
    EXPECT_EQ(net, 0);
}

}  // namespace
