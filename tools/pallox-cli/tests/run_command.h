// Runs a shell command for the pallox-cli tests: its exit status and what it wrote to stdout
// and stderr.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

struct CliRun {
    int status = -1;
    std::string output;
};

inline CliRun RunCommand(const std::string& command) {
    CliRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// pallox-cli of the program folder, with environment assignments in front.
inline CliRun RunCli(const std::string& environment, const std::string& arguments) {
    return RunCommand(environment + " " + std::getenv("PX_PROGRAM_DIR") + "/pallox-cli " + arguments);
}
