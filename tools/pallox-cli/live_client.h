// What the subcommands that start live clients share: the start record, the stream option and
// the names of the client states.
#pragma once

#include <cstdint>

#include "Pallox.h"

namespace cli {

// A zeroed start record for a P2P camera's live stream (0 main, 1 sub), no window yet.
ClientStartParams LiveClientParams(const char* deviceId, const char* user, const char* password,
                                   uint32_t streamIndex);
// "main" or "sub" as a stream index; false for anything else.
bool ParseStreamName(const char* name, uint32_t* streamIndex);
// The name of a client state (the value of a kind-1 client event).
const char* ClientStateName(int value);

}  // namespace cli
