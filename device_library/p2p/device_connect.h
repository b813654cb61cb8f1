// One pooled device: a P2P session kept open by a keep-alive thread that checks the login every
// 10 s and reconnects 10 s after a failure, and the command lock that orders the keep-alive and
// the host's commands on that session.
#pragma once

#include "jthread.h"
#include "winsync.h"

#include <mutex>
#include <string>
#include <string_view>

namespace pallox {

class CTUTKDeviceConnect : public JThread {
public:
    static constexpr DWORD kCheckIntervalMs = 10000;

    CTUTKDeviceConnect(int deviceId, std::string did, std::string user, std::string password);
    ~CTUTKDeviceConnect() override;
    CTUTKDeviceConnect(const CTUTKDeviceConnect&) = delete;
    CTUTKDeviceConnect& operator=(const CTUTKDeviceConnect&) = delete;

    bool SameLogin(std::string_view did, std::string_view user, std::string_view password) const;

    // Sets the stop flag and wakes the thread; Stop also waits for it to end. A running exchange
    // ends within the command reply time-out. Once StopSoon returns the device reports no more
    // link state, so a successor's messages are never followed by this one's.
    void StopSoon();
    void Stop();

    // Sends a command and reads its reply into reply (no NUL added). False when the session is
    // down, the exchange fails (the session is then closed, and the keep-alive reconnects) or the
    // reply is larger than size.
    bool Exchange(std::string_view command, char* reply, int size);

protected:
    void* Thread() override;

private:
    enum class KeepAlive { kAccepted, kRefused, kSessionLost };
    KeepAlive CheckLogin();
    // Closes the session; failure (NET_LINK_*, 0 for none) is why, told with the next attempt.
    void CloseSessionLocked(uint32_t failure);
    uint32_t TakeFailure();
    // Waits the interval; true when the stop flag ended the wait.
    bool WaitOrStop(DWORD ms);
    // Posts the link state unless the device is stopping.
    void Report(uint32_t linkEvent, uint32_t reason = 0);

    const int deviceId_;
    const std::string did_, user_, password_;
    std::mutex commandLock_;  // guards session_ and failure_, and orders every exchange on the session
    int session_ = -1;
    uint32_t failure_ = 0;   // why the last attempt or session ended
    HANDLE wake_;            // manual-reset event: set to end the waits at once
    std::mutex reportLock_;  // makes "not stopping, so post" one step against StopSoon
};

}  // namespace pallox
