/*
 * Exports time spans of recorded files into an AVI or a raw H.264 file on a worker thread. Callers
 * steer it through the queue and the pause and stop flags, which lock_ guards, and wake_ tells the
 * worker to look at them again. Thread() takes one source after another and Export() copies its
 * frames; the output stays open across sources as long as their format is the same. The reader,
 * the sound decoder and the output are used by the worker alone and need no lock. Progress and
 * failures go to the callback through Report().
 */
#include "clip_export.h"

#include "kernel_object.h"
#include "library_state.h"
#include "library_utils.h"
#include "volumes.h"
#include "winsync.h"

#include <sys/stat.h>
#include <unistd.h>

namespace pallox {

namespace {

bool IsVideo(const record::FrameHeader& header) { return !header.audio; }

// The fields that make one output: a change opens the next sibling.
bool SameFormat(const record::StreamInfo& a, const record::StreamInfo& b) {
    return a.videoCodec == b.videoCodec && a.audioCodec == b.audioCodec && a.width == b.width &&
           a.height == b.height && a.frameRate == b.frameRate;
}

}  // namespace

CAVSourceClip::CAVSourceClip(Source first, std::string targetPath, uintptr_t userValue, int mode)
    : target_(std::move(targetPath)), userValue_(userValue), mode_(mode) {
    // The event exists before the thread, and the first source is queued like any later one.
    wake_ = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    queue_.push_back(std::move(first));
}

// The worker may be waiting on the event, so it has to end before the handle is closed.
CAVSourceClip::~CAVSourceClip() {
    Stop();
    if (wake_) CloseHandle(wake_);
}

// The event is left alone: the worker sees the flag before its next frame.
void CAVSourceClip::Pause() {
    std::lock_guard guard(lock_);
    paused_ = true;
}

void CAVSourceClip::Resume() {
    std::lock_guard guard(lock_);
    paused_ = false;
    SetEvent(wake_);
}

// This also wakes a paused worker, which finds itself still paused, resets the event and waits
// again. The source is not missed, as NextSource looks at the queue before it waits.
void CAVSourceClip::Append(Source source) {
    std::lock_guard guard(lock_);
    queue_.push_back(std::move(source));
    SetEvent(wake_);
}

// Clears the pause and sets the event so that the worker wakes wherever it waits. The lock is
// released before Wait(), because the worker needs it to see the stop.
void CAVSourceClip::Stop() {
    {
        std::lock_guard guard(lock_);
        stop_ = true;
        paused_ = false;
        if (wake_) SetEvent(wake_);
    }
    RequestStop();
    Wait();
}

bool CAVSourceClip::Stopping() {
    std::lock_guard guard(lock_);
    return stop_;
}

// An empty queue does not end the job: the worker waits here for another source or a stop. A stop
// goes first, so sources still queued are then not exported.
bool CAVSourceClip::NextSource(Source* source) {
    for (;;) {
        {
            std::lock_guard guard(lock_);
            if (stop_) return false;
            if (!queue_.empty()) {
                *source = std::move(queue_.front());
                queue_.pop_front();
                return true;
            }
            // Reset under the lock: a source or stop that comes after this sets it again.
            ResetEvent(wake_);
        }
        // Waits without the lock, or no other thread could add a source or stop.
        WaitForSingleObject(wake_, INFINITE);
    }
}

bool CAVSourceClip::WaitWhilePaused() {
    for (;;) {
        {
            std::lock_guard guard(lock_);
            if (stop_) return false;
            if (!paused_) return true;
            ResetEvent(wake_);
        }
        WaitForSingleObject(wake_, INFINITE);
    }
}

// The callback is read once, so replacing it between the check and the call does no harm. What it
// throws is dropped to keep the worker running. lock_ is not held here, so the callback may itself
// pause, resume or append.
void CAVSourceClip::Report(int status, int value) {
    ClipCallback callback = Globals().clipCallback.load();
    if (!callback) return;
    try {
        callback(Handle(), status, value, userValue_);
    } catch (...) {}
}

void* CAVSourceClip::Thread() {
    ThreadStarted();
    if (mode_ == kModeNone) return nullptr;
    if (target_.empty() || !EnsureFolderOfPath(target_.c_str())) {
        Report(kClipTargetFailed, 0);
        return nullptr;
    }
    Source source;
    while (NextSource(&source)) {
        Outcome outcome = Export(source);
        reader_.Close();
        if (outcome == Outcome::kStopped) break;
        if (outcome == Outcome::kFailed) return nullptr;  // status reported, output finished
        // Reported for each source while the output is still open, since the next source may
        // continue it.
        Report(kClipDone, 0);
    }
    // The output is complete only now: a failure to finish it is the job's last status, given
    // while the stop still waits for this thread.
    const bool finishing = output_ != nullptr;
    FinishOutput();
    if (finishing && outputFailed_) Report(kClipTargetFailed, 0);
    return nullptr;
}

// Copies one source into the output. Each failure finishes the output before it is reported, so
// the callback hears of it when the file is already closed.
CAVSourceClip::Outcome CAVSourceClip::Export(const Source& source) {
    switch (reader_.Open(px::NativePath(source.path))) {
        case record::RecordReader::OpenResult::kCannotOpen:
            FinishOutput();
            Report(kClipSourceUnopenable, 0);
            return Outcome::kFailed;
        case record::RecordReader::OpenResult::kNotRecord:
            FinishOutput();
            Report(kClipBadSource, 0);
            return Outcome::kFailed;
        case record::RecordReader::OpenResult::kOk: break;
    }
    const auto& index = reader_.Index();
    if (index.empty()) {  // not a single key frame: nothing a player could start from
        FinishOutput();
        Report(kClipBadSource, 0);
        return Outcome::kFailed;
    }
    const record::StreamInfo& info = reader_.Info();
    if (!OpenOutput(info)) return Outcome::kFailed;
    // Sound that cannot be decoded ends the job once this source's pictures are out.
    const bool soundSupported = ClipSound::Supported(info.audioCodec);

    const record::FrameSpan span = record::ClipSpan(reader_, source.startSeconds, source.endSeconds);
    record::FrameWalk walk = reader_.Walk();
    walk.Seek(span.from, span.to);
    int reported = 0;
    record::FrameHeader frame;
    for (;;) {
        // Checked before every frame, so a pause or stop takes effect between two frames and not
        // inside one.
        if (!WaitWhilePaused()) return Outcome::kStopped;
        if (!walk.Next(&frame, &frame_)) break;
        if (IsVideo(frame)) {
            if (!WriteVideo(frame)) {
                FinishOutput();
                Report(kClipTargetFailed, 0);
                return Outcome::kFailed;
            }
            int percent = static_cast<int>(walk.Position() * 100 / span.to);
            // Progress is reported in steps of at least 5 and starts again with each source: 4 is
            // silent, 5 is reported, and after a jump to 12 the next report comes at 17 or later.
            // 100 is left out because kClipDone stands for it.
            if (percent < 100 && percent - reported >= 5) {
                reported = percent;
                Report(kClipProgress, percent);
            }
        } else if (mode_ == kModeAvi && soundSupported) {
            // Made with the first sound frame of an output and dropped by FinishOutput, so nothing
            // gathered passes into the next output.
            if (!sound_) sound_ = std::make_unique<ClipSound>();
            if (sound_->Decode(frame.kind, frame_.data(), frame_.size()) && sound_->ChunkReady())
                WriteSound();
        }
    }
    if (!soundSupported) {
        FinishOutput();
        Report(kClipBadSource, 0);
        return Outcome::kFailed;
    }
    return Outcome::kDone;
}

// Returns false only when writing failed. Pictures in a codec the output does not take are skipped
// and count as success, so the export goes on.
bool CAVSourceClip::WriteVideo(const record::FrameHeader& frame) {
    const bool key = frame.IsKeyFrame();
    if (mode_ == kModeAvi) {
        if (format_.videoCodec != record::kVideoH264 && format_.videoCodec != record::kVideoHevc) return true;
        // A full index or a full file keeps what is written; the file stays valid.
        if (avi_.WriteVideo(frame_.data(), frame_.size(), key) == AviWriter::kWriteFailed)
            outputFailed_ = true;
        return !outputFailed_;
    }
    if (format_.videoCodec != record::kVideoH264) return true;
    const bool written = std::fwrite(frame_.data(), 1, frame_.size(), output_) == frame_.size();
    outputFailed_ = outputFailed_ || !written;
    // Where the first picture ends in the file. Buffered bytes are counted too, so FinishOutput
    // later compares this with the size really on the disk.
    if (written && firstPictureEnd_ == 0) firstPictureEnd_ = ftello(output_);
    return !outputFailed_;
}

// Passes on the decoder's own channels and rate before the data, as OpenOutput could only set a
// rate by codec. Gathered sound is cleared afterwards, or it would be written twice.
void CAVSourceClip::WriteSound() {
    if (!sound_ || sound_->Gathered().empty() || !output_) return;
    AviAudioFormat audio;
    audio.channels = sound_->Channels();
    audio.sampleRate = sound_->SampleRate();
    avi_.SetAudio(audio);
    avi_.WriteAudio(sound_->Gathered().data(), sound_->Gathered().size());
    sound_->Clear();
}

// The first output gets the target path itself, later ones a number in place of its last four
// characters: "out.avi" is followed by "out_1.avi" and "out_2.avi".
std::string CAVSourceClip::OutputPath() const {
    if (outputs_ == 0) return target_;
    std::string stem = target_.substr(0, target_.size() >= 4 ? target_.size() - 4 : 0);
    return stem + "_" + std::to_string(outputs_) + (mode_ == kModeAvi ? ".avi" : ".h264");
}

bool CAVSourceClip::OpenOutput(const record::StreamInfo& info) {
    // A source in the same format goes on in the open file; this is how several sources become one
    // clip.
    if (haveFormat_ && SameFormat(info, format_) && output_) return true;
    FinishOutput();
    // Taken before the count goes up, since the count of outputs so far chooses the name.
    std::string path = OutputPath();
    ++outputs_;
    std::string native = px::NativePath(path);
    output_ = native.empty() ? nullptr : std::fopen(native.c_str(), "wb");
    if (!output_) {
        Report(kClipTargetFailed, 0);
        return false;
    }
    outputPath_ = native;
    outputFailed_ = false;
    firstPictureEnd_ = 0;
    format_ = info;
    haveFormat_ = true;
    if (mode_ == kModeAvi) {
        AviVideoFormat video;
        video.width = info.width;
        video.height = info.height;
        video.frameRate = info.frameRate;
        video.code = info.videoCodec == record::kVideoH264 ? FourCc("H264") : FourCc("HEVC");
        avi_.SetVideo(video);
        AviAudioFormat audio;
        audio.sampleRate = info.audioCodec == record::kAudioAac ? 16000 : 8000;
        avi_.SetAudio(audio);
        if (avi_.Begin(output_) != AviWriter::kOk) {
            // Set before finishing, so that FinishOutput checks the file and removes it if it
            // holds no picture.
            outputFailed_ = true;
            FinishOutput();
            Report(kClipTargetFailed, 0);
            return false;
        }
    }
    return true;
}

// Does nothing when no output is open, so any path may call it. The order matters: remaining sound
// goes in before the AVI is closed, and the AVI before the file.
void CAVSourceClip::FinishOutput() {
    if (!output_) return;
    if (mode_ == kModeAvi) {
        WriteSound();  // what is still gathered belongs to this output
        if (avi_.Close() == AviWriter::kWriteFailed) outputFailed_ = true;
    }
    // Closing writes out what is still buffered, so a full disk may show only here. The size is
    // therefore looked up afterwards.
    if (std::fclose(output_) != 0) outputFailed_ = true;
    output_ = nullptr;
    sound_.reset();
    // A full disk: what holds a picture is kept (an AVI finished for the chunks on the disk), an
    // output without one is removed.
    struct stat st {};
    // Only a failed output is examined, and only a regular file may be removed, so a target such
    // as a device stays.
    if (!outputFailed_ || ::stat(outputPath_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    // In raw mode the first picture must lie on the disk completely: if it ends at 40000 and the
    // file has 32768 bytes, the file is removed.
    const bool holdsPicture =
        mode_ == kModeAvi ? avi_.VideoFrames() > 0 : firstPictureEnd_ != 0 && st.st_size >= firstPictureEnd_;
    if (!holdsPicture) ::unlink(outputPath_.c_str());
}

}  // namespace pallox
