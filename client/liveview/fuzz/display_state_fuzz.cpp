// Fuzz target of the display state: the input is a config.ini read as the pane manager reads it
// for two monitors and 40 device-map entries. Every layout must be an offered one and every
// placement name one of the 36 tiles of an existing monitor, with an id above 0.
#include <stdlib.h>

#include <cstdint>
#include <fstream>

#include "codepage.h"
#include "display_state.h"
#include "px_base_testing/temp_tree.h"
#include "tile_geometry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static px::test::TempTree folder;
    const std::filesystem::path ini = folder / "config.ini";
    std::ofstream(ini, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    constexpr int kMonitors = 2;
    const liveview::LoadedDisplay loaded =
        liveview::LoadDisplayState(px::FromUtf8(ini.string()), kMonitors, 40);
    if (loaded.layouts.size() != kMonitors) std::abort();
    for (const int layout : loaded.layouts)
        if (liveview::OfferedLayoutOr9(layout) != layout) std::abort();
    for (const liveview::DisplayPlacement& placement : loaded.placements) {
        if (placement.id <= 0 || placement.tile.position < 0 ||
            placement.tile.position >= liveview::kTileCount || placement.tile.monitor < 0 ||
            placement.tile.monitor >= kMonitors)
            std::abort();
    }
    return 0;
}
