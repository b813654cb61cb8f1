/*
 * Checks ParseWave against WAV images built in memory and then altered. One test covers images
 * that must parse, among them one whose header comes from WaveHeader; the other runs a table of
 * damaged copies, which must be refused or cut to the whole samples that are left.
 */
#include <gtest/gtest.h>

#include "audio_test_support.h"
#include "wave_file.h"

namespace px::media::test {
namespace {

TEST(WaveFile, ReadsPcmImagesAndSkipsOtherChunks) {
    const auto samples = Pattern(1, 8);
    auto image = WaveImage(WaveFormat(2, 44100, 16), samples);
    // A LIST chunk of odd length (padded) before the data.
    const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // Offset 36 is where the data chunk starts: 12 bytes of RIFF header, 8 of fmt chunk header and
    // 16 of fmt body.
    image.insert(image.begin() + 36, list.begin(), list.end());
    // The RIFF size leaves out the first 8 bytes of the file: 44 + 8 + 12 = 64 bytes of image give
    // 56, which fits in the low byte.
    image[4] = static_cast<uint8_t>(image.size() - 8);
    const auto wave = ParseWave(image.data(), image.size());
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->format, (PcmFormat{2, 44100, 16}));
    EXPECT_EQ(std::vector<uint8_t>(wave->samples, wave->samples + wave->bytes), samples);

    // The header written for the file sink reads back as itself.
    const auto header = WaveHeader(PcmFormat{1, 8000, 8}, 4);
    std::vector<uint8_t> file(header.begin(), header.end());
    file.insert(file.end(), {1, 2, 3, 4});
    const auto written = ParseWave(file.data(), file.size());
    ASSERT_TRUE(written);
    EXPECT_EQ(written->format, (PcmFormat{1, 8000, 8}));
    EXPECT_EQ(written->bytes, 4u);
}

TEST(WaveFile, RefusesOrCutsWhatIsDamaged) {
    const auto samples = Pattern(2, 16);
    const auto good = WaveImage(TalkFormat(), samples);
    struct Case {
        const char* name;
        size_t at;  // byte to change, or the size to cut to when value < 0
        int value;
        size_t expectedBytes;  // 0: refused
    };
    // The good image has 60 bytes, 44 of headers and 16 of samples. A RIFF size of 40 ends the
    // file at byte 48 and leaves 4 bytes of sound; a cut to 57 leaves 13, of which 12 make whole
    // 2-byte samples.
    const Case cases[] = {
        {"RIFF id", 0, 'X', 0},
        {"WAVE id", 8, 'X', 0},
        {"format tag", 20, 3, 0},
        {"no fmt before data", 12, 'x', 0},
        {"block alignment", 32, 4, 0},
        {"byte rate", 28, 0x11, 0},
        {"fmt chunk too short", 16, 14, 0},
        {"data claims more than there is", 40, 0xFF, 16},
        {"RIFF claims less than the data", 4, 40, 4},
        {"cut inside the data, mid-sample", good.size() - 3, -1, 12},
        {"cut inside the data header", 40, -1, 0},
        {"only the RIFF header", 12, -1, 0},
        {"empty", 0, -1, 0},
    };
    for (const Case& c : cases) {
        auto image = good;
        if (c.value < 0)
            image.resize(c.at);
        else
            image[c.at] = static_cast<uint8_t>(c.value);
        const auto wave = ParseWave(image.data(), image.size());
        if (c.expectedBytes == 0) {
            EXPECT_FALSE(wave) << c.name;
        } else {
            ASSERT_TRUE(wave) << c.name;
            EXPECT_EQ(wave->bytes, c.expectedBytes) << c.name;
            EXPECT_TRUE(std::equal(wave->samples, wave->samples + wave->bytes, samples.begin())) << c.name;
        }
    }
}

}  // namespace
}  // namespace px::media::test
