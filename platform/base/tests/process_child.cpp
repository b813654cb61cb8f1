// A child for the process tests. It reports, to the file or FIFO named by $PX_CHILD_OUT, one
// line per argument and its working folder, then "END":
//   px_base_process_child [args...]
//   px_base_process_child --mutex NAME     reports whether the named mutex already existed
// With $PX_CHILD_HOLD naming a FIFO, it keeps that FIFO open for reading from before its report
// until a writer releases it (at most 30 s), then reports "released": a test sees that the child
// is still running when a writer can open the FIFO without blocking. $PX_CHILD_EXIT is its exit
// code (0 without it).
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "codepage.h"
#include "named_mutex.h"

int main(int argc, char** argv) {
    const char* out = std::getenv("PX_CHILD_OUT");
    if (!out) return 2;
    const char* hold = std::getenv("PX_CHILD_HOLD");
    const int held = hold ? ::open(hold, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    std::string report;
    if (argc == 3 && std::strcmp(argv[1], "--mutex") == 0) {
        const HANDLE mutex = CreateMutexW(nullptr, TRUE, px::FromUtf8(argv[2]).c_str());
        report = !mutex ? "failed\n" : GetLastError() == ERROR_ALREADY_EXISTS ? "exists\n" : "new\n";
    } else {
        for (int i = 0; i < argc; ++i) report += std::string(argv[i]) + "\n";
        char cwd[PATH_MAX];
        report += std::string("cwd=") + (::getcwd(cwd, sizeof cwd) ? cwd : "?") + "\n";
    }
    report += "END\n";
    const int fd = ::open(out, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, report.data(), report.size()) != static_cast<ssize_t>(report.size())) return 1;
    if (held >= 0) {
        pollfd p{held, POLLIN, 0};
        ::poll(&p, 1, 30000);
        const std::string released = "released\nEND\n";
        if (::write(fd, released.data(), released.size()) != static_cast<ssize_t>(released.size())) return 1;
    }
    ::close(fd);
    const char* exitCode = std::getenv("PX_CHILD_EXIT");
    return exitCode ? std::atoi(exitCode) : 0;
}
