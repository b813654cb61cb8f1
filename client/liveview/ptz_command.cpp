/*
 * Turns PTZ panel buttons into what goes to a device, and the device's answer into an outcome,
 * without keeping state between calls. A button's control id is looked up either as a command
 * code, which BuildPtzCommand writes into JSON, or as a code and step for a channel of an NVR.
 * ParseDecimalText reads typed numbers, and ReadPtzReply sorts out how an exchange ended.
 */
#include "ptz_command.h"

#include <cjson/cJSON.h>

#include <climits>

#include "core/device.h"
#include "core/json_packet.h"
#include "ostrel_resource.h"

namespace liveview {

// The codes returned here all lie in kPtzFirstMove..kPtzLastMove, which is why BuildPtzCommand
// gives each of them a speed.
int PtzCodeOfButton(int controlId) {
    switch (controlId) {
        case IDC_PTZ_UP: return 160;
        case IDC_PTZ_DOWN: return 161;
        case IDC_PTZ_LEFT: return 162;
        case IDC_PTZ_RIGHT: return 163;
        case IDC_PTZ_UP_LEFT: return 164;
        case IDC_PTZ_UP_RIGHT: return 165;
        case IDC_PTZ_DOWN_LEFT: return 166;
        case IDC_PTZ_DOWN_RIGHT: return 167;
        case IDC_PTZ_ZOOM_IN: return 168;
        case IDC_PTZ_ZOOM_OUT: return 169;
        case IDC_PTZ_FOCUS_NEAR: return 170;
        case IDC_PTZ_FOCUS_FAR: return 171;
        default: return -1;
    }
}

// Diagonals are sums of the bits: up-left is 1 + 4 = 5, down-right is 2 + 8 = 10. Zoom, focus and
// iris have one code per pair and tell the two ways apart by the sign of the step, so zooming out
// is 400 with -1.
std::optional<NvrMove> NvrMoveOfButton(int controlId) {
    // Directions are bit sets: 1 up, 2 down, 4 left, 8 right.
    switch (controlId) {
        case IDC_PTZ_UP: return NvrMove{1, 1};
        case IDC_PTZ_DOWN: return NvrMove{2, 1};
        case IDC_PTZ_LEFT: return NvrMove{4, 1};
        case IDC_PTZ_RIGHT: return NvrMove{8, 1};
        case IDC_PTZ_UP_LEFT: return NvrMove{5, 1};
        case IDC_PTZ_DOWN_LEFT: return NvrMove{6, 1};
        case IDC_PTZ_UP_RIGHT: return NvrMove{9, 1};
        case IDC_PTZ_DOWN_RIGHT: return NvrMove{10, 1};
        case IDC_PTZ_CENTRE: return NvrMove{16, 1};
        case IDC_PTZ_ZOOM_IN: return NvrMove{400, 1};
        case IDC_PTZ_ZOOM_OUT: return NvrMove{400, -1};
        case IDC_PTZ_FOCUS_FAR: return NvrMove{200, 1};
        case IDC_PTZ_FOCUS_NEAR: return NvrMove{200, -1};
        case IDC_PTZ_IRIS_OPEN: return NvrMove{100, 1};
        case IDC_PTZ_IRIS_CLOSE: return NvrMove{100, -1};
        default: return std::nullopt;
    }
}

std::string BuildPtzCommand(LPCWSTR user, LPCWSTR password, int code, int speed, unsigned presetNumber) {
    char userField[32];
    char passwordField[64];
    DeviceTextToAnsi(userField, user, kUserBytes);
    DeviceTextToAnsi(passwordField, password, kPasswordBytes);
    const bool withSpeed =
        (code >= kPtzFirstMove && code <= kPtzLastMove) || code == kPtzGotoPreset || code == kPtzStop;
    // This range and the one for the speed meet at go-to-preset: 174 carries both fields, 172 the
    // preset number alone and 175 the speed alone.
    const bool withPreset = code >= kPtzStorePreset && code <= kPtzGotoPreset;

    CJsonPacket packet;
    packet.root = cJSON_CreateObject();
    cJSON_AddStringToObject(packet.root, "pro", "ptz_control");
    packet.AddNumber("cmd", 137);
    cJSON_AddStringToObject(packet.root, "user", userField);
    cJSON_AddStringToObject(packet.root, "pwd", passwordField);
    packet.AddNumber("ptz_cmd", code);
    if (withSpeed) packet.AddNumber("speed", speed);
    // Unsigned on the wire as in the edit: a number above INT_MAX stays positive.
    if (withPreset) cJSON_AddNumberToObject(packet.root, "preset_num", static_cast<double>(presetNumber));
    packet.text = cJSON_PrintUnformatted(packet.root);
    return packet.text ? std::string(packet.text) : std::string();
}

std::optional<long long> ParseDecimalText(LPCWSTR text) {
    if (!text) return std::nullopt;
    const bool negative = *text == L'-';
    if (negative) ++text;
    if (!*text) return std::nullopt;
    unsigned long long value = 0;
    for (; *text; ++text) {
        if (*text < L'0' || *text > L'9') return std::nullopt;
        const unsigned digit = static_cast<unsigned>(*text - L'0');
        // Tested before multiplying, so value never passes LLONG_MAX: after 922337203685477580 a
        // digit 7 still fits, while an 8 is turned down. The same limit applies behind a minus,
        // which keeps the negation below from overflowing.
        if (value > (static_cast<unsigned long long>(LLONG_MAX) - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    const auto number = static_cast<long long>(value);
    return negative ? -number : number;
}

// The reply is not looked at when the exchange failed, and *result is written only once the reply
// has parsed, so the caller gives it a value beforehand.
PtzReply ReadPtzReply(bool exchanged, const char* reply, size_t length, int* result) {
    if (!exchanged) return PtzReply::kFailed;
    CJsonPacket answer;
    if (!answer.Parse(reply, length)) return PtzReply::kNotJson;
    *result = answer.GetInt("result");
    return *result == 0 ? PtzReply::kDone : PtzReply::kRefused;
}

}  // namespace liveview
