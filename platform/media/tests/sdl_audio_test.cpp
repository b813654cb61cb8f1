// The SDL backend end to end, on SDL's disk driver: what is played lands in a file, and what
// is recorded comes from one. Runs on real time (about half a second).
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

#include "audio_test_support.h"

namespace px::media::test {
namespace {

constexpr DWORD kBlock = 320;

// Counts the headers a device returns, whichever direction.
struct Returned {
    static void Callback(uint32_t, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
        auto* self = reinterpret_cast<Returned*>(instance);
        if (message != WOM_DONE && message != WIM_DATA) return;
        std::lock_guard lock(self->mutex);
        ++self->count;
        self->changed.notify_all();
    }
    bool WaitFor(int wanted) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return count >= wanted; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
};

std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder_);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (folder_ / "out.raw").c_str(), 1);
        setenv("SDL_DISKAUDIOFILEIN", (folder_ / "in.raw").c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    const std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("px_media_sdl_" + std::to_string(getpid()));
};

TEST_F(SdlAudioTest, PlaysAndRecordsThroughSdl) {
    // A second of sound that never repeats itself, so a run of it is found in one place.
    std::vector<uint8_t> recorded(16000);
    uint32_t state = 12345;
    for (uint8_t& byte : recorded) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(state >> 16);
    }
    std::ofstream(folder_ / "in.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(recorded.data()), static_cast<std::streamsize>(recorded.size()));

    auto sdl = MakeAudioBackend("sdl");
    ASSERT_TRUE(sdl);
    ScopedAudioBackend installed(*sdl);
    ASSERT_GE(waveOutGetNumDevs(), 1u);
    const WAVEFORMATEX format = TalkFormat();

    Returned played;
    HWAVEOUT out = 0;
    ASSERT_EQ(waveOutOpen(&out, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&Returned::Callback),
                          reinterpret_cast<DWORD_PTR>(&played), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    // One header, so that the device cannot run dry in the middle (the test would then hear
    // silence inside the sound), then silence: a header is done when SDL has taken its bytes
    // and the driver writes them out after that, so the silence carries the sound to the file.
    std::vector<uint8_t> written;
    for (int block = 0; block < 8; ++block) {
        const auto data = Pattern(block, kBlock);
        written.insert(written.end(), data.begin(), data.end());
    }
    std::vector<uint8_t> silence(4 * kBlock, 0);
    WAVEHDR headers[2];
    headers[0].lpData = reinterpret_cast<LPSTR>(written.data());
    headers[0].dwBufferLength = static_cast<DWORD>(written.size());
    headers[1].lpData = reinterpret_cast<LPSTR>(silence.data());
    headers[1].dwBufferLength = static_cast<DWORD>(silence.size());
    for (WAVEHDR& header : headers) {
        ASSERT_EQ(waveOutPrepareHeader(out, &header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(out, &header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    ASSERT_TRUE(played.WaitFor(2));
    ASSERT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
    const auto file = FileBytes(folder_ / "out.raw");
    EXPECT_NE(std::search(file.begin(), file.end(), written.begin(), written.end()), file.end());

    Returned taken;
    HWAVEIN in = 0;
    ASSERT_EQ(waveInOpen(&in, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&Returned::Callback),
                         reinterpret_cast<DWORD_PTR>(&taken), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    uint8_t buffers[4][kBlock];
    WAVEHDR inHeaders[4];
    for (int i = 0; i < 4; ++i) {
        inHeaders[i].lpData = reinterpret_cast<LPSTR>(buffers[i]);
        inHeaders[i].dwBufferLength = kBlock;
        ASSERT_EQ(waveInPrepareHeader(in, &inHeaders[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveInAddBuffer(in, &inHeaders[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    ASSERT_EQ(waveInStart(in), MMSYSERR_NOERROR);
    ASSERT_TRUE(taken.WaitFor(4));
    ASSERT_EQ(waveInReset(in), MMSYSERR_NOERROR);
    ASSERT_EQ(waveInClose(in), MMSYSERR_NOERROR);
    // Recording began some time after the device opened: what was taken is a run of the file.
    std::vector<uint8_t> got;
    for (const WAVEHDR& header : inHeaders) {
        EXPECT_EQ(header.dwBytesRecorded, kBlock);
        got.insert(got.end(), header.lpData, header.lpData + kBlock);
    }
    EXPECT_NE(std::search(recorded.begin(), recorded.end(), got.begin(), got.end()), recorded.end());
}

}  // namespace
}  // namespace px::media::test
