// Sessions end to end on loopback: channels, buffers, time-outs, closing, many sessions.
#include "p2p_fixture.h"

#include <unistd.h>

#include <atomic>
#include <future>

namespace px::p2p::test {
namespace {

class SessionTest : public P2PTest {
protected:
    void SetUp() override {
        P2PTest::SetUp();
        device_ = RegisterDevice("PXTEST-000001-ABCDE");
        pair_ = Connect("PXTEST-000001-ABCDE", device_);
    }
    int device_ = -1;
    Pair pair_;
};

TEST_F(SessionTest, EveryChannelCarriesItsOwnStreamBothWays) {
    for (int channel = 0; channel < PPCS_CHANNEL_COUNT; ++channel) {
        WriteAll(pair_.client, channel, Pattern(70000 + channel, channel));
        WriteAll(pair_.device, channel, Pattern(1000 + channel, 100 + channel));
    }
    for (int channel = PPCS_CHANNEL_COUNT - 1; channel >= 0; --channel) {
        EXPECT_TRUE(ReadAll(pair_.device, channel, 70000 + channel) == Pattern(70000 + channel, channel));
        EXPECT_TRUE(ReadAll(pair_.client, channel, 1000 + channel) == Pattern(1000 + channel, 100 + channel));
    }
    for (int channel = 0; channel < PPCS_CHANNEL_COUNT; ++channel) {
        EXPECT_EQ(ReadBuffered(pair_.client, channel), 0u);
        EXPECT_EQ(ReadBuffered(pair_.device, channel), 0u);
    }
}

TEST_F(SessionTest, CheckReportsADirectSessionToTheDevice) {
    st_PPCS_Session client{}, device{};
    ASSERT_EQ(PPCS_Check(pair_.client, &client), PPCS_OK);
    ASSERT_EQ(PPCS_Check(pair_.device, &device), PPCS_OK);
    EXPECT_STREQ(client.did, "PXTEST-000001-ABCDE");
    EXPECT_STREQ(client.remoteAddress, "127.0.0.1");
    EXPECT_EQ(client.mode, PPCS_MODE_DIRECT);
    EXPECT_EQ(client.remotePort, device.localPort);
    EXPECT_EQ(client.localPort, device.remotePort);
    EXPECT_EQ(device.mode, PPCS_MODE_DIRECT);
}

TEST_F(SessionTest, StalledChannelDoesNotHoldUpTheOthers) {
    // Nobody reads channel 1 on the device: its window fills, then the client's write buffer, and
    // a second write waits for room.
    const size_t first = PPCS_CHANNEL_WINDOW + PPCS_WRITE_BUFFER_LIMIT;
    const std::string bulk = Pattern(first + PPCS_WRITE_BUFFER_LIMIT, 1);
    auto writer = std::async(std::launch::async, [&] {
        return PPCS_Write(pair_.client, 1, bulk.data(), static_cast<int>(first)) +
               PPCS_Write(pair_.client, 1, bulk.data() + first, static_cast<int>(bulk.size() - first));
    });
    ASSERT_TRUE(Eventually([&] { return ReadBuffered(pair_.device, 1) == unsigned{PPCS_CHANNEL_WINDOW}; }));
    ASSERT_TRUE(
        Eventually([&] { return WriteBuffered(pair_.client, 1) == unsigned{PPCS_WRITE_BUFFER_LIMIT}; }));

    // Commands and replies on channel 0 still go through, in both directions.
    for (int round = 0; round < 20; ++round) {
        WriteAll(pair_.client, 0, Pattern(12 + round, round));
        EXPECT_EQ(ReadAll(pair_.device, 0, 12 + round), Pattern(12 + round, round));
        WriteAll(pair_.device, 0, Pattern(500, round));
        EXPECT_EQ(ReadAll(pair_.client, 0, 500), Pattern(500, round));
    }
    EXPECT_EQ(ReadBuffered(pair_.device, 1), unsigned{PPCS_CHANNEL_WINDOW});

    // Reading the stalled channel lets the whole bulk through, intact and in order.
    EXPECT_TRUE(ReadAll(pair_.device, 1, bulk.size()) == bulk);
    EXPECT_EQ(writer.get(), static_cast<int>(bulk.size()));
    EXPECT_EQ(WriteBuffered(pair_.client, 1), 0u);
}

TEST_F(SessionTest, ReadTimeoutReturnsThePartialBytes) {
    WriteAll(pair_.device, 4, "0123456789");
    ASSERT_TRUE(Eventually([&] { return ReadBuffered(pair_.client, 4) == 10u; }));
    std::string buffer(20, '\0');
    int size = 20;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PPCS_Read(pair_.client, 4, buffer.data(), &size, 30), PPCS_ERR_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    EXPECT_EQ(size, 10);
    EXPECT_EQ(buffer.substr(0, 10), "0123456789");
    EXPECT_EQ(ReadBuffered(pair_.client, 4), 0u);

    // Nothing at all: -3 with size 0; a read of 0 bytes succeeds at once.
    size = 5;
    EXPECT_EQ(PPCS_Read(pair_.client, 4, buffer.data(), &size, 0), PPCS_ERR_TIMEOUT);
    EXPECT_EQ(size, 0);
    size = 0;
    EXPECT_EQ(PPCS_Read(pair_.client, 4, buffer.data(), &size, 0), PPCS_OK);

    // The rest of a message that comes later is read whole.
    WriteAll(pair_.device, 4, "abcdefghij");
    EXPECT_EQ(ReadAll(pair_.client, 4, 10), "abcdefghij");
}

TEST_F(SessionTest, ReadWaitsTheWholeTimeOutOnTheGivenClock) {
    VirtualClock clock;
    SetWaitClock(&clock);
    WriteAll(pair_.device, 0, "head");
    ASSERT_TRUE(Eventually([&] { return ReadBuffered(pair_.client, 0) == 4u; }));
    auto reader = std::async(std::launch::async, [&] {
        char buffer[12];
        int size = sizeof buffer;
        int result = PPCS_Read(pair_.client, 0, buffer, &size, 10000);
        return std::make_pair(result, size);
    });
    ASSERT_TRUE(Eventually([&] { return clock.Waiters() == 1; }));  // the four bytes taken, waiting
    EXPECT_EQ(ReadBuffered(pair_.client, 0), 0u);
    clock.Advance(std::chrono::milliseconds(9999));
    // One millisecond short of the time-out, the read looks at the clock again and goes on waiting.
    const int calls = clock.WaitCalls();
    ASSERT_TRUE(Eventually([&] { return clock.WaitCalls() >= calls + 2; }));
    EXPECT_EQ(reader.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    clock.Advance(std::chrono::milliseconds(1));
    auto [result, size] = reader.get();
    EXPECT_EQ(result, PPCS_ERR_TIMEOUT);
    EXPECT_EQ(size, 4);
}

TEST_F(SessionTest, ReadBuffersGiveCreditBackSoTrafficNeverStops) {
    // Far more than a window, read in odd sizes while the writer keeps going.
    const std::string data = Pattern(5 * 1024 * 1024 + 17, 9);
    auto writer = std::async(std::launch::async, [&] {
        for (size_t at = 0; at < data.size(); at += 100003) {
            int size = static_cast<int>(std::min<size_t>(100003, data.size() - at));
            if (PPCS_Write(pair_.device, 7, data.data() + at, size) != size) return false;
        }
        return true;
    });
    std::string received;
    while (received.size() < data.size())
        received += ReadAll(pair_.client, 7, std::min<size_t>(4099, data.size() - received.size()));
    EXPECT_TRUE(writer.get());
    EXPECT_TRUE(received == data);
}

TEST_F(SessionTest, WritersOnEveryChannelAtOnceKeepTheirStreamsApart) {
    // A thread per channel writes far beyond the window in odd sizes while a thread per channel
    // reads in other odd sizes: sends from the writers' buffers, frames cut by a full socket and
    // queued frames all share the one connection.
    constexpr size_t kBytes = PPCS_CHANNEL_WINDOW + PPCS_WRITE_BUFFER_LIMIT + 12345;
    std::vector<std::future<bool>> writers, readers;
    for (int channel = 0; channel < PPCS_CHANNEL_COUNT; ++channel) {
        writers.push_back(std::async(std::launch::async, [this, channel] {
            const std::string data = Pattern(kBytes, 40 + channel);
            const size_t step = 70001 + 1000 * static_cast<size_t>(channel);
            for (size_t at = 0; at < data.size(); at += step) {
                int size = static_cast<int>(std::min(step, data.size() - at));
                if (PPCS_Write(pair_.device, static_cast<unsigned char>(channel), data.data() + at, size) !=
                    size)
                    return false;
            }
            return true;
        }));
        readers.push_back(std::async(std::launch::async, [this, channel] {
            std::string received(kBytes, '\0');
            const size_t step = 33333 + 777 * static_cast<size_t>(channel);
            for (size_t at = 0; at < received.size();) {
                int size = static_cast<int>(std::min(step, received.size() - at));
                if (PPCS_Read(pair_.client, static_cast<unsigned char>(channel), received.data() + at, &size,
                              20000) != PPCS_OK)
                    return false;
                at += static_cast<size_t>(size);
            }
            return received == Pattern(kBytes, 40 + channel);
        }));
    }
    for (int channel = 0; channel < PPCS_CHANNEL_COUNT; ++channel) {
        EXPECT_TRUE(writers[channel].get()) << "channel " << channel;
        EXPECT_TRUE(readers[channel].get()) << "channel " << channel;
    }
    EXPECT_EQ(WriteBuffered(pair_.device, 3), 0u);
}

// Which end closes, and what the calls blocked on each end get.
struct CloseCase {
    const char* name;
    bool clientCloses;
};

class SessionCloseTest : public SessionTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(SessionCloseTest, CloseWakesEveryBlockedCallOnBothEnds) {
    VirtualClock clock;  // only to see that every call is blocked before the close
    SetWaitClock(&clock);
    const int closer = GetParam().clientCloses ? pair_.client : pair_.device;
    const int other = GetParam().clientCloses ? pair_.device : pair_.client;

    std::vector<std::future<int>> calls;
    for (int end : {closer, other}) {
        for (int channel = 0; channel < PPCS_CHANNEL_COUNT - 1; ++channel) {
            calls.push_back(std::async(std::launch::async, [end, channel] {
                char buffer[16];
                int size = sizeof buffer;
                return PPCS_Read(end, static_cast<unsigned char>(channel), buffer, &size, 60000);
            }));
        }
    }
    // A writer blocked on the full write buffer of channel 7 of each end (the peers never read it).
    const std::string bulk = Pattern(PPCS_WRITE_BUFFER_LIMIT + PPCS_CHANNEL_WINDOW, 7);
    for (int end : {closer, other}) {
        WriteAll(end, 7, bulk);
        calls.push_back(std::async(std::launch::async, [end] { return PPCS_Write(end, 7, "x", 1); }));
    }
    ASSERT_TRUE(Eventually([&] { return clock.Waiters() == static_cast<int>(calls.size()); }));

    ASSERT_EQ(PPCS_Close(closer), PPCS_OK);
    for (size_t i = 0; i < calls.size(); ++i) {
        bool onCloser = i < PPCS_CHANNEL_COUNT - 1 || i == calls.size() - 2;
        EXPECT_EQ(calls[i].get(), onCloser ? PPCS_ERR_CLOSED_BY_LOCAL : PPCS_ERR_CLOSED_BY_REMOTE)
            << "call " << i;
    }
    EXPECT_EQ(PPCS_Check(other, nullptr), PPCS_ERR_CLOSED_BY_REMOTE);
    EXPECT_EQ(PPCS_Write(other, 0, "x", 1), PPCS_ERR_CLOSED_BY_REMOTE);
    EXPECT_EQ(PPCS_Check(closer, nullptr), PPCS_ERR_INVALID_SESSION);
    EXPECT_EQ(PPCS_Close(closer), PPCS_ERR_INVALID_SESSION);
    EXPECT_EQ(PPCS_Close(other), PPCS_OK);
}

INSTANTIATE_TEST_SUITE_P(Ends, SessionCloseTest,
                         ::testing::Values(CloseCase{"ClientCloses", true}, CloseCase{"DeviceCloses", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(SessionCloseTest, CloseWakesAReaderWaitingInTheKernel) {
    // On the steady clock a reader with nothing to read waits for the socket itself.
    const int closer = GetParam().clientCloses ? pair_.client : pair_.device;
    std::atomic<pid_t> thread{0};
    auto read = std::async(std::launch::async, [&] {
        thread = gettid();
        char buffer[16];
        int size = sizeof buffer;
        return PPCS_Read(pair_.client, 2, buffer, &size, 60000);
    });
    ASSERT_TRUE(Eventually([&] { return thread != 0 && Sleeping(thread); }));
    ASSERT_EQ(PPCS_Close(closer), PPCS_OK);
    EXPECT_EQ(read.get(), GetParam().clientCloses ? PPCS_ERR_CLOSED_BY_LOCAL : PPCS_ERR_CLOSED_BY_REMOTE);
    if (!GetParam().clientCloses) EXPECT_EQ(PPCS_Close(pair_.client), PPCS_OK);
}

TEST_F(SessionTest, InputLeftInTheSocketByAReaderStillReachesEveryOneElse) {
    // The client reads part of a stream and stops, leaving the rest in the socket: what else
    // comes in must still be taken up without a read on its channel.
    const std::string stream = Pattern(3 * PPCS_CHANNEL_WINDOW / 2, 1);
    WriteAll(pair_.device, 1, stream);
    EXPECT_TRUE(ReadAll(pair_.client, 1, 100000) == stream.substr(0, 100000));

    // A writer beyond the window gets the device's credit.
    const std::string up = Pattern(3 * PPCS_CHANNEL_WINDOW, 2);
    auto writer = std::async(std::launch::async, [&] { WriteAll(pair_.client, 2, up); });
    EXPECT_TRUE(ReadAll(pair_.device, 2, up.size()) == up);
    writer.get();
    ASSERT_TRUE(Eventually([&] { return WriteBuffered(pair_.client, 2) == 0u; }));

    // Bytes on another channel show as buffered, and the peer's close as the session's state.
    WriteAll(pair_.device, 3, Pattern(5000, 3));
    EXPECT_TRUE(Eventually([&] { return ReadBuffered(pair_.client, 3) == 5000u; }));
    EXPECT_TRUE(ReadAll(pair_.client, 1, stream.size() - 100000) == stream.substr(100000));
    WriteAll(pair_.device, 4, "end");
    ASSERT_EQ(PPCS_Close(pair_.device), PPCS_OK);
    EXPECT_TRUE(Eventually([&] { return PPCS_Check(pair_.client, nullptr) == PPCS_ERR_CLOSED_BY_REMOTE; }));
    EXPECT_EQ(ReadAll(pair_.client, 3, 5000), Pattern(5000, 3));
    EXPECT_EQ(ReadAll(pair_.client, 4, 3), "end");
}

TEST_F(SessionTest, BytesWrittenBeforeCloseStillArriveWithinTheWindow) {
    const std::string data = Pattern(PPCS_CHANNEL_WINDOW, 3);
    WriteAll(pair_.client, 6, data);
    ASSERT_EQ(PPCS_Close(pair_.client), PPCS_OK);
    EXPECT_TRUE(ReadAll(pair_.device, 6, data.size()) == data);
    char buffer[4];
    int size = sizeof buffer;
    EXPECT_EQ(PPCS_Read(pair_.device, 6, buffer, &size, 10000), PPCS_ERR_CLOSED_BY_REMOTE);
    EXPECT_EQ(size, 0);
}

TEST_F(SessionTest, BadArgumentsAreRefused) {
    char buffer[4];
    int size = sizeof buffer;
    int negative = -1;
    unsigned counts = 0;
    EXPECT_EQ(PPCS_Read(pair_.client, 8, buffer, &size, 0), PPCS_ERR_INVALID_PARAMETER);
    EXPECT_EQ(PPCS_Read(pair_.client, 0, buffer, &negative, 0), PPCS_ERR_INVALID_PARAMETER);
    size = sizeof buffer;
    EXPECT_EQ(PPCS_Read(pair_.client, 0, nullptr, &size, 0), PPCS_ERR_INVALID_PARAMETER);
    EXPECT_EQ(PPCS_Read(pair_.client, 0, buffer, nullptr, 0), PPCS_ERR_INVALID_PARAMETER);
    EXPECT_EQ(PPCS_Write(pair_.client, 8, buffer, 1), PPCS_ERR_INVALID_PARAMETER);
    EXPECT_EQ(PPCS_Write(pair_.client, 0, buffer, -1), PPCS_ERR_INVALID_PARAMETER);
    EXPECT_EQ(PPCS_Check_Buffer(pair_.client, 8, &counts, &counts), PPCS_ERR_INVALID_PARAMETER);
    EXPECT_EQ(PPCS_Read(-1, 0, buffer, &size, 0), PPCS_ERR_INVALID_SESSION);
    EXPECT_EQ(PPCS_Write(123456, 0, buffer, 1), PPCS_ERR_INVALID_SESSION);
    EXPECT_EQ(PPCS_Check_Buffer(123456, 0, &counts, &counts), PPCS_ERR_INVALID_SESSION);
    EXPECT_EQ(PPCS_Write(pair_.client, 0, buffer, 0), 0);
}

TEST_F(SessionTest, DeInitializeClosesClientSessionsOnly) {
    auto reader = std::async(std::launch::async, [&] {
        char buffer[4];
        int size = sizeof buffer;
        return PPCS_Read(pair_.client, 2, buffer, &size, 60000);
    });
    ASSERT_EQ(PPCS_DeInitialize(), PPCS_OK);
    int result = reader.get();
    // Depending on whether the read got in before the close, it saw the session or no handle.
    EXPECT_TRUE(result == PPCS_ERR_CLOSED_BY_LOCAL || result == PPCS_ERR_INVALID_SESSION) << result;
    EXPECT_EQ(PPCS_Check(pair_.client, nullptr), PPCS_ERR_INVALID_SESSION);
    char buffer[4];
    int size = sizeof buffer;
    EXPECT_EQ(PPCS_Read(pair_.device, 2, buffer, &size, 10000), PPCS_ERR_CLOSED_BY_REMOTE);
    EXPECT_EQ(PPCS_Connect("PXTEST-000001-ABCDE", 31, 0), PPCS_ERR_NOT_INITIALIZED);
    ASSERT_EQ(PPCS_Initialize(service_.InitString().c_str()), PPCS_OK);
}

TEST_F(SessionTest, SixtyFourSessionsCarryTrafficOnAllChannelsAtOnce) {
    // Eight devices with eight sessions each; one client thread and one device thread per device,
    // every session open and busy on all channels at the same time.
    constexpr int kDevices = 8;
    constexpr int kSessionsPerDevice = 8;
    constexpr size_t kBytes = 20000;  // within the window, so that nothing waits for the reader
    auto bytesOf = [](int d, int s, int channel) { return Pattern(kBytes, d * 1000 + s * 10 + channel); };
    std::vector<int> devices;
    for (int d = 0; d < kDevices; ++d) devices.push_back(RegisterDevice("PXMANY-" + std::to_string(d)));

    std::vector<std::future<bool>> clients, echoes;
    for (int d = 0; d < kDevices; ++d) {
        clients.push_back(std::async(std::launch::async, [d, &bytesOf] {
            std::vector<int> sessions;
            bool ok = true;
            for (int s = 0; s < kSessionsPerDevice; ++s) {
                sessions.push_back(PPCS_Connect(("PXMANY-" + std::to_string(d)).c_str(), 31, 0));
                ok = ok && sessions.back() >= 0;
                for (int channel = 0; channel < PPCS_CHANNEL_COUNT && ok; ++channel) {
                    std::string out = bytesOf(d, s, channel);
                    ok = PPCS_Write(sessions.back(), static_cast<unsigned char>(channel), out.data(),
                                    kBytes) == kBytes;
                }
            }
            for (int s = 0; s < kSessionsPerDevice && ok; ++s) {
                for (int channel = 0; channel < PPCS_CHANNEL_COUNT; ++channel) {
                    ok = ok && ReadAll(sessions[s], channel, kBytes) == bytesOf(d, s, channel);
                }
            }
            for (int session : sessions) PPCS_Close(session);
            return ok;
        }));
        // The device echoes every channel back.
        echoes.push_back(std::async(std::launch::async, [device = devices[d]] {
            std::vector<int> sessions;
            bool ok = true;
            for (int s = 0; s < kSessionsPerDevice && ok; ++s) {
                sessions.push_back(P2P_DeviceAccept(device, 20000, nullptr));
                ok = sessions.back() >= 0;
                for (int channel = 0; channel < PPCS_CHANNEL_COUNT && ok; ++channel) {
                    std::string bytes = ReadAll(sessions.back(), channel, kBytes);
                    ok = PPCS_Write(sessions.back(), static_cast<unsigned char>(channel), bytes.data(),
                                    kBytes) == kBytes;
                }
            }
            for (int session : sessions) {
                char byte;
                int size = 1;
                ok = ok && PPCS_Read(session, 0, &byte, &size, 20000) == PPCS_ERR_CLOSED_BY_REMOTE;
                PPCS_Close(session);
            }
            return ok;
        }));
    }
    for (auto& client : clients) EXPECT_TRUE(client.get());
    for (auto& echo : echoes) EXPECT_TRUE(echo.get());
}

}  // namespace
}  // namespace px::p2p::test
