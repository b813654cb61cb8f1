/*
 * Runs LAN discovery on its own thread: open a UDP socket per local IPv4 address, broadcast one
 * probe through each, then loop on select and pass received text to the process-wide callback.
 * Host calls to Probe and ModifyIp send through the same endpoint list, so lock_ covers that list,
 * while text_ is touched by the thread alone. A socket that fails is only marked and its
 * descriptor stays open until the destructor, which stops the thread first.
 */
#include "search.h"

#include "library_state.h"

#include "winclock.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace pallox {

std::vector<LocalAddress> LocalIPv4Addresses() {
    std::vector<LocalAddress> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return addresses;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !(entry->ifa_flags & IFF_UP))
            continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        addresses.push_back({ntohl(in->sin_addr.s_addr), if_nametoindex(entry->ifa_name)});
    }
    freeifaddrs(list);
    return addresses;
}

CSearch::CSearch(uintptr_t userValue, int port)
    : userValue_(userValue), port_(port == 0 ? kDefaultDiscoveryPort : port) {}

// The thread must end before the descriptors close, or it could select on a number already reused
// elsewhere.
CSearch::~CSearch() {
    Stop();
    for (const Endpoint& endpoint : endpoints_) close(endpoint.fd);
}

void CSearch::Stop() {
    RequestStop();
    Wait(INFINITE);
}

void CSearch::OpenSockets() {
    std::lock_guard lock(lock_);
    for (const LocalAddress& local : LocalIPv4Addresses()) {
        // A failed endpoint does not count as open, so the next call gives its address a fresh
        // socket beside the old entry.
        bool open = std::any_of(endpoints_.begin(), endpoints_.end(), [&](const Endpoint& e) {
            return !e.failed && e.local.address == local.address;
        });
        if (open) continue;
        int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        int receiveBuffer = 20480, on = 1;
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        if (setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer) != 0 ||
            setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
            bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
            close(fd);
            continue;
        }
        endpoints_.push_back({fd, local, false});
    }
}

bool CSearch::SendFrom(const Endpoint& endpoint, const void* data, size_t length) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port_));
    target.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    iovec part{const_cast<void*>(data), length};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &target;
    message.msg_namelen = sizeof target;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_ifindex = static_cast<int>(endpoint.local.interfaceIndex);
    info.ipi_spec_dst.s_addr = htonl(endpoint.local.address);
    // The interface index picks the outgoing interface and ipi_spec_dst the source address.
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    return sendmsg(endpoint.fd, &message, MSG_NOSIGNAL) == static_cast<ssize_t>(length);
}

void CSearch::Probe() {
    std::string probe = BuildSearchProbe(1);
    std::lock_guard lock(lock_);
    for (const Endpoint& endpoint : endpoints_)
        if (!endpoint.failed) SendFrom(endpoint, probe.data(), probe.size());
}

void CSearch::ModifyIp(const ModifyIpRequest& request) {
    // OpenSockets takes lock_ itself and the mutex is not recursive, so this call must come before
    // the lock below.
    OpenSockets();
    auto packet = BuildModifyIpPacket(request);
    std::lock_guard lock(lock_);
    for (const Endpoint& endpoint : endpoints_) {
        if (endpoint.failed) continue;
        Sleep(50);
        SendFrom(endpoint, packet.data(), packet.size());
    }
}

void CSearch::ReceiveAndDeliver(int fd) {
    const int length = ReceiveSearchText(fd, text_);
    if (length < 0) {
        std::lock_guard lock(lock_);
        for (Endpoint& endpoint : endpoints_)
            if (endpoint.fd == fd) endpoint.failed = true;
        return;
    }
    // text_ still holds the previous answer here, so going on would deliver it twice.
    if (length == 0) return;
    // lock_ is not held during the callback, so the callback may call Probe.
    if (DiscoverCallback callback = Globals().discoverCallback.load())
        callback(Handle(), 0, text_, userValue_);
}

void* CSearch::Thread() {
    ThreadStarted();
    OpenSockets();
    Probe();
    while (!IsStopRequested()) {
        fd_set ready;
        FD_ZERO(&ready);
        int highest = -1, watched = 0;
        {
            std::lock_guard lock(lock_);
            for (const Endpoint& endpoint : endpoints_) {
                // FD_SET on a descriptor of FD_SETSIZE or more would write outside the set.
                if (endpoint.failed || endpoint.fd >= FD_SETSIZE || watched == 64) continue;
                FD_SET(endpoint.fd, &ready);
                highest = std::max(highest, endpoint.fd);
                ++watched;
            }
        }
        // Linux select changes the timeout, so it is set anew each round. With no sockets, highest
        // + 1 is 0 and select just waits 200 ms, giving an idle tick.
        timeval wait{0, 200 * 1000};
        int count = select(highest + 1, &ready, nullptr, nullptr, &wait);
        if (count <= 0) {
            if (DiscoverCallback callback = Globals().discoverCallback.load())
                callback(Handle(), 0, nullptr, userValue_);
        } else {
            for (int fd = 0; fd <= highest; ++fd)
                if (FD_ISSET(fd, &ready)) ReceiveAndDeliver(fd);
        }
        Sleep(10);
    }
    return nullptr;
}

}  // namespace pallox
