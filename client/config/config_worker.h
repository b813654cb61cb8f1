// The worker that runs a configuration dialog's camera commands, one after the other, so that
// no command blocks the UI thread. Each result is kept under its request number and the number
// is posted to the dialog, which takes the result on its own thread.
//
// The dialog's end never waits for a command: the destructor drops what is queued and leaves
// the running command to finish within the library's time-out; the thread is joined at program
// exit.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "config_exchange.h"
#include "wintypes.h"

struct ConfigJob {
    ConfigTarget target;
    std::string request;
    int replySize = kConfigReplySize;
};

struct ConfigResult {
    bool sent = false;  // the sender returned true
    std::string reply;  // the reply's bytes up to its terminator or the buffer's end
};

class ConfigWorker {
public:
    // Results are announced by posting `message` to `notify` with wParam = the request number.
    ConfigWorker(HWND notify, UINT message);
    ~ConfigWorker();
    ConfigWorker(const ConfigWorker&) = delete;
    ConfigWorker& operator=(const ConfigWorker&) = delete;

    // Queues the command; its request number (from 1).
    int Queue(ConfigJob job);
    // The result of a request whose number was posted, once; nothing for another number.
    std::optional<ConfigResult> Take(int number);
    // Blocks until every queued command has run and its number was posted (tests).
    void WaitIdle();

    // Shared with the thread, which may outlive the worker.
    struct State;

private:
    std::shared_ptr<State> state_;
    std::thread thread_;
};
