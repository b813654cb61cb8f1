// The CPU a process used so far (user and system time of all its threads, or of its main thread
// alone), read from /proc the same way for the benchmark's own process and for the programs it
// starts; a started program's CPU over a span of its steady state.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "support/child_process.h"

namespace bench {

// Seconds of user and system time in a /proc stat file; negative when the process is gone.
inline double StatCpuSeconds(const std::string& path) {
    std::ifstream stat(path);
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');  // the command name may hold spaces and brackets
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long user = 0, system = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) user = std::atoll(field.c_str());
        if (index == 15) {
            system = std::atoll(field.c_str());
            break;
        }
    }
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

inline double CpuSeconds(pid_t pid) { return StatCpuSeconds("/proc/" + std::to_string(pid) + "/stat"); }

// The main thread's (a program's UI thread).
inline double MainThreadCpuSeconds(pid_t pid) {
    return StatCpuSeconds("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat");
}

// CPU seconds over a span: the whole process's and its main thread's.
struct SpanCpu {
    double process = -1;
    double mainThread = -1;
};

// The child's CPU over `seconds` that follow `warmUp` seconds; negative when it ended. Its output
// is read on meanwhile, so that it never blocks on a full pipe.
inline SpanCpu ChildCpuAfterWarmUp(camsim::testing::ChildProcess& child, int warmUp, int seconds) {
    std::atomic<bool> done{false};
    std::thread drain([&] {
        while (!done)
            if (!child.ReadLine(200) && done) break;
    });
    std::this_thread::sleep_for(std::chrono::seconds(warmUp));
    const double before = CpuSeconds(child.Pid()), mainBefore = MainThreadCpuSeconds(child.Pid());
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double after = CpuSeconds(child.Pid()), mainAfter = MainThreadCpuSeconds(child.Pid());
    done = true;
    drain.join();
    if (before < 0 || after < 0 || mainBefore < 0 || mainAfter < 0) return {};
    return {after - before, mainAfter - mainBefore};
}

}  // namespace bench
