// Sockets start-up and host names.
//
// WSAStartup and WSACleanup have nothing to start here: they keep their success result.
//
// Host names are resolved without blocking the caller past a deadline: px::ResolveHost hands
// the name to a worker thread (getaddrinfo, which can take many seconds when a name server does
// not answer) and waits for it at most a given time on px::CurrentClock(). A lookup that is still
// running when the deadline passes goes on by itself; a later call for the same name waits for
// that lookup instead of starting another, so a name server that never answers costs one
// thread per name, and never more than kMaxPendingLookups threads in all.
//
// Only host names are resolved: the programs resolve a device's host when it is a domain
// name, never a P2P UID, which the P2P layer reaches by itself.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "wintypes.h"

constexpr int WSADESCRIPTION_LEN = 256;
constexpr int WSASYS_STATUS_LEN = 128;

struct WSADATA {
    WORD wVersion = 0;
    WORD wHighVersion = 0;
    char szDescription[WSADESCRIPTION_LEN + 1] = {};
    char szSystemStatus[WSASYS_STATUS_LEN + 1] = {};
    USHORT iMaxSockets = 0;
    USHORT iMaxUdpDg = 0;
    char* lpVendorInfo = nullptr;
};
using LPWSADATA = WSADATA*;

// 0; wVersion is the version asked for (at most 2.2), wHighVersion 2.2.
int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
// 0.
int WSACleanup();

namespace px {

constexpr DWORD kHostResolveTimeoutMs = 3000;
constexpr size_t kMaxPendingLookups = 8;

// Turns a host name into its IPv4 addresses, the first number of each in the top byte; empty
// when the name does not resolve. May block as long as it likes.
using HostResolver = std::function<std::vector<DWORD>(const std::string& name)>;

// The first IPv4 address of a host name (8-bit text in the system code page), the first
// number in the top byte; nullopt when the name does not resolve within timeoutMs, is empty or
// longer than 255 characters (such names are not looked up), or too many lookups are pending.
// A dotted address is read directly.
std::optional<DWORD> ResolveHost(const char* name, DWORD timeoutMs = kHostResolveTimeoutMs);

// Replaces the resolver behind ResolveHost (tests); an empty function restores getaddrinfo.
void SetHostResolver(HostResolver resolver);
// The lookups still running, whether or not anyone waits for them.
size_t PendingHostLookups();

}  // namespace px
