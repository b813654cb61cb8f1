// CAVSource_File: the source of a file client. Opens a record file through the library's one
// reader (its index loaded or rebuilt), and plays it into the client's video conduit and its own
// audio conduit on the client's clock, at 2^speed of real time, honouring pause, single steps and
// seeks, and reporting the end of the file (event 7/0) once per arrival there.
//
// Pacing and pause are applied here, where the frames come from, so what the display is given
// is already timed: a frame is put when its timestamp falls due relative to the last restart of
// the pace (a seek, a speed change, a resume, or a timestamp that jumps).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "source/stream/av_source.h"
#include "buffer_conduit.h"
#include "record_reader.h"
#include "winclock.h"

namespace pallox {

class DisplayConsumer;

class CAVSource_File final : public CAVSource {
public:
    // How a file is played, from its header.
    enum Version : int {
        kVersionH264 = 2,   // and any video codec other than HEVC and MJPEG
        kVersionHevc = 3,
        kVersionMjpeg = 4,
    };
    // At speed 0 the player waits while the display has more than this many frames queued.
    static constexpr uint32_t kQueuedFramesLimit = 5;
    // The prefix in front of each audio frame of a record file (the device's), removed once here.
    static constexpr uint32_t kAudioPrefixSize = 4;
    static constexpr uint32_t kAudioConduitSize = 0x10000;
    static constexpr DWORD kRetryMs = 10;
    static constexpr DWORD kEndWaitMs = 100;
    // Timestamps further apart than this restart the pace instead of being waited for.
    static constexpr uint32_t kMaxTimestampGapMs = 10000;

    using DisplayFactory = std::function<std::unique_ptr<DisplayConsumer>(CIConduit&)>;

    // display: the consumer of the video conduit (the library's display unless given).
    CAVSource_File(ClientSession& client, std::string nativePath, DisplayFactory display = {});
    ~CAVSource_File() override;

    // Reads the header and the index; sets the client's stream description, total seconds and
    // base timestamp; starts the display. False for an unreadable file, one that is not a record
    // file, or one without a key frame.
    bool Open() override;
    // Ends the player and the display, then sends the stop notice (event 1/3).
    void Stop() override;
    int SetDevicePaused(bool) override { return 1; }
    void PlayChanged() override;

    int version() const { return version_; }

private:
    void* Thread() override;

    // Waits on the client's clock until deadline, a poke or the stop.
    void WaitUntil(uint64_t deadline);
    bool Stopped() const { return IsStopRequested(); }
    void ApplySeek();
    // Waits until a read video frame is due: held while paused or between steps, paced at
    // 2^speed otherwise. False when a seek or the stop came first.
    bool WaitForTurn(uint32_t timestamp);
    void PlayAudio(const record::FrameHeader& header, const std::vector<uint8_t>& data);
    void PlayVideo(const record::FrameHeader& header, const std::vector<uint8_t>& data);
    void RestartPace(uint32_t timestamp);

    std::string path_;
    DisplayFactory displayFactory_;
    std::unique_ptr<DisplayConsumer> display_;
    record::RecordReader reader_;
    int version_ = kVersionH264;

    std::atomic<px::Waiter*> waiter_{nullptr};
    int64_t offset_ = 0;
    // The pace: the frame with paceTimestamp_ was due at paceStart_ on the clock, at paceSpeed_.
    uint64_t paceStart_ = 0;
    uint32_t paceTimestamp_ = 0;
    int paceSpeed_ = 0;
    bool paceRunning_ = false;
    uint32_t lastVideoTimestamp_ = 0;
    bool haveVideoTimestamp_ = false;
    bool showOneWhilePaused_ = false;
};

}  // namespace pallox
