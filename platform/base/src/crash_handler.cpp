/*
 * Reports a fatal signal as one line in the log, or on standard error when no log is set, and then
 * lets the default action end the process. Setting a filter installs the handler and clearing it
 * restores the earlier actions; here the filter pointer serves as that switch and as the value
 * returned by the next call. The handler runs in signal context, so it takes no lock and allocates
 * nothing. What it needs from outside, the descriptor and the UTC offset, is prepared beforehand
 * by SetCrashLogFile.
 */
#include "crash_handler.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>

namespace {

struct CrashSignal {
    int number;
    const char* name;
    bool hasAddress;  // a fault at an address, which the line names
};

constexpr std::array<CrashSignal, 5> kSignals{{{SIGSEGV, "SIGSEGV", true},
                                               {SIGBUS, "SIGBUS", true},
                                               {SIGFPE, "SIGFPE", true},
                                               {SIGILL, "SIGILL", true},
                                               {SIGABRT, "SIGABRT", false}}};

// Atomic because the handler reads it without a lock; a negative value selects standard error.
std::atomic<int> g_logFd{-1};
std::atomic<long> g_localOffset{0};  // seconds east of UTC

// Guards g_filter and g_previous during installation and removal.
std::mutex g_installMutex;
LPTOP_LEVEL_EXCEPTION_FILTER g_filter = nullptr;
// The actions replaced at installation, at the same indexes as kSignals.
std::array<struct sigaction, kSignals.size()> g_previous{};

// Fixed-size text built without the C library's formatting, which is not async-signal-safe.
class LineBuffer {
public:
    void Text(const char* s) {
        while (*s && length_ < sizeof data_) data_[length_++] = *s++;
    }
    // Digits are collected from the lowest up, padded with zeros to width and copied out in
    // reverse: 7 with width 2 is stored as 7, 0 and written as 07. The do loop makes zero give one
    // digit.
    void Digits(unsigned long value, int width) {
        char reversed[24];
        int count = 0;
        do {
            reversed[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value && count < 24);
        while (count < width && count < 24) reversed[count++] = '0';
        while (count && length_ < sizeof data_) data_[length_++] = reversed[--count];
    }
    // Writes leading zeros too, so the width is fixed: 16 digits for a 64-bit value.
    void Hex(uintptr_t value) {
        Text("0x");
        for (int shift = static_cast<int>(sizeof value * 8) - 4; shift >= 0; shift -= 4)
            if (length_ < sizeof data_) data_[length_++] = "0123456789abcdef"[(value >> shift) & 0xF];
    }
    // The text has no terminating NUL and must be used together with Length().
    const char* Data() const { return data_; }
    size_t Length() const { return length_; }

private:
    // Text beyond this size is dropped, so a long line is cut short rather than written past the
    // end.
    char data_[160];
    size_t length_ = 0;
};

void OnCrash(int number, siginfo_t* info, void*) {
    const int savedErrno = errno;
    const CrashSignal* crash = &kSignals[0];
    for (const CrashSignal& candidate : kSignals)
        if (candidate.number == number) crash = &candidate;

    LineBuffer line;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Adding a day before the second remainder keeps the result in 0 to 86399. A time of 3600 with
    // an offset of -18000 gives -14400, then 72000, which prints as 20:00:00.
    const long secondsOfDay = ((now.tv_sec + g_localOffset.load()) % 86400 + 86400) % 86400;
    line.Digits(static_cast<unsigned long>(secondsOfDay / 3600), 2);
    line.Text(":");
    line.Digits(static_cast<unsigned long>(secondsOfDay / 60 % 60), 2);
    line.Text(":");
    line.Digits(static_cast<unsigned long>(secondsOfDay % 60), 2);
    line.Text(".");
    line.Digits(static_cast<unsigned long>(now.tv_nsec / 1000000), 3);
    line.Text(" Crash: signal ");
    line.Digits(static_cast<unsigned long>(number), 1);
    line.Text(" (");
    line.Text(crash->name);
    line.Text(")");
    if (crash->hasAddress && info) {
        line.Text(" at ");
        line.Hex(reinterpret_cast<uintptr_t>(info->si_addr));
    }
    line.Text("\n");
    const int fd = g_logFd.load();
    (void)!::write(fd >= 0 ? fd : STDERR_FILENO, line.Data(), line.Length());

    // The default action, once this handler returns: the signal is blocked while it runs, so
    // the raised one waits; a fault that returns re-executes and faults again.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(number, &fallback, nullptr);
    ::raise(number);
    errno = savedErrno;
}

// A stack for the handler, so that a stack overflow of the installing thread (the UI thread)
// is reported too. Kept when the thread already has one.
void EnsureAlternateStack() {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
    // Static, because the kernel keeps using this memory after the function returns.
    static char memory[64 * 1024];
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = sizeof memory;
    ::sigaltstack(&stack, nullptr);
}

}  // namespace

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(
    LPTOP_LEVEL_EXCEPTION_FILTER lpTopLevelExceptionFilter) {
    std::lock_guard lock(g_installMutex);
    const LPTOP_LEVEL_EXCEPTION_FILTER previous = g_filter;
    // Handlers change only between no filter and some filter. Installing again when one filter
    // replaces another would save OnCrash itself in g_previous and lose the original actions.
    if (lpTopLevelExceptionFilter && !previous) {
        EnsureAlternateStack();
        struct sigaction action {};
        action.sa_sigaction = OnCrash;
        // SA_SIGINFO supplies the fault address; SA_ONSTACK moves the handler to the alternate
        // stack, without which a stack overflow could not be reported.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i].number, &action, &g_previous[i]);
    } else if (!lpTopLevelExceptionFilter && previous) {
        for (size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i].number, &g_previous[i], nullptr);
    }
    g_filter = lpTopLevelExceptionFilter;
    return previous;
}

namespace px {

// The descriptor is neither duplicated nor closed here, so it must stay open for as long as
// crashes are to be logged to it. The local offset is worked out now because localtime_r is not
// async-signal-safe; a later clock change shows only after another call.
void SetCrashLogFile(int fd) {
    const time_t now = ::time(nullptr);
    tm local{};
    ::localtime_r(&now, &local);
    g_localOffset.store(local.tm_gmtoff);
    g_logFd.store(fd);
}

}  // namespace px
