// The frame conduit: a bounded queue of whole frames between one producer thread (a receiver or
// a file player) and one consumer thread (the display or the sound thread), kept as a byte ring
// with an index of frame descriptors. Producers never block: a frame that does not fit is dropped
// (they pace themselves on BufferedMs and BytesStored). The consumer waits for data with a
// time-out on the platform clock; Abort releases it.
//
// The ring starts small and doubles, up to the capacity given to Open, when a frame does not fit:
// its size follows what the stream keeps queued (its bitrate times the queue's duration) instead
// of every client holding the largest ring resident.
//
// Beside the ring, a spool keeps frames in arrival order for stepping through a remote playback
// one frame at a time: a private temporary file per conduit, removed from the folder as soon as
// it is created, so nothing outside the conduit can reach it and nothing is left behind.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "wintypes.h"

namespace pallox {

// 16 bytes, in memory and (start 0) in front of each spool record.
struct FrameDescriptor {
    uint32_t start = 0;  // in the ring
    uint32_t length = 0;
    uint32_t interval = 0;  // ms since the previous frame; a device's recording: the frame's timestamp
    uint32_t flag = 0;      // the producer's (video: 1 when the frame-rate estimate was renewed)
};

class CIConduit {
public:
    virtual ~CIConduit() = default;
    // Once per conduit: allocates the ring, which may grow up to capacity bytes. False when it
    // cannot.
    virtual bool Open(uint32_t capacity) = 0;
    // Frees the ring and the spool.
    virtual void Close() = 0;
    // Empties the ring and the spool, and returns an aborted conduit to use.
    virtual void Clear() = 0;
    // Appends one frame; false (the frame dropped) when aborted or when it does not fit.
    virtual bool PutFrame(const void* data, uint32_t length, uint32_t interval, uint32_t flag) = 0;
    // Takes the oldest frame, waiting up to waitMs for one. Returns its length and descriptor, 0
    // when none came. A frame larger than the buffer is dropped, never left to block the queue.
    virtual uint32_t GetFrame(void* buffer, uint32_t size, uint32_t* framesLeft, FrameDescriptor* descriptor,
                              DWORD waitMs) = 0;
    virtual bool WriteSpool(const void* data, uint32_t length, uint32_t value) = 0;
    // The next spooled frame; 0 at the end of the spool. A record larger than the buffer is skipped.
    virtual uint32_t ReadSpool(void* buffer, uint32_t size, FrameDescriptor* descriptor) = 0;
    virtual uint32_t BytesStored() = 0;
    virtual uint32_t FrameCount() = 0;
    // The sum of the queued frames' intervals: the queue's duration where they are intervals.
    virtual uint64_t BufferedMs() = 0;
    // Every put and get fails at once until Clear; a waiting consumer returns.
    virtual void Abort() = 0;
};

class CBufferConduit final : public CIConduit {
public:
    // The ring's size at Open when the capacity is larger.
    static constexpr uint32_t kInitialRing = 0x40000;

    CBufferConduit();
    ~CBufferConduit() override;
    CBufferConduit(const CBufferConduit&) = delete;
    CBufferConduit& operator=(const CBufferConduit&) = delete;

    bool Open(uint32_t capacity) override;
    void Close() override;
    void Clear() override;
    bool PutFrame(const void* data, uint32_t length, uint32_t interval, uint32_t flag) override;
    uint32_t GetFrame(void* buffer, uint32_t size, uint32_t* framesLeft, FrameDescriptor* descriptor,
                      DWORD waitMs) override;
    bool WriteSpool(const void* data, uint32_t length, uint32_t value) override;
    uint32_t ReadSpool(void* buffer, uint32_t size, FrameDescriptor* descriptor) override;
    uint32_t BytesStored() override;
    uint32_t FrameCount() override;
    uint64_t BufferedMs() override;
    void Abort() override;

    // Frames dropped because they did not fit the consumer's buffer.
    uint64_t DroppedOversize();
    // Bytes the ring holds allocated now.
    uint32_t RingSize();

private:
    // Under the lock: a larger ring for `length` more bytes, the queued frames moved to its start.
    bool Grow(uint32_t length);
    void CopyOut(uint32_t from, void* to, uint32_t length) const;
    void Consume(const FrameDescriptor& d);
    bool OpenSpool();

    std::mutex mutex_;
    HANDLE dataEvent_ = 0;             // manual reset: set while frames may be queued, and on Abort
    std::unique_ptr<uint8_t[]> ring_;  // left uninitialised: pages become resident as frames fill them
    uint32_t ringSize_ = 0;
    uint32_t capacity_ = 0;
    uint32_t writeOffset_ = 0;
    uint32_t stored_ = 0;
    uint64_t bufferedMs_ = 0;
    bool aborted_ = false;
    std::deque<FrameDescriptor> frames_;
    uint64_t droppedOversize_ = 0;

    std::mutex spoolMutex_;
    int spoolFd_ = -1;
    int64_t spoolWrite_ = 0;
    int64_t spoolRead_ = 0;
};

}  // namespace pallox
