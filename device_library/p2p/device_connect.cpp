/*
 * Runs a device's connection as a loop on its own thread: connect, check the login, report the
 * result, wait, check again. Host commands enter through Exchange on the same session, and the
 * command lock keeps each request together with its reply. Whoever meets a broken session closes
 * it and records the reason; the thread then finds no session at its next check, reconnects, and
 * reports that reason with the new attempt.
 */
#include "device_connect.h"

#include "json_packet.h"
#include "ke_trans.h"
#include "library_state.h"
#include "log_writer.h"
#include "p2p_transport.h"

#include <utility>

#include "Pallox.h"

namespace pallox {

CTUTKDeviceConnect::CTUTKDeviceConnect(int deviceId, std::string did, std::string user, std::string password)
    : deviceId_(deviceId),
      did_(std::move(did)),
      user_(std::move(user)),
      password_(std::move(password)),
      wake_(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {}

// The thread must have ended before the session and the event are closed, because it uses both.
CTUTKDeviceConnect::~CTUTKDeviceConnect() {
    Stop();
    std::lock_guard lock(commandLock_);
    CloseSessionLocked(0);
    CloseHandle(wake_);
}

bool CTUTKDeviceConnect::SameLogin(std::string_view did, std::string_view user,
                                   std::string_view password) const {
    return did_ == did && user_ == user && password_ == password;
}

void CTUTKDeviceConnect::StopSoon() {
    {
        // Report tests the flag and posts under this same lock, so a post already under way
        // finishes before the flag is set, and later ones see it.
        std::lock_guard lock(reportLock_);
        RequestStop();
    }
    SetEvent(wake_);
}

void CTUTKDeviceConnect::Report(uint32_t linkEvent, uint32_t reason) {
    std::lock_guard lock(reportLock_);
    if (!IsStopRequested()) NotifyDeviceLink(deviceId_, linkEvent, reason);
}

void CTUTKDeviceConnect::Stop() {
    StopSoon();
    Wait(INFINITE);
}

void CTUTKDeviceConnect::CloseSessionLocked(uint32_t failure) {
    // A negative session means none, so closing twice does no harm. A zero failure leaves an
    // earlier reason in place for the next report.
    if (session_ >= 0) Transport().Close(session_);
    session_ = -1;
    if (failure) failure_ = failure;
}

uint32_t CTUTKDeviceConnect::TakeFailure() {
    std::lock_guard lock(commandLock_);
    // Reading also clears the reason, so it is reported once.
    return std::exchange(failure_, 0);
}

bool CTUTKDeviceConnect::WaitOrStop(DWORD ms) {
    return WaitForSingleObject(wake_, ms) == WAIT_OBJECT_0 || IsStopRequested();
}

bool CTUTKDeviceConnect::Exchange(std::string_view command, char* reply, int size) {
    std::lock_guard lock(commandLock_);
    if (session_ < 0) return false;
    if (int sent = SendCommand(session_, kCodeCommand, command); sent < 0) {
        // A busy channel fails only this command; other send errors cost the session.
        if (sent != kErrChannelBusy) CloseSessionLocked(NET_LINK_BROKEN);
        return false;
    }
    int read = ReadCommandReply(session_, nullptr, reply, size);
    if (read < 0 && read != kErrFrameTooLarge) CloseSessionLocked(LinkFailureOf(read));
    return read >= 0;
}

CTUTKDeviceConnect::KeepAlive CTUTKDeviceConnect::CheckLogin() {
    CJsonPacket command = CJsonPacket::Command("check_user", 100);
    command.AddString("user", user_);
    command.AddString("pwd", password_);
    // The buffer is zeroed and its last byte is withheld from the read, so the reply is always
    // NUL-terminated for the parser.
    char reply[1024] = {};
    {
        std::lock_guard lock(commandLock_);
        if (session_ < 0) return KeepAlive::kSessionLost;
        int result = SendCommand(session_, kCodeKeepAlive, command.Print());
        if (result >= 0) result = ReadCommandReply(session_, nullptr, reply, sizeof reply - 1);
        if (result < 0) {
            CloseSessionLocked(LinkFailureOf(result));
            return KeepAlive::kSessionLost;
        }
    }
    CJsonPacket answer;
    if (!answer.Parse(reply)) {
        // A device that answers with something else than JSON is out of step: start over.
        LogLine("Error before: [%s]\n", LogSafeText(answer.ErrorAt()).c_str());
        // The lock was released after the exchange, so parsing and logging do not hold up host
        // commands; closing needs it again.
        std::lock_guard lock(commandLock_);
        CloseSessionLocked(NET_LINK_NOT_JSON);
        return KeepAlive::kSessionLost;
    }
    // A reply without a numeric result reads as -1 and so counts as refused. The session stays
    // open and the login is tried again at the next interval.
    return ReplyResult(answer) == 0 ? KeepAlive::kAccepted : KeepAlive::kRefused;
}

void* CTUTKDeviceConnect::Thread() {
    ThreadStarted();
    bool reconnect = false;
    while (!IsStopRequested()) {
        if (reconnect) {
            {
                std::lock_guard lock(commandLock_);
                CloseSessionLocked(0);
            }
            if (WaitOrStop(kCheckIntervalMs)) break;
        }
        Report(NET_DEVICE_CONNECTING, TakeFailure());
        int session = Transport().Connect(did_.c_str());
        if (session < 0) {
            std::lock_guard lock(commandLock_);
            failure_ = NET_LINK_UNREACHABLE;
            reconnect = true;
            continue;
        }
        Transport().Check(session);
        {
            std::lock_guard lock(commandLock_);
            // Until this assignment host commands fail at once, since they see a negative session.
            session_ = session;
        }
        if (IsStopRequested()) break;
        for (;;) {
            KeepAlive state = CheckLogin();
            if (state == KeepAlive::kSessionLost) {
                reconnect = true;
                break;
            }
            Report(state == KeepAlive::kAccepted ? NET_DEVICE_ONLINE : NET_DEVICE_LOGIN_REFUSED);
            // This leaves only the inner loop; the outer condition then sees the stop flag and
            // ends the thread.
            if (WaitOrStop(kCheckIntervalMs)) break;
        }
    }
    // The session closes with the object, after any command still using it.
    return nullptr;
}

}  // namespace pallox
