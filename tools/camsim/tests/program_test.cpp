// The camsim program's command line: help, and refusals of bad options before anything runs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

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
        "--bogus",           "--size 15x9",    "--size 640",         "--fps 0",
        "--video mpeg4",     "--audio mp3",    "--count 0",          "--sd-clips 2",
        "--reply-fault odd", "--p2pd nowhere", "--stall-replies -2", "--did",
    };
    for (const char* arguments : refused) EXPECT_EQ(RunCamsim(arguments), 2) << arguments;
}

}  // namespace
