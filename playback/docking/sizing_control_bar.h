// Brindle's sizing control bar: the toolkit's sizing bar with an edge drag flag of each bar's own,
// live resizing while the system drags full windows, the bars' overlaps counted in the row sum,
// and neighbours following a live drag.
#pragma once

#include "sizing_bar.h"

namespace brindle {

class CSizingControlBar : public docking::SizingBar {
    DECLARE_DYNAMIC(CSizingControlBar)

public:
    CSizingControlBar();
};

}  // namespace brindle
