// The camera's answer to one JSON command, as a pure function of its state and the request:
// the reply text, and what the session has to start or stop (media, talk, transfers). The
// transport and the threads that move media live elsewhere (session.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "camsim/camera_state.h"
#include "camsim/sdcard.h"
#include "camsim/settings.h"

namespace camsim {

// "result" values of the camera's replies.
inline constexpr int kResultOk = 0;
inline constexpr int kResultRefused = 1;  // wrong user or password, or a refused stream
inline constexpr int kResultFailed = -1;  // malformed request, bad value, nothing to act on

inline constexpr int kMaxAccounts = 8;
inline constexpr uint64_t kMaxUploadBytes = 64u << 20;
// Replies must fit the clients' buffers (4096 bytes for the day list, 100 KiB for files).
inline constexpr int kMaxRecordDays = 120;
inline constexpr int kMaxRecordFiles = 2000;

// What one client session has negotiated so far.
struct SessionState {
    struct PendingUpload {
        std::string name;
        uint64_t size = 0;
        uint64_t offset = 0;
    };
    std::optional<PendingUpload> upload;
    uint64_t id = 0;  // unique among the camera's sessions
};

namespace effect {
struct StartLive {
    int stream_index = 0;
    VideoFormat video;
    AudioCodec audio = AudioCodec::kNone;  // none: no sound
};
struct StopLive {};
struct StartPlayback {
    std::vector<SdRecording> recordings;  // played one after the other
    int64_t offset_ms = 0;                // into the first one
    int64_t day_start = 0;                // civil seconds of the requested day's midnight
};
struct TogglePlayback {};
struct StopPlayback {};
struct StartTalk {};
struct StopTalk {};
struct ReceiveUpload {
    std::string name;
    uint64_t size = 0;
    uint64_t offset = 0;
};
struct SendDownload {
    std::string path;
    uint64_t offset = 0;
    uint64_t size = 0;  // bytes to send
};
}  // namespace effect

using Effect = std::variant<std::monostate, effect::StartLive, effect::StopLive, effect::StartPlayback,
                            effect::TogglePlayback, effect::StopPlayback, effect::StartTalk, effect::StopTalk,
                            effect::ReceiveUpload, effect::SendDownload>;

struct CommandContext {
    const CameraConfig& config;
    const std::vector<SettingsGroup>& table;
    CameraState& state;
    SessionState& session;
    const SdCard& sd;
    int64_t clock_ms = 0;
    // Faults in effect (faults.h).
    bool refuse_stream = false;
    bool alternate_codec = false;  // every second stream start uses the other codec
    bool alternate_size = false;   // every second stream start uses the other stream's size
};

struct Outcome {
    std::string reply;  // JSON text
    Effect effect;
};

Outcome HandleCommand(CommandContext& context, std::string_view request);

}  // namespace camsim
