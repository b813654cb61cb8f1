// The library's P2P calls served by in-process camsim cameras over in-memory links: each
// Connect to a known DID opens a fresh session on that camera. Commands written on channel 0 are
// kept (as JSON text) and writes on the talk channel as written, so tests can check what the
// library sent.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "camsim/camera.h"
#include "ke_trans.h"
#include "p2p_transport.h"
#include "support/memory_link.h"

namespace pallox::testing {

// Makes itself the transport the library calls while it lives, and routes each call by session id
// to one end of an in-memory link whose other end a simulated camera serves. Connect creates the
// session, Link looks it up for later calls, and Close removes it. Write copies commands and talk
// data for the tests before passing them on. One mutex guards the maps and logs; it is not held
// while a link reads or writes, so a waiting Read does not block other calls.
class CamsimTransport final : public P2PTransport {
public:
    CamsimTransport() { previous_ = SetTransport(this); }
    ~CamsimTransport() override {
        // The previous transport goes back first, so that new library calls no longer reach this
        // object while its links are closed.
        SetTransport(previous_);
        std::lock_guard lock(mutex_);
        for (auto& [id, s] : sessions_) s.link->Close();
    }

    void AddCamera(camsim::Camera& camera) {
        std::lock_guard lock(mutex_);
        // Only the pointer is kept, so the camera must outlive its use here; a second camera with
        // the same DID replaces the first.
        cameras_[camera.Config().did] = &camera;
    }

    int Connect(const char* did) override {
        std::lock_guard lock(mutex_);
        // Logged before the lookup, so Connects() also shows attempts that fail with -6.
        connects_.push_back(did);
        auto found = cameras_.find(did);
        if (found == cameras_.end()) return -6;  // not online
        auto [device, client] = camsim::testing::MakeMemoryLinks();
        found->second->Serve(std::move(device));
        int id = nextId_++;
        sessions_[id].link = std::shared_ptr<camsim::DeviceLink>(std::move(client));
        return id;
    }
    int Check(int session) override { return Link(session) ? 0 : -9; }
    int Read(int session, int channel, char* buffer, int* size, unsigned timeoutMs) override {
        auto link = Link(session);
        if (!link) return -11;
        return link->Read(channel, reinterpret_cast<uint8_t*>(buffer), size, static_cast<int>(timeoutMs));
    }
    int Write(int session, int channel, const char* data, int size) override {
        auto link = Link(session);
        if (!link) return -11;
        if (channel == 0) {
            std::lock_guard lock(mutex_);
            std::string& pending = sessions_[session].commandBytes;
            pending.append(data, static_cast<size_t>(size));
            while (pending.size() >= 12) {
                // The first four of the 12 header bytes hold the body length, low byte first: 2C
                // 01 00 00 is 300, so that command is complete at 312 bytes. The casts to uint8_t
                // keep bytes from 0x80 up from turning negative.
                uint32_t length = uint8_t(pending[0]) | uint8_t(pending[1]) << 8 | uint8_t(pending[2]) << 16 |
                                  uint32_t(uint8_t(pending[3])) << 24;
                // A partial command stays in commandBytes until later writes complete it.
                if (pending.size() < 12 + length) break;
                commands_.push_back(pending.substr(12, length));
                pending.erase(0, 12 + length);
            }
        }
        if (channel == kChannelTalk) {
            std::lock_guard lock(mutex_);
            talkWrites_.emplace_back(data, static_cast<size_t>(size));
        }
        return link->Write(channel, reinterpret_cast<const uint8_t*>(data), size);
    }
    int CheckBuffer(int session, int channel, unsigned* writeBuffered, unsigned* readBuffered) override {
        auto link = Link(session);
        if (!link) return -11;
        if (writeBuffered) *writeBuffered = static_cast<unsigned>(link->Queued(channel));
        if (readBuffered) *readBuffered = 0;
        return 0;
    }
    int Close(int session) override {
        std::shared_ptr<camsim::DeviceLink> link;
        {
            std::lock_guard lock(mutex_);
            auto found = sessions_.find(session);
            if (found == sessions_.end()) return -9;
            // The link is taken out under the lock but closed after its release; a second Close of
            // the same id finds nothing and returns -9.
            link = found->second.link;
            sessions_.erase(found);
        }
        link->Close();
        return 0;
    }

    std::string RemoteAddress(int session) override {
        // Link() takes the mutex itself, and std::mutex is not recursive, so this call must come
        // before the lock.
        const bool open = Link(session) != nullptr;
        std::lock_guard lock(mutex_);
        return open ? remoteAddress_ : std::string();
    }
    void SetRemoteAddress(std::string address) {
        std::lock_guard lock(mutex_);
        remoteAddress_ = std::move(address);
    }

    std::vector<std::string> Commands() {
        std::lock_guard lock(mutex_);
        return commands_;
    }
    std::vector<std::string> Connects() {
        std::lock_guard lock(mutex_);
        return connects_;
    }
    // The media bytes the cameras sent that the library has not read yet, over all open sessions.
    int64_t UnreadMedia() {
        std::lock_guard lock(mutex_);
        int64_t unread = 0;
        for (auto& [id, s] : sessions_)
            for (int channel : {kChannelVideo, kChannelAudio, kChannelPlayback})
                unread += camsim::testing::UnreadBytes(*s.link, channel);
        return unread;
    }
    // Each write on the talk channel, whole.
    std::vector<std::string> TalkWrites() {
        std::lock_guard lock(mutex_);
        return talkWrites_;
    }

private:
    struct Session {
        std::shared_ptr<camsim::DeviceLink> link;
        std::string commandBytes;
    };
    // The returned shared_ptr keeps the link alive for the caller even when Close erases the
    // session meanwhile.
    std::shared_ptr<camsim::DeviceLink> Link(int session) {
        std::lock_guard lock(mutex_);
        auto found = sessions_.find(session);
        return found == sessions_.end() ? nullptr : found->second.link;
    }

    P2PTransport* previous_ = nullptr;
    std::mutex mutex_;
    std::map<std::string, camsim::Camera*> cameras_;
    std::map<int, Session> sessions_;
    std::vector<std::string> commands_;
    std::vector<std::string> connects_;
    std::vector<std::string> talkWrites_;
    int nextId_ = 1;
    std::string remoteAddress_ = "127.0.0.1";
};

}  // namespace pallox::testing
