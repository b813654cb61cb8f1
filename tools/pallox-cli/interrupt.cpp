/*
 * Turns Ctrl+C into a window message: the signal handler writes a byte to a pipe, and a detached
 * thread reads it and posts.
 */
#include "interrupt.h"

#include <atomic>
#include <csignal>
#include <thread>

#include <unistd.h>

namespace cli {
namespace {

int gInterruptPipe[2] = {-1, -1};
std::atomic<HWND> gWindow{0};
std::atomic<UINT> gMessage{0};

void OnInterrupt(int) {
    const char byte = 1;
    // write may be called in a signal handler, unlike code that locks or allocates.
    [[maybe_unused]] ssize_t written = write(gInterruptPipe[1], &byte, 1);
}

}  // namespace

void PostOnInterrupt(HWND window, UINT message) {
    gMessage.store(message);
    gWindow.store(window);
    // A later call finds the pipe open and only changes the target.
    if (gInterruptPipe[0] >= 0 || pipe(gInterruptPipe) != 0) return;
    std::thread([] {
        char byte;
        while (read(gInterruptPipe[0], &byte, 1) == 1) PostMessage(gWindow.load(), gMessage.load(), 0, 0);
    }).detach();
    std::signal(SIGINT, OnInterrupt);
}

}  // namespace cli
