/*
 * Starts a program with its standard output on a pipe and hands that output out line by line. The
 * constructor leaves pid_ at -1 when the start fails, so Started() should be asked first. ReadLine
 * keeps bytes it has not handed out in buffered_ between calls, and Terminate resets pid_ so that
 * the destructor does not signal again.
 */
#include "support/child_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

extern char** environ;

namespace camsim::testing {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
    const char* folder = std::getenv("PX_PROGRAM_DIR");
    if (folder == nullptr) return;
    const std::string path = std::string(folder) + "/" + program;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    // posix_spawn finds the end of the list by this null. The pointers before it borrow from path
    // and arguments, which outlive the call.
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end, read could not report the end of output after the child
    // is gone.
    close(pipeEnds[1]);
    output_ = pipeEnds[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) Terminate();
    if (output_ >= 0) close(output_);
}

std::optional<std::string> ChildProcess::ReadLine(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Searched before the clock is checked, so a buffered line comes back even with a timeout
        // of 0.
        const size_t end = buffered_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait{output_, POLLIN, 0};
        if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char chunk[4096];
        const ssize_t got = read(output_, chunk, sizeof chunk);
        if (got <= 0) return std::nullopt;
        buffered_.append(chunk, static_cast<size_t>(got));
    }
}

int ChildProcess::Terminate() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    // Waits without a limit and reaps the child. One that SIGTERM kills outright gives -1; one
    // that handles it and exits gives its own status.
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace camsim::testing
