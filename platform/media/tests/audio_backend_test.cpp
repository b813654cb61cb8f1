/*
 * Tests audio backends on virtual time: the pace of a device, the files the file backend writes,
 * and the choice of a backend by name. Devices play on threads that sleep on the clock, so a test
 * waits for them to sleep, advances the clock, then waits for the result. Skipping the first wait
 * could move time before the device is listening.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "audio_test_support.h"
#include "wave_file.h"
#include "winsync.h"

namespace px::media::test {
namespace {

// Supplies nothing: the device plays silence.
class Quiet final : public AudioOutputSource {
public:
    size_t Pull(uint8_t*, size_t) override { return 0; }
};

using PacedDeviceTest = VirtualAudio;

TEST_F(PacedDeviceTest, KeepsTheRateOfAnIdealDevice) {
    // At 11025 Hz a step of 10 ms is 110.25 frames, and at 22050 Hz 220.5, so a device that
    // dropped the fraction at each step would fall behind over the 100 steps.
    const PcmFormat formats[] = {{1, 8000, 16}, {2, 44100, 16}, {1, 22050, 8}, {2, 11025, 8}};
    for (const PcmFormat& format : formats) {
        // Declared before the device, so that it outlives it when an assertion leaves the loop
        // early.
        Quiet source;
        std::unique_ptr<AudioDevice> device;
        ASSERT_EQ(backend_.OpenOutput(AudioBackend::kDefaultDevice, format, source, device),
                  MMSYSERR_NOERROR);
        const auto recording = backend_.Outputs().back();
        for (size_t second = 1; second <= 3; ++second) {
            // In one jump and in small steps alike, a second of time is a second of sound.
            if (second == 2) {
                for (int step = 0; step < 100; ++step) Advance(10);
            } else {
                Advance(1000);
            }
            // The wait lets the device's thread catch up; the exact comparison then catches a
            // device that played too much.
            ASSERT_TRUE(recording->WaitForPlayed(second * format.BytesPerSecond()));
            EXPECT_EQ(recording->PlayedBytes(), second * format.BytesPerSecond()) << format.sampleRate;
        }
        // Closing the device each round leaves one timed waiter for the next, which is the number
        // Advance waits for.
        device.reset();
        EXPECT_TRUE(recording->Closed());
    }
}

TEST(FileDeviceTest, WritesWhatItPlaysAsWaveFiles) {
    // The process id keeps test runs at the same time out of each other's folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("px_media_file_sink_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    px::VirtualClock clock;
    FileAudioBackend files(folder / "out.wav", &clock);
    ScopedAudioBackend installed(files);
    const WAVEFORMATEX format = TalkFormat();
    for (int output = 0; output < 2; ++output) {
        HWAVEOUT device = 0;
        const HANDLE done = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, done, 0, CALLBACK_EVENT), MMSYSERR_NOERROR);
        // 320 bytes are 20 ms at 16000 bytes a second; the output number gives each file different
        // samples.
        auto block = Pattern(output, 320);
        WAVEHDR header;
        header.lpData = reinterpret_cast<LPSTR>(block.data());
        header.dwBufferLength = 320;
        ASSERT_EQ(waveOutPrepareHeader(device, &header, sizeof(header)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(device, &header, sizeof(header)), MMSYSERR_NOERROR);
        // Opening the device signals the event as well, so it is cleared before the wait for the
        // finished block. The block cannot be done yet, as the clock has not moved.
        ResetEvent(done);
        clock.WaitForTimedWaiters(1);
        clock.Advance(40);  // the block, then 20 ms of silence
        ASSERT_EQ(WaitForSingleObject(done, 10000), WAIT_OBJECT_0);
        clock.WaitForTimedWaiters(1);  // the device has played its 40 ms and waits for the next period
        ASSERT_EQ(waveOutUnprepareHeader(device, &header, sizeof(header)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
        CloseHandle(done);
    }
    for (int output = 0; output < 2; ++output) {
        const auto path = folder / (output == 0 ? "out.wav" : "out-2.wav");
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
        const auto wave = ParseWave(file.data(), file.size());
        ASSERT_TRUE(wave) << path;
        EXPECT_EQ(wave->format, (PcmFormat{1, 8000, 16}));
        std::vector<uint8_t> expected = Pattern(output, 320);
        // 40 ms are 640 bytes: the block of 320, then 320 zero bytes, which are silence in 16-bit
        // samples.
        expected.resize(640, 0);
        EXPECT_EQ(std::vector<uint8_t>(wave->samples, wave->samples + wave->bytes), expected) << path;
        EXPECT_EQ(file.size(), kWaveHeaderBytes + 640);
    }
    std::filesystem::remove_all(folder);
}

TEST(AudioBackendChoice, NamesTheBackends) {
    struct Case {
        const char* name;
        UINT outputs;  // 99: no backend
    };
    // "none" gives a backend without outputs, which is not the same as no backend. "file:" is
    // refused for want of a path.
    const Case cases[] = {{"null", 1},   {"none", 0},   {"file:/tmp/x.wav", 1},
                          {"file:", 99}, {"pulse", 99}, {"", 99}};
    for (const Case& c : cases) {
        const auto backend = MakeAudioBackend(c.name);
        if (c.outputs == 99) {
            EXPECT_FALSE(backend) << c.name;
        } else {
            // Asserted, because the next line dereferences the backend.
            ASSERT_TRUE(backend) << c.name;
            EXPECT_EQ(backend->OutputDevices(), c.outputs) << c.name;
        }
    }
}

}  // namespace
}  // namespace px::media::test
