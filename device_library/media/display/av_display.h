// CAVDisplay: a client's display thread. It takes compressed frames out of the client's video
// conduit, decodes them, paces live pictures (jitter gate and frame clock) and a device's
// recordings (frame clock at the speed, fast-play drops, pause and steps; the position from the
// timestamps of the pictures shown), hands them to the presenter with the overlay, and writes a
// JPEG snapshot when the host asked for one. A file client's source paces its pictures itself.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "display_consumer.h"
#include "display_overlay.h"
#include "display_presenter.h"
#include "jthread.h"
#include "pacing.h"
#include "play_control.h"
#include "stream_description.h"
#include "video_decoder.h"
#include "winclock.h"

namespace pallox {

class CIConduit;
struct DisplaySettings;

// What a display works on of its client.
struct DisplayClient {
    ClientKind kind;
    px::Clock& clock;
    CIConduit& video;  // the compressed frames to show
    const StreamDescription& stream;
    // A device's recording: speed, pause and steps, and the position of the picture shown.
    PlayControl& play;
    DisplaySettings& view;
    // What the overlay marks: whether the client records, normally and an alarm.
    std::function<OverlayMarks()> marks;
};

class CAVDisplay final : public DisplayConsumer, private JThread {
public:
    // Takes the window presenter (with this display's overlay) and returns the one to draw
    // through; a test puts an observer in between.
    using PresenterWrapper =
        std::function<std::unique_ptr<DisplayPresenter>(std::unique_ptr<DisplayPresenter>)>;

    explicit CAVDisplay(DisplayClient client, const PresenterWrapper& wrap = nullptr);
    ~CAVDisplay() override;

    bool OpenDecoder(uint8_t videoCodec) override;
    void CloseDecoder() override;
    bool Start() override;
    void Stop() override;
    void SetFrameRate(unsigned rate) override { rateEstimate_.store(float(rate)); }

    void StartView();
    // Returns once no picture is being drawn; none is drawn afterwards until StartView.
    void StopView();
    void SetWindow(HWND window);
    // The last picture again; false without one or when it did not reach the window.
    bool Refresh();
    // False for a path that is too long or whose folder cannot be made, or while 64 requests
    // wait for a picture.
    bool RequestSnapshot(const char* path);
    // Host latency in ms (0 turns the jitter buffer off, negative is automatic).
    void SetLatency(int ms);
    void SetRestoreLevel(int level);

private:
    void* Thread() override;
    // frameValue: what the picture's frame came with; in a device's recording its timestamp (ms),
    // which gives the position.
    void Show(const Picture& picture, uint32_t frameValue);
    // Holds a live picture until it is due: at once at latency 0 and when the gate asks to catch
    // up, else its stream interval after the previous one.
    void PaceLive(int restoreLevel, uint32_t interval, bool& catchUp);
    // A device's recording, paused or stepping: the picture stays on show (drawn again, snapshots
    // taken from it) until it plays again or the next step is asked for. True when it held.
    bool HoldWhilePausedOrStepping(const Picture& picture);
    // Writes the requests made since the last picture, each a file of `picture`.
    void TakeSnapshot(const Picture& picture);
    void WriteSnapshot(const std::string& path, const uint8_t* jpeg, size_t size);
    OverlayMarks Marks() const;
    void PaintOverlay(HDC dc, int width);

    const DisplayClient client_;
    std::unique_ptr<DisplayPresenter> presenter_;
    VideoDecoder decoder_;
    PlayClock playClock_;
    std::atomic<float> rateEstimate_{30.0f};
    // Held while a picture is drawn; StopView turns the view off under it.
    std::mutex viewLock_;
    std::mutex snapshotLock_;
    static constexpr size_t kMaxPendingSnapshots = 64;
    std::vector<std::string> snapshotPaths_;
};

}  // namespace pallox
