/*
 * Runs one P2P session through its life: Open connects, checks the link and requests the stream,
 * SetPaused switches remote playback, and Close or Interrupt ends it. Each command goes through
 * SendAndCheck, which sends JSON text and reads one reply. Two locks divide the work: commandLock_
 * is held for a whole command and taken first, handleLock_ only for moments around the shared
 * state. Because no blocking send or read holds handleLock_, Interrupt can close the session in
 * the middle of a command.
 */
#include "stream_session.h"

#include "json_packet.h"
#include "ke_trans.h"
#include "p2p_service.h"
#include "p2p_transport.h"

namespace pallox {

namespace {

constexpr int kReplySize = 1024;

// The optional callback adds a command's own fields after the login. It is a plain function
// pointer, so the lambdas passed here capture nothing and get their data through context, which is
// used only during this call.
std::string Command(const char* name, int number, const ClientStartParams& params,
                    void (*parameters)(CJsonPacket&, const void*) = nullptr, const void* context = nullptr) {
    CJsonPacket packet = CJsonPacket::Command(name, number);
    packet.AddString("user", params.user);
    packet.AddString("pwd", params.password);
    if (parameters) parameters(packet, context);
    return packet.Print();
}

}  // namespace

// params is kept by reference, so the caller's record must outlive the session; startTime is
// owned.
StreamSession::StreamSession(const ClientStartParams& params, bool remotePlayback, std::string startTime)
    : params_(params), remotePlayback_(remotePlayback), startTime_(std::move(startTime)) {}

StreamSession::~StreamSession() { Interrupt(); }

int StreamSession::Handle() {
    std::lock_guard lock(handleLock_);
    return handle_;
}

int StreamSession::SendAndCheck(const std::string& command, int* result, uint32_t* failure) {
    uint32_t ignored = 0;
    uint32_t& why = failure ? *failure : ignored;
    // Works on a copy of the handle, so handleLock_ is free while the send and the read block. If
    // Interrupt closes the session meanwhile, the failure comes back through their return values.
    int session = Handle();
    if (session < 0) {
        why = NET_LINK_BROKEN;
        return kNoSession;
    }
    if (int sent = SendCommand(session, kCodeCommand, command); sent < 0) {
        why = LinkFailureOf(sent);
        return kSendFailed;
    }
    char reply[kReplySize] = {};
    uint32_t code = 0;
    // One byte less than the buffer keeps a terminating zero for Parse.
    if (int read = ReadCommandReply(session, &code, reply, kReplySize - 1); read < 0) {
        why = LinkFailureOf(read);
        return kNoReply;
    }
    CJsonPacket packet;
    if (!packet.Parse(reply)) {
        why = NET_LINK_NOT_JSON;
        return kNoReply;
    }
    if (result) *result = ReplyResult(packet);
    return 0;
}

StreamSession::OpenResult StreamSession::Open() {
    std::lock_guard command(commandLock_);
    {
        std::lock_guard lock(handleLock_);
        if (interrupted_) return kNoSession;
    }
    // Set beforehand for the early returns below, which have no more exact reason; later failures
    // overwrite it.
    linkFailure_ = NET_LINK_UNREACHABLE;
    int session = Transport().Connect(params_.deviceId);
    if (session < 0) return kNoSession;
    {
        std::lock_guard lock(handleLock_);
        // Interrupt may have come during Connect, when handle_ was still -1 and it had nothing to
        // close. The new session is therefore closed here and never published.
        if (interrupted_) {
            Transport().Close(session);
            return kNoSession;
        }
        handle_ = session;
        devicePaused_ = false;
    }
    OpenResult result = kOpened;
    if (Transport().Check(session) != 0) {
        result = kNoSession;
        linkFailure_ = NET_LINK_BROKEN;
    } else {
        const std::string remote = Transport().RemoteAddress(session);
        {
            std::lock_guard lock(handleLock_);
            relayed_ = remote == P2P_RELAY_ADDRESS_1 || remote == P2P_RELAY_ADDRESS_2;
        }
        std::string text;
        if (remotePlayback_) {
            text = Command(
                "get_record_stream", 117, params_,
                [](CJsonPacket& p, const void* c) {
                    p.AddString("start_time", *static_cast<const std::string*>(c));
                },
                &startTime_);
        } else {
            text = Command(
                "stream", 111, params_,
                [](CJsonPacket& p, const void* c) {
                    p.AddNumber("video", static_cast<const ClientStartParams*>(c)->streamIndex == 0 ? 0 : 1);
                    p.AddNumber("audio", 1);
                },
                &params_);
        }
        int reply = -1;
        int sent = SendAndCheck(text, &reply, &linkFailure_);
        // SendAndCheck's failures are OpenResult values already, so the cast keeps them. A reply
        // that arrived with a result other than 0 is a refusal.
        if (sent != 0)
            result = static_cast<OpenResult>(sent);
        else if (reply != 0)
            result = kRefused;
    }
    if (result != kOpened) {
        std::lock_guard lock(handleLock_);
        // Interrupt may have closed the session during the request; the check keeps it from being
        // closed twice.
        if (handle_ >= 0) Transport().Close(handle_);
        handle_ = -1;
    }
    return result;
}

void StreamSession::Close() {
    std::lock_guard command(commandLock_);
    if (Handle() < 0) return;
    std::string text = remotePlayback_ ? Command("set_record_stream_stop", 120, params_)
                                       : Command("stream", 111, params_, [](CJsonPacket& p, const void*) {
                                             p.AddNumber("video", -1);
                                             p.AddNumber("audio", -1);
                                         });
    SendAndCheck(text, nullptr);  // the device's answer changes nothing
    std::lock_guard lock(handleLock_);
    if (handle_ >= 0) Transport().Close(handle_);
    handle_ = -1;
}

// Takes handleLock_ alone: waiting for commandLock_ would mean waiting for the very command it has
// to wake.
void StreamSession::Interrupt() {
    std::lock_guard lock(handleLock_);
    interrupted_ = true;
    if (handle_ >= 0) Transport().Close(handle_);
    handle_ = -1;
}

int StreamSession::SetPaused(bool paused) {
    std::lock_guard command(commandLock_);
    {
        std::lock_guard lock(handleLock_);
        // The command names no target state, so it must not be sent when the state already
        // matches: after Open, SetPaused(true) twice sends one command.
        if (devicePaused_ == paused) return 1;
    }
    int result = -1;
    if (SendAndCheck(Command("set_record_stream_pause", 119, params_), &result) != 0 || result != 0) return 0;
    std::lock_guard lock(handleLock_);
    // Reached only after the device accepted, so a failed command leaves the old state and the
    // next call tries again.
    devicePaused_ = paused;
    return 1;
}

bool StreamSession::Relayed() {
    std::lock_guard lock(handleLock_);
    return relayed_;
}

bool StreamSession::DevicePaused() {
    std::lock_guard lock(handleLock_);
    return devicePaused_;
}

}  // namespace pallox
