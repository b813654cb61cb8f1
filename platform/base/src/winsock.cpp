/*
 * Answers WinSock start-up calls and resolves host names to IPv4 addresses within a time limit. A
 * system lookup cannot be interrupted, so each name runs on a detached thread while callers wait
 * on a shared Lookup and may leave at their timeout. Callers asking for the same name at the same
 * time share one lookup. The state mutex guards the pending map and the resolver, the kernel lock
 * guards the answers, and the worker takes them one after the other, never together.
 */
#include "winsock.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "kernel_object.h"

namespace {

constexpr WORD kHighestVersion = MAKEWORD(2, 2);
constexpr size_t kMaxNameLength = 255;

std::vector<DWORD> SystemResolver(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps the same address from being listed once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::vector<DWORD> addresses;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) return addresses;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next)
        if (entry->ai_family == AF_INET)
            addresses.push_back(ntohl(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr));
    ::freeaddrinfo(found);
    return addresses;
}

// One running lookup; signalled when its worker has the answer.
class Lookup final : public px::Waitable {
public:
    bool IsSignalled() const override { return done_; }

    // done_ is never reset, so every caller sharing the lookup sees the answer, however late it
    // checks.
    void Finish(std::vector<DWORD> addresses) {
        std::lock_guard lock(px::KernelLock());
        addresses_ = std::move(addresses);
        done_ = true;
        WakeWaiters();
    }
    // Read once the lookup is signalled.
    std::optional<DWORD> FirstAddress() const {
        std::lock_guard lock(px::KernelLock());
        if (addresses_.empty()) return std::nullopt;
        return addresses_.front();
    }

private:
    bool done_ = false;
    std::vector<DWORD> addresses_;
};

// Never destroyed: workers whose lookups outlived their callers may still finish while the
// process exits.
struct Lookups {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Lookup>> pending;
    px::HostResolver resolver;
};

Lookups& LookupState() {
    static Lookups* state = new Lookups;
    return *state;
}

// The running lookup of the name, started when there is none; null when too many are pending.
std::shared_ptr<Lookup> LookupOf(const std::string& name) {
    Lookups& state = LookupState();
    std::lock_guard lock(state.mutex);
    if (const auto found = state.pending.find(name); found != state.pending.end()) return found->second;
    // The limit counts names, not callers: joining a running lookup works even at the limit. A
    // lookup whose callers have timed out still counts until its resolver returns.
    if (state.pending.size() >= px::kMaxPendingLookups) return nullptr;
    auto lookup = std::make_shared<Lookup>();
    state.pending.emplace(name, lookup);
    // Copied under the lock, so SetHostResolver affects later lookups and not this one.
    px::HostResolver resolver = state.resolver ? state.resolver : SystemResolver;
    std::thread([name, lookup, resolver = std::move(resolver)] {
        std::vector<DWORD> addresses = resolver(name);
        {
            Lookups& state = LookupState();
            std::lock_guard lock(state.mutex);
            // The entry goes before the answer is delivered, so answers are not cached: a later
            // call for the name starts a new lookup, while callers already holding this one are
            // still woken.
            if (const auto found = state.pending.find(name);
                found != state.pending.end() && found->second == lookup)
                state.pending.erase(found);
        }
        lookup->Finish(std::move(addresses));
    }).detach();
    return lookup;
}

}  // namespace

int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
    if (lpWSAData) {
        *lpWSAData = WSADATA();
        // The major version in the low byte, the minor one in the high byte.
        const int major = LOBYTE(wVersionRequested), minor = HIBYTE(wVersionRequested);
        // Caps the version at 2.2: a request for 1.1 is echoed as 1.1, and one for 3.0 becomes
        // 2.2.
        const bool above = major > 2 || (major == 2 && minor > 2);
        lpWSAData->wVersion = above ? kHighestVersion : wVersionRequested;
        lpWSAData->wHighVersion = kHighestVersion;
        std::strcpy(lpWSAData->szDescription, "WinSock 2.0");
        std::strcpy(lpWSAData->szSystemStatus, "Running");
    }
    return 0;
}

int WSACleanup() { return 0; }

namespace px {

std::optional<DWORD> ResolveHost(const char* name, DWORD timeoutMs) {
    if (!name) return std::nullopt;
    const size_t length = std::strlen(name);
    if (length == 0 || length > kMaxNameLength) return std::nullopt;
    in_addr numeric{};
    if (::inet_pton(AF_INET, name, &numeric) == 1) return ntohl(numeric.s_addr);
    const std::shared_ptr<Lookup> lookup = LookupOf(name);
    if (!lookup) return std::nullopt;
    // Giving up leaves the worker running. The caller gets the same empty result for a timeout, a
    // failed lookup and too many pending names.
    if (WaitForObjects({lookup}, false, timeoutMs, CurrentClock()) != WAIT_OBJECT_0) return std::nullopt;
    return lookup->FirstAddress();
}

void SetHostResolver(HostResolver resolver) {
    Lookups& state = LookupState();
    std::lock_guard lock(state.mutex);
    state.resolver = std::move(resolver);
}

size_t PendingHostLookups() {
    Lookups& state = LookupState();
    std::lock_guard lock(state.mutex);
    return state.pending.size();
}

}  // namespace px
