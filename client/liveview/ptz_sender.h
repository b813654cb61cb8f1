// Sends the PTZ panel's commands off the UI thread: one worker per device, each sending its
// device's commands one after the other in the order they were given, so that a stop always
// follows its move and a camera that never answers holds up neither the window nor the other
// cameras. Failed and refused commands are logged.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ptz_command.h"

namespace liveview {

// Logs a failed or refused command and a reply that is not JSON; nothing for a done one.
void LogPtzOutcome(int deviceId, int code, PtzReply outcome, int result);

class PtzSender {
public:
    // The device command exchange (NET_KEConfig's shape): TRUE when a reply of at most `size`
    // bytes was read into `reply`.
    using Exchange = std::function<bool(int deviceId, const char* command, char* reply, int size)>;
    // What became of a command ("ptz_cmd" `code`); `result` is the reply's for kRefused.
    using Report = std::function<void(int deviceId, int code, PtzReply outcome, int result)>;

    // Reports go to `report` on the worker's thread; LogPtzOutcome logs what went wrong.
    explicit PtzSender(Exchange exchange, Report report = &LogPtzOutcome);
    // Drops the commands still waiting. A worker inside an exchange is not waited for: it ends
    // on its own once the exchange returns (within the library's reply time-out).
    ~PtzSender();
    PtzSender(const PtzSender&) = delete;
    PtzSender& operator=(const PtzSender&) = delete;

    // Queues the command (its "ptz_cmd" `code` for the log) behind the device's earlier ones.
    void Send(int deviceId, int code, std::string command);
    // The device is going away: its waiting commands are dropped and its worker retired.
    void Forget(int deviceId);

private:
    struct Worker;
    static void Run(std::shared_ptr<Worker> worker, Exchange exchange, Report report);
    static void Retire(const std::shared_ptr<Worker>& worker);

    Exchange exchange_;
    Report report_;
    std::map<int, std::shared_ptr<Worker>> workers_;
};

}  // namespace liveview
