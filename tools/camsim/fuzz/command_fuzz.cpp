// Requests from clients are outside input: any bytes must get a reply and leave the camera
// state consistent. Recording names come from a folder and are parsed as well.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "camsim/commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace camsim;
    static const CameraConfig config;
    static const std::vector<SettingsGroup> table = BuildSettingsTable(config);
    static const SdCard noCard("");
    static CameraState state = FactoryState(config);
    static SessionState session;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CommandContext context{config, table, state, session, noCard, 0};
    const Outcome outcome = HandleCommand(context, text);
    if (outcome.reply.empty() || outcome.reply.front() != '{') __builtin_trap();
    if (state.accounts.empty() || state.accounts.size() > kMaxAccounts) __builtin_trap();
    ParseRecordingName(text);
    return 0;
}
