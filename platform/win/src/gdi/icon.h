// Icons and cursors: a premultiplied ARGB picture with a hot spot.
#pragma once

#include <memory>

#include "handle_table.h"
#include "surface.h"

namespace px::win {

struct IconObject {
    SurfacePtr image;  // Argb
    bool isIcon = true;
    int hotspotX = 0;
    int hotspotY = 0;
    int systemCursor = 0;  // the IDC_ value of a stock cursor, else 0
};

HandleTable<IconObject>& Icons();
inline std::shared_ptr<IconObject> GetIcon(HICON h) { return Icons().Get(h); }
HICON AddIcon(const Image& image, bool isIcon, int hotspotX, int hotspotY);

}  // namespace px::win
