/*
 * The loop in Thread takes each frame through a fixed order: jitter gate, read, key-unit check,
 * view check, decode, pacing, show. It starts by waiting for a key unit, and goes back to waiting
 * after a decode failure or when a frame arrives while the view is off. Host calls from other
 * threads reach it through the atomics in the client's settings, the snapshot list under
 * snapshotLock_ and the view switch under viewLock_. The decoder must be open before Start,
 * because the thread reads its codec only once.
 */
#include "av_display.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "buffer_conduit.h"
#include "display_settings.h"
#include "jpeg_encoder.h"
#include "key_frame.h"
#include "library_utils.h"
#include "log_writer.h"
#include "volumes.h"
#include "winuser.h"

namespace pallox {

namespace {
constexpr DWORD kFrameWaitMs = 60;
constexpr DWORD kIdleMs = 10;
constexpr unsigned kMaxFrameRate = 30;
constexpr uint32_t kRateRenewed = 1;  // the receiver's mark on a frame with a new rate estimate
constexpr DWORD kHoldPollMs = 100;
}  // namespace

// The lambdas capture this and read client_ at each paint, so the presenter must not outlive the
// display.
CAVDisplay::CAVDisplay(DisplayClient client, const PresenterWrapper& wrap)
    : client_(std::move(client)),
      presenter_(CreateWindowPresenter([this](HDC dc, int width, int) { PaintOverlay(dc, width); },
                                       [this] { return OverlayDraws(client_.view, Marks()); }, client_.view)),
      playClock_(client_.clock) {
    if (wrap) presenter_ = wrap(std::move(presenter_));
}

CAVDisplay::~CAVDisplay() {
    // The loop must have ended before the decoder closes, since it decodes into it without a lock.
    Stop();
    CloseDecoder();
}

bool CAVDisplay::OpenDecoder(uint8_t videoCodec) { return decoder_.Open(videoCodec); }

void CAVDisplay::CloseDecoder() { decoder_.Close(); }

bool CAVDisplay::Start() {
    if (IsRunning()) return true;
    return JThread::Start() == 0;
}

void CAVDisplay::Stop() {
    RequestStop();
    Wait();
}

void CAVDisplay::StartView() { client_.view.viewOn.store(1); }

void CAVDisplay::StopView() {
    // Show tests viewOn and draws under this same lock, so the store waits for a draw in progress
    // and the next one sees 0.
    std::lock_guard<std::mutex> guard(viewLock_);
    client_.view.viewOn.store(0);
}

void CAVDisplay::SetWindow(HWND window) {
    if (window == client_.view.videoWnd.load()) return;
    client_.view.videoWnd.store(window);
    if (window) presenter_->SetWindow(window);
}

bool CAVDisplay::Refresh() {
    std::lock_guard<std::mutex> guard(viewLock_);
    return client_.view.viewOn.load() == 1 && presenter_->Redraw();
}

bool CAVDisplay::RequestSnapshot(const char* path) {
    // The folder is made before snapshotLock_ is taken, so slow file work does not hold up the
    // display thread.
    const std::optional<std::string> snapshot = HostPath(path, NET_MAX_SNAPSHOT_PATH);
    if (!snapshot || snapshot->empty() || !EnsureFolderOfPath(snapshot->c_str())) return false;
    std::lock_guard<std::mutex> guard(snapshotLock_);
    // Requests made before the next picture all come from it; the bound keeps a stalled stream
    // from collecting them without end.
    if (snapshotPaths_.size() >= kMaxPendingSnapshots) return false;
    snapshotPaths_.push_back(*snapshot);
    return true;
}

void CAVDisplay::SetLatency(int ms) {
    DisplaySettings& view = client_.view;
    const unsigned rate = client_.stream.frameRate.load();
    if (rate == 0 || ms == 0) {
        view.latencyMs.store(0);
        view.hostRestoreLevel.store(0);
        view.restoreLevel.store(0);
        return;
    }
    // For example, -1 at a stream rate of 0x180000 gives 500 ms, stored as latency and as both
    // restore levels. The host level is kept for later connections, the other acts on the running
    // one.
    if (ms < 0) ms = AutomaticLatencyMs(client_.stream.streamRate.load());
    view.latencyMs.store(ms);
    view.hostRestoreLevel.store(ms);
    view.restoreLevel.store(ms);
}

void CAVDisplay::SetRestoreLevel(int level) {
    client_.view.hostRestoreLevel.store(level);
    client_.view.restoreLevel.store(level);
}

OverlayMarks CAVDisplay::Marks() const { return client_.marks ? client_.marks() : OverlayMarks{}; }

void CAVDisplay::PaintOverlay(HDC dc, int width) { DrawOverlay(dc, width, client_.view, Marks()); }

void* CAVDisplay::Thread() {
    ThreadStarted();
    DisplaySettings& view = client_.view;
    CIConduit& conduit = client_.video;
    const bool deviceRecording = client_.kind == ClientKind::kDeviceRecording;
    unsigned rate = client_.stream.frameRate.load();
    // A rate of 25 stays 25, while 0 or 60 becomes 30.
    if (rate < 1 || rate > kMaxFrameRate || deviceRecording) rate = kMaxFrameRate;
    playClock_.Reset(float(rate));
    // Every connection starts with the host's latency when it set one.
    const int hostLevel = view.hostRestoreLevel.load();
    view.restoreLevel.store(hostLevel >= 0 ? hostLevel : kDefaultRestoreLevelMs);
    // The jitter gate cuts the latency of live streams; a file's source paces its pictures itself
    // and a device's recording is paced by the frame clock.
    const bool live = client_.kind == ClientKind::kLive;
    JitterGate gate;
    FastPlayFilter fastPlay;
    // The picture on show, kept for a snapshot requested while no new one comes (a paused file,
    // a stalled stream); valid until the next decode.
    Picture shown;
    bool haveShown = false;
    auto idle = [&] {
        if (haveShown) TakeSnapshot(shown);
        client_.clock.Sleep(kIdleMs);
    };
    bool waitingForKey = true;
    float lastRate = 0.0f;
    const uint8_t codec = decoder_.Codec();
    const auto maxFrame = static_cast<uint32_t>(VideoDecoder::MaxFrame(codec));

    while (!IsStopRequested()) {
        // Read anew on each pass, so a change by the host takes effect while the stream runs.
        // Level 0 bypasses the gate.
        const int level = live ? view.restoreLevel.load() : 0;
        if (level >= 1) {
            const uint64_t buffered = conduit.BufferedMs();
            view.bufferedMs.store(static_cast<uint32_t>(buffered));
            if (!gate.Admit(buffered, level)) {
                idle();
                continue;
            }
        }
        FrameDescriptor descriptor;
        uint32_t length = 0;
        // While a device's recording is stepped through, its receiver keeps the frames in the spool.
        if (deviceRecording && client_.play.playState.load() == kStepping && conduit.FrameCount() == 0)
            length = conduit.ReadSpool(decoder_.Packet(), maxFrame, &descriptor);
        else
            length = conduit.GetFrame(decoder_.Packet(), maxFrame, nullptr, &descriptor, kFrameWaitMs);
        // No frame came. The sleep in idle keeps the loop from spinning when the conduit answers
        // at once.
        if (length == 0) {
            idle();
            continue;
        }
        const bool key = IsKeyUnit(decoder_.Packet(), length, codec);
        const int speed = client_.play.speed.load();
        if (deviceRecording && speed >= 2) {
            // Dropped before decoding, so fast play saves the decoder's work as well as the
            // drawing.
            if (fastPlay.Drop(key, speed)) continue;
            if (key) playClock_.Reanchor();
        } else if (deviceRecording) {  // live pictures follow their timestamps instead
            const float estimate = rateEstimate_.load();
            // A repeated mark with an unchanged estimate leaves the clock running. lastRate starts
            // at 0, so the first marked frame resets it for any estimate but 0.
            if ((descriptor.flag & kRateRenewed) && estimate != lastRate) {
                playClock_.Reset(estimate);
                lastRate = estimate;
            }
        }
        if (waitingForKey && !key) continue;
        // With the view off, frames are still taken out of the conduit but not decoded. Later
        // pictures may refer to the skipped ones, so decoding resumes only at a key unit.
        if (view.viewOn.load() != 1) {
            waitingForKey = true;
            continue;
        }
        if (waitingForKey) {
            // The decoder drops what it held from before the gap, and catchUp lets a live picture
            // go out without waiting on the old schedule.
            decoder_.Flush();
            waitingForKey = false;
            gate.catchUp = true;
        }
        bool produced = false;
        // Cleared before Decode, which ends the validity of the planes in shown. If the decoder
        // takes the frame but produces no picture, idle then has nothing stale to encode.
        haveShown = false;
        if (!decoder_.Decode(length, &shown, &produced)) {
            waitingForKey = true;
            continue;
        }
        if (produced) {
            haveShown = true;
            if (live) PaceLive(level, descriptor.interval, gate.catchUp);
            Show(shown, descriptor.interval);
        }
    }
    return nullptr;
}

void CAVDisplay::PaceLive(int restoreLevel, uint32_t interval, bool& catchUp) {
    // Without a jitter buffer a picture is shown as soon as it is decoded: any wait is latency.
    if (restoreLevel < 1) return;
    // The flag serves one picture. At a restore level below 1 it is left set, for the first
    // picture after the buffer is turned on.
    if (catchUp) {
        catchUp = false;
        playClock_.Reanchor();
    } else {
        playClock_.WaitInterval(interval);
    }
}

void CAVDisplay::Show(const Picture& picture, uint32_t frameValue) {
    client_.view.pictureWidth.store(picture.width);
    client_.view.pictureHeight.store(picture.height);
    {
        // The lock covers the draw alone: StopView need not wait for a JPEG, and
        // HoldWhilePausedOrStepping can call Refresh, which takes this same non-recursive mutex.
        std::lock_guard<std::mutex> guard(viewLock_);
        const HWND window = client_.view.videoWnd.load();
        if (client_.view.viewOn.load() == 1 && window)
            presenter_->Draw(window, picture, client_.view.verticalFlip.load() != 0);
    }
    TakeSnapshot(picture);
    if (client_.kind == ClientKind::kDeviceRecording) {
        // Set before the hold, so a paused host reads the position of the picture on show. The
        // clock is re-anchored after a hold so that the paused time does not count as delay.
        client_.play.SetPositionAt(frameValue);
        if (HoldWhilePausedOrStepping(picture)) playClock_.Reanchor();
        playClock_.Wait(client_.play.speed.load());
    }
}

bool CAVDisplay::HoldWhilePausedOrStepping(const Picture& picture) {
    bool held = false;
    while (!IsStopRequested()) {
        const int state = client_.play.playState.load();
        if (state != kPaused && state != kStepping) break;
        // The exchange consumes the request, so one step releases one picture; the next picture
        // holds again until another request. While paused, a request is left pending.
        if (state == kStepping && client_.play.stepRequest.exchange(false)) break;
        held = true;
        TakeSnapshot(picture);
        Refresh();
        client_.clock.Sleep(kHoldPollMs);
    }
    return held;
}

void CAVDisplay::TakeSnapshot(const Picture& picture) {
    std::vector<std::string> paths;
    {
        std::lock_guard<std::mutex> guard(snapshotLock_);
        // The swap empties the list under the lock, and encoding and writing run without it. A
        // failure below drops these requests, as they are not put back.
        paths.swap(snapshotPaths_);
    }
    if (paths.empty()) return;
    // Room for any picture at this encoder's quality; the encoder refuses rather than overruns.
    const size_t capacity = size_t(picture.width) * picture.height * 3 + 4096;
    std::vector<uint8_t> output;
    size_t written = 0;
    try {
        output.resize(capacity);
    } catch (const std::bad_alloc&) {
        LogLine("capture error : %d\n", ENOMEM);
        return;
    }
    const JpegEncoder::Result result = JpegEncoder::Encode(
        picture.y, picture.u, picture.v, picture.width, picture.height, picture.lumaStride,
        picture.chromaStride, picture.fullRange ? JpegEncoder::Range::kFull : JpegEncoder::Range::kLimited,
        output.data(), capacity, &written);
    if (result != JpegEncoder::kOk) {
        LogLine("capture error : %d\n", int(result));
        return;
    }
    // One encoding serves every path, and a failed write does not stop the others.
    for (const std::string& path : paths) WriteSnapshot(path, output.data(), written);
}

void CAVDisplay::WriteSnapshot(const std::string& path, const uint8_t* jpeg, size_t size) {
    const std::string native = px::NativePath(path);
    FILE* file = native.empty() ? nullptr : std::fopen(native.c_str(), "wb");
    if (!file) {
        LogLine("capture error : %d\n", errno);
        return;
    }
    const bool complete = std::fwrite(jpeg, 1, size, file) == size;
    // fclose is evaluated first, so the file is closed after a short write too, and an error that
    // appears only when buffered data is flushed also counts. An incomplete file is removed.
    if (std::fclose(file) != 0 || !complete) {
        LogLine("capture error : %d\n", errno);
        std::remove(native.c_str());
    }
}

}  // namespace pallox
