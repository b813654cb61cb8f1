/*
 * Tests the DirectSound layer by playing a ring buffer into a recording device on virtual time.
 * The fixture opens DirectSound on the recording backend and creates one ring of 3200 bytes; the
 * tests write segments, move the clock, and compare the play cursor and the recorded bytes. One
 * millisecond is 16 bytes throughout. Played totals include the silence of a stopped buffer, while
 * Bytes() holds only what the buffer supplied.
 */
#include <gtest/gtest.h>

#include "audio_test_support.h"
#include "dsound.h"

namespace px::media::test {
namespace {

constexpr DWORD kRing = 3200;  // 200 ms of 8000 Hz mono 16-bit
// 800 bytes or 50 ms, so four segments fill the ring.
constexpr DWORD kSegment = kRing / 4;

class DirectSoundTest : public VirtualAudio {
protected:
    // The base class has installed the recording backend by now, so DirectSound opens its output
    // there.
    void SetUp() override {
        ASSERT_EQ(DirectSoundCreate8(nullptr, &sound_, nullptr), DS_OK);
        ASSERT_EQ(sound_->SetCooperativeLevel(1, DSSCL_PRIORITY), DS_OK);
        DSBUFFERDESC primaryDesc;
        primaryDesc.dwSize = sizeof(primaryDesc);
        primaryDesc.dwFlags = DSBCAPS_PRIMARYBUFFER;
        LPDIRECTSOUNDBUFFER primary = nullptr;
        ASSERT_EQ(sound_->CreateSoundBuffer(&primaryDesc, &primary, nullptr), DS_OK);
        EXPECT_EQ(primary->SetFormat(&format_), DS_OK);
        primary->Release();
        DSBUFFERDESC desc;
        desc.dwSize = sizeof(desc);
        desc.dwFlags =
            DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_GLOBALFOCUS;
        desc.dwBufferBytes = kRing;
        desc.lpwfxFormat = &format_;
        ASSERT_EQ(sound_->CreateSoundBuffer(&desc, &buffer_, nullptr), DS_OK);
    }

    void TearDown() override {
        // Either pointer is still null when an assertion ended SetUp early. The buffer is released
        // before the object that created it.
        if (buffer_) buffer_->Release();
        if (sound_) sound_->Release();
    }

    // Writes a segment the way a streaming player does: lock, fill, unlock.
    void WriteSegment(DWORD offset, const std::vector<uint8_t>& data) {
        // A range that crosses the end of the ring comes back in two pieces: 1200 bytes at 2400
        // give 800 up to the end and 400 from the start. Otherwise the second piece is empty.
        LPVOID first = nullptr, second = nullptr;
        DWORD firstBytes = 0, secondBytes = 0;
        ASSERT_EQ(buffer_->Lock(offset, static_cast<DWORD>(data.size()), &first, &firstBytes, &second,
                                &secondBytes, 0),
                  DS_OK);
        // Asserted before the copies, which trust these lengths.
        ASSERT_EQ(firstBytes + secondBytes, data.size());
        std::memcpy(first, data.data(), firstBytes);
        if (secondBytes) std::memcpy(second, data.data() + firstBytes, secondBytes);
        ASSERT_EQ(buffer_->Unlock(first, firstBytes, second, secondBytes), DS_OK);
    }

    DWORD PlayCursor() {
        DWORD play = 0, write = 0;
        EXPECT_EQ(buffer_->GetCurrentPosition(&play, &write), DS_OK);
        // This layer reports both cursors at the same place, and each reading checks it.
        EXPECT_EQ(play, write);
        return play;
    }

    WAVEFORMATEX format_ = TalkFormat();
    LPDIRECTSOUND8 sound_ = nullptr;
    LPDIRECTSOUNDBUFFER8 buffer_ = nullptr;
};

TEST_F(DirectSoundTest, LoopsOverTheRingWhileSegmentsAreWrittenAhead) {
    const auto recording = backend_.WaitForOutput(1);
    DWORD status = 0;
    ASSERT_EQ(buffer_->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
    // 50 ms are 800 bytes of silence, which every later played total in this test has to include.
    Advance(50);  // not playing yet: silence, the cursor stays
    ASSERT_TRUE(recording->WaitForPlayed(800));
    EXPECT_EQ(PlayCursor(), 0u);
    EXPECT_TRUE(recording->Bytes().empty());

    std::vector<uint8_t> expected;
    for (DWORD segment = 0; segment < 4; ++segment) {
        const auto data = Pattern(segment, kSegment);
        WriteSegment(segment * kSegment, data);
        expected.insert(expected.end(), data.begin(), data.end());
    }
    ASSERT_EQ(buffer_->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    ASSERT_EQ(buffer_->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // 100 ms play 1600 bytes, the first two segments.
    Advance(100);
    ASSERT_TRUE(recording->WaitForPlayed(800 + 1600));
    EXPECT_EQ(PlayCursor(), 1600u);
    // The segment behind the cursor is refilled, across the end of the ring.
    const auto refill = Pattern(9, kSegment + kSegment / 2);
    // The 1200 bytes cover 2400 to 3199, not yet played, and 0 to 399, already played. The segment
    // from 1600, where the cursor stands, is left alone.
    WriteSegment(kRing - kSegment, refill);
    // 150 ms are 2400 bytes: 1600 up to the end of the ring, then 800 from its start, where the
    // cursor stops.
    Advance(150);
    ASSERT_TRUE(recording->WaitForPlayed(800 + 4000));
    EXPECT_EQ(PlayCursor(), 800u);
    const auto firstSegment = Pattern(0, kSegment);
    // The 4000 bytes heard are the first three segments (2400), the whole refill (1200) across the
    // wrap, and the second half of segment 0 (400), which the refill did not reach.
    expected.resize(kRing - kSegment);
    expected.insert(expected.end(), refill.begin(), refill.end());
    expected.insert(expected.end(), firstSegment.begin() + kSegment / 2, firstSegment.end());
    EXPECT_EQ(recording->Bytes(), expected);

    // After Stop the device goes on with silence, 320 bytes in 20 ms, and the cursor keeps its
    // place.
    ASSERT_EQ(buffer_->Stop(), DS_OK);
    Advance(20);
    ASSERT_TRUE(recording->WaitForPlayed(800 + 4000 + 320));
    EXPECT_EQ(PlayCursor(), 800u);
}

TEST_F(DirectSoundTest, WithoutLoopingStopsAtTheEnd) {
    const auto recording = backend_.WaitForOutput(1);
    WriteSegment(0, Pattern(1, kRing));
    ASSERT_EQ(buffer_->Play(0, 0, 0), DS_OK);
    // 300 ms are 4800 bytes, 1600 more than the ring holds; the rest is silence and is not in
    // Bytes().
    Advance(300);
    ASSERT_TRUE(recording->WaitForPlayed(4800));
    EXPECT_EQ(recording->Bytes(), Pattern(1, kRing));
    // Starts at 1, so that a GetStatus that wrote nothing would fail the test.
    DWORD status = 1;
    ASSERT_EQ(buffer_->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(PlayCursor(), 0u);
}

TEST_F(DirectSoundTest, RefusesBadRangesAndDescriptions) {
    LPVOID first = nullptr, second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    // In turn: an offset at the very end, more bytes than the ring has, a range that wraps with
    // nowhere to put the second piece, and a refused flag value.
    EXPECT_EQ(buffer_->Lock(kRing, 4, &first, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer_->Lock(0, kRing + 2, &first, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer_->Lock(kRing - 2, 4, &first, &firstBytes, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer_->Lock(0, 4, &first, &firstBytes, &second, &secondBytes, 2), DSERR_INVALIDPARAM);
    uint8_t outside[4];
    EXPECT_EQ(buffer_->Unlock(outside, 4, nullptr, 0), DSERR_INVALIDPARAM);
    // A valid lock first, so that only the length of 8, more than the 4 locked, can be the reason
    // for the refusal.
    ASSERT_EQ(buffer_->Lock(kRing - 4, 4, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    EXPECT_EQ(buffer_->Unlock(first, 8, nullptr, 0), DSERR_INVALIDPARAM);

    WAVEFORMATEX bad = WaveFormat(1, 8000, 32);
    DSBUFFERDESC desc;
    desc.dwSize = sizeof(desc);
    desc.dwBufferBytes = kRing;
    desc.lpwfxFormat = &bad;
    LPDIRECTSOUNDBUFFER other = nullptr;
    EXPECT_EQ(sound_->CreateSoundBuffer(&desc, &other, nullptr), DSERR_BADFORMAT);
    // The good format is put back, so that the size alone is wrong from here on.
    desc.lpwfxFormat = &format_;
    // 3 bytes are not whole 2-byte frames either, yet the error differs from that for 3201: a size
    // this small is refused as a parameter, not as a format.
    desc.dwBufferBytes = 3;
    EXPECT_EQ(sound_->CreateSoundBuffer(&desc, &other, nullptr), DSERR_INVALIDPARAM);
    desc.dwBufferBytes = 3201;  // not whole frames
    EXPECT_EQ(sound_->CreateSoundBuffer(&desc, &other, nullptr), DSERR_BADFORMAT);
    // None of the refusals above has written to the pointer.
    EXPECT_EQ(other, nullptr);
}

// A plain TEST, because the fixture's SetUp needs a device to succeed.
TEST(DirectSoundAbsent, NoDeviceNoDirectSound) {
    AbsentAudioBackend absent;
    ScopedAudioBackend installed(absent);
    LPDIRECTSOUND8 sound = nullptr;
    EXPECT_EQ(DirectSoundCreate8(nullptr, &sound, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(sound, nullptr);
}

}  // namespace
}  // namespace px::media::test
