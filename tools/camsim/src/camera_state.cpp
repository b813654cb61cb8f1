/*
 * Fills a new camera's settings from the table's initial values and derives its local time from
 * clock, offset and zone.
 */
#include "camsim/camera_state.h"

#include "camsim/settings.h"

namespace camsim {

CameraState FactoryState(const CameraConfig& config) {
    CameraState state;
    state.accounts.push_back({config.user, config.password});
    for (const auto& group : BuildSettingsTable(config)) {
        for (const auto& field : group.fields) {
            if (!field.id.empty()) state.settings[SettingKey(group.name, field.id)] = field.initial;
        }
    }
    return state;
}

int64_t CameraLocalSeconds(const CameraState& state, int64_t clockMs) {
    // "tz_offset_min" counts minutes west of UTC.
    const int zone = IntSetting(state, "time", "tz_offset_min");
    // A zone of -60 adds 3600 seconds, one hour east of UTC.
    return clockMs / 1000 + state.utc_offset_s - int64_t{zone} * 60;
}

}  // namespace camsim
