// One session: a connection carrying eight channels, each a byte stream with its own read and
// write buffers and a credit window (docs/p2p.md). Application threads read and write under the
// session lock; the loop thread moves bytes between the buffers and the socket.
#pragma once

#include "PPCS_API.h"
#include "byte_queue.h"
#include "io_loop.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace px::p2p {

// What a session knows about itself for PPCS_Check, and whose it is.
struct SessionInfo {
    std::string did;
    Endpoint remote;
    Endpoint local;
    char mode = PPCS_MODE_DIRECT;
    int device = -1;  // the accepting device's handle; -1 on the client side
};

// Receive window per channel, announced in Hello and HelloResult.
constexpr uint32_t kChannelWindow = PPCS_CHANNEL_WINDOW;

class Session final : public IoHandler, public std::enable_shared_from_this<Session> {
public:
    // fd: connected, set up; peerWindow: the window the peer announced; pendingOut: bytes to send
    // first (the device's HelloResult); pendingIn: bytes already read past the set-up.
    Session(IoLoop& loop, Fd fd, SessionInfo info, uint32_t peerWindow, std::vector<uint8_t> pendingOut = {},
            std::vector<uint8_t> pendingIn = {});
    ~Session() override;

    // Hands the socket to the loop. Any thread, once.
    void attach();

    const SessionInfo& info() const { return info_; }

    int read(uint8_t channel, char* buffer, int* size, unsigned timeoutMs);
    int write(uint8_t channel, const char* buffer, int size);
    int checkBuffer(uint8_t channel, unsigned* writeBuffered, unsigned* readBuffered);
    int check(st_PPCS_Session* out);
    // Local close: wakes blocked calls with PPCS_ERR_CLOSED_BY_LOCAL, sends what was written as
    // far as the peer's windows reach, then ends the connection.
    void close();

    void onEvents(int fd, uint32_t events) override;
    void onDeadline(int fd) override;

private:
    struct Channel {
        ByteQueue received;
        ByteQueue toSend;
        uint32_t sendCredit = 0;  // bytes the peer can still take
        uint32_t unreported = 0;  // bytes read here and not yet handed back as credit
        std::condition_variable readable;
        std::condition_variable writable;
    };

    void schedulePump();
    // Loop thread: frames queued bytes and credits, sends, and keeps going while the socket takes.
    void pump();
    bool fillOut();
    bool flushOut();
    void receive();
    // Takes the frames of newly received bytes; false once the transport ended.
    bool processInput(const uint8_t* data, size_t size);
    bool handleFrame(const wire::FrameView& frame, bool& creditCame);
    void endTransport(int code);
    void wakeAll();

    IoLoop& loop_;
    const SessionInfo info_;
    const uint32_t peerWindow_;

    std::mutex lock_;
    std::array<Channel, PPCS_CHANNEL_COUNT> channels_;
    int ended_ = 0;  // PPCS_ERR_CLOSED_BY_REMOTE / _CONNECTION_LOST once the transport ended
    bool closedLocally_ = false;

    // Loop thread only.
    Fd fd_;
    wire::FrameReader in_;
    std::vector<uint8_t> out_;
    size_t outSent_ = 0;
    bool waitingWritable_ = false;
    bool shutDown_ = false;  // our half closed after a local close
    size_t nextChannel_ = 0;
    std::vector<uint8_t> pendingIn_;
    std::atomic<bool> pumpQueued_{false};
};

}  // namespace px::p2p
