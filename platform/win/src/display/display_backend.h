// The display backend: where top-level windows are shown and where input comes from. One
// interface, one file per backend: `headless` keeps everything in memory (tests), `sdl` opens
// one real window per top-level window. The window system above never asks which one runs.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "region.h"
#include "surface.h"

namespace px::win {

struct MonitorDesc {
    RECT bounds;
    RECT workArea;
    bool primary = false;
};

// Raw input as a backend sees it, in screen coordinates; the window system turns it into
// window messages on the thread of the window it is for.
struct RawInput {
    enum class Kind {
        kMouseMove,
        kButtonDown,
        kButtonUp,
        kWheel,
        kKeyDown,
        kKeyUp,
        kChar,
        kClose,
        kActivate,
        kDeactivate,
        kShow,       // ShowWindow(topLevel, vk) asked by another process
        kForeground  // SetForegroundWindow(topLevel) asked by another process
    };
    Kind kind = Kind::kMouseMove;
    HWND topLevel = 0;  // the top-level window the backend saw it on (0: none)
    POINT screen;
    int button = 0;  // 1 left, 2 right, 3 middle
    int wheelDelta = 0;
    UINT vk = 0;
    wchar_t ch = 0;
    // Mouse events: the buttons and Shift and Ctrl (MK_*) as they were when the event came,
    // stamped on delivery, since keys may change before the thread reads its queue.
    WPARAM keys = 0;
};

class DisplayBackend {
public:
    using InputSink = std::function<void(const RawInput&)>;

    virtual ~DisplayBackend() = default;
    virtual std::string Name() const = 0;
    virtual std::vector<MonitorDesc> Monitors() = 0;

    // Top-level windows: the backend mirrors position, size, visibility, title and shape.
    // `shape` is in window coordinates; empty means rectangular.
    virtual void WindowCreated(HWND hwnd, const RECT& screenRect, bool visible) = 0;
    virtual void WindowDestroyed(HWND hwnd) = 0;
    virtual void WindowChanged(HWND hwnd, const RECT& screenRect, bool visible) = 0;
    virtual void WindowTitle(HWND hwnd, const std::wstring& title) = 0;
    virtual void WindowShape(HWND hwnd, const Region& shape) = 0;
    // The stacking of the top-level windows, topmost first.
    virtual void WindowOrder(const std::vector<HWND>& topFirst) = 0;
    // The window stays above its owner (0: none) wherever the desktop stacks windows itself.
    virtual void WindowOwner(HWND hwnd, HWND owner) = 0;
    // The layer made the window the active one: the desktop's keyboard focus goes to it too.
    virtual void WindowActivated(HWND hwnd) = 0;
    // Shows what was drawn into the backbuffer since the last call (its dirty box).
    virtual void Present(HWND hwnd, const SurfacePtr& backbuffer) = 0;
    // Returns once every earlier call has taken effect on the screen.
    virtual void Sync() = 0;
    // The cursor to show: a stock cursor (its IDC_ number), or else a picture with its hot spot.
    virtual void SetCursor(int systemCursor, const SurfacePtr& image, POINT hotspot) = 0;

    void SetInputSink(InputSink sink) { sink_ = std::move(sink); }

    // The clipboard's text (edit controls copy and paste through it): kept in the process
    // unless the backend reaches a desktop's clipboard.
    virtual std::wstring ClipboardText() {
        std::lock_guard lock(clipboardMutex_);
        return clipboard_;
    }
    virtual void SetClipboardText(const std::wstring& text) {
        std::lock_guard lock(clipboardMutex_);
        clipboard_ = text;
    }

protected:
    void Deliver(const RawInput& input) const {
        if (sink_) sink_(input);
    }

private:
    InputSink sink_;
    std::mutex clipboardMutex_;
    std::wstring clipboard_;
};

std::unique_ptr<DisplayBackend> CreateHeadlessBackend();

// Monitors from a list such as "1920x1080,1280x1024": side by side from (0, 0), the first
// primary; malformed items skipped, so an empty result means none was given.
std::vector<MonitorDesc> ParseMonitorList(const char* list);
// Null when SDL cannot open its video subsystem (no display).
std::unique_ptr<DisplayBackend> CreateSdlBackend();

}  // namespace px::win
