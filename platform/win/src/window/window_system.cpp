// Start-up of the window system: the hooks into the message core and the display backend.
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

void Present(HWND root) {
    SurfacePtr surface;
    {
        std::lock_guard lock(TreeMutex());
        WindowState* s = State(root);
        if (!s || !s->backbuffer) return;
        surface = s->backbuffer;
    }
    Backend().present(root, surface);
}

bool SaveWindowPng(HWND hwnd, const std::string& path) {
    Image picture;
    {
        std::lock_guard lock(TreeMutex());
        WindowState* s = State(hwnd);
        WindowState* root = State(RootOf(hwnd));
        if (!s || !root || !root->backbuffer) return false;
        POINT o = OriginInRoot(hwnd);
        Image whole;
        {
            std::lock_guard surfaceLock(root->backbuffer->mutex());
            whole = root->backbuffer->toImage();
        }
        int w = std::max(0, std::min<int>(s->width(), whole.width - o.x));
        int h = std::max(0, std::min<int>(s->height(), whole.height - o.y));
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

void InstallWindowSystem() {
    static std::once_flag once;
    std::call_once(once, [] {
        px::WindowSystemHooks hooks;
        hooks.createWindow = CreateWindowState;
        hooks.windowCreated = FinishCreation;
        hooks.destroyWindow = DestroyWindowTree;
        hooks.defWindowProc = DefaultWindowProc;
        hooks.translateMessage = TranslateKey;
        hooks.synthesizeMessage = SynthesizeInput;
        hooks.windowLong = WindowLong;
        px::setWindowSystemHooks(std::move(hooks));
    });
}

}  // namespace px::win
