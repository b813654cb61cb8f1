// What one simulated camera is (its configuration) and what it remembers (its state).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "camsim/media_types.h"
#include "camsim/wifi_networks.h"

namespace camsim {

struct CameraConfig {
    std::string did = "CAMS-000001-SIMUL";
    std::string user = "admin";
    std::string password = "admin";
    VideoCodec codec = VideoCodec::kH264;  // of both streams until configured otherwise
    int main_width = 1280, main_height = 720;
    int sub_width = 640, sub_height = 360;
    int fps = 25;
    AudioCodec audio = AudioCodec::kAlaw;
    std::string sd_folder;       // empty: no memory card
    std::string sd_name_prefix;  // before every recording's name as the card lists and serves it
    int sd_capacity_mb = 30436;
    int sd_status = 1;  // "status" of a present card until it is formatted through the camera (1: normal)
    std::vector<WifiNetwork> wifi_networks = DefaultWifiNetworks();
    bool log_commands = false;  // each command received, one line on standard output
    std::string upload_folder;  // each upload received whole is also written there as a file
};

struct Account {
    std::string user;
    std::string password;
};

using SettingValue = std::variant<int, std::string>;

struct PtzEvent {
    int command = 0;
    int speed = -1;   // -1: not sent
    int preset = -1;  // -1: not sent
};

struct Upload {
    uint64_t declared_size = 0;
    std::vector<uint8_t> bytes;  // received so far
    // The session that asked for it last and alone may add to it (its id); 0 once that one ended.
    uint64_t session = 0;
};

struct CameraState {
    std::vector<Account> accounts;                 // the first one is the super user
    std::map<std::string, SettingValue> settings;  // "group.key", see settings.h
    bool sd_formatted = false;                     // hides the card's recordings
    int64_t utc_offset_s = 0;                      // camera UTC = clock seconds + offset
    std::set<int> ptz_presets;
    std::vector<PtzEvent> ptz_log;
    std::map<std::string, Upload> uploads;            // by file name
    std::vector<std::vector<uint8_t>> talk_payloads;  // data of each talk frame received
    int stream_starts = 0;
};

// State of a camera as it leaves the factory (or a reset): the configured account and the
// default of every setting.
CameraState FactoryState(const CameraConfig& config);

// Camera-local calendar seconds now.
int64_t CameraLocalSeconds(const CameraState& state, int64_t clockMs);

}  // namespace camsim
