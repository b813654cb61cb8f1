#include "session.h"

#include "clock.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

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
// A reader reading the socket itself takes headers and small frames through a buffer of its own;
// the rest of a payload that comes with them is copied from there.
constexpr size_t kReaderChunk = 256;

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
      sock_(fd.Get()),
      wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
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
        {
            std::lock_guard events(self->eventsLock_);
            self->loop_.Add(self->sock_, EPOLLIN | EPOLLRDHUP | EPOLLOUT, self);
            self->registered_ = true;
        }
        int end = 0;
        if (!self->pendingIn_.empty()) {
            std::vector<uint8_t> pending = std::move(self->pendingIn_);
            end = self->ProcessInput(pending.data(), pending.size());
        }
        {
            std::lock_guard lock(self->lock_);
            self->receiving_ = false;
        }
        if (end != 0) self->EndTransport(end);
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
            // One reader per channel takes bytes straight from the socket; another would only poll.
            if (!ch.reader) ch.reader = &reader;
            if (!receiving_ && clock.Steady()) {
                // Nobody reads the socket: this reader does, and waits in the kernel for its bytes
                // as on a plain socket, without the loop's wake-up and a hand-over to this thread.
                receiving_ = true;
                lock.unlock();
                int end = DriveInput(reader, channel, deadline);
                lock.lock();
                receiving_ = false;
                if (end != 0) {
                    // The loop lets the socket go; the calls see the end now.
                    if (ended_ == 0) ended_ = end;
                    WakeAll();
                    loop_.Post([self = shared_from_this(), end] { self->EndTransport(end); });
                }
                ResumeLoopLocked();
                inputFree_.notify_all();
            } else {
                ++waitingReaders_;
                clock.WaitUntil(ch.readable, lock, deadline);
                reader.awaitsFill = true;
                while (reader.filling) ch.readable.wait(lock);
                reader.awaitsFill = false;
                --waitingReaders_;
            }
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
    Sent sent = Sent::kAll;
    if (!waitingWritable_) {
        sent = direct ? SendDirectLocked(channel, buffer, static_cast<size_t>(size)) : Sent::kAll;
        if (sent == Sent::kAll) sent = DrainLocked();
        SettleLocked(sent);
    }
    {
        // Bytes left waiting need the peer's credit: the loop reads it when no reader does.
        std::lock_guard lock(lock_);
        if (!receiving_) ResumeLoopLocked();
    }
    return sent == Sent::kBroken ? PPCS_ERR_CONNECTION_LOST : size;
}

int Session::CheckBuffer(uint8_t channel, unsigned* writeBuffered, unsigned* readBuffered) {
    std::lock_guard lock(lock_);
    // Bytes the loop left in the socket for readers count as received once it reads them.
    if (readBuffered && loopParked_ && !receiving_) {
        loopParked_ = false;
        UpdateEvents(std::nullopt, false);
    }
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
        if (!receiving_) ResumeLoopLocked();  // the loop sees the peer's end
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
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(wake_.Get(), &one, sizeof one);
}

bool Session::LoopNeededLocked() const {
    if (waitingReaders_ > 0 || hangUp_ || closedLocally_ || ended_ != 0) return true;
    return std::any_of(channels_.begin(), channels_.end(),
                       [](const Channel& ch) { return !ch.toSend.empty(); });
}

void Session::ResumeLoopLocked() {
    if (!loopParked_ || !LoopNeededLocked()) return;
    loopParked_ = false;
    UpdateEvents(std::nullopt, false);
}

void Session::UpdateEvents(std::optional<bool> writable, std::optional<bool> parked) {
    std::lock_guard events(eventsLock_);
    if (writable) eventsWritable_ = *writable;
    if (parked) eventsParked_ = *parked;
    if (!registered_) return;
    loop_.Modify(sock_, (eventsParked_ ? 0u : EPOLLIN) | EPOLLRDHUP | (eventsWritable_ ? EPOLLOUT : 0u));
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
    UpdateEvents(waiting, std::nullopt);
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
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) ReceiveOnLoop(events);
    if (fd_ && (events & EPOLLOUT)) Pump(true);
}

void Session::OnDeadline(int) { EndTransport(PPCS_ERR_CLOSED_BY_LOCAL); }

void Session::ReceiveOnLoop(uint32_t events) {
    {
        std::lock_guard lock(lock_);
        if (receiving_) {
            // A reader reads the input: the loop waits for it to be given back.
            if (events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) hangUp_ = true;
            if (!loopParked_) {
                loopParked_ = true;
                UpdateEvents(std::nullopt, true);
            }
            return;
        }
        receiving_ = true;
        if (loopParked_) {
            loopParked_ = false;
            UpdateEvents(std::nullopt, false);
        }
    }
    int end = ReceiveAvailable(loop_.Scratch(), nullptr);
    {
        std::lock_guard lock(lock_);
        receiving_ = false;
    }
    inputFree_.notify_all();
    if (end != 0) EndTransport(end);
}

int Session::DriveInput(const Reader& reader, uint8_t channel, Clock::TimePoint deadline) {
    uint8_t chunk[kReaderChunk];
    Channel& ch = channels_[channel];
    while (true) {
        if (int end = ReceiveAvailable(chunk, &reader); end != 0) return end;
        {
            std::lock_guard lock(lock_);
            if (reader.got == reader.want || !ch.received.empty() || closedLocally_ || ended_ != 0) return 0;
        }
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - WaitClock().Now()).count();
        if (left <= 0) return 0;
        pollfd watched[2] = {{fd_.Get(), POLLIN | POLLRDHUP, 0}, {wake_.Get(), POLLIN, 0}};
        int ready = poll(watched, 2, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (ready < 0 && errno != EINTR) return PPCS_ERR_CONNECTION_LOST;
        if (watched[1].revents & POLLIN) {
            uint64_t value;
            [[maybe_unused]] ssize_t got = read(wake_.Get(), &value, sizeof value);
            return 0;
        }
        if (ready == 0) return 0;
    }
}

int Session::ReceiveAvailable(std::span<uint8_t> chunk, const Reader* driver) {
    // A bounded number of reads per event keeps one busy session from holding the loop.
    for (int round = 0; round < 16; ++round) {
        // The rest of a Data frame is read where it belongs: into the buffer of a reader waiting
        // on its channel, as far as it wants, and the remainder onto the channel's queue; then
        // only the next header, so that the next payload may go the same way.
        // A reader reading for itself leaves what it does not want in the socket, for its next
        // read to take straight from there.
        iovec parts[2 + ByteQueue::PartsFor(wire::kMaxDataPayload)];
        size_t count = 0;
        Landing landing;
        size_t rest = chunk.size();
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
                    if (landing.reader == driver && left > 0) rest = left = 0;
                }
                if (left > 0) {
                    landing.queued = true;
                    landing.toQueue = left;
                    count += ch.received.Reserve(left, parts + count, std::size(parts) - 1 - count);
                }
            }
        }
        size_t direct = landing.toReader + landing.toQueue;
        if (direct > 0) rest = std::min(rest, wire::kHeaderSize);
        if (rest > 0) parts[count++] = {chunk.data(), rest};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = count;
        ssize_t got = recvmsg(fd_.Get(), &message, MSG_DONTWAIT);
        size_t landed = got > 0 ? std::min(static_cast<size_t>(got), direct) : 0;
        if (direct > 0) {
            if (int end = SettleLanding(landing, landed); end != 0) return end;
        }
        if (got > 0) {
            size_t inChunk = static_cast<size_t>(got) - landed;
            if (inChunk > 0) {
                if (int end = ProcessInput(chunk.data(), inChunk); end != 0) return end;
            }
            if (static_cast<size_t>(got) < direct + rest) return 0;
            if (driver && driver->got == driver->want) return 0;
        } else if (got == 0) {
            return PPCS_ERR_CLOSED_BY_REMOTE;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return 0;
        } else if (errno != EINTR) {
            return PPCS_ERR_CONNECTION_LOST;
        }
    }
    return 0;
}

int Session::SettleLanding(const Landing& landing, size_t landed) {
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
    if (!intact) return PPCS_ERR_CONNECTION_LOST;
    if (sendDue) Pump(false);
    return 0;
}

int Session::ProcessInput(const uint8_t* data, size_t size) {
    bool sendDue = false;
    bool intact =
        in_.Parse(data, size, [&](const wire::FrameView& frame) { return HandleFrame(frame, sendDue); });
    if (!intact) return PPCS_ERR_CONNECTION_LOST;
    if (sendDue) Pump(false);
    return 0;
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
    {
        std::unique_lock lock(lock_);
        if (ended_ == 0) ended_ = code;
        for (Channel& ch : channels_) ch.toSend.clear();
        WakeAll();
        // A reader reading the socket leaves it at the wake-up; then nobody reads it again.
        if (!inputClosed_) {
            inputFree_.wait(lock, [&] { return !receiving_; });
            receiving_ = true;
            inputClosed_ = true;
        }
    }
    std::lock_guard send(sendLock_);
    {
        std::lock_guard events(eventsLock_);
        if (registered_) loop_.Remove(sock_);
        registered_ = false;
    }
    fd_.Reset();
    control_.clear();
    controlSent_ = 0;
    cut_ = {};
    waitingWritable_ = false;
}

}  // namespace px::p2p
