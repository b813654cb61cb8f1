// A program of the build run as a child process, with its standard output read line by line.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace camsim::testing {

class ChildProcess {
public:
    // program: a file of the program folder (PX_PROGRAM_DIR).
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
    ~ChildProcess();  // ends the child (SIGTERM) if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // The next line of output without its line feed; nullopt at the end or after timeout_ms.
    std::optional<std::string> ReadLine(int timeoutMs);
    // Sends SIGTERM and waits; the exit status, -1 when it did not exit normally.
    int Terminate();

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string buffered_;
};

}  // namespace camsim::testing
