// The headless backend: windows exist only as their backbuffers. One 1920 x 1080 monitor
// unless PX_HEADLESS_MONITORS gives others ("1920x1080,1280x1024": side by side, the first
// primary). Input comes only from injection.
#include <cstdlib>
#include <sstream>

#include "display_backend.h"

namespace px::win {
namespace {

class HeadlessBackend : public DisplayBackend {
public:
    HeadlessBackend() {
        const char* monitors = std::getenv("PX_HEADLESS_MONITORS");
        std::stringstream in(monitors && *monitors ? monitors : "1920x1080");
        std::string item;
        LONG x = 0;
        while (std::getline(in, item, ',')) {
            int w = 0, h = 0;
            if (std::sscanf(item.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) continue;
            MonitorDesc m;
            m.bounds = RECT{x, 0, x + w, h};
            m.workArea = m.bounds;
            m.primary = monitors_.empty();
            monitors_.push_back(m);
            x += w;
        }
        if (monitors_.empty())
            monitors_.push_back(MonitorDesc{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1080}, true});
    }

    std::string name() const override { return "headless"; }
    std::vector<MonitorDesc> monitors() override { return monitors_; }
    void windowCreated(HWND, const RECT&, bool) override {}
    void windowDestroyed(HWND) override {}
    void windowChanged(HWND, const RECT&, bool) override {}
    void windowTitle(HWND, const std::wstring&) override {}
    void windowShape(HWND, const Region&) override {}
    void windowOrder(const std::vector<HWND>&) override {}
    void windowOwner(HWND, HWND) override {}
    void present(HWND, const SurfacePtr& backbuffer) override {
        std::lock_guard lock(backbuffer->mutex());
        backbuffer->takeDirty();
    }
    void setCursor(int, const SurfacePtr&, POINT) override {}
    void sync() override {}

private:
    std::vector<MonitorDesc> monitors_;
};

}  // namespace

std::unique_ptr<DisplayBackend> CreateHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace px::win
