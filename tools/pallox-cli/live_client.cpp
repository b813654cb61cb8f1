/*
 * Turns command-line text into the start record of a live client and client states back into
 * printable words. Nothing is kept between calls: the record is returned by value, so a caller can
 * still set fields such as userData or viewOn before NET_ClientStart.
 */
#include "live_client.h"

#include <cstdio>
#include <cstring>

namespace cli {

ClientStartParams LiveClientParams(const char* deviceId, const char* user, const char* password,
                                   uint32_t streamIndex) {
    ClientStartParams params{};
    params.kind = 1;
    params.deviceType = 5;
    params.streamIndex = streamIndex;
    // snprintf cuts a longer string to the array and still ends it with a zero.
    std::snprintf(params.deviceId, sizeof params.deviceId, "%s", deviceId);
    std::snprintf(params.user, sizeof params.user, "%s", user);
    std::snprintf(params.password, sizeof params.password, "%s", password);
    return params;
}

bool ParseStreamName(const char* name, uint32_t* streamIndex) {
    // On failure *streamIndex stays untouched.
    if (std::strcmp(name, "main") != 0 && std::strcmp(name, "sub") != 0) return false;
    *streamIndex = std::strcmp(name, "sub") == 0 ? 1 : 0;
    return true;
}

const char* ClientStateName(int value) {
    switch (value) {
        case 0: return "streaming";
        case 1: return "connecting";
        case 3: return "lost";
        case 4: return "waiting to retry";
        case 5: return "gave up";
        case 6: return "refused";
        default: return "?";
    }
}

}  // namespace cli
