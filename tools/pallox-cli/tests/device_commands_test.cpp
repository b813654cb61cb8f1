// pallox-cli watch, talk and command against the camsim program behind p2pd on loopback: the pool's
// messages as they come, until SIGINT.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace {

using camsim::testing::ChildProcess;

// Lines of child until one holds `wanted`; false when its output ends or stalls first.
bool ReadUntil(ChildProcess& child, const std::string& wanted, std::string& seen) {
    while (auto line = child.ReadLine(60000)) {
        seen += *line + "\n";
        if (line->find(wanted) != std::string::npos) return true;
    }
    return false;
}

// A canonical PCM WAVE file of `samples` 16-bit samples at `rate`, mono.
void WriteWave(const std::string& path, uint32_t rate, uint32_t samples) {
    std::vector<uint8_t> b;
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF");
    put(36 + 2 * samples, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(2 * samples, 4);
    for (uint32_t i = 0; i < samples; ++i) put(uint16_t(int16_t((i * 997) % 16000 - 8000)), 2);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

TEST(PalloxCliDevice, WatchPrintsThePoolsMessagesUntilInterrupted) {
    ASSERT_NE(std::getenv("PX_PROGRAM_DIR"), nullptr);
    ChildProcess p2pd("p2pd", {"--port", "0", "-q"});
    const auto service = p2pd.ReadLine(10000);
    ASSERT_TRUE(service && service->find(" init ") != std::string::npos);
    const std::string init = service->substr(service->find(" init ") + 6);
    ChildProcess camsim("camsim", {"--p2pd", init, "--did", "CLIW-000001-CAM", "--size", "160x96", "--fps", "5"});
    const auto ready = camsim.ReadLine(120000);
    ASSERT_TRUE(ready && ready->find("ready") != std::string::npos);
    setenv("PX_P2P_INIT_STRING", init.c_str(), 1);

    struct Case {
        const char* password;
        const char* line;
    };
    for (const Case c : {Case{"admin", "online"}, Case{"wrong", "login failed"}}) {
        SCOPED_TRACE(c.password);
        ChildProcess watch("pallox-cli", {"watch", "CLIW-000001-CAM", "admin", c.password});
        std::string seen;
        ASSERT_TRUE(ReadUntil(watch, "connecting", seen)) << seen;
        ASSERT_TRUE(ReadUntil(watch, c.line, seen)) << seen;
        ASSERT_EQ(kill(watch.pid(), SIGINT), 0);
        while (watch.ReadLine(60000)) {
        }
        EXPECT_EQ(watch.Terminate(), 0);
    }

    // talk speaks a WAV file of the talk format; another format is refused.
    const std::string folder = ::testing::TempDir();
    WriteWave(folder + "/talk.wav", 8000, 4000);
    WriteWave(folder + "/talk16k.wav", 16000, 4000);
    {
        ChildProcess talk("pallox-cli", {"talk", "CLIW-000001-CAM", "admin", "admin", folder + "/talk.wav"});
        std::string seen;
        EXPECT_TRUE(ReadUntil(talk, "talk ended after 8000 bytes", seen)) << seen;
        while (talk.ReadLine(60000)) {
        }
        EXPECT_EQ(talk.Terminate(), 0);
        ChildProcess wrong("pallox-cli", {"talk", "CLIW-000001-CAM", "admin", "admin", folder + "/talk16k.wav"});
        while (wrong.ReadLine(60000)) {
        }
        EXPECT_EQ(wrong.Terminate(), 1);
    }

    // command waits for the device to come online, then asks.
    ChildProcess command("pallox-cli",
                         {"command", "CLIW-000001-CAM", "admin", "admin", R"({"pro":"get_time_parms","cmd":125})"});
    std::string seen;
    EXPECT_TRUE(ReadUntil(command, "\"result\"", seen)) << seen;
    while (command.ReadLine(60000)) {
    }
    EXPECT_EQ(command.Terminate(), 0);
}

}  // namespace
