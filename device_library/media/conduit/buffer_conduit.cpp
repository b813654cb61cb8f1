/*
 * Queues whole frames in a byte ring, with a deque of descriptors saying where each one starts and
 * how long it is. PutFrame copies in at writeOffset_ and sets the event; GetFrame waits on the
 * event without the lock, then takes the oldest frame under it. The queued bytes form one run,
 * possibly wrapped, that ends at writeOffset_, and Grow relies on this to move them. The spool is
 * a separate log of records in an unlinked file, with its own lock and offsets. Frames are
 * accepted only after a successful Open, and after Abort only once Clear has run.
 */
#include "buffer_conduit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "little_endian.h"
#include "winsync.h"

namespace pallox {

namespace {

void PutDescriptor(const FrameDescriptor& d, uint8_t out[16]) {
    px::PutLe32(out, d.start);
    px::PutLe32(out + 4, d.length);
    px::PutLe32(out + 8, d.interval);
    px::PutLe32(out + 12, d.flag);
}

FrameDescriptor ParseDescriptor(const uint8_t in[16]) {
    return {px::GetLe32(in), px::GetLe32(in + 4), px::GetLe32(in + 8), px::GetLe32(in + 12)};
}

// pwrite may store fewer bytes than asked, so the rest is written from where it stopped.
bool WriteAllAt(int fd, const void* data, size_t length, int64_t offset) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (length > 0) {
        ssize_t n = ::pwrite(fd, p, length, offset);
        if (n <= 0) return false;
        p += n;
        offset += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

CBufferConduit::CBufferConduit() : dataEvent_(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {}

CBufferConduit::~CBufferConduit() {
    Close();
    if (dataEvent_) CloseHandle(dataEvent_);
}

bool CBufferConduit::Open(uint32_t capacity) {
    std::lock_guard lock(mutex_);
    if (!dataEvent_ || capacity == 0) return false;
    // A capacity below kInitialRing is allocated whole at once: 1000 gives a ring of 1000 that
    // never grows.
    const uint32_t size = std::min(capacity, kInitialRing);
    try {
        ring_ = std::make_unique_for_overwrite<uint8_t[]>(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    ringSize_ = size;
    capacity_ = capacity;
    writeOffset_ = stored_ = 0;
    bufferedMs_ = 0;
    frames_.clear();
    return true;
}

void CBufferConduit::Close() {
    {
        std::lock_guard lock(mutex_);
        ring_.reset();
        ringSize_ = capacity_ = 0;
        writeOffset_ = stored_ = 0;
        bufferedMs_ = 0;
        frames_.clear();
    }
    // Taken after mutex_ is released: the two locks are never nested, so they cannot deadlock.
    std::lock_guard spool(spoolMutex_);
    if (spoolFd_ >= 0) ::close(spoolFd_);
    spoolFd_ = -1;
    spoolWrite_ = spoolRead_ = 0;
}

void CBufferConduit::Clear() {
    {
        std::lock_guard lock(mutex_);
        writeOffset_ = stored_ = 0;
        bufferedMs_ = 0;
        frames_.clear();
        aborted_ = false;
        ResetEvent(dataEvent_);
    }
    std::lock_guard lock(spoolMutex_);
    spoolWrite_ = spoolRead_ = 0;
    if (spoolFd_ >= 0) {
        const int truncated = ::ftruncate(spoolFd_, 0);  // gives the space back; the offsets are what count
        (void)truncated;
    }
}

bool CBufferConduit::PutFrame(const void* data, uint32_t length, uint32_t interval, uint32_t flag) {
    std::lock_guard lock(mutex_);
    if (aborted_ || !ring_) return false;
    if (length > ringSize_ - stored_ && !Grow(length)) {
        SetEvent(dataEvent_);  // wake the consumer so that room is made
        return false;
    }
    const uint32_t start = writeOffset_;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Splits the frame at the ring's end: in a ring of 1000, 300 bytes at offset 720 go in as 280
    // at the end and 20 at the start, and writeOffset_ becomes 20.
    uint32_t first = std::min(length, ringSize_ - writeOffset_);
    std::memcpy(ring_.get() + writeOffset_, bytes, first);
    std::memcpy(ring_.get(), bytes + first, length - first);
    writeOffset_ = (writeOffset_ + length) % ringSize_;
    frames_.push_back({start, length, interval, flag});
    bufferedMs_ += interval;
    stored_ += length;
    // The event stays set while frames are queued: only the first one needs to wake the consumer.
    if (frames_.size() == 1) SetEvent(dataEvent_);
    return true;
}

// Doubles until the frame fits, then clips to the capacity: with a ring of 262144 and 9000 bytes
// stored, a frame of 262144 needs 271144 and gets 524288. The first check ensures that the clipped
// size is still enough. On failure the old ring and its frames are untouched.
bool CBufferConduit::Grow(uint32_t length) {
    if (length > capacity_ - stored_) return false;
    const uint64_t needed = uint64_t(stored_) + length;
    uint64_t size = ringSize_;
    while (size < needed) size *= 2;
    size = std::min<uint64_t>(size, capacity_);
    std::unique_ptr<uint8_t[]> larger;
    try {
        larger = std::make_unique_for_overwrite<uint8_t[]>(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The oldest frame starts where the queued bytes begin; they move over in queue order.
    const uint32_t oldest = (writeOffset_ + ringSize_ - stored_) % ringSize_;
    // Has to run before ring_ and ringSize_ change, as CopyOut reads both.
    CopyOut(oldest, larger.get(), stored_);
    // The index shifts with the bytes: in a ring of 1000 with the oldest frame at 720, a frame at
    // 20 moves to 300.
    for (FrameDescriptor& d : frames_) d.start = (d.start + ringSize_ - oldest) % ringSize_;
    ring_ = std::move(larger);
    ringSize_ = static_cast<uint32_t>(size);
    writeOffset_ = stored_ % ringSize_;
    return true;
}

void CBufferConduit::CopyOut(uint32_t from, void* to, uint32_t length) const {
    uint32_t first = std::min(length, ringSize_ - from);
    auto* out = static_cast<uint8_t*>(to);
    std::memcpy(out, ring_.get() + from, first);
    std::memcpy(out + first, ring_.get(), length - first);
}

// pop_front comes last because GetFrame's drop loop passes a reference to the front descriptor,
// which dies with it.
void CBufferConduit::Consume(const FrameDescriptor& d) {
    stored_ -= d.length;
    bufferedMs_ -= std::min<uint64_t>(bufferedMs_, d.interval);
    frames_.pop_front();
}

uint32_t CBufferConduit::GetFrame(void* buffer, uint32_t size, uint32_t* framesLeft,
                                  FrameDescriptor* descriptor, DWORD waitMs) {
    if (!buffer) return 0;
    // Wait outside the lock, so that the producer never waits for the consumer.
    if (WaitForSingleObject(dataEvent_, waitMs) != WAIT_OBJECT_0) return 0;
    std::lock_guard lock(mutex_);
    if (aborted_) return 0;
    while (!frames_.empty() && frames_.front().length > size) {
        Consume(frames_.front());
        ++droppedOversize_;
    }
    // The frames may have gone between the wait and the lock, or all been oversize. Resetting
    // under the lock keeps a PutFrame from setting the event in between and having its signal
    // lost.
    if (frames_.empty()) {
        ResetEvent(dataEvent_);
        return 0;
    }
    // A copy, since Consume removes the queued descriptor before the out parameters are filled.
    FrameDescriptor d = frames_.front();
    CopyOut(d.start, buffer, d.length);
    Consume(d);
    if (frames_.empty()) ResetEvent(dataEvent_);
    if (framesLeft) *framesLeft = static_cast<uint32_t>(frames_.size());
    if (descriptor) *descriptor = d;
    return d.length;
}

bool CBufferConduit::OpenSpool() {
    if (spoolFd_ >= 0) return true;
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "pallox-spool-XXXXXX").string();
    if (error) pattern = "/tmp/pallox-spool-XXXXXX";
    // mkostemp writes the chosen name into pattern for the unlink to use; the open descriptor
    // keeps the file alive afterwards.
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);  // mode 0600
    if (fd < 0) return false;
    ::unlink(pattern.c_str());
    spoolFd_ = fd;
    spoolWrite_ = spoolRead_ = 0;
    return true;
}

bool CBufferConduit::WriteSpool(const void* data, uint32_t length, uint32_t value) {
    std::lock_guard lock(spoolMutex_);
    if (!OpenSpool()) return false;
    uint8_t head[16];
    PutDescriptor({0, length, value, 0}, head);
    if (!WriteAllAt(spoolFd_, head, sizeof head, spoolWrite_) ||
        !WriteAllAt(spoolFd_, data, length, spoolWrite_ + 16))
        return false;
    // Advanced only once header and payload are both written, so the next record overwrites a
    // half-written one.
    spoolWrite_ += 16 + int64_t(length);
    return true;
}

uint32_t CBufferConduit::ReadSpool(void* buffer, uint32_t size, FrameDescriptor* descriptor) {
    std::lock_guard lock(spoolMutex_);
    if (spoolFd_ < 0 || !buffer) return 0;
    while (spoolRead_ + 16 <= spoolWrite_) {
        uint8_t head[16];
        if (::pread(spoolFd_, head, sizeof head, spoolRead_) != 16) return 0;
        FrameDescriptor d = ParseDescriptor(head);
        if (spoolRead_ + 16 + int64_t(d.length) > spoolWrite_) return 0;
        // Moved past the record before the size test, so that continue skips an oversize one; the
        // payload then begins d.length bytes back. Records of 50, 3000 and 70 bytes start at 0, 66
        // and 3082.
        spoolRead_ += 16 + int64_t(d.length);
        if (d.length > size) continue;
        if (d.length && ::pread(spoolFd_, buffer, d.length, spoolRead_ - d.length) != ssize_t(d.length))
            return 0;
        if (descriptor) *descriptor = d;
        return d.length;
    }
    return 0;
}

uint32_t CBufferConduit::BytesStored() {
    std::lock_guard lock(mutex_);
    return stored_;
}

uint32_t CBufferConduit::FrameCount() {
    std::lock_guard lock(mutex_);
    return static_cast<uint32_t>(frames_.size());
}

uint64_t CBufferConduit::BufferedMs() {
    std::lock_guard lock(mutex_);
    return bufferedMs_;
}

uint32_t CBufferConduit::RingSize() {
    std::lock_guard lock(mutex_);
    return ringSize_;
}

uint64_t CBufferConduit::DroppedOversize() {
    std::lock_guard lock(mutex_);
    return droppedOversize_;
}

// The event stays set until Clear, because GetFrame returns on aborted_ before it reaches a reset.
void CBufferConduit::Abort() {
    std::lock_guard lock(mutex_);
    aborted_ = true;
    SetEvent(dataEvent_);
}

}  // namespace pallox
