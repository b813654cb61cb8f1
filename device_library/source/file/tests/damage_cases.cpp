/*
 * Writes an intact sample file, damages its bytes in place and works out which frames a reader
 * must still deliver. The expectation comes from the layout of the intact sample and the damaged
 * byte range, not from a reader, so it can serve to check one. A table row selects a change to the
 * index tail, a fill over a range of frames, or both. The two are applied to one copy in memory,
 * which then replaces the file on disk.
 */
#include "damage_cases.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "little_endian.h"

namespace pallox::samples {

std::vector<DamageCase> DamageCases() {
    using Fill = DamageCase::Fill;
    using Tail = DamageCase::Tail;
    // Fields left out keep their defaults, so a row that ends at the tail overwrites no frame.
    // With a key frame every 25 pictures, picture 25 starts the second group, while 22 and 30 lie
    // inside groups.
    return {
        {"four bytes on a key frame's header", Container::kRecord, Tail::kKept, Fill::kWord, 25},
        {"four bytes on a P frame's header", Container::kRecord, Tail::kKept, Fill::kWord, 30},
        {"four bytes on a sound frame's header", Container::kRecord, Tail::kKept, Fill::kWord, 30, true},
        {"0xFF across a key frame", Container::kRecord, Tail::kKept, Fill::kOnes, 22, false, true},
        {"zeros across a key frame", Container::kRecord, Tail::kKept, Fill::kZeros, 22, false, true},
        {"random bytes across a key frame", Container::kRecord, Tail::kKept, Fill::kRandom, 22, false, true},
        {"four bytes on the first key frame's header", Container::kRecord, Tail::kKept, Fill::kWord, 0},
        {"the tail cut off", Container::kRecord, Tail::kCut},
        {"the tail's count wrong", Container::kRecord, Tail::kCountWrong},
        {"BEGININDEX overwritten", Container::kRecord, Tail::kBeginOverwritten},
        {"no tail, a key frame's header damaged", Container::kRecord, Tail::kCut, Fill::kWord, 25},
        {"no tail, the first key frame's header damaged", Container::kRecord, Tail::kCut, Fill::kWord, 0},
        {"no tail, random bytes across a key frame", Container::kRecord, Tail::kCut, Fill::kRandom, 22, false,
         true},
        {"legacy file, a key frame's 8-byte header damaged", Container::kLegacy, Tail::kKept, Fill::kWord,
         25},
        {"legacy file, the first key frame's header damaged", Container::kLegacy, Tail::kKept, Fill::kWord,
         0},
    };
}

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Overwrites the half-open range [from, to); a range past the end of the file throws from at().
// The fixed seed gives the same random bytes on each run.
void Fill(std::vector<uint8_t>& bytes, int64_t from, int64_t to, DamageCase::Fill fill) {
    std::mt19937 random(26);
    for (int64_t at = from; at < to; ++at) {
        uint8_t& byte = bytes.at(size_t(at));
        switch (fill) {
            case DamageCase::Fill::kNone: return;
            case DamageCase::Fill::kWord: {
                // 0xDEADBEEF: bit 1 set, so no writer made it.
                static constexpr uint8_t kWord[] = {0xEF, 0xBE, 0xAD, 0xDE};
                byte = kWord[(at - from) % 4];
                break;
            }
            case DamageCase::Fill::kOnes: byte = 0xFF; break;
            case DamageCase::Fill::kZeros: byte = 0; break;
            case DamageCase::Fill::kRandom: byte = uint8_t(random()); break;
        }
    }
}

}  // namespace

DamagedFile WriteDamaged(const std::string& path, const DamageCase& damage) {
    DamagedFile file;
    SampleRecord& sample = file.sample;
    sample.container = damage.container;
    sample.frames = 100;
    sample.keyInterval = 25;
    sample.sound = true;
    // Every case has the same pictures: they are encoded once.
    static const std::vector<std::vector<uint8_t>> pictures = SamplePictures(sample);
    file.pictures = pictures;
    file.sounds = SampleSounds(sample);
    WriteSampleRecord(path, sample, file.pictures);
    const std::vector<SampleFrame> layout = SampleLayout(sample, file.pictures);
    file.framesEnd = layout.back().end;

    std::vector<uint8_t> bytes = ReadFile(path);
    switch (damage.tail) {
        case DamageCase::Tail::kKept: break;
        // The index tail starts where the last frame ends, so cutting here leaves the frames
        // whole.
        case DamageCase::Tail::kCut: bytes.resize(size_t(file.framesEnd)); break;
        case DamageCase::Tail::kCountWrong: {
            // The count is the four bytes just in front of the end mark.
            uint8_t* count = &bytes[bytes.size() - record::kIndexEndSize - 4];
            px::PutLe32(count, px::GetLe32(count) + 1);
            break;
        }
        case DamageCase::Tail::kBeginOverwritten:
            std::memset(&bytes[size_t(file.framesEnd)], 'X', record::kIndexBeginSize);
            break;
    }
    // An empty range at the end of the frames stands for no frame damage: the rules below then
    // keep each frame and record no gap.
    int64_t from = file.framesEnd, to = file.framesEnd;
    if (damage.fill != DamageCase::Fill::kNone) {
        // A picture and the sound after it share a number, so the sound flag decides which of the
        // two headers is hit.
        auto first = std::find_if(layout.begin(), layout.end(), [&](const SampleFrame& f) {
            return f.number == damage.picture && f.sound == damage.onSound;
        });
        from = first->offset;
        to = from + 4;
        if (damage.acrossKeyFrame) {
            auto key = std::find_if(first + 1, layout.end(), [](const SampleFrame& f) { return f.key; });
            auto into = std::find_if(key, layout.end(), [&](const SampleFrame& f) {
                return !f.sound && f.number == key->number + 2;
            });
            // Stops halfway through a picture, so the damage ends inside frame data and not on a
            // header. From picture 22 the next key frame is 25 and the range ends in the middle of
            // 27, which leaves 50 as the first whole key frame.
            to = (into->offset + into->end) / 2;
        }
        Fill(bytes, from, to, damage.fill);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    // Reading goes on at the first key frame that the damage left whole.
    auto resume = std::find_if(layout.begin(), layout.end(),
                               [&](const SampleFrame& f) { return f.key && f.offset >= to; });
    const int64_t resumeAt = resume == layout.end() ? file.framesEnd : resume->offset;
    for (const SampleFrame& f : layout) {
        // Lost is what ends after the damage starts and begins before the resume point. With the
        // header of picture 25 hit, pictures 25 to 49 and their sounds go; the sound of 24 ends
        // exactly at the damage and stays.
        if (f.end > from && f.offset < resumeAt) continue;
        (f.sound ? file.keptSounds : file.keptPictures).push_back(f.number);
    }
    if (from < resumeAt) file.skipped.push_back({from, resumeAt});
    file.indexFromTail = damage.container == Container::kRecord && damage.tail == DamageCase::Tail::kKept;
    // An intact tail still lists picture 0, so the time line starts there even when that picture
    // is damaged. Without it the first key frame found counts: with picture 0 hit and the tail
    // cut, that is picture 25, 2.5 s later.
    const int firstKey = file.indexFromTail ? 0 : file.keptPictures.front();
    file.baseTimestamp = std::find_if(layout.begin(), layout.end(), [&](const SampleFrame& f) {
                             return !f.sound && f.number == firstKey;
                         })->timestamp;
    return file;
}

}  // namespace pallox::samples
