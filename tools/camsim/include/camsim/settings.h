// The camera's configuration as one table: each group is read by one command and written by
// another, each field a key on the wire with its default and the values it accepts. Values
// live in CameraState::settings under "<group>.<field id>".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "camsim/camera_state.h"

namespace camsim {

struct SettingField {
    std::string_view id;               // key in the get reply; "" for write-only fields
    std::string_view set_key;          // key in the set request; "" for read-only fields
    SettingValue initial;              // int or text
    int min = 0, max = 0;              // accepted numbers
    std::vector<std::string> choices;  // accepted texts; empty: any text up to max_length bytes
    int max_length = 127;
    std::string_view list_key;  // the choices are reported as "<list_key>_sum", "<list_key>[i]"
    bool hidden = false;        // stored, never reported (passwords)
};

struct SettingsGroup {
    std::string_view name;
    int get_cmd = 0;
    std::string_view get_pro;
    int set_cmd = 0;  // 0: read-only group
    std::string_view set_pro;
    std::vector<SettingField> fields;
};

// The table of a camera: defaults and choices follow its configuration.
std::vector<SettingsGroup> BuildSettingsTable(const CameraConfig& config);

std::string SettingKey(std::string_view group, std::string_view field);
int IntSetting(const CameraState& state, std::string_view group, std::string_view field);
std::string TextSetting(const CameraState& state, std::string_view group, std::string_view field);

}  // namespace camsim
