/*
 * Builds the table of settings a simulated camera exposes and reads current values back from a
 * camera's state. Small factory functions make one field each; BuildSettingsTable seeds them from
 * the CameraConfig and collects them into groups, each with its number and name for reading and
 * for writing. IntSetting and TextSetting work on CameraState alone and do not consult the table,
 * so a key that is absent there gives a fallback value, not the field's initial one.
 */
#include "camsim/settings.h"

#include <algorithm>

namespace camsim {
namespace {

// The current size comes first and is not repeated: 1280x720 with the usual 1920x1080, 1280x720,
// 640x360 gives 1280x720, 1920x1080, 640x360. A size outside the usual list, such as 800x600, is
// kept as an extra choice.
std::vector<std::string> SizeChoices(int width, int height, std::vector<std::string> usual) {
    std::vector<std::string> choices{SizeText(width, height)};
    for (auto& size : usual) {
        if (std::find(choices.begin(), choices.end(), size) == choices.end()) choices.push_back(size);
    }
    return choices;
}

// Reading and writing share one name here; a caller whose names differ overwrites set_key
// afterwards. The initial value is not checked against min and max.
SettingField Number(std::string_view id, int initial, int min, int max) {
    SettingField field;
    field.id = field.set_key = id;
    field.initial = initial;
    field.min = min;
    field.max = max;
    return field;
}

SettingField Text(std::string_view id, std::string initial, std::vector<std::string> choices = {}) {
    SettingField field;
    field.id = field.set_key = id;
    field.initial = std::move(initial);
    field.choices = std::move(choices);
    return field;
}

// Leaves set_key at its default, which is the difference from Text().
SettingField ReadOnlyText(std::string_view id, std::string value) {
    SettingField field;
    field.id = id;
    field.initial = std::move(value);
    return field;
}

// The start minute is fixed at 0, so (0, 23, 59) describes 00:00 to 23:59.
std::vector<SettingField> TimeWindow(int startHour, int stopHour, int stopMin) {
    return {Number("start_hour", startHour, 0, 23), Number("start_min", 0, 0, 59),
            Number("stop_hour", stopHour, 0, 23), Number("stop_min", stopMin, 0, 59)};
}

// The fold over the comma operator appends the lists in argument order, so fields keep the order
// written at the call. Taking the first list by value lets it grow in place and be returned
// without a copy.
template <typename... Parts>
std::vector<SettingField> Join(std::vector<SettingField> first, Parts&&... rest) {
    (first.insert(first.end(), rest.begin(), rest.end()), ...);
    return first;
}

}  // namespace

std::vector<SettingsGroup> BuildSettingsTable(const CameraConfig& config) {
    // The config holds one codec, so main_code and sub_code both start from this text.
    const std::string codec(CameraCodecText(config.codec));
    const std::vector<std::string> codecs{"H264", "H265"};
    SettingField mainSize =
        Text("main_current_resolution", SizeText(config.main_width, config.main_height),
             SizeChoices(config.main_width, config.main_height, {"1920x1080", "1280x720", "640x360"}));
    // Text() gave id and set_key the same name. Only set_key changes here, so the id keeps
    // main_current_resolution while writes use main_resolution.
    mainSize.set_key = "main_resolution";
    mainSize.list_key = "main_resolution";
    SettingField subSize = Text("sub_current_resolution", SizeText(config.sub_width, config.sub_height),
                                SizeChoices(config.sub_width, config.sub_height, {"640x360", "320x180"}));
    subSize.set_key = "sub_resolution";
    subSize.list_key = "sub_resolution";
    SettingField wifiSsid = Text("ssid", "");
    wifiSsid.max_length = 32;
    SettingField wifiPassword = Text("passwd", "");
    wifiPassword.hidden = true;
    wifiPassword.max_length = 63;
    // With the full int range as limits, no int value can fall outside them.
    SettingField utc = Number("", 0, INT32_MIN, INT32_MAX);
    utc.set_key = "utc_date_time";

    // The device row has 0 as its write number, in line with its fields, which all come from
    // ReadOnlyText().
    return {
        {"device",
         101,
         "get_parms",
         0,
         "",
         {ReadOnlyText("p2pid", config.did), ReadOnlyText("hardware", "CAMSIM-IPC"),
          ReadOnlyText("firmware", "1.0.0")}},
        {"alarm", 107, "get_alarm", 108, "set_alarm",
         Join({Number("enable", 0, 0, 1), Number("level", 2, 0, 4), Number("audio_out", 0, 0, 1),
               Number("record", 0, 0, 1), Number("msg_push", 0, 0, 1)},
              TimeWindow(0, 23, 59))},
        {"wifi", 112, "get_wifi", 114, "set_wifi", {wifiSsid, wifiPassword, Number("encryption", 1, 1, 10)}},
        {"record", 121, "get_record_parms", 122, "set_record_parms",
         Join({Number("enable", 4, 0, 4), Number("record_duration", 600, 1, 86400), Number("cover", 1, 0, 1),
               Number("chno", 0, 0, 255)},
              TimeWindow(0, 23, 59))},
        {"time", 125, "get_time_parms", 126, "set_time_parms", {Number("tz_offset_min", 0, -720, 720), utc}},
        {"media",
         127,
         "get_media_parms",
         128,
         "get_media_parms",
         {Number("audio_input_enbale", 1, 0, 1), Number("audio_output_enbale", 1, 0, 1),
          Text("main_code", codec, codecs), mainSize, Text("sub_code", codec, codecs), subSize}},
        {"video", 135, "get_video_mode", 136, "set_video_mode", {Number("video_mode", 0, 0, 2)}},
    };
}

// The group prefix keeps equal field names apart: alarm.enable and record.enable are separate
// entries.
std::string SettingKey(std::string_view group, std::string_view field) {
    return std::string(group) + "." + std::string(field);
}

// Returns -1 both for a missing key and for a value that is not an int; get_if yields null on a
// type mismatch where std::get would throw.
int IntSetting(const CameraState& state, std::string_view group, std::string_view field) {
    const auto it = state.settings.find(SettingKey(group, field));
    if (it == state.settings.end()) return -1;
    const int* value = std::get_if<int>(&it->second);
    return value != nullptr ? *value : -1;
}

// Returns a copy, so the result does not depend on later changes to the state. A missing key and a
// non-string value both give an empty string.
std::string TextSetting(const CameraState& state, std::string_view group, std::string_view field) {
    const auto it = state.settings.find(SettingKey(group, field));
    if (it == state.settings.end()) return {};
    const std::string* value = std::get_if<std::string>(&it->second);
    return value != nullptr ? *value : std::string();
}

}  // namespace camsim
