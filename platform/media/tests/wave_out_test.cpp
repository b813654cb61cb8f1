/*
 * Plays known blocks on a virtual output device and checks the sound that comes out, the return of
 * headers and the error codes for wrong calls. A header is prepared, written, played as the clock
 * advances, and reported done through a callback or an event; after that it can be written again
 * or unprepared. PooledPlayer runs this cycle over a fixed pool, and the later tests make the same
 * calls by hand to reach states the pool avoids. The recording from the backend shows what was
 * played.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>

#include "audio_test_support.h"
#include "winsync.h"

namespace px::media::test {
namespace {

constexpr size_t kBlock = 320;  // 20 ms at 8000 Hz mono 16-bit
constexpr size_t kHeaders = 16;

// A player in the shape the suite's players take: a fixed pool of headers, returned by the
// WOM_DONE callback; a block that finds no free header is dropped.
class PooledPlayer {
public:
    // The callback can run during the open, before this body has finished. That works because the
    // counters, the mutex and the free list are initialised before the body starts.
    explicit PooledPlayer(const WAVEFORMATEX& format = TalkFormat()) {
        EXPECT_EQ(
            waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&PooledPlayer::Callback),
                        reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
        for (size_t i = 0; i < kHeaders; ++i) {
            WAVEHDR& header = headers[i];
            header.lpData = reinterpret_cast<LPSTR>(buffers[i]);
            header.dwBufferLength = kBlock;
            EXPECT_EQ(waveOutPrepareHeader(device, &header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
            free.push_back(&header);
        }
    }

    ~PooledPlayer() {
        // The reset brings queued headers back through Callback, which still needs the mutex and
        // the free list; both live until this body ends. Without it the unprepare and the close
        // would be refused with WAVERR_STILLPLAYING.
        waveOutReset(device);
        for (WAVEHDR& header : headers)
            EXPECT_EQ(waveOutUnprepareHeader(device, &header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    }

    // Returns false and plays nothing when the pool is used up. The block must not be longer than
    // kBlock, the size of each buffer.
    bool Write(const std::vector<uint8_t>& block) {
        WAVEHDR* header;
        {
            std::lock_guard lock(mutex);
            if (free.empty()) return false;
            header = free.front();
            free.pop_front();
        }
        // Once popped, the header belongs to this call alone, so the copy needs no lock. The mutex
        // is also free during waveOutWrite, because Callback takes it.
        std::memcpy(header->lpData, block.data(), block.size());
        header->dwBufferLength = static_cast<DWORD>(block.size());
        EXPECT_EQ(waveOutWrite(device, header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        return true;
    }

    size_t FreeHeaders() {
        std::lock_guard lock(mutex);
        return free.size();
    }

    HWAVEOUT device = 0;
    WAVEHDR headers[kHeaders];
    uint8_t buffers[kHeaders][kBlock];
    std::mutex mutex;
    std::deque<WAVEHDR*> free;
    std::atomic<int> opens{0}, dones{0}, closes{0};

private:
    static void Callback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR header, DWORD_PTR) {
        auto* self = reinterpret_cast<PooledPlayer*>(instance);
        if (message == WOM_OPEN) ++self->opens;
        if (message == WOM_CLOSE) ++self->closes;
        // Open and close messages are only counted; the cast below is for done messages, which
        // carry a header.
        if (message != WOM_DONE) return;
        auto* done = reinterpret_cast<WAVEHDR*>(header);
        EXPECT_TRUE(done->dwFlags & WHDR_DONE);
        EXPECT_FALSE(done->dwFlags & WHDR_INQUEUE);
        // The tests write and count free headers on their own thread, so the list is shared with
        // whichever thread delivers the callback.
        std::lock_guard lock(self->mutex);
        self->free.push_back(done);
        ++self->dones;
    }
};

using WaveOutTest = VirtualAudio;

TEST_F(WaveOutTest, PlaysBlocksInOrderAndDropsWhatFindsNoFreeHeader) {
    PooledPlayer player;
    EXPECT_EQ(player.opens, 1);
    std::vector<uint8_t> expected;
    size_t accepted = 0;
    for (size_t block = 0; block < kHeaders + 4; ++block) {
        const auto data = Pattern(block, kBlock);
        if (player.Write(data)) {
            ++accepted;
            expected.insert(expected.end(), data.begin(), data.end());
        }
    }
    EXPECT_EQ(accepted, kHeaders);  // time stands still: the pool is used up, four blocks dropped

    const auto recording = backend_.WaitForOutput(1);
    ASSERT_TRUE(recording);
    // 16 blocks of 20 ms are 320 ms, in which the device plays 16 * 320 = 5120 bytes.
    Advance(kHeaders * 20);
    ASSERT_TRUE(recording->WaitForPlayed(kHeaders * kBlock));
    EXPECT_EQ(recording->Bytes(), expected);
    EXPECT_EQ(player.dones, static_cast<int>(kHeaders));
    EXPECT_EQ(player.FreeHeaders(), kHeaders);

    // Once headers are back, blocks play again; between them the device plays silence.
    Advance(100);
    // The 100 ms without a header count as five blocks played, 21 in all. Waiting for them keeps
    // the next block from being written before the silence is over.
    ASSERT_TRUE(recording->WaitForPlayed((kHeaders + 5) * kBlock));
    ASSERT_TRUE(player.Write(Pattern(99, kBlock)));
    const auto more = Pattern(99, kBlock);
    expected.insert(expected.end(), more.begin(), more.end());
    Advance(20);
    ASSERT_TRUE(recording->WaitForPlayed((kHeaders + 6) * kBlock));
    // Bytes holds the written sound without the silence: 22 blocks have been played, but only 17
    // are expected here.
    EXPECT_EQ(recording->Bytes(), expected);
}

TEST_F(WaveOutTest, ResetReturnsQueuedHeadersAndCloseWaitsForIt) {
    // Held by pointer so that the test can destroy the player halfway and look at the recording
    // and the old handle afterwards.
    auto player = std::make_unique<PooledPlayer>();
    for (size_t block = 0; block < 3; ++block) ASSERT_TRUE(player->Write(Pattern(block, kBlock)));
    const HWAVEOUT device = player->device;
    // Time has not moved, so all three headers are still queued, and both the close and the
    // unprepare are refused.
    EXPECT_EQ(waveOutClose(device), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutUnprepareHeader(device, &player->headers[0], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);

    ASSERT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
    // Every done message has been delivered when reset returns.
    EXPECT_EQ(player->dones, 3);
    EXPECT_EQ(player->FreeHeaders(), kHeaders);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(player->headers[i].dwFlags, WHDR_DONE | WHDR_PREPARED);

    const auto recording = backend_.WaitForOutput(1);
    player.reset();
    EXPECT_TRUE(recording->Closed());
    // The clock never advanced, so the reset threw the three blocks away before any of their sound
    // was played.
    EXPECT_TRUE(recording->Bytes().empty());
    // The closed handle is reported ahead of the null header.
    EXPECT_EQ(waveOutWrite(device, nullptr, sizeof(WAVEHDR)), MMSYSERR_INVALHANDLE);
}

TEST_F(WaveOutTest, ReportsDoneThroughAnEvent) {
    const HANDLE done = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    const WAVEFORMATEX format = TalkFormat();
    HWAVEOUT device = 0;
    ASSERT_EQ(waveOutOpen(&device, 0, &format, done, 0, CALLBACK_EVENT), MMSYSERR_NOERROR);
    // This wait also takes the signal, since the event resets itself; otherwise the check at half
    // the block would find it still set.
    ASSERT_EQ(WaitForSingleObject(done, 0), WAIT_OBJECT_0);  // the open
    auto data = Pattern(1, kBlock);
    WAVEHDR header;
    header.lpData = reinterpret_cast<LPSTR>(data.data());
    header.dwBufferLength = kBlock;
    ASSERT_EQ(waveOutPrepareHeader(device, &header, sizeof(header)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &header, sizeof(header)), MMSYSERR_NOERROR);
    Advance(10);  // half the block
    // Makes sure the device has really played 160 bytes; without this the timeout below would
    // prove nothing.
    ASSERT_TRUE(backend_.WaitForOutput(1)->WaitForPlayed(kBlock / 2));
    EXPECT_EQ(WaitForSingleObject(done, 0), WAIT_TIMEOUT);
    Advance(10);
    EXPECT_EQ(WaitForSingleObject(done, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(header.dwFlags & WHDR_DONE);
    EXPECT_EQ(waveOutUnprepareHeader(device, &header, sizeof(header)), MMSYSERR_NOERROR);
    // Unprepare clears only the prepared flag; the done flag stays.
    EXPECT_EQ(header.dwFlags, WHDR_DONE);
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    CloseHandle(done);
}

TEST_F(WaveOutTest, RefusesWhatItCannotOpen) {
    struct Case {
        const char* name;
        UINT device;
        WAVEFORMATEX format;
        DWORD flags;
        MMRESULT expected;
    };
    // Each bad format is a valid one with a single field changed. Mono 16-bit needs an alignment
    // of 2, not 4, and at 8000 Hz a byte rate of 8000 * 2 = 16000, not 8000.
    WAVEFORMATEX badAlign = TalkFormat();
    badAlign.nBlockAlign = 4;
    WAVEFORMATEX badRate = TalkFormat();
    badRate.nAvgBytesPerSec = 8000;
    WAVEFORMATEX notPcm = TalkFormat();
    notPcm.wFormatTag = 3;
    const Case cases[] = {
        {"second device of one", 1, TalkFormat(), CALLBACK_NULL, MMSYSERR_BADDEVICEID},
        {"24-bit", WAVE_MAPPER, WaveFormat(1, 8000, 24), CALLBACK_NULL, WAVERR_BADFORMAT},
        {"six channels", WAVE_MAPPER, WaveFormat(6, 8000, 16), CALLBACK_NULL, WAVERR_BADFORMAT},
        {"rate 0", WAVE_MAPPER, WaveFormat(1, 0, 16), CALLBACK_NULL, WAVERR_BADFORMAT},
        {"block alignment disagrees", WAVE_MAPPER, badAlign, CALLBACK_NULL, WAVERR_BADFORMAT},
        {"byte rate disagrees", WAVE_MAPPER, badRate, CALLBACK_NULL, WAVERR_BADFORMAT},
        {"float samples", WAVE_MAPPER, notPcm, CALLBACK_NULL, WAVERR_BADFORMAT},
        {"window callback", WAVE_MAPPER, TalkFormat(), 0x00010000, MMSYSERR_INVALFLAG},
        {"format query", WAVE_MAPPER, TalkFormat(), 0x00000001, MMSYSERR_INVALFLAG},
    };
    for (const Case& c : cases) {
        HWAVEOUT device = 0;
        EXPECT_EQ(waveOutOpen(&device, c.device, &c.format, 0, 0, c.flags), c.expected) << c.name;
        // A refused open leaves the caller's handle at 0, and the check after the loop shows that
        // no output was opened in the backend.
        EXPECT_EQ(device, 0u) << c.name;
    }
    EXPECT_TRUE(backend_.Outputs().empty());
    const WAVEFORMATEX format = TalkFormat();
    EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_INVALPARAM);
    // The address only has to be non-null: the missing format must be refused before a handle is
    // written through it.
    EXPECT_EQ(waveOutOpen(reinterpret_cast<LPHWAVEOUT>(&badAlign), WAVE_MAPPER, nullptr, 0, 0, CALLBACK_NULL),
              MMSYSERR_INVALPARAM);
}

TEST_F(WaveOutTest, RefusesHeadersOutOfTurn) {
    const WAVEFORMATEX format = TalkFormat();
    HWAVEOUT device = 0;
    ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    auto data = Pattern(0, kBlock);
    WAVEHDR header;
    header.lpData = reinterpret_cast<LPSTR>(data.data());
    header.dwBufferLength = kBlock;
    EXPECT_EQ(waveOutWrite(device, &header, sizeof(header)), WAVERR_UNPREPARED);
    EXPECT_EQ(waveOutPrepareHeader(device, &header, sizeof(header) - 1), MMSYSERR_INVALPARAM);
    EXPECT_EQ(waveOutPrepareHeader(device + 1000, &header, sizeof(header)), MMSYSERR_INVALHANDLE);
    ASSERT_EQ(waveOutPrepareHeader(device, &header, sizeof(header)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &header, sizeof(header)), MMSYSERR_NOERROR);
    // The clock stands still, so the first write is still queued and the same header cannot go in
    // twice.
    EXPECT_EQ(waveOutWrite(device, &header, sizeof(header)), WAVERR_STILLPLAYING);
    WAVEHDR empty;
    // A header without data can be prepared, but the write checks it again: a length of 10 with no
    // buffer is refused.
    EXPECT_EQ(waveOutPrepareHeader(device, &empty, sizeof(empty)), MMSYSERR_NOERROR);
    empty.dwBufferLength = 10;
    EXPECT_EQ(waveOutWrite(device, &empty, sizeof(empty)), MMSYSERR_INVALPARAM);
    // Takes the queued header back, without which the close would be refused.
    EXPECT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(device), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutReset(device), MMSYSERR_INVALHANDLE);
}

}  // namespace
}  // namespace px::media::test
