// Damaged record files for the tests of everything that reads them (the player, clip export,
// pallox-cli): one sample of four groups of pictures of 2.5 s each, with G.711 sound after every
// picture, written by the library's writer and then damaged in one of the ways of DamageCases(),
// together with what reading must still give: every frame before the damage and every frame of
// each group of pictures that starts with an intact key frame after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame_walk.h"
#include "sample_record.h"

namespace pallox::samples {

struct DamageCase {
    enum class Fill { kNone, kWord, kOnes, kZeros, kRandom };
    enum class Tail { kKept, kCut, kCountWrong, kBeginOverwritten };

    const char* name;
    Container container = Container::kRecord;
    Tail tail = Tail::kKept;
    Fill fill = Fill::kNone;      // kWord: four bytes that are no frame word
    int picture = 0;              // the damage starts on the header of this picture,
    bool onSound = false;         // or on that of the sound after it,
    bool acrossKeyFrame = false;  // and runs on into the second picture after the next key frame
};

std::vector<DamageCase> DamageCases();

struct DamagedFile {
    SampleRecord sample;
    std::vector<std::vector<uint8_t>> pictures;  // every picture of the sample
    std::vector<std::vector<uint8_t>> sounds;    // every sound frame, the device's prefix first
    std::vector<int> keptPictures;               // what reading must give, in order
    std::vector<int> keptSounds;
    bool indexFromTail = false;
    uint32_t baseTimestamp = 0;        // position 0 of the play time line
    int64_t framesEnd = 0;             // after the last frame
    std::vector<record::Gap> skipped;  // what reading the frames from the first one passes over
};

DamagedFile WriteDamaged(const std::string& path, const DamageCase& damage);

}  // namespace pallox::samples
