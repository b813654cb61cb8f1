// One session: a connection carrying eight channels, each a byte stream with its own read and
// write buffers and a credit window (docs/p2p.md).
//
// Bytes go to the socket from whichever thread has them: a write whose channel has nothing queued
// goes out from the writer's buffer at once, and what the socket or the peer's window cannot take
// yet is queued and sent by the loop thread (or the next writer) when there is room. Received
// bytes go straight into the buffer of a reader waiting on the channel, and into the channel's
// queue otherwise. The socket's input is read by one thread at a time: a reader that must wait
// reads it itself, waiting in the kernel as on a plain socket, and the loop only while no reader
// does; the loop then stops watching the input until something needs it (another reader waits,
// bytes wait for credit, the session closes, the peer hangs up).
#pragma once

#include "PPCS_API.h"
#include "byte_queue.h"
#include "clock.h"
#include "io_loop.h"

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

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
    void Attach();

    const SessionInfo& Info() const { return info_; }

    int Read(uint8_t channel, char* buffer, int* size, unsigned timeoutMs);
    int Write(uint8_t channel, const char* buffer, int size);
    int CheckBuffer(uint8_t channel, unsigned* writeBuffered, unsigned* readBuffered);
    int Check(st_PPCS_Session* out);
    // Local close: wakes blocked calls with PPCS_ERR_CLOSED_BY_LOCAL, sends what was written as
    // far as the peer's windows reach, then ends the connection.
    void Close();

    void OnEvents(int fd, uint32_t events) override;
    void OnDeadline(int fd) override;

private:
    // A read waiting on its channel: the loop thread puts the channel's bytes straight into its
    // buffer, even reading them from the socket there.
    struct Reader {
        char* buffer;
        size_t want;
        size_t got;
        bool filling;     // the loop is reading from the socket into the buffer: the read stays
        bool awaitsFill;  // the read woke and waits for the filling to end
    };
    struct Channel {
        ByteQueue received;
        ByteQueue toSend;
        uint32_t sendCredit = 0;  // bytes the peer can still take
        uint32_t unreported = 0;  // bytes read here and not yet handed back as credit
        Reader* reader = nullptr;
        std::condition_variable readable;
        std::condition_variable writable;
    };
    // A frame the socket took only part of: the rest goes before anything else. Its payload is
    // the first payloadLeft bytes of its channel's queue.
    struct Cut {
        int channel = -1;
        uint8_t header[8];
        size_t headerLeft = 0;
        size_t payloadLeft = 0;
    };
    enum class Sent { kAll, kBlocked, kBroken };

    // The send side, holding sendLock_: sends credits and queued frames until the socket is full
    // or nothing more may go.
    Sent DrainLocked();
    // Sends size bytes of the caller's buffer on an idle channel (nothing queued, nothing cut),
    // within the credit; what the socket does not take is queued.
    Sent SendDirectLocked(uint8_t channel, const char* buffer, size_t size);
    // Holding sendLock_: asks the loop for the writable event while the socket is full; ends the
    // session when a send failed.
    void SettleLocked(Sent sent);
    // Sends the credit of what was read, unless the socket is full (then the next drain does).
    void ReturnCredit();
    bool CreditDue(const Channel& ch) const;

    // Loop thread: sends what may go (writable: the socket said it has room), and half-closes
    // once a locally closed session has sent what it may.
    void Pump(bool writable);
    // Where the rest of the current Data frame is read: first the waiting reader's buffer, then
    // room on the channel's queue.
    struct Landing {
        Reader* reader = nullptr;
        size_t toReader = 0;
        bool queued = false;
        size_t toQueue = 0;
    };
    // Loop thread: reads the socket's input unless a reader does.
    void ReceiveOnLoop(uint32_t events);
    // Holding the input (receiving_): reads what the socket has, through chunk for headers and
    // small frames; driver: the read of the thread doing so, if a reader; 0, or the code the
    // transport ended with.
    int ReceiveAvailable(std::span<uint8_t> chunk, const Reader* driver);
    // A reader holding the input reads it until its read is done, the socket is drained and
    // deadline passes, or it is woken (close); 0, or the code the transport ended with.
    int DriveInput(const Reader& reader, uint8_t channel, Clock::TimePoint deadline);
    // Holding lock_, the input just given back: the loop watches it again when anything needs it.
    void ResumeLoopLocked();
    bool LoopNeededLocked() const;
    // The events the loop waits for: input unless parked, output while the socket is full.
    void UpdateEvents(std::optional<bool> writable, std::optional<bool> parked);
    // The socket read landed bytes into the landing; 0, or the code the transport ended with.
    int SettleLanding(const Landing& landing, size_t landed);
    // Takes the frames of newly received bytes; 0, or the code the transport ended with.
    int ProcessInput(const uint8_t* data, size_t size);
    bool HandleFrame(const wire::FrameView& frame, bool& sendDue);
    // Holding lock_: puts a Data frame's payload into the waiting reader's buffer and the queue;
    // wake: a reader should be woken once the lock is released.
    bool ReceiveData(Channel& ch, const wire::FrameView& frame, bool& sendDue, bool& wake);
    void EndTransport(int code);
    void WakeAll();

    IoLoop& loop_;
    const SessionInfo info_;
    const uint32_t peerWindow_;

    // Order: sendLock_ before lock_ before eventsLock_.
    std::mutex sendLock_;
    std::mutex lock_;
    std::mutex eventsLock_;

    // Guarded by lock_.
    std::array<Channel, PPCS_CHANNEL_COUNT> channels_;
    int ended_ = 0;  // PPCS_ERR_CLOSED_BY_REMOTE / _CONNECTION_LOST once the transport ended
    bool closedLocally_ = false;
    // A thread reads the socket's input (and owns in_): the loop or a reader; true until the
    // loop has the socket, and for good once the transport ended.
    bool receiving_ = true;
    bool inputClosed_ = false;  // the transport ended: the input stays taken
    bool loopParked_ = false;   // the loop left the input to readers
    bool hangUp_ = false;       // the peer hung up while a reader held the input
    int waitingReaders_ = 0;    // reads waiting on a condition variable
    std::condition_variable inputFree_;

    // Guarded by eventsLock_.
    bool registered_ = false;  // the loop watches sock_
    bool eventsWritable_ = true;
    bool eventsParked_ = false;

    const int sock_;  // fd_'s number, for the loop's events
    Fd wake_;         // an eventfd that wakes a reader waiting in poll

    // Guarded by sendLock_; the loop thread also reads fd_ without it, and resets it holding it.
    Fd fd_;
    std::vector<uint8_t> control_;  // credits (and the device's HelloResult) not yet sent
    size_t controlSent_ = 0;
    Cut cut_;
    bool waitingWritable_ = false;  // the socket is full: the loop sends when it has room
    bool shutDown_ = false;         // our half closed after a local close
    size_t nextChannel_ = 0;

    // Whoever holds the input (receiving_).
    wire::FrameStream in_;
    std::vector<uint8_t> pendingIn_;
};

}  // namespace px::p2p
