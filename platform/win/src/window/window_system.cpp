// Start-up of the window system: the display backend, and the window system's side of the
// message core's seam (px::WindowSystem), installed when the library is loaded.
#include "window_system.h"

#include <cstdlib>
#include <fstream>

#include "image/image.h"
#include "win_display.h"

namespace px::win {

// window_tree.cpp
bool CreateWindowState(px::Window& window, CREATESTRUCT& cs);
void FinishCreation(px::Window& window);
void DestroyWindowTree(px::Window& window);
bool WindowLong(px::Window& window, int index, LONG_PTR& value, bool set);

namespace {

// Guards g_backend and is held while a backend is made and installed. It is not recursive, so
// nothing run during that time may call Backend().
std::mutex g_backendMutex;
std::unique_ptr<DisplayBackend> g_backend;

// Null for an unknown name; Backend() then falls back to headless, while SelectDisplayBackend
// reports failure.
std::unique_ptr<DisplayBackend> MakeBackend(const std::string& name) {
    if (name == "headless") return CreateHeadlessBackend();
    if (name == "sdl") return CreateSdlBackend();
    return nullptr;
}

void Install(std::unique_ptr<DisplayBackend> backend) {
    // The sink is connected before the backend becomes the current one, so callers never get a
    // backend without input delivery.
    backend->SetInputSink([](const RawInput& input) { DeliverRawInput(input); });
    // Assigning destroys the previous backend, which ends any reference Backend() gave out
    // earlier.
    g_backend = std::move(backend);
}

class System final : public px::WindowSystem {
public:
    bool CreateState(px::Window& window, CREATESTRUCT& create) override {
        return CreateWindowState(window, create);
    }
    void Created(px::Window& window) override { FinishCreation(window); }
    void Destroy(px::Window& window) override { DestroyWindowTree(window); }
    LRESULT DefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        return DefaultWindowProc(hwnd, message, wParam, lParam);
    }
    BOOL Translate(const MSG& msg) override { return TranslateKey(msg); }
    bool Synthesize(MSG& msg, HWND filterWindow, UINT filterMin, UINT filterMax, bool remove) override {
        return SynthesizeInput(msg, filterWindow, filterMin, filterMax, remove);
    }
    bool WindowLong(px::Window& window, int index, LONG_PTR& value, bool set) override {
        // The qualification is needed: a plain WindowLong would find this member and call itself
        // without end.
        return px::win::WindowLong(window, index, value, set);
    }
    POINT CursorPos() override { return CursorPosition(); }
};

// The window system joins the message core as the library loads, before any program code
// can make a window.
struct Installer {
    Installer() { px::InstallWindowSystem(&system); }
    // This body runs before the system member is destroyed, so the core lets go of the pointer
    // while it is still valid.
    ~Installer() { px::InstallWindowSystem(nullptr); }
    System system;
} g_installer;

}  // namespace

// Creates the backend on first use. A non-empty PX_DISPLAY decides alone; otherwise a DISPLAY or
// WAYLAND_DISPLAY variable selects SDL.
DisplayBackend& Backend() {
    std::lock_guard lock(g_backendMutex);
    if (!g_backend) {
        const char* wanted = std::getenv("PX_DISPLAY");
        std::unique_ptr<DisplayBackend> backend;
        if (wanted && *wanted)
            backend = MakeBackend(wanted);
        else if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))
            backend = MakeBackend("sdl");
        // Reached with no display found, an unknown name, or a factory that returned null.
        if (!backend) backend = CreateHeadlessBackend();
        Install(std::move(backend));
    }
    return *g_backend;
}

bool SelectDisplayBackend(const std::string& name) {
    std::lock_guard lock(g_backendMutex);
    // Choosing the current backend again keeps it, along with whatever state it holds.
    if (g_backend && g_backend->Name() == name) return true;
    auto backend = MakeBackend(name);
    if (!backend) return false;
    Install(std::move(backend));
    return true;
}

std::string DisplayBackendName() { return Backend().Name(); }

void FlushDisplay() { Backend().Sync(); }

void Present(HWND root, const SurfacePtr& backbuffer) {
    if (backbuffer) Backend().Present(root, backbuffer);
}

void Present(HWND root) {
    SurfacePtr surface;
    {
        // The tree lock covers only the lookup; the backend is called after this block, so
        // presenting does not hold up other users of the tree.
        Locked lock;
        if (Node* n = lock.Find(root)) surface = n->Backbuffer();
    }
    Present(root, surface);
}

void WakeThreads(const std::vector<DWORD>& threads) {
    const DWORD self = GetCurrentThreadId();
    DWORD last = 0;
    for (DWORD t : threads) {
        // Only neighbouring repeats are dropped: 5, 5, 7 wakes thread 5 once, but 5, 7, 5 wakes it
        // twice.
        if (t == self || t == last) continue;
        px::WakeMessageLoop(t);
        last = t;
    }
}

// Crops the window out of its root's backbuffer, so it works for child windows as well and needs
// no display.
bool SaveWindowPng(HWND hwnd, const std::string& path) {
    Image picture;
    {
        Locked lock;
        Node* n = lock.Find(hwnd);
        if (!n || !n->Root().Backbuffer()) return false;
        const POINT o = n->OriginInRoot();
        Image whole;
        {
            Surface& backbuffer = *n->Root().Backbuffer();
            // The surface lock is held just for the copy, so drawing can go on while the crop
            // runs.
            std::lock_guard surfaceLock(backbuffer.Mutex());
            whole = backbuffer.ToImage();
        }
        // Clips to the backbuffer: a window 300 wide at x 50 in a 200 wide image yields 150
        // columns. A negative origin is rejected below, not clipped.
        const int w = std::max(0, std::min<int>(n->Width(), whole.width - o.x));
        const int h = std::max(0, std::min<int>(n->Height(), whole.height - o.y));
        if (w <= 0 || h <= 0 || o.x < 0 || o.y < 0) return false;
        picture.width = w;
        picture.height = h;
        picture.pixels.resize(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                picture.pixels[static_cast<size_t>(y) * w + x] = whole.At(o.x + x, o.y + y);
    }
    // Encoding and writing work on the private copy, after the tree lock is released.
    std::vector<uint8_t> png = EncodePng(picture);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return !png.empty() && out.good();
}

}  // namespace px::win
