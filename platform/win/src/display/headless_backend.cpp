// The headless backend: windows exist only as their backbuffers. One 1920 x 1080 monitor
// unless PX_HEADLESS_MONITORS gives others ("1920x1080,1280x1024": side by side, the first
// primary). Input comes only from injection.
#include <cstdlib>
#include <sstream>

#include "display_backend.h"

namespace px::win {
namespace {

// Settles the monitor list once, at construction, and reports it unchanged from then on; window,
// cursor and sync calls do nothing, and presenting only takes the backbuffer's dirty rectangles
// and drops them. The parser below also serves the SDL backend, so a change to its format reaches
// both.
class HeadlessBackend : public DisplayBackend {
public:
    HeadlessBackend() {
        monitors_ = ParseMonitorList(std::getenv("PX_HEADLESS_MONITORS"));
        if (monitors_.empty())
            monitors_.push_back(MonitorDesc{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1080}, true});
    }

    std::string Name() const override { return "headless"; }
    std::vector<MonitorDesc> Monitors() override { return monitors_; }
    void WindowCreated(HWND, const RECT&, bool) override {}
    void WindowDestroyed(HWND) override {}
    void WindowChanged(HWND, const RECT&, bool) override {}
    void WindowTitle(HWND, const std::wstring&) override {}
    void WindowShape(HWND, const Region&) override {}
    void WindowOrder(const std::vector<HWND>&) override {}
    void WindowOwner(HWND, HWND) override {}
    void WindowActivated(HWND) override {}
    void Present(HWND, const SurfacePtr& backbuffer) override { backbuffer->TakeDirty(); }
    void SetCursor(int, const SurfacePtr&, POINT) override {}
    void Sync() override {}

private:
    std::vector<MonitorDesc> monitors_;
};

}  // namespace

std::vector<MonitorDesc> ParseMonitorList(const char* list) {
    std::vector<MonitorDesc> monitors;
    // An unset variable arrives as null, which a string stream must not be built from; it gives an
    // empty list, and callers then use their own default.
    std::stringstream in(list ? list : "");
    std::string item;
    LONG x = 0;
    while (std::getline(in, item, ',')) {
        int w = 0, h = 0;
        // A skipped item neither moves x nor uses up the primary flag: "bad,800x600" gives one
        // primary monitor at 0.
        if (std::sscanf(item.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) continue;
        MonitorDesc m;
        // Right and bottom are exclusive: "1920x1080,1280x1024" spans 0 to 1920, then 1920 to
        // 3200.
        m.bounds = RECT{x, 0, x + w, h};
        m.workArea = m.bounds;
        m.primary = monitors.empty();
        monitors.push_back(m);
        x += w;
    }
    return monitors;
}

std::unique_ptr<DisplayBackend> CreateHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace px::win
