/*
 * Feeds sample copies of /proc and /sys files to the system readers and compares the results with
 * figures worked out by hand, then calls the Windows-style functions on the running machine. The
 * sample readers take a root folder, so the fixture's tree stands in for "/". The live test can
 * only check relations, such as sizes, order and kernel time against idle time, because the
 * machine's values are not known.
 */
#include "sysinfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage.h"
#include "px_base_testing/temp_tree.h"

namespace {

// The two title lines that precede the interfaces in /proc/net/dev.
constexpr const char* kNetDevHeader =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls "
    "carrier compressed\n";

class SampleSystem : public ::testing::Test {
protected:
    // An interface of /sys/class/net: a speed file unless `speed` is null, and its index.
    void AddInterface(const std::string& name, const char* speed, int index) {
        // A null speed writes no file at all, which differs from a file holding "-1"; both cases
        // are used below.
        if (speed) tree_.Write("sys/class/net/" + name + "/speed", std::string(speed) + "\n");
        tree_.Write("sys/class/net/" + name + "/ifindex", std::to_string(index) + "\n");
    }
    std::string Root() const { return tree_.Root().string(); }

    px::test::TempTree tree_;
};

TEST_F(SampleSystem, SystemTimesCountIdleInsideKernelTime) {
    // user nice system idle iowait irq softirq steal; at 100 ticks a second one tick is 100000
    // units of 100 ns.
    tree_.Write("proc/stat", "cpu  100 20 30 400 5 6 7 8 0 0\ncpu0 50 10 15 200 2 3 3 4 0 0\nintr 1 2 3\n");
    const auto times = px::ParseProcStat(tree_.Read("proc/stat"), 100);
    ASSERT_TRUE(times);
    // Idle and iowait together: 405 ticks, or 40500000 units.
    EXPECT_EQ(times->idle, (400u + 5) * 100000);
    // system, irq and softirq plus the 405 idle ticks: 448 in all. The 8 steal ticks are counted
    // in none of the three sums.
    EXPECT_EQ(times->kernel, (30u + 6 + 7 + 400 + 5) * 100000);
    EXPECT_EQ(times->user, (100u + 20) * 100000);
    EXPECT_TRUE(px::ReadSystemTimes(Root()));

    // Kernels before 2.6 give four numbers; a missing or garbled cpu line is no answer.
    EXPECT_EQ(px::ParseProcStat("cpu 1 2 3 4\n", 100)->kernel, (3u + 4) * 100000);
    // "cpu0" is the line of one processor, not the total, and does not stand in for it.
    EXPECT_FALSE(px::ParseProcStat("cpu0 1 2 3 4\n", 100));
    EXPECT_FALSE(px::ParseProcStat("cpu 1 2 x 4\n", 100));
    // A tick rate of zero gives no answer, as no tick length can be derived from it.
    EXPECT_FALSE(px::ParseProcStat("cpu 1 2 3 4\n", 0));
    EXPECT_FALSE(px::ReadSystemTimes(Root() + "/missing"));
}

TEST_F(SampleSystem, InterfacesWithoutASpeedAreLeftOutAndCountersWrapAt32Bits) {
    tree_.Write("proc/net/dev",
                std::string(kNetDevHeader) +
                    "    lo: 9000 90 0 0 0 0 0 0 9000 90 0 0 0 0 0 0\n"
                    "  eth0: 4294967301 1000 1 2 0 0 0 0 123456 2000 3 4 0 0 0 0\n"
                    "  ifb0:       0       0    0    0    0     0          0         0        0"
                    "       0    0    0    0     0       0          0\n"
                    " wlan0:5000 50 0 0 0 0 0 0 6000 60 0 0 0 0 0 0\n"
                    "  veth: 1 1 0 0 0 0 0 0 1 1 0 0 0 0 0 0\n"
                    "  fast: 1 1 0 0 0 0 0 0 1 1 0 0 0 0 0 0\n"
                    "garbage line without a colon\n"
                    "  short: 1 2 3\n");
    AddInterface("lo", nullptr, 1);  // the kernel refuses to read its speed
    AddInterface("eth0", "1000", 4);
    AddInterface("ifb0", "-1", 2);
    AddInterface("wlan0", "54", 3);
    AddInterface("veth", "4294967295", 5);  // older kernels' "unknown"
    // 100000 Mbit/s is 100000000000 bit/s, above the 32-bit limit of 4294967295, so the row
    // reports that limit.
    AddInterface("fast", "100000", 6);      // 100 Gbit/s does not fit 32 bits

    const auto rows = px::ReadInterfaceRows(Root());
    ASSERT_TRUE(rows);
    // eth0, wlan0 and fast remain. lo, ifb0 and veth have no usable speed, and the last two lines
    // of the table are malformed; they are dropped without failing the whole read.
    ASSERT_EQ(rows->size(), 3u);
    // Rows keep the order of the file: eth0 comes first with index 4, before wlan0 with index 3.
    const MIB_IFROW& eth0 = (*rows)[0];
    EXPECT_EQ(px::ToUtf8(eth0.wszName), "eth0");
    // The description is read by its length, so the check does not rely on a terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(eth0.bDescr), eth0.dwDescrLen), "eth0");
    EXPECT_EQ(eth0.dwIndex, 4u);
    // The speed file counts in Mbit/s, the row in bit/s: 1000 becomes 1000000000.
    EXPECT_EQ(eth0.dwSpeed, 1000000000u);
    EXPECT_EQ(eth0.dwInOctets, 5u);  // 2^32 + 5
    EXPECT_EQ(eth0.dwOutOctets, 123456u);
    EXPECT_EQ(eth0.dwInUcastPkts, 1000u);
    EXPECT_EQ(eth0.dwInErrors, 1u);
    EXPECT_EQ(eth0.dwInDiscards, 2u);
    // Transmit figures start at the ninth number of the line, after the eight receive columns.
    EXPECT_EQ(eth0.dwOutUcastPkts, 2000u);
    EXPECT_EQ(eth0.dwOutErrors, 3u);
    EXPECT_EQ(eth0.dwOutDiscards, 4u);
    const MIB_IFROW& wlan0 = (*rows)[1];
    EXPECT_EQ(px::ToUtf8(wlan0.wszName), "wlan0");  // no blank after the colon
    EXPECT_EQ(wlan0.dwSpeed, 54000000u);
    EXPECT_EQ(wlan0.dwInOctets, 5000u);
    EXPECT_EQ(wlan0.dwOutOctets, 6000u);
    EXPECT_EQ((*rows)[2].dwSpeed, 0xFFFFFFFFu);

    EXPECT_FALSE(px::ParseNetDev("eth0: 1 2 3\n"));  // not the file it should be
    EXPECT_FALSE(px::ReadInterfaceRows(Root() + "/missing"));
}

TEST(LiveSystem, TablesAskForTheirSizeFirst) {
    ULONG size = 0;
    ASSERT_EQ(GetIfTable(nullptr, &size, TRUE), ERROR_INSUFFICIENT_BUFFER);
    ASSERT_GE(size, sizeof(MIB_IFTABLE));
    std::vector<unsigned char> buffer(size);
    auto* table = reinterpret_cast<PMIB_IFTABLE>(buffer.data());
    // The buffer is large enough, but the call is told that it has 4 bytes. It must go by that
    // figure, fail, and write the full size back.
    ULONG small = sizeof(DWORD);
    EXPECT_EQ(GetIfTable(table, &small, TRUE), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(small, size);
    ASSERT_EQ(GetIfTable(table, &size, TRUE), NO_ERROR);
    // Starting at 1 compares each row with the one before it and skips tables of no or one row.
    // TRUE in the call above asked for this order by index.
    for (DWORD i = 1; i < table->dwNumEntries; ++i)
        EXPECT_LE(table->table[i - 1].dwIndex, table->table[i].dwIndex);
    EXPECT_EQ(GetIfTable(table, nullptr, TRUE), ERROR_INVALID_PARAMETER);

    FILETIME idle, kernel, user;
    ASSERT_TRUE(GetSystemTimes(&idle, &kernel, &user));
    const auto value = [](const FILETIME& ft) {
        // The high half is widened to 64 bits before the shift; shifting a 32-bit value by 32
        // would be undefined.
        return (uint64_t{ft.dwHighDateTime} << 32) | ft.dwLowDateTime;
    };
    // Kernel time includes idle time, so it cannot be the smaller one.
    EXPECT_GE(value(kernel), value(idle));
}

}  // namespace
