// The two recordings of a client (normal and alarm), each with its own lock and writer: started
// and stopped by the host's exports, fed by the receiver threads, ended by their length limits.
// Events (kind 6) go out through the sink after the recording's lock is released, so that a host
// may start the next file from inside its callback.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "media_frame.h"
#include "record_writer.h"
#include "stream_description.h"
#include "winclock.h"

namespace pallox {

// Values of client event kind 6.
enum RecordEvent : int {
    kRecordNormalStarted = 0,
    kRecordNormalStopped = 1,
    kRecordAlarmStarted = 2,
    kRecordAlarmStopped = 3,
    kRecordNormalEnded = 4,        // length reached or stream format changed: start the next file
    kRecordAlarmEnded = 5,         // length reached or stream format changed
    kRecordNormalWriteFailed = 6,  // the file could not be written (disk full); sent instead of 1
    kRecordAlarmWriteFailed = 7,   // sent instead of 3
};

inline constexpr uint32_t kAlarmLimitCapMs = 30 * 60 * 1000;

class ClientRecorder {
public:
    using EventSink = std::function<void(int value)>;

    ClientRecorder(const StreamDescription& stream, px::Clock& clock, EventSink sink);
    ~ClientRecorder();
    ClientRecorder(const ClientRecorder&) = delete;
    ClientRecorder& operator=(const ClientRecorder&) = delete;

    // 1 when normal recording already runs (the first path stays); 0 for an empty or too long
    // path or a file that cannot be created; else 1. seconds 0: no limit.
    int StartNormal(const char* path, int seconds);
    void StopNormal();
    bool IsRecordingNormal();
    // A running alarm recording is extended instead: its limit becomes seconds plus the time it
    // has run, at most 30 minutes.
    int StartAlarm(const char* path, int seconds);
    void StopAlarm();
    bool IsRecordingAlarm();
    void StopAll();

    // A reconnection brought a stream of another format: both recordings end (events 1/4, 3/5).
    void CutForFormatChange();

    // Called by the receivers with the frame as received.
    void OnVideoFrame(const MediaFrameInfo& info, const uint8_t* data, uint32_t length);
    void OnAudioFrame(const MediaFrameInfo& info, const uint8_t* data, uint32_t length);
    // The stream description changed: running files take what was learnt about their stream
    // (frame rate, a sound codec they did not know); values of another stream (codec, picture
    // size) are left to the format check, which ends the files.
    void StreamInfoChanged();

    // The current limit of the alarm recording in ms (0 when none).
    uint32_t AlarmLimitMs();

private:
    struct Recording {
        explicit Recording(px::Clock& clock) : writer(clock) {}
        std::mutex lock;
        record::RecordWriter writer;
        bool recording = false;
        uint64_t startMs = 0;
        uint32_t limitMs = 0;
    };
    struct Kind {
        Recording& recording;
        int started, stopped, ended, writeFailed;
    };

    Kind NormalKind();
    Kind AlarmKind();
    int Start(Kind kind, const char* path, int seconds);
    // Under the lock: closes the file; returns the event to send.
    int StopLocked(Kind kind);
    void Stop(Kind kind, bool ended);
    void WriteVideo(Kind kind, const record::FrameHeader& header, const uint8_t* data, bool strictLimit);
    void WriteAudio(Kind kind, const record::FrameHeader& header, const uint8_t* data);

    const StreamDescription& stream_;
    px::Clock& clock_;
    EventSink sink_;
    Recording normal_;
    Recording alarm_;
};

}  // namespace pallox
