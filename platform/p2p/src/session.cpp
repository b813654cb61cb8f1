#include "session.h"

#include "clock.h"

#include <sys/epoll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

namespace px::p2p {
namespace {

// How long a locally closed session may take to deliver what the peer has room for.
constexpr auto kLinger = std::chrono::seconds(10);
// Read bytes are handed back as credit once this many have gathered (or sooner, with any frame
// sent while nothing waits to be read), so that a stream does not stop for want of credit.
constexpr uint32_t kCreditThreshold = kChannelWindow / 4;
// One sendmsg of queued frames: bounded, so that the send lock is held briefly and the channels
// take turns.
constexpr size_t kMaxParts = 256;
constexpr size_t kMaxBatchBytes = 1024 * 1024;
// Frames of one write sent from the writer's buffer in one sendmsg.
constexpr size_t kMaxDirectFrames = 64;

// Bytes the socket took, 0 when it is full, -1 when the connection failed.
ssize_t SendParts(int fd, iovec* parts, size_t count) {
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = count;
    while (true) {
        ssize_t sent = sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0) return sent;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        if (errno != EINTR) return -1;
    }
}

}  // namespace

Session::Session(IoLoop& loop, Fd fd, SessionInfo info, uint32_t peerWindow, std::vector<uint8_t> pendingOut,
                 std::vector<uint8_t> pendingIn)
    : loop_(loop),
      info_(std::move(info)),
      peerWindow_(peerWindow),
      fd_(std::move(fd)),
      control_(std::move(pendingOut)),
      // Until the loop owns the socket, writes queue; its first writable event sends them.
      waitingWritable_(true),
      pendingIn_(std::move(pendingIn)) {
    for (Channel& channel : channels_) channel.sendCredit = peerWindow;
}

Session::~Session() = default;

void Session::Attach() {
    SetNonBlocking(fd_.Get(), true);
    loop_.Post([self = shared_from_this()] {
        self->loop_.Add(self->fd_.Get(), EPOLLIN | EPOLLOUT, self);
        if (!self->pendingIn_.empty()) {
            std::vector<uint8_t> pending = std::move(self->pendingIn_);
            self->ProcessInput(pending.data(), pending.size());
        }
    });
}

int Session::Read(uint8_t channel, char* buffer, int* size, unsigned timeoutMs) {
    Channel& ch = channels_[channel];
    Reader reader{buffer, static_cast<size_t>(*size), 0, false, false};
    Clock& clock = WaitClock();
    const auto deadline = clock.Now() + std::chrono::milliseconds(timeoutMs);
    int result;
    bool creditDue = false;
    {
        std::unique_lock lock(lock_);
        bool creditTried = false;
        while (true) {
            if (closedLocally_) {
                result = PPCS_ERR_CLOSED_BY_LOCAL;
                break;
            }
            size_t take = ch.received.Take(buffer + reader.got, reader.want - reader.got);
            reader.got += take;
            ch.unreported += static_cast<uint32_t>(take);
            if (take > 0) creditTried = false;
            if (reader.got == reader.want) {
                result = PPCS_OK;
                break;
            }
            if (ended_ != 0) {
                result = ended_;
                break;
            }
            if (clock.Now() >= deadline) {
                result = PPCS_ERR_TIMEOUT;
                break;
            }
            // Hand the window back before waiting: a read larger than the window waits for it.
            if (ch.unreported >= kCreditThreshold && !creditTried) {
                creditTried = true;
                lock.unlock();
                ReturnCredit();
                lock.lock();
                continue;
            }
            // One reader per channel takes bytes straight from the loop; another would only poll.
            if (!ch.reader) ch.reader = &reader;
            clock.WaitUntil(ch.readable, lock, deadline);
            reader.awaitsFill = true;
            while (reader.filling) ch.readable.wait(lock);
            reader.awaitsFill = false;
            if (ch.reader == &reader) ch.reader = nullptr;
        }
        creditDue = ch.unreported >= kCreditThreshold;
    }
    if (creditDue) ReturnCredit();
    *size = static_cast<int>(reader.got);
    return result;
}

int Session::Write(uint8_t channel, const char* buffer, int size) {
    Channel& ch = channels_[channel];
    {
        std::unique_lock lock(lock_);
        while (true) {
            if (closedLocally_) return PPCS_ERR_CLOSED_BY_LOCAL;
            if (ended_ != 0) return ended_;
            if (size == 0) return 0;
            if (ch.toSend.size() < PPCS_WRITE_BUFFER_LIMIT) break;
            WaitClock().Wait(ch.writable, lock);
        }
    }
    std::lock_guard send(sendLock_);
    bool direct;
    {
        std::lock_guard lock(lock_);
        if (closedLocally_) return PPCS_ERR_CLOSED_BY_LOCAL;
        if (ended_ != 0) return ended_;
        // Nothing of the channel waits and the wire is free: no need to queue.
        direct = !waitingWritable_ && ch.toSend.empty() && ch.sendCredit > 0;
        if (!direct) ch.toSend.Append(buffer, static_cast<size_t>(size));
    }
    // While the socket is full, the loop's next writable event sends what was queued.
    if (waitingWritable_) return size;
    Sent sent = direct ? SendDirectLocked(channel, buffer, static_cast<size_t>(size)) : Sent::kAll;
    if (sent == Sent::kAll) sent = DrainLocked();
    SettleLocked(sent);
    return sent == Sent::kBroken ? PPCS_ERR_CONNECTION_LOST : size;
}

int Session::CheckBuffer(uint8_t channel, unsigned* writeBuffered, unsigned* readBuffered) {
    std::lock_guard lock(lock_);
    const Channel& ch = channels_[channel];
    if (writeBuffered) *writeBuffered = static_cast<unsigned>(ch.toSend.size());
    if (readBuffered) *readBuffered = static_cast<unsigned>(ch.received.size());
    return closedLocally_ ? PPCS_ERR_CLOSED_BY_LOCAL : ended_;
}

int Session::Check(st_PPCS_Session* out) {
    if (out) {
        std::memset(out, 0, sizeof *out);
        std::memcpy(out->did, info_.did.data(), std::min(info_.did.size(), sizeof out->did - 1));
        std::string remote = FormatAddress(info_.remote.address);
        std::string local = FormatAddress(info_.local.address);
        std::memcpy(out->remoteAddress, remote.c_str(), remote.size() + 1);
        std::memcpy(out->localAddress, local.c_str(), local.size() + 1);
        out->remotePort = info_.remote.port;
        out->localPort = info_.local.port;
        out->mode = info_.mode;
    }
    std::lock_guard lock(lock_);
    return closedLocally_ ? PPCS_ERR_CLOSED_BY_LOCAL : ended_;
}

void Session::Close() {
    {
        std::lock_guard lock(lock_);
        if (closedLocally_) return;
        closedLocally_ = true;
        WakeAll();
    }
    loop_.Post([self = shared_from_this()] {
        if (!self->fd_) return;
        self->loop_.SetDeadline(self->fd_.Get(), std::chrono::steady_clock::now() + kLinger);
        self->Pump(false);
    });
}

void Session::WakeAll() {
    for (Channel& ch : channels_) {
        ch.readable.notify_all();
        ch.writable.notify_all();
    }
}

bool Session::CreditDue(const Channel& ch) const {
    return ch.unreported >= kCreditThreshold || (ch.unreported > 0 && ch.received.empty());
}

void Session::ReturnCredit() {
    std::lock_guard send(sendLock_);
    if (waitingWritable_ || !fd_) return;  // the drain at the next writable event carries it
    SettleLocked(DrainLocked());
}

Session::Sent Session::DrainLocked() {
    // What one sendmsg carries, in wire order: the rest of a cut frame, control bytes, frames.
    enum class Kind { kCut, kControl, kFrame };
    struct Item {
        Kind kind;
        size_t size;  // bytes on the wire
        int channel;
        uint8_t* header;
    };
    while (fd_) {
        iovec parts[kMaxParts];
        Item items[kMaxParts];
        uint8_t headers[kMaxParts][wire::kHeaderSize];
        size_t partCount = 0, itemCount = 0, total = 0;
        {
            std::lock_guard lock(lock_);
            if (!closedLocally_) {
                for (size_t i = 0; i < channels_.size(); ++i) {
                    Channel& ch = channels_[i];
                    if (!CreditDue(ch)) continue;
                    std::vector<uint8_t> credit = wire::EncodeCredit(static_cast<uint8_t>(i), ch.unreported);
                    control_.insert(control_.end(), credit.begin(), credit.end());
                    ch.unreported = 0;
                }
            }
            std::array<size_t, PPCS_CHANNEL_COUNT> offset{};  // queued bytes of each channel taken
            if (cut_.channel >= 0) {
                if (cut_.headerLeft > 0) {
                    parts[partCount++] = {cut_.header + wire::kHeaderSize - cut_.headerLeft, cut_.headerLeft};
                }
                partCount += channels_[cut_.channel].toSend.Gather(0, cut_.payloadLeft, parts + partCount,
                                                                   kMaxParts - partCount);
                offset[cut_.channel] = cut_.payloadLeft;
                items[itemCount++] = {Kind::kCut, cut_.headerLeft + cut_.payloadLeft, cut_.channel, nullptr};
            }
            if (controlSent_ < control_.size()) {
                parts[partCount++] = {control_.data() + controlSent_, control_.size() - controlSent_};
                items[itemCount++] = {Kind::kControl, control_.size() - controlSent_, -1, nullptr};
            }
            for (const Item& item : std::span(items, itemCount)) total += item.size;
            // Round robin, one frame per channel per turn, so that a busy channel cannot starve another.
            bool room = true;
            while (room && total < kMaxBatchBytes) {
                bool any = false;
                for (size_t turn = 0; turn < channels_.size(); ++turn) {
                    size_t index = (nextChannel_ + turn) % channels_.size();
                    Channel& ch = channels_[index];
                    size_t length = std::min<size_t>(
                        {ch.toSend.size() - offset[index], ch.sendCredit, wire::kMaxDataPayload});
                    if (length == 0) continue;
                    if (partCount + 1 + ByteQueue::PartsFor(length) > kMaxParts) {
                        room = false;
                        break;
                    }
                    uint8_t* header = headers[itemCount];
                    wire::WriteHeader(header, wire::Type::kData, static_cast<uint8_t>(index),
                                      static_cast<uint32_t>(length));
                    parts[partCount++] = {header, wire::kHeaderSize};
                    partCount +=
                        ch.toSend.Gather(offset[index], length, parts + partCount, kMaxParts - partCount);
                    offset[index] += length;
                    ch.sendCredit -= static_cast<uint32_t>(length);
                    items[itemCount++] = {Kind::kFrame, wire::kHeaderSize + length, static_cast<int>(index),
                                          header};
                    total += wire::kHeaderSize + length;
                    any = true;
                }
                nextChannel_ = (nextChannel_ + 1) % channels_.size();
                if (!any) break;
            }
            // After a local close, what the peer has no window for is never sent.
            if (closedLocally_) {
                for (size_t i = 0; i < channels_.size(); ++i) {
                    channels_[i].toSend.Truncate(offset[i] + channels_[i].sendCredit);
                }
            }
        }
        if (partCount == 0) return Sent::kAll;

        ssize_t result = SendParts(fd_.Get(), parts, partCount);
        if (result < 0) return Sent::kBroken;
        size_t sent = static_cast<size_t>(result);
        unsigned unblocked = 0;  // channels whose writers may go on
        std::unique_lock lock(lock_);
        for (const Item& item : std::span(items, itemCount)) {
            size_t took = std::min(sent, item.size);
            sent -= took;
            if (item.kind == Kind::kControl) {
                controlSent_ += took;
                if (controlSent_ == control_.size()) {
                    control_.clear();
                    controlSent_ = 0;
                }
                continue;
            }
            Channel& ch = channels_[item.channel];
            if (item.kind == Kind::kFrame) {
                size_t payload = item.size - wire::kHeaderSize;
                if (took == 0) {
                    ch.sendCredit += static_cast<uint32_t>(payload);  // not begun: sent again later
                    continue;
                }
                cut_.channel = item.channel;
                std::memcpy(cut_.header, item.header, wire::kHeaderSize);
                cut_.headerLeft = wire::kHeaderSize;
                cut_.payloadLeft = payload;
            }
            size_t fromHeader = std::min(took, cut_.headerLeft);
            cut_.headerLeft -= fromHeader;
            cut_.payloadLeft -= took - fromHeader;
            ch.toSend.Drop(took - fromHeader);
            if (cut_.headerLeft == 0 && cut_.payloadLeft == 0) cut_.channel = -1;
            if (ch.toSend.size() < PPCS_WRITE_BUFFER_LIMIT) unblocked |= 1u << item.channel;
        }
        lock.unlock();
        for (size_t i = 0; i < channels_.size(); ++i) {
            if (unblocked & (1u << i)) channels_[i].writable.notify_all();
        }
        if (static_cast<size_t>(result) < total) return Sent::kBlocked;
    }
    return Sent::kAll;
}

Session::Sent Session::SendDirectLocked(uint8_t channel, const char* buffer, size_t size) {
    Channel& ch = channels_[channel];
    size_t framed;
    {
        std::lock_guard lock(lock_);
        framed = std::min<size_t>({size, ch.sendCredit, kMaxDirectFrames * wire::kMaxDataPayload});
        ch.sendCredit -= static_cast<uint32_t>(framed);
    }
    iovec parts[2 * kMaxDirectFrames];
    uint8_t headers[kMaxDirectFrames][wire::kHeaderSize];
    size_t frames = 0;
    for (size_t at = 0; at < framed; at += wire::kMaxDataPayload, ++frames) {
        size_t length = std::min<size_t>(framed - at, wire::kMaxDataPayload);
        wire::WriteHeader(headers[frames], wire::Type::kData, channel, static_cast<uint32_t>(length));
        parts[2 * frames] = {headers[frames], wire::kHeaderSize};
        parts[2 * frames + 1] = {const_cast<char*>(buffer + at), length};
    }
    ssize_t result = SendParts(fd_.Get(), parts, 2 * frames);
    if (result < 0) return Sent::kBroken;

    // Whole frames are out; a frame the socket took part of is finished first from the queue.
    size_t sent = static_cast<size_t>(result);
    size_t done = 0;   // payload bytes on the wire
    size_t begun = 0;  // payload bytes of frames begun
    for (size_t frame = 0; frame < frames && sent > 0; ++frame) {
        size_t length = parts[2 * frame + 1].iov_len;
        size_t took = std::min(sent, wire::kHeaderSize + length);
        sent -= took;
        begun += length;
        if (took == wire::kHeaderSize + length) {
            done += length;
            continue;
        }
        size_t fromHeader = std::min(took, wire::kHeaderSize);
        cut_.channel = channel;
        std::memcpy(cut_.header, headers[frame], wire::kHeaderSize);
        cut_.headerLeft = wire::kHeaderSize - fromHeader;
        cut_.payloadLeft = length - (took - fromHeader);
        done += took - fromHeader;
    }
    std::lock_guard lock(lock_);
    ch.sendCredit += static_cast<uint32_t>(framed - begun);
    ch.toSend.Append(buffer + done, size - done);
    return done == framed ? Sent::kAll : Sent::kBlocked;
}

void Session::SettleLocked(Sent sent) {
    if (!fd_) return;
    if (sent == Sent::kBroken) {
        // The connection is gone: calls see the end now, and the loop sees the socket end and
        // lets it go.
        {
            std::lock_guard lock(lock_);
            if (ended_ == 0) ended_ = PPCS_ERR_CONNECTION_LOST;
            for (Channel& ch : channels_) ch.toSend.clear();
            WakeAll();
        }
        cut_ = {};
        control_.clear();
        controlSent_ = 0;
        shutdown(fd_.Get(), SHUT_RDWR);
        return;
    }
    bool waiting = sent == Sent::kBlocked;
    if (waiting == waitingWritable_) return;
    loop_.Modify(fd_.Get(), waiting ? EPOLLIN | EPOLLOUT : EPOLLIN);
    waitingWritable_ = waiting;
}

void Session::Pump(bool writable) {
    std::lock_guard send(sendLock_);
    if (!fd_) return;
    if (writable || !waitingWritable_) SettleLocked(DrainLocked());
    if (!fd_ || shutDown_ || waitingWritable_ || cut_.channel >= 0 || !control_.empty()) return;
    std::lock_guard lock(lock_);
    bool finished = closedLocally_ && std::all_of(channels_.begin(), channels_.end(),
                                                  [](const Channel& ch) { return ch.toSend.empty(); });
    // Everything written before the close is out: half-close, and wait for the peer's end.
    if (finished) {
        shutdown(fd_.Get(), SHUT_WR);
        shutDown_ = true;
    }
}

void Session::OnEvents(int, uint32_t events) {
    if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) Receive();
    if (fd_ && (events & EPOLLOUT)) Pump(true);
}

void Session::OnDeadline(int) { EndTransport(PPCS_ERR_CLOSED_BY_LOCAL); }

void Session::Receive() {
    const std::span<uint8_t> chunk = loop_.Scratch();
    // A bounded number of reads per event keeps one busy session from holding the loop.
    for (int round = 0; round < 16; ++round) {
        // The rest of a Data frame is read where it belongs: into the buffer of a reader waiting
        // on its channel, as far as it wants, and the remainder onto the channel's queue; then
        // only the next header, so that the next payload may go the same way.
        iovec parts[2 + ByteQueue::PartsFor(wire::kMaxDataPayload)];
        size_t count = 0;
        Landing landing;
        if (in_.DataLeft() > 0) {
            std::lock_guard lock(lock_);
            Channel& ch = channels_[in_.DataChannel()];
            if (!closedLocally_) {
                size_t left = in_.DataLeft();
                if (ch.reader && ch.received.empty()) {
                    landing.reader = ch.reader;
                    landing.reader->filling = true;
                    landing.toReader = std::min(left, ch.reader->want - ch.reader->got);
                    parts[count++] = {ch.reader->buffer + ch.reader->got, landing.toReader};
                    left -= landing.toReader;
                }
                if (left > 0) {
                    landing.queued = true;
                    landing.toQueue = left;
                    count += ch.received.Reserve(left, parts + count, std::size(parts) - 1 - count);
                }
            }
        }
        size_t direct = landing.toReader + landing.toQueue;
        size_t rest = direct > 0 ? wire::kHeaderSize : chunk.size();
        parts[count++] = {chunk.data(), rest};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = count;
        ssize_t got = recvmsg(fd_.Get(), &message, MSG_DONTWAIT);
        size_t landed = got > 0 ? std::min(static_cast<size_t>(got), direct) : 0;
        if (direct > 0 && !SettleLanding(landing, landed)) return;
        if (got > 0) {
            size_t inChunk = static_cast<size_t>(got) - landed;
            if (inChunk > 0 && !ProcessInput(chunk.data(), inChunk)) return;
            if (static_cast<size_t>(got) < direct + rest) return;
        } else if (got == 0) {
            EndTransport(PPCS_ERR_CLOSED_BY_REMOTE);
            return;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return;
        } else if (errno != EINTR) {
            EndTransport(PPCS_ERR_CONNECTION_LOST);
            return;
        }
    }
}

bool Session::SettleLanding(const Landing& landing, size_t landed) {
    bool intact;
    bool sendDue = false;
    bool wake = false;
    Channel& ch = channels_[in_.DataChannel()];
    {
        std::lock_guard lock(lock_);
        in_.SkipData(static_cast<uint32_t>(landed));
        intact = ch.received.size() + ch.unreported + landed <= kChannelWindow;
        size_t toReader = std::min(landed, landing.toReader);
        if (Reader* reader = landing.reader) {
            reader->filling = false;
            reader->got += toReader;
            ch.unreported += static_cast<uint32_t>(toReader);
            sendDue = ch.unreported >= kCreditThreshold;
            // Waking the read before it has all it wants would only cost it a turn.
            if (reader->got == reader->want || reader->awaitsFill) {
                if (ch.reader == reader) ch.reader = nullptr;
                wake = true;
            }
        }
        if (landing.queued) {
            ch.received.Commit(landed - toReader);
            wake = wake || landed > toReader;
        }
    }
    // Woken outside the lock, the reader does not run only to block on it.
    if (wake) ch.readable.notify_all();
    if (!intact) {
        EndTransport(PPCS_ERR_CONNECTION_LOST);
        return false;
    }
    if (sendDue) Pump(false);
    return static_cast<bool>(fd_);
}

bool Session::ProcessInput(const uint8_t* data, size_t size) {
    bool sendDue = false;
    bool intact =
        in_.Parse(data, size, [&](const wire::FrameView& frame) { return HandleFrame(frame, sendDue); });
    if (!intact) {
        EndTransport(PPCS_ERR_CONNECTION_LOST);
        return false;
    }
    if (sendDue) Pump(false);
    return static_cast<bool>(fd_);
}

bool Session::HandleFrame(const wire::FrameView& frame, bool& sendDue) {
    Channel& ch = channels_[frame.channel];
    if (frame.type == wire::Type::kData) {
        bool wake = false;
        {
            std::lock_guard lock(lock_);
            if (!ReceiveData(ch, frame, sendDue, wake)) return false;
        }
        if (wake) ch.readable.notify_all();
        return true;
    }
    std::lock_guard lock(lock_);
    if (frame.type == wire::Type::kCredit) {
        auto bytes = wire::DecodeCredit({frame.payload, frame.size});
        if (!bytes || uint64_t{ch.sendCredit} + *bytes > peerWindow_) return false;
        ch.sendCredit += *bytes;
        sendDue = true;
        return true;
    }
    return false;
}

bool Session::ReceiveData(Channel& ch, const wire::FrameView& frame, bool& sendDue, bool& wake) {
    if (closedLocally_) return true;  // nobody will read it
    if (ch.received.size() + ch.unreported + frame.size > kChannelWindow) return false;
    const uint8_t* bytes = frame.payload;
    size_t size = frame.size;
    if (Reader* reader = ch.reader; reader && ch.received.empty()) {
        size_t take = std::min(size, reader->want - reader->got);
        std::memcpy(reader->buffer + reader->got, bytes, take);
        reader->got += take;
        ch.unreported += static_cast<uint32_t>(take);
        bytes += take;
        size -= take;
        if (ch.unreported >= kCreditThreshold) sendDue = true;
        if (reader->got == reader->want) {
            ch.reader = nullptr;
            wake = true;
        }
    }
    if (size > 0) {
        ch.received.Append(bytes, size);
        wake = true;
    }
    return true;
}

void Session::EndTransport(int code) {
    std::lock_guard send(sendLock_);
    {
        std::lock_guard lock(lock_);
        if (ended_ == 0) ended_ = code;
        for (Channel& ch : channels_) ch.toSend.clear();
        WakeAll();
    }
    if (fd_) loop_.Remove(fd_.Get());
    fd_.Reset();
    control_.clear();
    controlSent_ = 0;
    cut_ = {};
    waitingWritable_ = false;
}

}  // namespace px::p2p
