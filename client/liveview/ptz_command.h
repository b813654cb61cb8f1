// The "ptz_control" device command (cmd 137) of the PTZ panel: which code each button sends,
// the moves of an NVR channel, and the command's text.
#pragma once

#include <optional>
#include <string>

#include "wintypes.h"

namespace liveview {

// "ptz_cmd" codes: 160..171 the moves while a button is held, then presets and stop.
inline constexpr int kPtzFirstMove = 160;
inline constexpr int kPtzLastMove = 171;
inline constexpr int kPtzStorePreset = 172;
inline constexpr int kPtzClearPreset = 173;
inline constexpr int kPtzGotoPreset = 174;
inline constexpr int kPtzStop = 175;

// The code a press of the panel's button sends; -1 for the buttons that send none on a press
// (centre, iris) and for other controls.
int PtzCodeOfButton(int controlId);

// A channel of an NVR moves with the code and step its parent's PtzMove takes.
struct NvrMove {
    int code = 0;
    int step = 0;
};
std::optional<NvrMove> NvrMoveOfButton(int controlId);

// The command's unformatted JSON: "pro", "cmd", "user" and "pwd" (each empty when it does not fit
// its 32- or 64-byte field in the system code page), "ptz_cmd", then "speed" for the moves, stop
// and go-to-preset, and "preset_num" for the three preset codes.
std::string BuildPtzCommand(LPCWSTR user, LPCWSTR password, int code, int speed, unsigned presetNumber);

// A whole decimal number typed into an edit (an optional minus, then digits only); nothing for
// an empty text, a lone sign or a number beyond 64 bits.
std::optional<long long> ParseDecimalText(LPCWSTR text);

// What a reply says: the exchange failed, the reply is no JSON, or its "result" (0 done).
enum class PtzReply { kDone, kRefused, kNotJson, kFailed };
PtzReply ReadPtzReply(bool exchanged, const char* reply, size_t length, int* result);

}  // namespace liveview
