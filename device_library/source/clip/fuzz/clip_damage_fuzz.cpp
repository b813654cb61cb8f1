// A whole record file, written by the library's writer, damaged at one place with the input's
// bytes (a u32 offset, taken modulo the file's length, then the bytes that overwrite the file
// there), through a raw H.264 export: the job must end, and the export must end with every
// group of pictures that lies wholly after the damage.
#include "clip_job.h"
#include "record_writer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

namespace record = pallox::record;

const std::filesystem::path& Folder() { return clip_fuzz::Folder("clip_damage_fuzz"); }

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Six groups of six pictures (stand-in access units behind a start code), each picture followed
// by a G.711 sound frame, with the index tail.
struct Sample {
    std::vector<uint8_t> bytes;
    std::vector<int64_t> groups;                 // where each group's key frame header is
    std::vector<std::vector<uint8_t>> pictures;  // each group's pictures, one after another
};

const Sample& TheSample() {
    static const Sample sample = [] {
        Sample s;
        const std::filesystem::path path = Folder() / "sample.h265";
        px::VirtualClock clock;
        record::RecordWriter writer(clock);
        if (!writer.Open(path.string())) std::abort();
        writer.WriteHeader({record::kVideoH264, record::kAudioAlaw, 64, 48, 0, 25});
        std::mt19937 random(26);
        for (uint32_t k = 0; k < 36; ++k) {
            const bool key = k % 6 == 0;
            if (key) {
                s.groups.push_back(writer.Position());
                s.pictures.emplace_back();
            }
            std::vector<uint8_t> picture = {0, 0, 0, 1, uint8_t(key ? 0x65 : 0x41)};
            picture.resize(key ? 600 : 40 + random() % 200);
            for (size_t i = 5; i < picture.size(); ++i) picture[i] = uint8_t(random());
            record::FrameHeader video{uint32_t(picture.size()),
                                      false,
                                      key ? record::kFrameTypeKey : record::kFrameTypeOther,
                                      64,
                                      48,
                                      1000 + k * 40};
            writer.WriteFrame(video, picture.data());
            s.pictures.back().insert(s.pictures.back().end(), picture.begin(), picture.end());
            std::vector<uint8_t> sound(164, uint8_t(0xD5 + k));
            writer.WriteFrame({uint32_t(sound.size()), true, record::kAudioAlaw, 0, 0, 1000 + k * 40},
                              sound.data());
        }
        if (writer.Close() != record::RecordWriter::CloseResult::kClosed) std::abort();
        s.bytes = ReadAll(path);
        return s;
    }();
    return sample;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const Sample& sample = TheSample();
    std::vector<uint8_t> damaged = sample.bytes;
    const size_t from =
        (size_t(data[0]) | size_t(data[1]) << 8 | size_t(data[2]) << 16 | size_t(data[3]) << 24) %
        damaged.size();
    const size_t to = std::min(damaged.size(), from + size - 4);
    std::copy(data + 4, data + 4 + (to - from), damaged.begin() + std::ptrdiff_t(from));

    const std::string source = (Folder() / "source.h265").string();
    const std::string target = (Folder() / "target.h264").string();
    if (FILE* f = std::fopen(source.c_str(), "wb")) {
        std::fwrite(damaged.data(), 1, damaged.size(), f);
        std::fclose(f);
    }
    std::filesystem::remove(target);
    const int status = clip_fuzz::RunClipJob(source, target, 2);
    // Damage to the file's own header changes what the file is; damage to the frames or the
    // index costs at most the groups of pictures it touches.
    if (from < size_t(record::kFileHeaderSize)) return 0;
    if (status != 1) {
        std::fprintf(stderr, "damage at %zu..%zu: the export ended with status %d\n", from, to, status);
        std::abort();
    }
    std::vector<uint8_t> after;
    for (size_t g = 0; g < sample.groups.size(); ++g)
        if (sample.groups[g] >= int64_t(to))
            after.insert(after.end(), sample.pictures[g].begin(), sample.pictures[g].end());
    const std::vector<uint8_t> exported = ReadAll(target);
    if (exported.size() < after.size() ||
        !std::equal(after.begin(), after.end(), exported.end() - std::ptrdiff_t(after.size()))) {
        std::fprintf(stderr, "damage at %zu..%zu: a group of pictures after it is not exported\n", from, to);
        std::abort();
    }
    return 0;
}
