/*
 * Feeds known bytes to a virtual capture device and checks which headers come back, when, and with
 * which flags. Time moves only through Advance, so a test feeds sound, starts the device,
 * advances, and then waits in real time for the other threads to catch up before it looks at the
 * result. Recorder takes its headers through thread messages, while the stop and reset test drives
 * the device by hand with an event.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "audio_test_support.h"
#include "jthread.h"
#include "winmsg.h"
#include "winsync.h"

namespace px::media::test {
namespace {

constexpr DWORD kBlock = 320;  // 20 ms at 8000 Hz mono 16-bit
constexpr size_t kHeaders = 16;

struct Delivery {
    std::vector<uint8_t> bytes;
    uint64_t at;  // virtual ms
};

// A recorder in the shape the talk capture takes: a thread with a message loop is the
// callback target; each filled header is copied out and handed back to the device.
class Recorder : public JThread {
public:
    // The open takes threadId as its callback target, so Start has to hold the constructor back
    // until Thread has stored it and called ThreadStarted.
    explicit Recorder(Clock& clock) : m_clock(clock) {
        Start();
        const WAVEFORMATEX format = TalkFormat();
        EXPECT_EQ(waveInOpen(&device, WAVE_MAPPER, &format, threadId, 0, CALLBACK_THREAD), MMSYSERR_NOERROR);
        for (size_t i = 0; i < kHeaders; ++i) {
            headers[i].lpData = reinterpret_cast<LPSTR>(buffers[i]);
            headers[i].dwBufferLength = kBlock;
            EXPECT_EQ(waveInPrepareHeader(device, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
            EXPECT_EQ(waveInAddBuffer(device, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        }
    }

    ~Recorder() override {
        // Set before the close message is posted, so that data messages still ahead of it in the
        // queue no longer send their headers back to the device.
        m_stopping = true;
        // Only ends the message loop; the device itself is closed further down, once the thread is
        // gone.
        PostThreadMessage(threadId, MM_WIM_CLOSE, 0, 0);
        Wait();
        // A queued header cannot be unprepared, so the reset has to take them all back first, and
        // the close comes last.
        EXPECT_EQ(waveInReset(device), MMSYSERR_NOERROR);
        for (WAVEHDR& header : headers)
            EXPECT_EQ(waveInUnprepareHeader(device, &header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        EXPECT_EQ(waveInClose(device), MMSYSERR_NOERROR);
    }

    // Blocks until `count` headers have come back; false after 10 s of real time.
    bool WaitForDeliveries(size_t count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10),
                                  [&] { return m_deliveries.size() >= count; });
    }

    std::vector<Delivery> Taken() {
        std::lock_guard lock(m_mutex);
        return m_deliveries;
    }

    DWORD threadId = 0;
    HWAVEIN device = 0;
    WAVEHDR headers[kHeaders];
    uint8_t buffers[kHeaders][kBlock];
    std::atomic<int> opens{0};

protected:
    void* Thread() override {
        MSG msg;
        PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE);  // the queue exists before the device posts
        // Must be stored before ThreadStarted lets the constructor go on and use it.
        threadId = GetCurrentThreadId();
        ThreadStarted();
        while (GetMessage(&msg, 0, 0, 0) > 0 && msg.message != MM_WIM_CLOSE) {
            if (msg.message == MM_WIM_OPEN) ++opens;
            if (msg.message != MM_WIM_DATA) continue;
            EXPECT_EQ(msg.wParam, device);
            auto* header = reinterpret_cast<WAVEHDR*>(msg.lParam);
            EXPECT_TRUE(header->dwFlags & WHDR_DONE);
            {
                // The bytes are copied out before the header goes back to the device, which would
                // record over them. The clock is read here too, so a test that wants exact times
                // must wait for the delivery before it advances again.
                std::lock_guard lock(m_mutex);
                m_deliveries.push_back(
                    {{header->lpData, header->lpData + header->dwBytesRecorded}, m_clock.Now()});
                m_changed.notify_all();
            }
            if (!m_stopping) {
                EXPECT_EQ(waveInAddBuffer(device, header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
            }
        }
        return nullptr;
    }

private:
    Clock& m_clock;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Delivery> m_deliveries;
};

using WaveInTest = VirtualAudio;

TEST_F(WaveInTest, DeliversA320ByteBlockEvery20Ms) {
    std::vector<uint8_t> fed;
    for (size_t block = 0; block < 30; ++block) {
        const auto data = Pattern(block, kBlock);
        fed.insert(fed.end(), data.begin(), data.end());
    }
    backend_.FeedCapture(fed.data(), fed.size());
    Recorder recorder(clock_);
    ASSERT_EQ(waveInStart(recorder.device), MMSYSERR_NOERROR);
    for (size_t block = 0; block < 30; ++block) {
        Advance(20);
        // Waiting within each step keeps the clock still until the recorder has stamped the block:
        // the first at 20 ms, the last at 600 ms.
        ASSERT_TRUE(recorder.WaitForDeliveries(block + 1));
    }
    const auto taken = recorder.Taken();
    ASSERT_EQ(taken.size(), 30u);  // 30 blocks through a ring of 16 headers
    for (size_t block = 0; block < taken.size(); ++block) {
        EXPECT_EQ(taken[block].bytes, Pattern(block, kBlock)) << block;
        EXPECT_EQ(taken[block].at, (block + 1) * 20) << block;
    }
    EXPECT_EQ(recorder.opens, 1);
}

TEST_F(WaveInTest, SoundBeforeTheStartAndWithoutAHeaderIsLost) {
    const auto early = Pattern(1, kBlock);
    const auto late = Pattern(2, 2 * kBlock);
    backend_.FeedCapture(early.data(), early.size());
    backend_.FeedCapture(late.data(), late.size());
    Recorder recorder(clock_);
    Advance(20);  // the device records the early block; nothing takes it
    // Waits until only the 640 late bytes are left in the feed. Starting sooner could put the
    // early block into the first header.
    ASSERT_TRUE(backend_.WaitForCaptureFeed(late.size()));
    ASSERT_EQ(waveInStart(recorder.device), MMSYSERR_NOERROR);
    Advance(40);
    ASSERT_TRUE(recorder.WaitForDeliveries(2));
    const auto taken = recorder.Taken();
    EXPECT_EQ(taken[0].bytes, std::vector<uint8_t>(late.begin(), late.begin() + kBlock));
    EXPECT_EQ(taken[1].bytes, std::vector<uint8_t>(late.begin() + kBlock, late.end()));
}

TEST_F(WaveInTest, StopReturnsThePartlyFilledHeaderAndResetTheRest) {
    const WAVEFORMATEX format = TalkFormat();
    const HANDLE returned = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HWAVEIN device = 0;
    ASSERT_EQ(waveInOpen(&device, WAVE_MAPPER, &format, returned, 0, CALLBACK_EVENT), MMSYSERR_NOERROR);
    // Clears a signal left by the open, so that the wait further down ends on a returned header.
    ResetEvent(returned);
    uint8_t buffers[3][kBlock];
    WAVEHDR headers[3];
    for (int i = 0; i < 3; ++i) {
        headers[i].lpData = reinterpret_cast<LPSTR>(buffers[i]);
        headers[i].dwBufferLength = kBlock;
        EXPECT_EQ(waveInAddBuffer(device, &headers[i], sizeof(WAVEHDR)), WAVERR_UNPREPARED);
        ASSERT_EQ(waveInPrepareHeader(device, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveInAddBuffer(device, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    // 480 bytes are 30 ms of sound: 320 fill the first header and 160 reach half of the second.
    const auto fed = Pattern(3, kBlock + kBlock / 2);
    backend_.FeedCapture(fed.data(), fed.size());
    ASSERT_EQ(waveInStart(device), MMSYSERR_NOERROR);
    Advance(30);
    ASSERT_EQ(WaitForSingleObject(returned, 10000), WAIT_OBJECT_0);  // the first header is full
    // The event tells only of the first header, full at 20 ms. The last 10 ms must be recorded as
    // well before the stop, or the second header could come back with fewer than 160 bytes.
    ASSERT_TRUE(backend_.WaitForCaptureFeed(0));
    EXPECT_EQ(headers[0].dwBytesRecorded, kBlock);
    // Refused because the second and third headers are still queued.
    EXPECT_EQ(waveInClose(device), WAVERR_STILLPLAYING);
    ASSERT_EQ(waveInStop(device), MMSYSERR_NOERROR);
    EXPECT_EQ(headers[1].dwBytesRecorded, kBlock / 2);
    EXPECT_EQ(headers[1].dwFlags, WHDR_DONE | WHDR_PREPARED);
    EXPECT_TRUE(std::equal(buffers[1], buffers[1] + kBlock / 2, fed.begin() + kBlock));
    EXPECT_EQ(headers[2].dwFlags, WHDR_INQUEUE | WHDR_PREPARED);  // empty headers stay queued
    EXPECT_EQ(waveInUnprepareHeader(device, &headers[2], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    ASSERT_EQ(waveInReset(device), MMSYSERR_NOERROR);
    EXPECT_EQ(headers[2].dwFlags, WHDR_DONE | WHDR_PREPARED);
    EXPECT_EQ(headers[2].dwBytesRecorded, 0u);
    // The headers are still prepared here; only queued ones hold up a close.
    EXPECT_EQ(waveInClose(device), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInStart(device), MMSYSERR_INVALHANDLE);
    CloseHandle(returned);
}

// With no device at all, the mapper and the explicit index 0 fail with the same error, and no
// virtual clock is needed.
TEST(WaveInAbsent, NoDeviceFailsTheOpenAsOnAPcWithoutMicrophone) {
    AbsentAudioBackend absent;
    ScopedAudioBackend installed(absent);
    EXPECT_EQ(waveInGetNumDevs(), 0u);
    EXPECT_EQ(waveOutGetNumDevs(), 0u);
    const WAVEFORMATEX format = TalkFormat();
    HWAVEIN in = 0;
    EXPECT_EQ(waveInOpen(&in, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
    HWAVEOUT out = 0;
    EXPECT_EQ(waveOutOpen(&out, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(waveOutOpen(&out, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
}

}  // namespace
}  // namespace px::media::test
