/*
 * Plays a recorded file on its own thread, feeding pictures to the client's video conduit and
 * sound to a conduit of its own. Open chooses the container, publishes the stream's description
 * and starts display and sound; Run then reads frames in file order and hands each to PlayVideo or
 * PlayAudio. Seeks, speed and play state arrive through the shared fields of client_.play, which
 * the thread checks between waits, and PlayChanged pokes the waiter so that a change is noticed
 * early. The sound test takes a separate path that loops a short wave and uses no reader.
 */
#include "file_source.h"

#include <algorithm>

#include "direct_sound_player.h"
#include "display_consumer.h"
#include "shared_audio.h"
#include "sound_players.h"
#include "wave_file.h"

namespace pallox {

namespace {

// A span of the file's time at 2^speed: shorter when faster.
uint64_t Scaled(uint64_t ms, int speed) { return speed >= 0 ? ms >> speed : ms << -speed; }

}  // namespace

namespace {

// The client's own display, which the client owns, lent to the source for its playing time.
class SessionDisplay final : public DisplayConsumer {
public:
    explicit SessionDisplay(DisplayConsumer& display) : display_(display) {}
    bool OpenDecoder(uint8_t videoCodec) override { return display_.OpenDecoder(videoCodec); }
    void CloseDecoder() override { display_.CloseDecoder(); }
    bool Start() override { return display_.Start(); }
    void Stop() override { display_.Stop(); }
    void SetFrameRate(unsigned rate) override { display_.SetFrameRate(rate); }

private:
    // Borrowed, so destroying this wrapper leaves the client's display alive.
    DisplayConsumer& display_;
};

}  // namespace

CAVSource_File::CAVSource_File(const SourceClient& client, std::string nativePath, int format,
                               DisplayFactory display)
    : CAVSource(client), path_(std::move(nativePath)), format_(format), displayFactory_(std::move(display)) {
    // Tests the member, because the parameter has already been moved from. The default ignores the
    // conduit it is given and lends out the client's display.
    if (!displayFactory_)
        displayFactory_ = [this](CIConduit&) -> std::unique_ptr<DisplayConsumer> {
            return std::make_unique<SessionDisplay>(client_.display);
        };
    SetClock(&client.clock);
}

CAVSource_File::~CAVSource_File() {
    // The thread must be finished before this class's members go, as it uses the reader, the
    // conduit and the waiter; waiting in the base destructor would be too late.
    RequestStop();
    waiter_.Poke();
    Wait();
}

bool CAVSource_File::Open() {
    if (format_ == kFormatSoundTest) return OpenSoundTest();
    reader_ = OpenContainer(path_, format_);
    if (!reader_) return false;
    const record::StreamInfo& info = reader_->Info();
    switch (reader_->Format()) {
        case ContainerReader::Container::kLegacy: version_ = kVersionLegacy; break;
        case ContainerReader::Container::kAvi: version_ = kVersionAvi; break;
        case ContainerReader::Container::kRecord:
            version_ = info.videoCodec == record::kVideoMjpeg  ? kVersionMjpeg
                       : info.videoCodec == record::kVideoHevc ? kVersionHevc
                                                               : kVersionH264;
            break;
    }
    StreamDescription& stream = client_.stream;
    stream.videoCodec.store(info.videoCodec);
    // From here on 0 means no sound codec is known, so a header value of 255 is turned into it.
    stream.audioCodec.store(info.audioCodec == 255 ? 0 : info.audioCodec);
    stream.audioFormat.store(info.audioFormat);
    stream.width.store(info.width);
    stream.height.store(info.height);
    // A rate of 0, which the file uses for not stated, becomes 30, as does one above 30.
    stream.frameRate.store(info.frameRate >= 1 && info.frameRate <= 30 ? info.frameRate : 30);
    client_.play.baseTimestamp.store(reader_->BaseTimestamp());
    client_.play.totalSeconds.store(reader_->TotalSeconds());

    if (!soundConduit_.Open(kAudioConduitSize)) return false;
    display_ = displayFactory_(client_.video);
    // A factory may return null; playing then goes on without a display.
    if (display_) {
        if (!display_->OpenDecoder(info.videoCodec)) return false;
        display_->SetFrameRate(stream.frameRate.load());
        if (!display_->Start()) return false;
    }
    // Without a codec, opening succeeds silently; for HEVC, PlayAudio may start the sound later.
    return stream.audioCodec.load() == 0 || StartSound();
}

bool CAVSource_File::OpenSoundTest() {
    InputFile file;
    if (!file.Open(path_)) return false;
    std::vector<uint8_t> image(
        size_t(std::min<int64_t>(file.size(), px::media::kWaveHeaderBytes + kSoundTestBytes)));
    if (!file.ReadAt(0, image.data(), image.size())) return false;
    const std::optional<px::media::WaveImage> wave = px::media::ParseWave(image.data(), image.size());
    if (!wave || wave->bytes == 0) return false;
    soundTestChannels_ = wave->format.channels;
    soundTestRate_ = wave->format.sampleRate;
    soundTestBits_ = wave->format.bitsPerSample;
    // Copied because the samples lie inside image, which ends with this function.
    soundTest_.assign(wave->samples, wave->samples + std::min(wave->bytes, kSoundTestBytes));
    version_ = kVersionSoundTest;
    return true;
}

bool CAVSource_File::StartSound() {
    sound_ = std::make_unique<CAVSound>(soundConduit_, client_.stream, client_.play);
    return sound_->Start() == 0;
}

void CAVSource_File::Stop() {
    // The thread ends first, since it may still be filling the conduits or creating sound_ while
    // they are in use; only then are display and sound taken down.
    RequestStop();
    waiter_.Poke();
    Wait();
    if (display_) {
        display_->Stop();
        display_->CloseDecoder();
    }
    if (sound_) {
        sound_->Stop();
        sound_.reset();
    }
    client_.events.Notify(1, kStateLost);
}

void CAVSource_File::WaitUntil(uint64_t deadline) {
    // Returning does not mean the deadline has passed: callers sit in loops and check their
    // conditions again.
    if (!Stopped()) client_.clock.Wait(px::CurrentWaiter(), deadline);
}

void* CAVSource_File::Thread() {
    // Attached before anything waits, so that a poke from Stop or PlayChanged can reach this
    // thread.
    waiter_.Attach();
    ThreadStarted();
    Run();
    waiter_.Detach();
    return nullptr;
}

void CAVSource_File::Run() {
    if (version_ == kVersionSoundTest) {
        PlaySoundTest();
        return;
    }
    std::vector<uint8_t> data;
    bool atEnd = false;
    while (!Stopped()) {
        // Looked at before atEnd, so a seek made after the end starts the reading again.
        if (client_.play.seekPending.load()) {
            ApplySeek();
            atEnd = false;
        }
        if (atEnd) {
            // The end shows once the display has taken every picture.
            if (client_.video.FrameCount() == 0) client_.play.endOfFile.store(true);
            WaitUntil(client_.clock.Now() + kEndWaitMs);
            continue;
        }
        ContainerReader::Frame frame;
        if (!reader_->ReadNext(&frame, &data)) {
            atEnd = true;
            // atEnd keeps this to one notice for each time the end is reached; a seek allows
            // another.
            client_.events.Notify(7, 0);
            continue;
        }
        if (frame.audio)
            PlayAudio(frame, data);
        else
            PlayVideo(frame, data);
    }
    client_.play.endOfFile.store(true);
}

void CAVSource_File::PlaySoundTest() {
    CDirectSound sound(client_.clock);
    // The samples are moved out, so they serve a single run. After that the sound loops by itself
    // and the thread only waits to be stopped.
    if (sound.Init(client_.params.videoWnd, soundTestChannels_, soundTestRate_, soundTestBits_) != DS_OK ||
        !sound.PlayLoop(std::move(soundTest_)))
        return;
    while (!Stopped()) WaitUntil(px::Clock::kNever);
}

void CAVSource_File::ApplySeek() {
    // Cleared before the target is read, so a seek that comes meanwhile is not lost.
    client_.play.seekPending.store(false);
    uint32_t target = std::min(client_.play.seekTarget.load(), client_.play.totalSeconds.load());
    client_.play.currentSecond.store(target);
    // Added in 64 bits and capped below: with base 4294960000 and target 10 the sum, 4294970000,
    // would wrap in 32 bits.
    uint64_t timestamp = uint64_t(client_.play.baseTimestamp.load()) + uint64_t(target) * 1000;
    reader_->SeekToKeyFrame(uint32_t(std::min<uint64_t>(timestamp, UINT32_MAX)));
    // Pictures and sound queued before the jump would otherwise still play after it.
    client_.video.Clear();
    soundConduit_.Clear();
    client_.play.endOfFile.store(false);
    // Old timestamps say nothing about the new place, so the next picture starts a fresh pace and
    // gets interval 0.
    paceRunning_ = false;
    haveVideoTimestamp_ = false;
    // Lets one picture through while held, so that a seek made in pause shows its result.
    if (client_.play.seekWhilePaused.exchange(false)) showOneWhilePaused_ = true;
}

void CAVSource_File::PlayChanged() { waiter_.Poke(); }

// Blocks until the picture with this timestamp is due; false means a stop or a seek came first and
// the picture is to be dropped.
bool CAVSource_File::WaitForTurn(uint32_t timestamp) {
    for (;;) {
        if (Stopped() || client_.play.seekPending.load()) return false;
        const int state = client_.play.playState.load();
        // The request is used up only when no single picture is already owed, so it stays pending
        // until that one has been shown.
        if (state == kStepping && !showOneWhilePaused_ && client_.play.stepRequest.exchange(false))
            showOneWhilePaused_ = true;
        if (state != kPlaying && !showOneWhilePaused_) {
            // Held: the pace restarts when playing resumes.
            paceRunning_ = false;
            WaitUntil(client_.clock.Now() + kRetryMs);
            continue;
        }
        // A single picture for a step or a paused seek skips the pace.
        if (showOneWhilePaused_) return true;
        const int speed = client_.play.speed.load();
        if (!paceRunning_ || speed != paceSpeed_) RestartPace(timestamp);
        // Measured from the pace's start, so small delays do not add up. A picture 1000 ms on is
        // due after 500 ms at speed 1 and after 2000 ms at speed -1. PlayVideo restarts the pace
        // when timestamps go back, which keeps the difference from wrapping.
        const uint64_t due = paceStart_ + Scaled(timestamp - paceTimestamp_, speed);
        if (client_.clock.Now() >= due) return true;
        WaitUntil(due);
    }
}

void CAVSource_File::PlayAudio(const ContainerReader::Frame& frame, const std::vector<uint8_t>& data) {
    StreamDescription& stream = client_.stream;
    // HEVC recordings may leave their header's sound codec 0: the first sound frame tells it.
    if (version_ == kVersionHevc && !sound_ && stream.audioCodec.load() == 0 && frame.kind != 0) {
        stream.audioCodec.store(frame.kind);
        StartSound();
    }
    // Frames without sound after the prefix carry nothing to play; oversized ones cannot be queued.
    if (data.size() <= kAudioPrefixSize || data.size() - kAudioPrefixSize > kAudioConduitSize / 4) return;
    // Speed 0 is normal speed; at others, and while paused or stepping, sound is dropped.
    if (client_.play.speed.load() != 0 || client_.play.playState.load() != kPlaying) return;
    if (!SharedAudio::Instance().IsAudible(client_.handle)) return;
    // AAC frames are queued with their prefix, other codecs without it.
    const uint32_t skip = stream.audioCodec.load() == kAudioAac ? 0 : kAudioPrefixSize;
    const uint8_t* sound = data.data() + skip;
    const uint32_t length = uint32_t(data.size() - skip);
    // A full conduit holds up the whole reading loop, pictures included, until there is room, a
    // stop or a seek.
    while (!Stopped() && !client_.play.seekPending.load() && !soundConduit_.PutFrame(sound, length, 0, 0))
        WaitUntil(client_.clock.Now() + kRetryMs);
}

void CAVSource_File::RestartPace(uint32_t timestamp) {
    paceStart_ = client_.clock.Now();
    paceTimestamp_ = timestamp;
    paceSpeed_ = client_.play.speed.load();
    paceRunning_ = true;
}

void CAVSource_File::PlayVideo(const ContainerReader::Frame& frame, const std::vector<uint8_t>& data) {
    if (data.empty()) return;  // no picture in it
    const uint32_t timestamp = frame.timestamp;
    // False for the first picture, for a timestamp that goes back and for a gap over the limit.
    // The pace then starts anew instead of waiting out the jump.
    const bool steady = haveVideoTimestamp_ && timestamp >= lastVideoTimestamp_ &&
                        timestamp - lastVideoTimestamp_ <= kMaxTimestampGapMs;
    if (!steady) paceRunning_ = false;
    if (!WaitForTurn(timestamp)) return;
    const int speed = client_.play.speed.load();
    if (speed == 0) {
        // The display sets the pace of normal play: hold while it is behind.
        while (!Stopped() && !client_.play.seekPending.load() &&
               client_.video.FrameCount() > kQueuedFramesLimit)
            WaitUntil(client_.clock.Now() + kRetryMs);
    }
    // The hold above also ends on a stop or a seek, and a picture from the old place must not be
    // queued or move the shown position.
    if (Stopped() || client_.play.seekPending.load()) return;
    // Pictures 40 ms apart get 20 at speed 1 and 80 at speed -1.
    const uint32_t interval = steady ? uint32_t(Scaled(timestamp - lastVideoTimestamp_, speed)) : 0;
    // Faster than normal the display may fall behind: frames that do not fit are dropped.
    client_.video.PutFrame(data.data(), uint32_t(data.size()), interval, 0);
    lastVideoTimestamp_ = timestamp;
    haveVideoTimestamp_ = true;
    // Cleared only once the picture is queued; a step cut short by a seek still shows one.
    showOneWhilePaused_ = false;
    client_.play.SetPositionAt(timestamp);
}

}  // namespace pallox
