// Record files for the playback tests, written with the device library's writer.
#pragma once

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "sample_record.h"

namespace playback::test {

// Sets a file's last write to 2024-03-01 at hour:minute:second (local time; seconds past 59
// carry on).
inline void SetLastWrite(const std::filesystem::path& file, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 1;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    const auto end = std::chrono::system_clock::from_time_t(std::mktime(&local));
    std::filesystem::last_write_time(file, std::chrono::file_clock::from_sys(end));
}

// A record file begun on 2024-03-01 at hour:minute:second (local time), `seconds` long (10
// pictures a second), whose last write is its end.
inline void WriteRecording(const std::filesystem::path& file, int hour, int minute, int second, int seconds) {
    pallox::samples::SampleRecord sample;
    sample.frames = seconds * 10;
    std::filesystem::create_directories(file.parent_path());
    pallox::samples::WriteSampleRecord(file.string(), sample, pallox::samples::SamplePictures(sample));
    SetLastWrite(file, hour, minute, second + seconds);
}

// A file named and dated as a recording of `seconds` from hour:minute:second that holds no
// record: the search finds it, playing it opens nothing.
inline void WriteUnplayable(const std::filesystem::path& file, int hour, int minute, int second,
                            int seconds) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "not a record file";
    SetLastWrite(file, hour, minute, second + seconds);
}

}  // namespace playback::test
