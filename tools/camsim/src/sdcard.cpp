/*
 * Maps the files in a folder to the recordings of a camera's SD card. The file name carries start
 * time, length and kind: RecordingName builds it, ParseRecordingName checks it and takes it apart,
 * and both List and PathOf rely on that parser to decide what counts as a recording. Names given
 * out by List carry namePrefix_, which PathOf expects and removes again.
 */
#include "camsim/sdcard.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace camsim {
namespace {

bool Digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Checks neither digits nor overflow: the caller has to pass digits only, and few enough to fit an
// int.
int ToInt(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

std::optional<SdRecording> ParseRecordingName(std::string_view name) {
    constexpr std::string_view kSuffix = "_n.avi";
    if (name.size() < 16 + kSuffix.size() || !name.ends_with(kSuffix)) return std::nullopt;
    const std::string_view stem = name.substr(0, name.size() - kSuffix.size());
    // stem: 8 digits '_' 6 digits '_' length '_' kind
    if (stem.size() < 19 || stem[8] != '_' || stem[15] != '_') return std::nullopt;
    const std::string_view date = stem.substr(0, 8), time = stem.substr(9, 6);
    const std::string_view rest = stem.substr(16);
    // Splits the tail at its first underscore: "60_1" gives length 60 and kind 1. A further
    // underscore would land in kind and fail the digit check.
    const size_t split = rest.find('_');
    if (split == std::string_view::npos) return std::nullopt;
    const std::string_view length = rest.substr(0, split), kind = rest.substr(split + 1);
    if (!Digits(date) || !Digits(time) || !Digits(length) || !Digits(kind) || length.size() > 6 ||
        kind.size() > 3) {
        return std::nullopt;
    }
    char text[24];
    // The precisions cut the pieces out of views that have no terminating zero; the result is 19
    // characters long.
    std::snprintf(text, sizeof text, "%.4s-%.2s-%.2s %.2s:%.2s:%.2s", date.data(), date.data() + 4,
                  date.data() + 6, time.data(), time.data() + 2, time.data() + 4);
    const auto start = ParseDateTime(text);
    // Digits alone do not make a date, so ParseDateTime has the last word; a recording of zero
    // seconds is refused too.
    if (!start || ToInt(length) == 0) return std::nullopt;
    SdRecording recording;
    recording.name = std::string(name);
    recording.start = ToSeconds(*start);
    recording.length_s = ToInt(length);
    recording.kind = ToInt(kind);
    return recording;
}

std::string RecordingName(const CivilTime& start, int lengthS, int kind) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d_%02d%02d%02d_%d_%d_n.avi", start.year, start.month,
                  start.day, start.hour, start.minute, start.second, lengthS, kind);
    return text;
}

std::vector<SdRecording> SdCard::List() const {
    std::vector<SdRecording> recordings;
    if (!Present()) return recordings;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        std::error_code entryError;
        if (!entry.is_regular_file(entryError)) continue;
        auto recording = ParseRecordingName(entry.path().filename().string());
        if (!recording) continue;
        recording->bytes = entry.file_size(entryError);
        // A file whose size cannot be read, for instance because it was just deleted, is left out.
        if (entryError) continue;
        recording->name = namePrefix_ + recording->name;
        recordings.push_back(std::move(*recording));
    }
    // Directory order is unspecified, so equal start times are ordered by name to keep the list
    // repeatable.
    std::sort(recordings.begin(), recordings.end(), [](const auto& a, const auto& b) {
        return a.start != b.start ? a.start < b.start : a.name < b.name;
    });
    return recordings;
}

std::string SdCard::PathOf(std::string_view name) const {
    if (!Present() || !name.starts_with(namePrefix_)) return {};
    name.remove_prefix(namePrefix_.size());
    // A name that parses holds only digits and underscores before its suffix, so it cannot contain
    // a path separator and lead out of the folder.
    if (!ParseRecordingName(name)) return {};
    return (std::filesystem::path(folder_) / std::string(name)).string();
}

}  // namespace camsim
