#include <gtest/gtest.h>
#include <cjson/cJSON.h>
#include "camsim/commands.h"

namespace camsim { namespace {
TEST(Cmd, Smoke) {
  CameraConfig config;
  auto table = BuildSettingsTable(config);
  CameraState state = FactoryState(config);
  SessionState session;
  SdCard sd("");
  CommandContext ctx{config, table, state, session, sd};
  for (const char* r : {R"({"pro":"get_media_parms","cmd":127,"user":"admin","pwd":"admin"})",
                        R"({"pro":"get_time_parms","cmd":125,"user":"admin","pwd":"admin"})",
                        R"({"pro":"get_wifi","cmd":112,"user":"admin","pwd":"x"})",
                        R"({"pro":"get_parms","cmd":101,"user":"admin","pwd":"admin"})"}) {
    printf("%s\n", HandleCommand(ctx, r).reply.c_str());
  }
}
}}
