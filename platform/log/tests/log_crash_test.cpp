// A crash leaves its line in the day's log file, after the lines logged before it.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "crash_handler.h"
#include "log.h"
#include "px_base_testing/temp_tree.h"

namespace {

LONG EndSilently(EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }

// The child logs one line and raises SIGSEGV; the parent waits for it to end before reading the
// folder, so both lines are already written.
TEST(LogCrash, TheCrashLineFollowsTheLoggedLines) {
    px::test::TempTree tree;
    tree.UseAsProgramFolder();
    const px::test::ScopedTimeZone utc("UTC");
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_DUMPABLE, 0);
        SetUnhandledExceptionFilter(EndSilently);
        StartUpLog("C:\\Log");
        Log("System Login");
        ::raise(SIGSEGV);
        ::_exit(99);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // If the signal did not end the child, it would reach _exit(99) and WIFSIGNALED would be
    // false.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;

    std::string text;
    // This test runs on the real clock, so the file's name is not known beforehand and whatever
    // the folder holds is read.
    for (const auto& entry : std::filesystem::directory_iterator(tree / "program/Log"))
        text += tree.Read("program/Log/" + entry.path().filename().string());
    EXPECT_TRUE(std::regex_match(
        text, std::regex(R"((\d\d:\d\d:\d\d\.\d\d\d) System Login\n)"
                         R"(\d\d:\d\d:\d\d\.\d\d\d Crash: signal 11 \(SIGSEGV\) at 0x[0-9a-f]+\n)")))
        << text;
}

}  // namespace
