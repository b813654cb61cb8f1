// The PPCS_* calls: the process's service list, opening client sessions, and the session calls
// shared by both sides.
#include "PPCS_API.h"

#include "device_registry.h"
#include "session_table.h"

#include <cstring>
#include <mutex>
#include <optional>

using namespace px::p2p;

namespace {

constexpr auto kConnectTimeout = std::chrono::seconds(3);
// Generous: a device that answers after the client gave up gets a session that is already closed.
constexpr auto kReplyTimeout = std::chrono::seconds(10);
// p2pd waits up to 5 s for the device to come to the relay; allow for that and the reply.
constexpr auto kRelayTimeout = std::chrono::seconds(15);

std::mutex gServicesLock;
std::optional<std::vector<Endpoint>> gServices;

std::optional<std::vector<Endpoint>> Services() {
    std::lock_guard lock(gServicesLock);
    return gServices;
}

std::optional<wire::Frame> Exchange(int fd, const std::vector<uint8_t>& request, wire::Type replyType,
                                    std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    if (!SendAll(fd, request, deadline)) return std::nullopt;
    auto reply = ReadFrame(fd, deadline);
    if (!reply || reply->type != replyType) return std::nullopt;
    return reply;
}

// Runs the session handshake on a connected socket (direct, or a relay pipe) and registers the
// session.
int StartSession(Fd fd, const std::string& did, char mode) {
    auto reply = Exchange(fd.Get(), wire::Encode(wire::Hello{kChannelWindow, did}), wire::Type::kHelloResult,
                          kReplyTimeout);
    auto result = reply ? wire::DecodeHelloResult(reply->payload) : std::nullopt;
    auto remote = PeerEndpoint(fd.Get());
    auto local = LocalEndpoint(fd.Get());
    if (!result || result->status != wire::Status::kOk || !remote || !local) return PPCS_ERR_CONNECT_FAILED;
    auto session = std::make_shared<Session>(IoLoop::Shared(), std::move(fd),
                                             SessionInfo{did, *remote, *local, mode, -1}, result->window);
    int handle = SessionTable::Instance().Add(session);
    if (handle >= 0) session->Attach();
    return handle;
}

std::shared_ptr<Session> SessionFor(int handle, unsigned char channel, int& error) {
    if (channel >= PPCS_CHANNEL_COUNT) {
        error = PPCS_ERR_INVALID_PARAMETER;
        return nullptr;
    }
    auto session = SessionTable::Instance().Find(handle);
    error = session ? PPCS_OK : PPCS_ERR_INVALID_SESSION;
    return session;
}

}  // namespace

extern "C" {

int PPCS_Initialize(const char* initString) {
    auto decoded = initString ? DecodeInitString(initString) : std::nullopt;
    if (!decoded) return PPCS_ERR_INVALID_INIT_STRING;
    std::lock_guard lock(gServicesLock);
    if (gServices) return PPCS_ERR_ALREADY_INITIALIZED;
    gServices = std::move(decoded);
    return PPCS_OK;
}

int PPCS_DeInitialize(void) {
    {
        std::lock_guard lock(gServicesLock);
        if (!gServices) return PPCS_ERR_NOT_INITIALIZED;
        gServices.reset();
    }
    auto clientSessions =
        SessionTable::Instance().TakeIf([](const Session& s) { return s.Info().device < 0; });
    for (auto& session : clientSessions) session->Close();
    return PPCS_OK;
}

int PPCS_NetworkDetect(st_PPCS_NetInfo* info, unsigned short /*udpPort*/) {
    auto list = Services();
    if (!list) return PPCS_ERR_NOT_INITIALIZED;
    if (!info) return PPCS_ERR_INVALID_PARAMETER;
    std::memset(info, 0, sizeof *info);
    for (const Endpoint& service : *list) {
        Fd fd = ConnectTo(service, kConnectTimeout);
        auto local = fd ? LocalEndpoint(fd.Get()) : std::nullopt;
        if (!local) continue;
        info->serviceReachable = 1;
        std::string remote = FormatAddress(service.address);
        std::string here = FormatAddress(local->address);
        std::memcpy(info->serviceAddress, remote.c_str(), remote.size() + 1);
        std::memcpy(info->localAddress, here.c_str(), here.size() + 1);
        info->servicePort = service.port;
        return PPCS_OK;
    }
    return PPCS_ERR_SERVICE_UNREACHABLE;
}

int PPCS_Connect(const char* did, char /*enableLanSearch*/, unsigned short /*udpPort*/) {
    auto list = Services();
    if (!list) return PPCS_ERR_NOT_INITIALIZED;
    if (!did || !wire::IsValidDid(did)) return PPCS_ERR_INVALID_DID;

    std::optional<wire::LookupResult> found;
    bool answered = false;
    for (const Endpoint& service : *list) {
        Fd fd = ConnectTo(service, kConnectTimeout);
        if (!fd) continue;
        auto reply = Exchange(fd.Get(), wire::EncodeDidMessage(wire::Type::kLookup, did),
                              wire::Type::kLookupResult, kReplyTimeout);
        auto result = reply ? wire::DecodeLookupResult(reply->payload) : std::nullopt;
        if (!result) continue;
        answered = true;
        if (result->status == wire::Status::kOk) {
            found = std::move(result);
            break;
        }
    }
    if (!found) return answered ? PPCS_ERR_DEVICE_NOT_ONLINE : PPCS_ERR_SERVICE_UNREACHABLE;

    if (found->direct.port != 0) {
        if (Fd fd = ConnectTo(found->direct, kConnectTimeout)) {
            int handle = StartSession(std::move(fd), did, PPCS_MODE_DIRECT);
            if (handle != PPCS_ERR_CONNECT_FAILED) return handle;
        }
    }
    int failure = PPCS_ERR_CONNECT_FAILED;
    for (const Endpoint& relay : found->relays) {
        Fd fd = ConnectTo(relay, kConnectTimeout);
        if (!fd) continue;
        auto reply = Exchange(fd.Get(), wire::EncodeDidMessage(wire::Type::kRelayConnect, did),
                              wire::Type::kRelayResult, kRelayTimeout);
        auto status = reply ? wire::DecodeStatus(reply->payload) : std::nullopt;
        if (status == wire::Status::kNotOnline) failure = PPCS_ERR_DEVICE_NOT_ONLINE;
        if (status != wire::Status::kOk) continue;
        int handle = StartSession(std::move(fd), did, PPCS_MODE_RELAY);
        if (handle != PPCS_ERR_CONNECT_FAILED) return handle;
    }
    return failure;
}

int PPCS_Check(int session, st_PPCS_Session* info) {
    int error;
    auto found = SessionFor(session, 0, error);
    return found ? found->Check(info) : error;
}

int PPCS_Read(int session, unsigned char channel, char* buf, int* size, unsigned int timeoutMs) {
    if (!size || *size < 0 || (!buf && *size > 0)) return PPCS_ERR_INVALID_PARAMETER;
    int error;
    auto found = SessionFor(session, channel, error);
    if (!found) {
        *size = 0;
        return error;
    }
    return found->Read(channel, buf, size, timeoutMs);
}

int PPCS_Write(int session, unsigned char channel, const char* buf, int size) {
    if (size < 0 || (!buf && size > 0)) return PPCS_ERR_INVALID_PARAMETER;
    int error;
    auto found = SessionFor(session, channel, error);
    return found ? found->Write(channel, buf, size) : error;
}

int PPCS_Check_Buffer(int session, unsigned char channel, unsigned int* writeBuffered,
                      unsigned int* readBuffered) {
    int error;
    auto found = SessionFor(session, channel, error);
    return found ? found->CheckBuffer(channel, writeBuffered, readBuffered) : error;
}

int PPCS_Close(int session) {
    auto found = SessionTable::Instance().Take(session);
    if (!found) return PPCS_ERR_INVALID_SESSION;
    if (found->Info().device >= 0) DeviceRegistry::Instance().ForgetSession(found->Info().device, session);
    found->Close();
    return PPCS_OK;
}

}  // extern "C"
