#include "client_recorder.h"

#include "library_utils.h"
#include "volumes.h"

#include <optional>

namespace pallox {

namespace {

// What a running file takes of the stream description: the values learnt since its header (the
// frame rate, the sound codec it did not know yet). Values not known again yet (0 after a
// reconnection) keep the file's. A description of another stream (video codec, picture size or
// sound codec) is not for this file: the format check ends it.
std::optional<record::StreamInfo> UpdateForFile(const record::StreamInfo& file,
                                                const record::StreamInfo& now) {
    const bool otherAudio = now.audioCodec && file.audioCodec && now.audioCodec != file.audioCodec;
    if ((now.videoCodec && now.videoCodec != file.videoCodec) || now.width != file.width ||
        now.height != file.height || otherAudio)
        return std::nullopt;
    record::StreamInfo update = file;
    update.frameRate = now.frameRate;
    if (now.audioCodec) {
        update.audioCodec = now.audioCodec;
        update.audioFormat = now.audioFormat;
    }
    return update;
}

// The stream information of a record file from the description.
record::StreamInfo StreamInfoOf(const StreamDescription& stream) {
    record::StreamInfo info;
    info.videoCodec = stream.videoCodec.load();
    info.audioCodec = stream.audioCodec.load();
    info.width = stream.width.load();
    info.height = stream.height.load();
    info.audioFormat = stream.audioFormat.load();
    info.frameRate = record::ClampFrameRate(stream.frameRate.load());
    return info;
}

}  // namespace

ClientRecorder::ClientRecorder(const StreamDescription& stream, px::Clock& clock, EventSink sink)
    : stream_(stream), clock_(clock), sink_(std::move(sink)), normal_(clock), alarm_(clock) {}

ClientRecorder::~ClientRecorder() { StopAll(); }

ClientRecorder::Kind ClientRecorder::NormalKind() {
    return {normal_, kRecordNormalStarted, kRecordNormalStopped, kRecordNormalEnded,
            kRecordNormalWriteFailed};
}

ClientRecorder::Kind ClientRecorder::AlarmKind() {
    return {alarm_, kRecordAlarmStarted, kRecordAlarmStopped, kRecordAlarmEnded, kRecordAlarmWriteFailed};
}

int ClientRecorder::Start(Kind kind, const char* path, int seconds) {
    Recording& r = kind.recording;
    std::lock_guard lock(r.lock);
    if (r.recording) return 1;
    if (!path || !*path) return 0;
    const std::optional<std::string> windowsPath = HostPath(path, NET_MAX_RECORD_PATH);
    if (!windowsPath || !EnsureFolderOfPath(windowsPath->c_str())) return 0;
    std::string native = px::NativePath(*windowsPath);
    if (native.empty() || !r.writer.Open(native)) return 0;
    r.recording = true;
    r.startMs = clock_.Now();
    r.limitMs = seconds > 0 ? static_cast<uint32_t>(seconds) * 1000u : 0;
    return 1;
}

int ClientRecorder::StartNormal(const char* path, int seconds) { return Start(NormalKind(), path, seconds); }

int ClientRecorder::StartAlarm(const char* path, int seconds) {
    {
        std::lock_guard lock(alarm_.lock);
        if (alarm_.recording) {
            uint64_t limit = uint64_t(seconds > 0 ? seconds : 0) * 1000u + (clock_.Now() - alarm_.startMs);
            alarm_.limitMs = static_cast<uint32_t>(limit < kAlarmLimitCapMs ? limit : kAlarmLimitCapMs);
            return 1;
        }
    }
    return Start(AlarmKind(), path, seconds);
}

int ClientRecorder::StopLocked(Kind kind) {
    Recording& r = kind.recording;
    r.recording = false;
    if (!r.writer.IsOpen()) return -1;
    return r.writer.Close() == record::RecordWriter::CloseResult::kWriteFailed ? kind.writeFailed
                                                                               : kind.stopped;
}

void ClientRecorder::Stop(Kind kind, bool ended) {
    int event;
    {
        std::lock_guard lock(kind.recording.lock);
        if (!kind.recording.recording) return;
        event = StopLocked(kind);
    }
    if (event >= 0) sink_(event);
    if (ended && event == kind.stopped) sink_(kind.ended);
}

void ClientRecorder::StopNormal() { Stop(NormalKind(), false); }

void ClientRecorder::StopAlarm() { Stop(AlarmKind(), false); }

void ClientRecorder::StopAll() {
    StopNormal();
    StopAlarm();
}

void ClientRecorder::CutForFormatChange() {
    Stop(NormalKind(), true);
    Stop(AlarmKind(), true);
}

bool ClientRecorder::IsRecordingNormal() {
    std::lock_guard lock(normal_.lock);
    return normal_.recording;
}

bool ClientRecorder::IsRecordingAlarm() {
    std::lock_guard lock(alarm_.lock);
    return alarm_.recording;
}

uint32_t ClientRecorder::AlarmLimitMs() {
    std::lock_guard lock(alarm_.lock);
    return alarm_.recording ? alarm_.limitMs : 0;
}

void ClientRecorder::WriteVideo(Kind kind, const record::FrameHeader& header, const uint8_t* data,
                                bool strictLimit) {
    if (header.length > record::kMaxFrameLength) return;  // its length does not fit the frame header
    Recording& r = kind.recording;
    int headerEvent = -1, stopEvent = -1;
    bool ended = false;
    {
        std::lock_guard lock(r.lock);
        if (!r.recording) return;
        if (!r.writer.HeaderWritten()) {
            if (!header.IsKeyFrame()) return;  // a recording begins at a key frame
            r.writer.WriteHeader(StreamInfoOf(stream_));
            headerEvent = kind.started;
        }
        r.writer.WriteFrame(header, data);
        uint64_t ran = clock_.Now() - r.startMs;
        if (r.writer.Failed()) {
            stopEvent = StopLocked(kind);
        } else if (r.limitMs && (strictLimit ? ran > r.limitMs : ran >= r.limitMs)) {
            stopEvent = StopLocked(kind);
            ended = true;
        }
    }
    if (headerEvent >= 0) sink_(headerEvent);
    if (stopEvent >= 0) sink_(stopEvent);
    if (ended && stopEvent == kind.stopped) sink_(kind.ended);
}

void ClientRecorder::WriteAudio(Kind kind, const record::FrameHeader& header, const uint8_t* data) {
    if (header.length > record::kMaxFrameLength) return;
    Recording& r = kind.recording;
    int stopEvent = -1;
    {
        std::lock_guard lock(r.lock);
        if (!r.recording || !r.writer.HeaderWritten()) return;
        r.writer.WriteFrame(header, data);
        if (r.writer.Failed()) stopEvent = StopLocked(kind);
    }
    if (stopEvent >= 0) sink_(stopEvent);
}

void ClientRecorder::OnVideoFrame(const MediaFrameInfo& info, const uint8_t* data, uint32_t length) {
    record::FrameHeader header;
    header.length = length;
    header.kind = info.IsKeyFrame() ? record::kFrameTypeKey : record::kFrameTypeOther;
    header.width = stream_.width.load();
    header.height = stream_.height.load();
    header.timestamp = info.timestamp;
    WriteVideo(NormalKind(), header, data, false);
    WriteVideo(AlarmKind(), header, data, true);
}

void ClientRecorder::OnAudioFrame(const MediaFrameInfo& info, const uint8_t* data, uint32_t length) {
    record::FrameHeader header;
    header.length = length;
    header.audio = true;
    header.kind = stream_.audioCodec.load() & 15;
    header.timestamp = info.timestamp;
    WriteAudio(NormalKind(), header, data);
    WriteAudio(AlarmKind(), header, data);
}

void ClientRecorder::StreamInfoChanged() {
    const record::StreamInfo info = StreamInfoOf(stream_);
    for (Recording* r : {&normal_, &alarm_}) {
        std::lock_guard lock(r->lock);
        if (!r->recording || !r->writer.HeaderWritten()) continue;
        const std::optional<record::StreamInfo> update = UpdateForFile(r->writer.Info(), info);
        if (update) r->writer.UpdateStreamInfo(*update);
    }
}

}  // namespace pallox
