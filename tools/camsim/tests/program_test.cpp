// The camsim program's command line: help, and refusals of bad options before anything runs; and
// its end on Ctrl-C.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/child_process.h"

namespace {

int RunCamsim(const std::string& arguments) {
    const char* folder = std::getenv("PX_PROGRAM_DIR");
    if (folder == nullptr) return -1;
    const int status =
        std::system((std::string(folder) + "/camsim " + arguments + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CamsimProgram, HelpAndBadOptions) {
    ASSERT_NE(std::getenv("PX_PROGRAM_DIR"), nullptr);
    EXPECT_EQ(RunCamsim("--help"), 0);
    const char* refused[] = {
        "--bogus",
        "--size 15x9",
        "--size 640",
        "--fps 0",
        "--video mpeg4",
        "--audio mp3",
        "--count 0",
        "--sd-clips 2",
        "--reply-fault odd",
        "--p2pd nowhere",
        "--stall-replies -2",
        "--did",
        "--sd-status 1",
        "--sd /tmp --sd-status 256",
        "--wifi-networks /nonexistent/networks.txt",
        "--upload-dir /nonexistent",
        "--log-commands --bogus",
    };
    for (const char* arguments : refused) EXPECT_EQ(RunCamsim(arguments), 2) << arguments;
}

// The signals a process ignores, from its status in /proc.
uint64_t IgnoredSignals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigIgn:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    return ~uint64_t{0};
}

// Started from a script, camsim inherits SIGINT ignored (a background job's); Ctrl-C still ends
// it. POSIX leaves open whether a blocked signal that is ignored stays pending for sigwait (Linux
// keeps it), so camsim ignores neither of its stop signals once it runs.
TEST(CamsimProgram, CtrlCEndsItAlsoWhenItWasStartedIgnored) {
    using camsim::testing::ChildProcess;
    ChildProcess p2pd("p2pd", {"--port", "0", "-q"});
    const auto service = p2pd.ReadLine(10000);
    ASSERT_TRUE(service && service->find(" init ") != std::string::npos);
    const std::string init = service->substr(service->find(" init ") + 6);

    struct sigaction ignore {
    }, saved{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &saved);
    ChildProcess camsim("camsim", {"--p2pd", init, "--size", "160x96", "--fps", "5"});
    sigaction(SIGINT, &saved, nullptr);
    const auto ready = camsim.ReadLine(120000);
    ASSERT_TRUE(ready && ready->find("ready") != std::string::npos);
    const uint64_t stopSignals = uint64_t{1} << (SIGINT - 1) | uint64_t{1} << (SIGTERM - 1);
    EXPECT_EQ(IgnoredSignals(camsim.Pid()) & stopSignals, 0u);

    const int exited = static_cast<int>(syscall(SYS_pidfd_open, camsim.Pid(), 0));
    ASSERT_GE(exited, 0);
    ASSERT_EQ(kill(camsim.Pid(), SIGINT), 0);
    pollfd wait{exited, POLLIN, 0};
    EXPECT_EQ(poll(&wait, 1, 30000), 1) << "still running 30 s after SIGINT";
    close(exited);
    EXPECT_EQ(camsim.Terminate(), 0);
}

}  // namespace
