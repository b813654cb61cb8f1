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

std::mutex g_backendMutex;
std::unique_ptr<DisplayBackend> g_backend;

std::unique_ptr<DisplayBackend> makeBackend(const std::string& name) {
    if (name == "headless") return CreateHeadlessBackend();
    if (name == "sdl") return CreateSdlBackend();
    return nullptr;
}

void install(std::unique_ptr<DisplayBackend> backend) {
    backend->setInputSink([](const RawInput& input) { DeliverRawInput(input); });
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
        return px::win::WindowLong(window, index, value, set);
    }
    POINT CursorPos() override { return CursorPosition(); }
};

// The window system joins the message core as the library loads, before any program code
// can make a window.
struct Installer {
    Installer() { px::InstallWindowSystem(&system); }
    ~Installer() { px::InstallWindowSystem(nullptr); }
    System system;
} g_installer;

}  // namespace

DisplayBackend& Backend() {
    std::lock_guard lock(g_backendMutex);
    if (!g_backend) {
        const char* wanted = std::getenv("PX_DISPLAY");
        std::unique_ptr<DisplayBackend> backend;
        if (wanted && *wanted)
            backend = makeBackend(wanted);
        else if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))
            backend = makeBackend("sdl");
        if (!backend) backend = CreateHeadlessBackend();
        install(std::move(backend));
    }
    return *g_backend;
}

bool SelectDisplayBackend(const std::string& name) {
    std::lock_guard lock(g_backendMutex);
    if (g_backend && g_backend->name() == name) return true;
    auto backend = makeBackend(name);
    if (!backend) return false;
    install(std::move(backend));
    return true;
}

std::string DisplayBackendName() { return Backend().name(); }

void FlushDisplay() { Backend().sync(); }

void Present(HWND root, const SurfacePtr& backbuffer) {
    if (backbuffer) Backend().present(root, backbuffer);
}

void Present(HWND root) {
    SurfacePtr surface;
    {
        Locked lock;
        if (Node* n = lock.find(root)) surface = n->backbuffer();
    }
    Present(root, surface);
}

void WakeThreads(const std::vector<DWORD>& threads) {
    const DWORD self = GetCurrentThreadId();
    DWORD last = 0;
    for (DWORD t : threads) {
        if (t == self || t == last) continue;
        px::WakeMessageLoop(t);
        last = t;
    }
}

bool SaveWindowPng(HWND hwnd, const std::string& path) {
    Image picture;
    {
        Locked lock;
        Node* n = lock.find(hwnd);
        if (!n || !n->root().backbuffer()) return false;
        const POINT o = n->originInRoot();
        Image whole;
        {
            Surface& backbuffer = *n->root().backbuffer();
            std::lock_guard surfaceLock(backbuffer.mutex());
            whole = backbuffer.toImage();
        }
        const int w = std::max(0, std::min<int>(n->width(), whole.width - o.x));
        const int h = std::max(0, std::min<int>(n->height(), whole.height - o.y));
        if (w <= 0 || h <= 0 || o.x < 0 || o.y < 0) return false;
        picture.width = w;
        picture.height = h;
        picture.pixels.resize(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                picture.pixels[static_cast<size_t>(y) * w + x] = whole.at(o.x + x, o.y + y);
    }
    std::vector<uint8_t> png = EncodePng(picture);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return !png.empty() && out.good();
}

}  // namespace px::win
