/*
 * Checks PlaySound, PlaySoundImage and Beep against a fake audio backend whose clock moves when a
 * test calls Advance. A test starts a sound, takes the recording of the output it opened with
 * WaitForOutput, advances the time, and waits for the played bytes or the close before comparing.
 * The waits are needed because playback runs beside the test. Advancing past the samples alone
 * does not end a sound, as a tail of silence follows them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "audio_test_support.h"
#include "wave_file.h"

namespace px::media::test {
namespace {

constexpr size_t kTailBytes = 1600;  // 100 ms of 8000 Hz mono 16-bit

class PlaySoundTest : public VirtualAudio {
protected:
    // Runs before the base class is destroyed, so a sound left playing by a failed ASSERT is
    // stopped while the fixture's backend still exists.
    ~PlaySoundTest() override { PlaySound(nullptr, 0, 0); }

    static BOOL Play(const std::vector<uint8_t>& image,
                     DWORD flags = SND_MEMORY | SND_ASYNC | SND_NODEFAULT) {
        // With SND_MEMORY the pointer is the image itself, not a string. No size is passed, so the
        // length has to come from the image's own header.
        return PlaySound(reinterpret_cast<LPCWSTR>(image.data()), 0, flags);
    }
};

TEST_F(PlaySoundTest, PlaysTheImageOnceThenClosesItsDevice) {
    const auto samples = Pattern(5, 4000);  // 250 ms
    auto image = WaveImage(TalkFormat(), samples);
    ASSERT_TRUE(Play(image));
    std::fill(image.begin(), image.end(), 0);  // the sound was copied
    const auto recording = backend_.WaitForOutput(1);
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->format, (PcmFormat{1, 8000, 16}));
    Advance(250);
    ASSERT_TRUE(recording->WaitForPlayed(samples.size()));
    EXPECT_EQ(recording->Bytes(), samples);
    EXPECT_FALSE(recording->Closed());
    Advance(110);  // the tail of silence
    EXPECT_TRUE(recording->WaitForClosed());
    // The clock moved 250 + 110 = 360 ms at 16 bytes per ms, which gives 5760 = 4000 + 1600 + 160.
    // The last 160 bytes are the 10 ms by which the advance overshoots the tail.
    EXPECT_EQ(recording->PlayedBytes(), samples.size() + kTailBytes + 160);
}

TEST_F(PlaySoundTest, NullOrANewSoundStopsTheOnePlaying) {
    const auto first = Pattern(1, 16000);
    ASSERT_TRUE(Play(WaveImage(TalkFormat(), first)));
    const auto firstRecording = backend_.WaitForOutput(1);
    Advance(100);
    ASSERT_TRUE(firstRecording->WaitForPlayed(1600));

    const auto second = Pattern(2, 882);
    ASSERT_TRUE(Play(WaveImage(WaveFormat(2, 22050, 8), second)));
    // Checked without a wait: the earlier output must already be closed when the new call returns.
    EXPECT_TRUE(firstRecording->Closed());
    EXPECT_EQ(firstRecording->Bytes(), std::vector<uint8_t>(first.begin(), first.begin() + 1600));
    const auto secondRecording = backend_.WaitForOutput(2);
    EXPECT_EQ(secondRecording->format, (PcmFormat{2, 22050, 8}));

    ASSERT_TRUE(PlaySound(nullptr, 0, 0));
    EXPECT_TRUE(secondRecording->Closed());
    // The clock has not moved since the second sound began, so none of it was played.
    EXPECT_TRUE(secondRecording->Bytes().empty());
}

TEST_F(PlaySoundTest, WithoutAsyncReturnsWhenPlayed) {
    const auto samples = Pattern(3, 1600);  // 100 ms
    const auto image = WaveImage(TalkFormat(), samples);
    std::atomic<bool> returned{false};
    // The call blocks until the clock moves, so it needs its own thread while the test advances
    // the time.
    std::thread caller([&] {
        EXPECT_TRUE(Play(image, SND_MEMORY | SND_NODEFAULT));
        returned = true;
    });
    const auto recording = backend_.WaitForOutput(1);
    Advance(100);
    ASSERT_TRUE(recording->WaitForPlayed(samples.size()));
    // All samples are out but the tail is not, so the call must still be waiting.
    EXPECT_FALSE(returned);
    Advance(110);
    caller.join();
    EXPECT_TRUE(recording->Closed());
    EXPECT_EQ(recording->Bytes(), samples);
}

TEST_F(PlaySoundTest, RefusesWhatItCannotPlay) {
    const auto samples = Pattern(1, 100);
    auto notWave = WaveImage(TalkFormat(), samples);
    notWave[8] = 'X';
    auto noData = WaveImage(TalkFormat(), {});
    // Keeps the 12-byte RIFF header and the 24-byte format chunk; the size field at offset 4 then
    // becomes 36 - 8 = 28.
    noData.resize(36);
    noData[4] = 28;
    struct Case {
        const char* name;
        std::vector<uint8_t> image;
        DWORD flags;
    };
    const Case cases[] = {
        {"not a WAVE", notWave, SND_MEMORY | SND_ASYNC},
        {"no data chunk", noData, SND_MEMORY | SND_ASYNC},
        {"24-bit samples", WaveImage(WaveFormat(1, 8000, 24), samples), SND_MEMORY | SND_ASYNC},
        {"file name", WaveImage(TalkFormat(), samples), SND_ASYNC},
        {"looping", WaveImage(TalkFormat(), samples), SND_MEMORY | SND_ASYNC | 0x0008},
    };
    for (const Case& c : cases) EXPECT_FALSE(Play(c.image, c.flags)) << c.name;
    EXPECT_TRUE(backend_.Outputs().empty());
}

TEST_F(PlaySoundTest, AnImageShorterThanItsHeaderSaysPlaysWhatIsThere) {
    const auto samples = Pattern(4, 640);
    auto image = WaveImage(TalkFormat(), samples);
    image.resize(image.size() - 321);  // cut in the middle of a sample
    ASSERT_TRUE(PlaySoundImage(image.data(), image.size(), SND_MEMORY | SND_ASYNC));
    const auto recording = backend_.WaitForOutput(1);
    Advance(250);
    ASSERT_TRUE(recording->WaitForClosed());
    // Of 640 bytes 319 remain, and the odd one is dropped to end on a whole 16-bit sample: 318.
    EXPECT_EQ(recording->Bytes(), std::vector<uint8_t>(samples.begin(), samples.begin() + 318));
}

TEST_F(PlaySoundTest, BeepPlaysATone) {
    std::atomic<bool> returned{false};
    std::thread caller([&] {
        EXPECT_TRUE(Beep(1000, 250));
        returned = true;
    });
    const auto recording = backend_.WaitForOutput(1);
    ASSERT_EQ(recording->format, (PcmFormat{1, 48000, 16}));
    Advance(250);
    ASSERT_TRUE(recording->WaitForPlayed(24000));
    EXPECT_FALSE(returned);
    Advance(110);
    caller.join();
    const auto bytes = recording->Bytes();
    ASSERT_EQ(bytes.size(), 24000u);  // 250 ms of 48000 Hz
    int crossings = 0;
    int16_t previous = 0;
    for (size_t i = 0; i < bytes.size(); i += 2) {
        const auto sample = static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8);
        // A tone changes sign twice per cycle, so 250 cycles give about 500 changes; the tolerance
        // covers the ends.
        if ((previous < 0) != (sample < 0)) ++crossings;
        previous = sample;
    }
    EXPECT_NEAR(crossings, 500, 2);  // 1000 Hz for 250 ms
    // 20 Hz lies below the 37 Hz minimum of the Win32 Beep.
    EXPECT_FALSE(Beep(20, 100));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(PlaySoundAbsent, FailsWithoutAnOutputDevice) {
    AbsentAudioBackend absent;
    // Declared after the backend it refers to, so it is destroyed first.
    ScopedAudioBackend installed(absent);
    const auto image = WaveImage(TalkFormat(), Pattern(1, 320));
    EXPECT_FALSE(
        PlaySound(reinterpret_cast<LPCWSTR>(image.data()), 0, SND_MEMORY | SND_ASYNC | SND_NODEFAULT));
    EXPECT_FALSE(Beep(800, 250));
}

}  // namespace
}  // namespace px::media::test
