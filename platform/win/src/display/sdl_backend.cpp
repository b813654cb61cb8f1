// The SDL backend: one borderless SDL window per top-level window (the window system draws
// captions and frames itself, as the suite's windows expect), run entirely on the backend's
// own thread, so that user-interface threads and video threads never call SDL. Other threads
// hand it commands; it presents dirty backbuffers, applies window shapes (the X11 shape
// extension) and turns SDL events into raw input.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "codepage.h"
#include "display_backend.h"
#include "winuser.h"

namespace px::win {
namespace {

// The handler found when the backend first started; kept across restarts, so the chain never
// leads back to ours.
std::atomic<XErrorHandler> g_previousXErrorHandler{nullptr};

// Windows are made and destroyed on the backend's thread while others wake it: SDL's wake-up
// message can name the window it waited on just after that window went (BadWindow on
// X_SendEvent). Xlib's default handler ends the process for it; a window that is gone loses
// nothing, so that error is let pass and every other one goes to the handler before ours.
int LetVanishedWindowsPass(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow) return 0;
    const XErrorHandler previous = g_previousXErrorHandler.load();
    return previous ? previous(display, error) : 0;
}

void InstallVanishedWindowHandler() {
    const XErrorHandler previous = XSetErrorHandler(LetVanishedWindowsPass);
    if (!g_previousXErrorHandler.load() && previous != LetVanishedWindowsPass)
        g_previousXErrorHandler = previous;
}

UINT VirtualKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return 'A' + static_cast<UINT>(k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return '0' + static_cast<UINT>(k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + static_cast<UINT>(k - SDLK_F1);
    switch (k) {
        case SDLK_RETURN: return VK_RETURN;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_DELETE: return VK_DELETE;
        case SDLK_INSERT: return VK_INSERT;
        case SDLK_HOME: return VK_HOME;
        case SDLK_END: return VK_END;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_PAGEDOWN: return VK_NEXT;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_UP: return VK_UP;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT: return VK_MENU;
        default: return 0;
    }
}

SDL_SystemCursor SystemCursorOf(int idc) {
    switch (idc) {
        case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
        case 32514: return SDL_SYSTEM_CURSOR_WAIT;
        case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case 32642: return SDL_SYSTEM_CURSOR_SIZENWSE;
        case 32643: return SDL_SYSTEM_CURSOR_SIZENESW;
        case 32644: return SDL_SYSTEM_CURSOR_SIZEWE;
        case 32645: return SDL_SYSTEM_CURSOR_SIZENS;
        case 32646: return SDL_SYSTEM_CURSOR_SIZEALL;
        case 32648: return SDL_SYSTEM_CURSOR_NO;
        case 32649: return SDL_SYSTEM_CURSOR_HAND;
        default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

class SdlBackend : public DisplayBackend {
public:
    bool Start() {
        thread_ = std::thread([this] { Run(); });
        std::unique_lock lock(mutex_);
        started_.wait(lock, [this] { return state_ != State::kStarting; });
        return state_ == State::kRunning;
    }

    ~SdlBackend() override {
        {
            std::lock_guard lock(mutex_);
            if (state_ == State::kRunning) state_ = State::kStopping;
        }
        Wake();
        if (thread_.joinable()) thread_.join();
    }

    std::string Name() const override { return "sdl"; }

    std::vector<MonitorDesc> Monitors() override {
        std::lock_guard lock(mutex_);
        return monitors_;
    }

    void WindowCreated(HWND hwnd, const RECT& r, bool visible) override {
        // A window that never takes the activation is a pop-up menu to X: the server gives it
        // no focus, so showing it leaves the focus where it was.
        const bool noActivate =
            (static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE)) & WS_EX_NOACTIVATE) != 0;
        Command([=, this](Windows& w) {
            Uint32 flags = SDL_WINDOW_BORDERLESS | (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
            if (noActivate) flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
            SDL_Window* win = SDL_CreateWindow("", r.left, r.top, std::max<int>(1, r.right - r.left),
                                               std::max<int>(1, r.bottom - r.top), flags);
            if (!win) return;
            // Made now: SDL may replace the X window when it first makes the window's surface,
            // and shapes and stacking need the final one.
            SDL_GetWindowSurface(win);
            auto& entry = w[hwnd] = Entry{win, r, Region(), true, nullptr, noActivate};
            if (visible && noActivate) KeepFocusFrom(entry);
        });
    }

    void WindowDestroyed(HWND hwnd) override {
        Command([=, this](Windows& w) {
            auto it = w.find(hwnd);
            if (it == w.end()) return;
            SDL_DestroyWindow(it->second.window);
            w.erase(it);
            if (active_ == hwnd) active_ = 0;
            RefocusActive();
        });
    }

    void WindowChanged(HWND hwnd, const RECT& r, bool visible) override {
        Command([=, this](Windows& w) {
            auto it = w.find(hwnd);
            if (it == w.end()) return;
            it->second.rect = r;
            SDL_SetWindowPosition(it->second.window, r.left, r.top);
            SDL_SetWindowSize(it->second.window, std::max<int>(1, r.right - r.left),
                              std::max<int>(1, r.bottom - r.top));
            if (visible) {
                SDL_ShowWindow(it->second.window);
                if (it->second.noActivate)
                    KeepFocusFrom(it->second);
                else if (hwnd == active_)
                    TakeFocus(hwnd);  // activated while hidden: the focus could not go to it then
            } else {
                SDL_HideWindow(it->second.window);
                RefocusActive();
            }
            ApplyShape(it->second);  // the server may drop a shape set before the window was shown
        });
    }

    void WindowTitle(HWND hwnd, const std::wstring& title) override {
        std::string utf8 = px::ToUtf8(title);
        Command([=](Windows& w) {
            auto it = w.find(hwnd);
            if (it != w.end()) SDL_SetWindowTitle(it->second.window, utf8.c_str());
        });
    }

    void WindowShape(HWND hwnd, const Region& shape) override {
        Command([=](Windows& w) {
            auto it = w.find(hwnd);
            if (it == w.end()) return;
            it->second.shape = shape;
            ApplyShape(it->second);
        });
    }

    void WindowOrder(const std::vector<HWND>& topFirst) override {
        Command([=](Windows& w) {
            for (auto it = topFirst.rbegin(); it != topFirst.rend(); ++it) {
                auto found = w.find(*it);
                if (found == w.end()) continue;
                if (auto x = X11(found->second.window)) XRaiseWindow(x->display, x->window);
            }
        });
    }

    // Owned windows stay above their owners also where the window manager stacks them.
    void WindowOwner(HWND hwnd, HWND owner) override {
        Command([=](Windows& w) {
            auto it = w.find(hwnd);
            if (it == w.end()) return;
            auto x = X11(it->second.window);
            if (!x) return;
            auto o = w.find(owner);
            if (auto ox = o == w.end() ? std::nullopt : X11(o->second.window))
                XSetTransientForHint(x->display, x->window, ox->window);
            else
                XDeleteProperty(x->display, x->window, XInternAtom(x->display, "WM_TRANSIENT_FOR", False));
            XFlush(x->display);
        });
    }

    // Without a window manager the server gives the focus to each window SDL maps and, when
    // that window goes, to none: the window the layer activates (the owner of a dialog that
    // ended) takes it back here. The focus events this causes are the layer's own news.
    void WindowActivated(HWND hwnd) override {
        Command([=, this](Windows& w) {
            auto it = w.find(hwnd);
            if (it == w.end() || it->second.noActivate) return;
            active_ = hwnd;
            TakeFocus(hwnd);
        });
    }

    void Present(HWND hwnd, const SurfacePtr& backbuffer) override {
        {
            std::lock_guard lock(mutex_);
            presents_[hwnd] = backbuffer;
        }
        Wake();
    }

    // The desktop's clipboard, through SDL on the backend's thread.
    std::wstring ClipboardText() override {
        std::string utf8;
        CommandAndWait([&] {
            if (char* text = SDL_GetClipboardText()) {
                utf8 = text;
                SDL_free(text);
            }
        });
        return px::FromUtf8(utf8);
    }

    void SetClipboardText(const std::wstring& text) override {
        std::string utf8 = px::ToUtf8(text);
        CommandAndWait([&] { SDL_SetClipboardText(utf8.c_str()); });
    }

    void Sync() override {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        // Shows every window's whole backbuffer again: a window mapped after its first
        // picture arrived shows it for sure, whenever the server's expose event comes.
        Command([&](Windows& windows) {
            std::map<HWND, SurfacePtr> presents;
            {
                std::lock_guard lock(mutex_);
                presents.swap(presents_);
            }
            // Without a window manager the server maps windows as it reads the requests:
            // once it has read them all, pictures drawn now stay on screen.
            for (auto& [hwnd, entry] : windows)
                if (auto x = X11(entry.window)) XSync(x->display, False);
            for (auto& [hwnd, surface] : presents) Blit(hwnd, surface);
            for (auto& [hwnd, entry] : windows) {
                if (!entry.backbuffer) continue;
                entry.pendingFull = true;
                Blit(hwnd, entry.backbuffer);
            }
            std::lock_guard lock(m);
            done = true;
            cv.notify_one();
        });
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return done; });
    }

    void SetCursor(int systemCursor, const SurfacePtr& image, POINT hotspot) override {
        Command([=, this](Windows&) {
            SDL_Cursor* next = nullptr;
            if (systemCursor) {
                next = SDL_CreateSystemCursor(SystemCursorOf(systemCursor));
            } else if (image) {
                SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, image->Width(), image->Height(), 32,
                                                                SDL_PIXELFORMAT_ARGB8888);
                if (s) {
                    image->BeginRaw();
                    for (int y = 0; y < image->Height(); ++y)
                        std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, image->Row(y),
                                    4 * image->Width());
                    next = SDL_CreateColorCursor(s, hotspot.x, hotspot.y);
                    SDL_FreeSurface(s);
                }
            }
            if (!next) next = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
            SDL_SetCursor(next);
            if (cursor_) SDL_FreeCursor(cursor_);
            cursor_ = next;
        });
    }

private:
    struct Entry {
        SDL_Window* window = nullptr;
        RECT rect{};
        Region shape;  // window coordinates; empty: rectangular
        bool pendingFull = true;
        SurfacePtr backbuffer;    // the last one presented, for repainting exposed windows
        bool noActivate = false;  // WS_EX_NOACTIVATE: its focus events are not the window layer's
    };
    using Windows = std::map<HWND, Entry>;
    enum class State { kStarting, kRunning, kFailed, kStopping };

    struct X11Window {
        Display* display;
        ::Window window;
    };
    // SDL shapes only windows made as shaped ones; on X11 the window's bounding shape is set
    // directly, any time (and empty means rectangular again).
    static void ApplyShape(const Entry& e) {
        auto x = X11(e.window);
        if (!x) return;
        if (e.shape.empty()) {
            XShapeCombineMask(x->display, x->window, ShapeBounding, 0, 0, None, ShapeSet);
        } else {
            std::vector<XRectangle> rects;
            for (const RECT& r : e.shape.Rects())
                rects.push_back(XRectangle{static_cast<short>(r.left), static_cast<short>(r.top),
                                           static_cast<unsigned short>(r.right - r.left),
                                           static_cast<unsigned short>(r.bottom - r.top)});
            XShapeCombineRectangles(x->display, x->window, ShapeBounding, 0, 0, rects.data(),
                                    static_cast<int>(rects.size()), ShapeSet, YXBanded);
        }
        XFlush(x->display);
    }

    // The X11 side of an SDL window (none under other video drivers).
    static std::optional<X11Window> X11(SDL_Window* window) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
        return X11Window{info.info.x11.display, info.info.x11.window};
    }

    void CommandAndWait(const std::function<void()>& f) {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        Command([&](Windows&) {
            f();
            std::lock_guard lock(m);
            done = true;
            cv.notify_one();
        });
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return done; });
    }

    void Command(std::function<void(Windows&)> f) {
        {
            std::lock_guard lock(mutex_);
            commands_.push_back(std::move(f));
        }
        Wake();
    }

    void Wake() {
        std::lock_guard lock(wakeMutex_);
        if (wakeEvent_ == static_cast<Uint32>(-1)) return;
        SDL_Event e{};
        e.type = wakeEvent_;
        SDL_PushEvent(&e);
    }

    // The X server's monitors, or those PX_SDL_MONITORS cuts its screen into (a virtual frame
    // buffer has one screen: a wide one shows two monitors side by side this way).
    void ReadMonitors() {
        std::vector<MonitorDesc> list = ParseMonitorList(std::getenv("PX_SDL_MONITORS"));
        if (!list.empty()) {
            std::lock_guard lock(mutex_);
            monitors_ = std::move(list);
            return;
        }
        int n = SDL_GetNumVideoDisplays();
        for (int i = 0; i < n; ++i) {
            SDL_Rect b, u;
            if (SDL_GetDisplayBounds(i, &b) != 0) continue;
            if (SDL_GetDisplayUsableBounds(i, &u) != 0) u = b;
            list.push_back(MonitorDesc{RECT{b.x, b.y, b.x + b.w, b.y + b.h},
                                       RECT{u.x, u.y, u.x + u.w, u.y + u.h}, i == 0});
        }
        std::lock_guard lock(mutex_);
        monitors_ = std::move(list);
    }

    void Run() {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // Pop-ups are placed anywhere on the screen, which X11 allows and Wayland does not: under
        // Wayland the windows go through XWayland (SDL_VIDEODRIVER still decides when set).
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        // Window surfaces go straight to the X server (shared memory images), not through an
        // OpenGL renderer: no GPU driver is loaded, and an X window keeps its id.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // SDL puts back the handler it found when it quits, and closing its connections there
        // still reads errors for wake-ups sent to windows that went: ours must be the one found.
        InstallVanishedWindowHandler();
        bool ok = SDL_Init(SDL_INIT_VIDEO) == 0;
        // Without a display SDL falls back to drivers that show nothing: that is no display.
        const char* driver = ok ? SDL_GetCurrentVideoDriver() : nullptr;
        if (ok && (!driver || !std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"))) {
            SDL_Quit();
            ok = false;
        }
        if (ok) {
            XSetErrorHandler(LetVanishedWindowsPass);  // in front of the one SDL installed
            wakeEvent_ = SDL_RegisterEvents(1);
            ReadMonitors();
        }
        {
            std::lock_guard lock(mutex_);
            state_ = ok ? State::kRunning : State::kFailed;
        }
        started_.notify_all();
        if (!ok) return;
        SDL_StartTextInput();
        for (;;) {
            std::deque<std::function<void(Windows&)>> commands;
            std::map<HWND, SurfacePtr> presents;
            {
                std::lock_guard lock(mutex_);
                if (state_ == State::kStopping) break;
                commands.swap(commands_);
                presents.swap(presents_);
            }
            for (auto& c : commands) c(windows_);
            for (auto& [hwnd, surface] : presents) Blit(hwnd, surface);
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, 100)) {
                do Translate(e);
                while (SDL_PollEvent(&e));
                SettleFocus();
            }
        }
        {
            // SDL's wake-up names the window it waits on, and SDL_Quit puts back the X error
            // handler that ends the process for a window that is gone: no wake-up may be on its
            // way, or start, while the windows go.
            std::lock_guard lock(wakeMutex_);
            wakeEvent_ = static_cast<Uint32>(-1);
        }
        for (auto& [hwnd, e] : windows_) SDL_DestroyWindow(e.window);
        windows_.clear();
        if (cursor_) SDL_FreeCursor(cursor_);
        SDL_Quit();
    }

    void Blit(HWND hwnd, const SurfacePtr& backbuffer) {
        auto it = windows_.find(hwnd);
        if (it == windows_.end()) return;
        Entry& entry = it->second;
        entry.backbuffer = backbuffer;
        Surface& surface = *backbuffer;
        SDL_Surface* target = SDL_GetWindowSurface(entry.window);
        if (!target) return;
        std::lock_guard lock(surface.Mutex());
        DirtyRects dirty = surface.TakeDirty();
        if (entry.pendingFull) {
            dirty = DirtyRects{};
            dirty.Add(RECT{0, 0, surface.Width(), surface.Height()});
        }
        entry.pendingFull = false;
        // Each rectangle is copied and shown by itself: the tiles of a wall that changed since
        // the last pass, not the box around them.
        std::array<SDL_Rect, DirtyRects::kMost> shown;
        int count = 0;
        for (int i = 0; i < dirty.count; ++i) {
            const RECT& r = dirty.rects[size_t(i)];
            const int right = std::min<int>(r.right, std::min(surface.Width(), target->w));
            const int bottom = std::min<int>(r.bottom, std::min(surface.Height(), target->h));
            if (r.left < right && r.top < bottom)
                shown[size_t(count++)] = SDL_Rect{r.left, r.top, right - r.left, bottom - r.top};
        }
        if (count == 0) return;
        surface.BeginRaw();
        SDL_LockSurface(target);
        bool sameLayout = target->format->BytesPerPixel == 4 && target->format->Rmask == 0xFF0000 &&
                          target->format->Gmask == 0xFF00 && target->format->Bmask == 0xFF;
        for (int i = 0; i < count; ++i) {
            const SDL_Rect& r = shown[size_t(i)];
            for (int y = r.y; y < r.y + r.h; ++y) {
                auto* dst =
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + y * target->pitch);
                const uint32_t* src = surface.Row(y);
                for (int x = r.x; x < r.x + r.w; ++x) {
                    uint32_t p = src[x];
                    dst[x] = sameLayout
                                 ? (p | 0xFF000000u)
                                 : SDL_MapRGB(target->format, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
                }
            }
        }
        SDL_UnlockSurface(target);
        SDL_UpdateWindowSurfaceRects(entry.window, shown.data(), count);
    }

    // Gives the window the X input focus; false under other video drivers.
    static bool Focus(const Entry& e) {
        auto x = X11(e.window);
        if (!x) return false;
        XSetInputFocus(x->display, x->window, RevertToParent, CurrentTime);
        XFlush(x->display);
        return true;
    }

    static bool Shown(const Entry& e) { return (SDL_GetWindowFlags(e.window) & SDL_WINDOW_SHOWN) != 0; }

    // Whether the X server's focus is on the window now: events about it may still be on their
    // way, so a window believed focused is asked about rather than trusted.
    static bool HasFocus(const Entry& e) {
        auto x = X11(e.window);
        if (!x) return false;
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(x->display, &focus, &revert);
        return focus == x->window;
    }

    // Gives a shown top-level window the X focus for the layer, which already made it active:
    // the focus events that answer are not told back.
    void TakeFocus(HWND hwnd) {
        auto it = windows_.find(hwnd);
        if (it == windows_.end() || it->second.noActivate || !Shown(it->second)) return;
        if (HasFocus(it->second) || !Focus(it->second)) return;
        focused_ = hwnd;
        focusRequests_.push_back(hwnd);
    }

    // A window that held the focus and went (a pop-up closed, a dialog ended) leaves it on the
    // root or on none: the window the layer keeps active takes it back.
    void RefocusActive() { TakeFocus(active_); }

    // SDL focuses each window it shows where no window manager does: a pop-up that never takes
    // the activation hands the focus straight back, so the keyboard never leaves the window
    // the operator types into (the focus events that follow are settled as before).
    void KeepFocusFrom(const Entry& popup) {
        auto x = X11(popup.window);
        auto previous = windows_.find(focused_);
        if (!x || previous == windows_.end() ||
            !(SDL_GetWindowFlags(previous->second.window) & SDL_WINDOW_SHOWN))
            return;
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(x->display, &focus, &revert);
        if (focus == x->window) Focus(previous->second);
    }

    // A focus event that answers one of the layer's own requests: it and the requests before
    // it are settled, and the layer, which already made the window active, is not told.
    bool AnswersFocusRequest(HWND hwnd) {
        auto it = std::find(focusRequests_.begin(), focusRequests_.end(), hwnd);
        if (it == focusRequests_.end()) return false;
        focusRequests_.erase(focusRequests_.begin(), it + 1);
        return true;
    }

    bool NoActivate(HWND hwnd) const {
        auto it = windows_.find(hwnd);
        return it != windows_.end() && it->second.noActivate;
    }

    // After a batch of events: a window that lost the focus to a pop-up that never takes the
    // activation (an X server without a window manager focuses every window SDL maps) gets the
    // focus back and stays active; a window that lost it otherwise is deactivated.
    void SettleFocus() {
        const HWND lost = std::exchange(focusLost_, 0);
        if (std::exchange(focusTakenByPopup_, false)) {
            auto it = windows_.find(focused_);
            if (it != windows_.end()) Focus(it->second);
            return;
        }
        // The window may have had it back already (the layer's request answered in a later batch).
        auto it = windows_.find(lost);
        if (it == windows_.end() || HasFocus(it->second)) return;
        if (active_ == lost) active_ = 0;  // the layer is told, and keeps it inactive
        RawInput in;
        in.kind = RawInput::Kind::kDeactivate;
        in.topLevel = lost;
        Deliver(in);
    }

    HWND HwndOf(Uint32 windowId) const {
        SDL_Window* w = SDL_GetWindowFromID(windowId);
        for (const auto& [hwnd, e] : windows_)
            if (e.window == w) return hwnd;
        return 0;
    }

    POINT ScreenPoint(Uint32 windowId, int x, int y) const {
        SDL_Window* w = SDL_GetWindowFromID(windowId);
        int wx = 0, wy = 0;
        if (w) SDL_GetWindowPosition(w, &wx, &wy);
        return POINT{wx + x, wy + y};
    }

    void Translate(const SDL_Event& e) {
        RawInput in;
        switch (e.type) {
            case SDL_MOUSEMOTION:
                in.kind = RawInput::Kind::kMouseMove;
                in.topLevel = HwndOf(e.motion.windowID);
                in.screen = ScreenPoint(e.motion.windowID, e.motion.x, e.motion.y);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                in.kind =
                    e.type == SDL_MOUSEBUTTONDOWN ? RawInput::Kind::kButtonDown : RawInput::Kind::kButtonUp;
                in.topLevel = HwndOf(e.button.windowID);
                // No window manager gives a clicked window the keyboard: the active one takes
                // it back here (another one does when the layer activates it for the click).
                if (e.type == SDL_MOUSEBUTTONDOWN && in.topLevel == active_) RefocusActive();
                in.screen = ScreenPoint(e.button.windowID, e.button.x, e.button.y);
                in.button = e.button.button == SDL_BUTTON_LEFT    ? 1
                            : e.button.button == SDL_BUTTON_RIGHT ? 2
                                                                  : 3;
                break;
            case SDL_MOUSEWHEEL: {
                in.kind = RawInput::Kind::kWheel;
                in.topLevel = HwndOf(e.wheel.windowID);
                int x, y;
                SDL_GetGlobalMouseState(&x, &y);
                in.screen = POINT{x, y};
                in.wheelDelta = e.wheel.y * 120;
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                in.kind = e.type == SDL_KEYDOWN ? RawInput::Kind::kKeyDown : RawInput::Kind::kKeyUp;
                in.topLevel = HwndOf(e.key.windowID);
                in.vk = VirtualKey(e.key.keysym.sym);
                if (!in.vk) return;
                break;
            case SDL_TEXTINPUT: {
                in.kind = RawInput::Kind::kChar;
                in.topLevel = HwndOf(e.text.windowID);
                // One character event per code point.
                const auto* s = reinterpret_cast<const unsigned char*>(e.text.text);
                while (*s) {
                    uint32_t cp = *s++;
                    int more = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
                    cp &= more == 3 ? 0x07 : more == 2 ? 0x0F : more == 1 ? 0x1F : 0x7F;
                    for (; more > 0 && (*s & 0xC0) == 0x80; --more) cp = (cp << 6) | (*s++ & 0x3F);
                    in.ch = static_cast<wchar_t>(cp);
                    Deliver(in);
                }
                return;
            }
            case SDL_WINDOWEVENT:
                in.topLevel = HwndOf(e.window.windowID);
                if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                    in.kind = RawInput::Kind::kClose;
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    if (NoActivate(in.topLevel)) {
                        focusTakenByPopup_ = true;
                        return;
                    }
                    focused_ = in.topLevel;
                    if (AnswersFocusRequest(in.topLevel)) return;
                    in.kind = RawInput::Kind::kActivate;
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    if (!NoActivate(in.topLevel)) focusLost_ = in.topLevel;
                    return;
                } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    auto it = windows_.find(in.topLevel);
                    if (it != windows_.end() && it->second.backbuffer) {
                        it->second.pendingFull = true;
                        Blit(in.topLevel, it->second.backbuffer);
                    }
                    return;
                } else
                    return;
                break;
            case SDL_DISPLAYEVENT: ReadMonitors(); return;
            default: return;
        }
        if (!in.topLevel && in.kind != RawInput::Kind::kMouseMove) return;
        Deliver(in);
    }

    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable started_;
    State state_ = State::kStarting;
    std::deque<std::function<void(Windows&)>> commands_;
    std::map<HWND, SurfacePtr> presents_;
    std::vector<MonitorDesc> monitors_;
    std::mutex wakeMutex_;  // held while a wake-up is sent and while the windows go
    std::atomic<Uint32> wakeEvent_{static_cast<Uint32>(-1)};
    Windows windows_;     // backend thread only
    HWND focused_ = 0;    // the last window that gained the focus (backend thread)
    HWND active_ = 0;     // the layer's active window (backend thread)
    HWND focusLost_ = 0;  // lost the focus in the current batch of events
    bool focusTakenByPopup_ = false;
    std::deque<HWND> focusRequests_;  // windows focused for the layer, whose events are to come
    SDL_Cursor* cursor_ = nullptr;
};

}  // namespace

std::unique_ptr<DisplayBackend> CreateSdlBackend() {
    auto backend = std::make_unique<SdlBackend>();
    if (!backend->Start()) return nullptr;
    return backend;
}

}  // namespace px::win
