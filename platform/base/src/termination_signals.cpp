/*
 * Turns SIGTERM and SIGINT into window messages by way of a pipe. The handler only writes the
 * signal's number to the pipe, since few calls are allowed inside a handler; a reader thread takes
 * the bytes out and posts each number as the message's first parameter. Setup and stop run under
 * one mutex, while the handler and the thread get the descriptor, window and message through
 * atomics.
 */
#include "termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <mutex>
#include <thread>

#include "winmsg.h"

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};
// Written by StopPostingTerminationSignals: no signal has the number 0.
constexpr unsigned char kStopByte = 0;

std::mutex g_setupMutex;
std::atomic<int> g_writeEnd{-1};
int g_readEnd = -1;
std::thread g_reader;
std::atomic<HWND> g_window{0};
std::atomic<UINT> g_message{0};
struct sigaction g_previous[std::size(kSignals)];

void OnSignal(int signal) {
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    const int fd = g_writeEnd.load();
    if (fd >= 0 && write(fd, &byte, 1) != 1) {
        // The pipe is full of requests already: nothing more to tell.
    }
    errno = savedErrno;
}

void EndByDefault(int signal) {
    // With the default action back in place, the signal sent next ends the process instead of
    // returning to OnSignal.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigaction(signal, &defaults, nullptr);
    kill(getpid(), signal);
}

void ReadSignals(int readEnd) {
    unsigned char byte = 0;
    while (true) {
        const ssize_t got = read(readEnd, &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got != 1 || byte == kStopByte) return;
        if (!PostMessage(g_window.load(), g_message.load(), byte, 0)) EndByDefault(byte);
    }
}

}  // namespace

BOOL px::PostTerminationSignals(HWND window, UINT message) {
    std::lock_guard lock(g_setupMutex);
    // A repeated call only redirects the messages, as the running thread loads both values for
    // each signal.
    g_window = window;
    g_message = message;
    if (g_reader.joinable()) return TRUE;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return FALSE;
    // A burst of signals must never block the handler.
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    g_readEnd = fds[0];
    g_writeEnd = fds[1];
    try {
        g_reader = std::thread(ReadSignals, fds[0]);
    } catch (...) {
        close(fds[0]);
        close(fds[1]);
        g_readEnd = g_writeEnd = -1;
        return FALSE;
    }
    // The handlers go in last, when the pipe and its reader are ready to take a signal.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &g_previous[i]);
    return TRUE;
}

void px::StopPostingTerminationSignals() {
    std::lock_guard lock(g_setupMutex);
    if (!g_reader.joinable()) return;
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
    const int writeEnd = g_writeEnd.exchange(-1);
    const unsigned char stop = kStopByte;
    // A full pipe empties as the reader posts what it holds.
    while (write(writeEnd, &stop, 1) < 0 && (errno == EINTR || errno == EAGAIN)) std::this_thread::yield();
    // The read end stays open until the thread that reads from it has ended.
    g_reader.join();
    close(writeEnd);
    close(g_readEnd);
    g_readEnd = -1;
}
