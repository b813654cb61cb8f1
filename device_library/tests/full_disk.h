// A disk that is full after a given number of bytes of every file: while a FullDiskAt lives,
// a write stops at that size and the next one fails, as on a full disk (the process's file-size
// limit, with its signal ignored). Process-wide: tests use one at a time, with no other files
// being written meanwhile.
#pragma once

#include <csignal>

#include <sys/resource.h>

namespace pallox::testing {

class FullDiskAt {
public:
    explicit FullDiskAt(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDiskAt() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FullDiskAt(const FullDiskAt&) = delete;
    FullDiskAt& operator=(const FullDiskAt&) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

}  // namespace pallox::testing
