// The camera's memory card: a folder whose files are the camera's recordings, named
// "YYYYMMDD_HHMMSS_<length in seconds>_<kind>_n.avi" after their start (camera-local time).
// Other files in the folder are not recordings and stay invisible to the protocol. A card may put
// a prefix before every name it lists and serves (a camera with hostile names, for tests).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "camsim/civil_time.h"

namespace camsim {

struct SdRecording {
    std::string name;
    int64_t start = 0;  // civil seconds
    int length_s = 0;
    int kind = 0;  // 0 continuous, 1 alarm
    uint64_t bytes = 0;
    int64_t end() const { return start + length_s; }
};

std::optional<SdRecording> ParseRecordingName(std::string_view name);
std::string RecordingName(const CivilTime& start, int lengthS, int kind);

class SdCard {
public:
    explicit SdCard(std::string folder, std::string namePrefix = {})
        : folder_(std::move(folder)), namePrefix_(std::move(namePrefix)) {}

    bool Present() const { return !folder_.empty(); }
    const std::string& Folder() const { return folder_; }
    // Recordings sorted by start time, named with the prefix; empty without a card or when the
    // folder is unreadable.
    std::vector<SdRecording> List() const;
    // The file of a recording name as listed (with the prefix), or "" for anything that is not one.
    std::string PathOf(std::string_view name) const;

private:
    std::string folder_;
    std::string namePrefix_;
};

}  // namespace camsim
