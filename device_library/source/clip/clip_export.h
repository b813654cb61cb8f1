// Clip export: one job per NET_CLIP handle turns record files into one AVI file (H.264 or HEVC
// video, 16-bit PCM sound) or one raw H.264 stream, on a worker thread of its own.
//
// The job reads its first source, reports progress and "done" through the process-wide clip
// callback, then waits for further sources (appended to the same output while the stream
// format stays; a new format opens the numbered sibling "<target>_<n>.avi" or ".h264") until
// it is stopped, which finishes the output. Sources given while one is being read are queued,
// so none is lost. Statuses -4, -5 and -6 end the job with its output finished.
#pragma once

#include "Pallox.h"
#include "jthread.h"
#include "wintypes.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "avi_writer.h"
#include "clip_sound.h"
#include "record_reader.h"

namespace pallox {

enum ClipStatus : int {
    kClipProgress = 0,
    kClipDone = 1,
    kClipBadSource = -4,
    kClipTargetFailed = -5,
    kClipSourceUnopenable = -6,
};

class CAVSourceClip : public JThread {
public:
    enum Mode : int { kModeNone = 0, kModeAvi = 1, kModeH264 = 2 };  // other values mean kModeH264

    struct Source {
        std::string path;  // Windows or native path; empty: none the job can open
        int startSeconds = 0;
        int endSeconds = -1;  // -1: to the end
    };

    // A job that has not started; Start() runs it. An empty target is one it cannot create.
    CAVSourceClip(Source first, std::string targetPath, uintptr_t userValue, int mode);
    ~CAVSourceClip() override;

    NET_CLIP Handle() { return reinterpret_cast<NET_CLIP>(this); }
    static CAVSourceClip* From(NET_CLIP clip) { return reinterpret_cast<CAVSourceClip*>(clip); }

    void Pause();
    // Clears the paused flag.
    void Resume();
    // Queues a further source, read after those before it.
    void Append(Source source);
    // Ends the job (also a paused one) and waits for its thread; the output is finished.
    void Stop();

protected:
    void* Thread() override;

private:
    enum class Outcome { kDone, kStopped, kFailed };

    // Waits for the next queued source; false on stop.
    bool NextSource(Source* source);
    // Waits while paused; false on stop.
    bool WaitWhilePaused();
    bool Stopping();
    Outcome Export(const Source& source);
    // Finishes the current output and opens the next one for the source's format; false with the
    // status already reported.
    bool OpenOutput(const record::StreamInfo& info);
    // Closes the output; one that failed before a whole picture reached the disk is removed.
    void FinishOutput();
    bool WriteVideo(const record::FrameHeader& frame);
    // Writes the gathered PCM as one chunk.
    void WriteSound();
    std::string OutputPath() const;
    void Report(int status, int value);

    const std::string target_;
    const uintptr_t userValue_;
    const int mode_;

    // Shared with the exporting threads, under lock_; wake_ is set whenever one changes.
    std::mutex lock_;
    std::deque<Source> queue_;
    bool paused_ = false;
    bool stop_ = false;
    HANDLE wake_ = 0;

    // The job thread's own.
    record::RecordReader reader_;
    std::vector<uint8_t> frame_;
    std::FILE* output_ = nullptr;
    std::string outputPath_;       // native
    bool outputFailed_ = false;    // a write to the output failed
    int64_t firstPictureEnd_ = 0;  // raw H.264: where the output's first picture ends; 0 before it
    int outputs_ = 0;              // opened so far
    bool haveFormat_ = false;
    record::StreamInfo format_;
    AviWriter avi_;
    std::unique_ptr<ClipSound> sound_;
};

}  // namespace pallox
