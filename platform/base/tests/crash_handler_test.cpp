// The crash handler's line, from children that crash in each way it handles.
#include "crash_handler.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

// The tests need a filter only to switch the handling on, so it writes nothing itself: all output
// in the pipe comes from the crash handler.
LONG EndSilently(EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }

struct Crash {
    // Zero when the child ended by exiting rather than by a signal.
    int signal;
    std::string line;  // the text after the time of day
    int status;        // how the child ended
};

// Runs `crash` in a child whose crash line goes into a pipe; the line and how the child ended.
template <typename Body>
Crash RunChild(Body crash) {
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    // The child is a copy of this process, so a page mapped before the fork has the same address
    // in both, and the captured values are at hand.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        ::prctl(PR_SET_DUMPABLE, 0);  // no core files from the tests
        crash(pipeFds[1]);
        ::_exit(99);  // the crash did not end the process
    }
    ::close(pipeFds[1]);
    std::string output;
    char buffer[256];
    // A read returns 0 once no write end is open. The parent has closed its own, so the loop ends
    // when the child is gone. Reading before waitpid also keeps a full pipe from blocking the
    // child.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return Crash{WIFSIGNALED(status) ? WTERMSIG(status) : 0, output, status};
}

TEST(CrashHandler, WritesOneLineThenEndsByTheSignal) {
    // The four fault signals carry an address in the line even when they are raised by hand;
    // SIGABRT has none.
    const struct {
        int signal;
        const char* text;
    } cases[] = {
        {SIGSEGV, R"(Crash: signal 11 \(SIGSEGV\) at 0x[0-9a-f]{16})"},
        {SIGBUS, R"(Crash: signal 7 \(SIGBUS\) at 0x[0-9a-f]{16})"},
        {SIGFPE, R"(Crash: signal 8 \(SIGFPE\) at 0x[0-9a-f]{16})"},
        {SIGILL, R"(Crash: signal 4 \(SIGILL\) at 0x[0-9a-f]{16})"},
        {SIGABRT, R"(Crash: signal 6 \(SIGABRT\))"},
    };
    for (const auto& c : cases) {
        // Filter and log file are set in the child only, so the test process keeps its own signal
        // handling from row to row.
        const Crash crash = RunChild([&](int fd) {
            SetUnhandledExceptionFilter(EndSilently);
            px::SetCrashLogFile(fd);
            ::raise(c.signal);
        });
        EXPECT_EQ(crash.signal, c.signal) << "status " << crash.status;
        // The match must cover the whole output, so a second line or a missing line end fails as
        // well.
        EXPECT_TRUE(std::regex_match(crash.line,
                                     std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d )" + std::string(c.text) + "\n")))
            << crash.line;
    }
}

TEST(CrashHandler, AFaultNamesItsAddress) {
    // No access is allowed to this page, so reading its first byte faults at an address the parent
    // knows too.
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    const Crash crash = RunChild([&](int fd) {
        SetUnhandledExceptionFilter(EndSilently);
        px::SetCrashLogFile(fd);
        (void)*static_cast<volatile char*>(page);
    });
    ::munmap(page, 4096);
    EXPECT_EQ(crash.signal, SIGSEGV);
    char address[32];
    std::snprintf(address, sizeof address, "0x%016zx", reinterpret_cast<size_t>(page));
    // The text before and the line end after make sure the whole address is compared, not a part
    // of a longer number.
    EXPECT_NE(crash.line.find(std::string(" at ") + address + "\n"), std::string::npos) << crash.line;
}

TEST(CrashHandler, RemovingTheFilterRestoresTheHandlersBefore) {
    // A signal handler is a plain function pointer and cannot capture, so it finds the pipe
    // through this static.
    static int reportFd = -1;
    const Crash crash = RunChild([](int fd) {
        reportFd = fd;
        struct sigaction own {};
        own.sa_handler = [](int) {
            (void)!::write(reportFd, "own handler\n", 12);
            ::_exit(42);
        };
        ::sigaction(SIGSEGV, &own, nullptr);
        // Removing the filter has to bring back the SIGSEGV handler set just above. If it does,
        // the child writes that handler's text and exits with 42 instead of ending by the signal.
        SetUnhandledExceptionFilter(EndSilently);
        SetUnhandledExceptionFilter(nullptr);
        px::SetCrashLogFile(fd);
        ::raise(SIGSEGV);
    });
    EXPECT_EQ(crash.line, "own handler\n");
    EXPECT_TRUE(WIFEXITED(crash.status) && WEXITSTATUS(crash.status) == 42);

    // Each call hands back the filter it replaces.
    EXPECT_EQ(SetUnhandledExceptionFilter(EndSilently), nullptr);
    // These calls run in the test process itself, so this one also leaves it without a filter.
    EXPECT_EQ(SetUnhandledExceptionFilter(nullptr), EndSilently);
}

}  // namespace
