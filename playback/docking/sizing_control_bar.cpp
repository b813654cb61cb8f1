/*
 * Fills one set of sizing options and passes it to the toolkit's bar on construction, so bars of
 * this class start out alike.
 */
#include "sizing_control_bar.h"

namespace brindle {

using docking::SizingBar;
IMPLEMENT_DYNAMIC(CSizingControlBar, SizingBar)

namespace {

docking::SizingVariant BrindleSizing() {
    docking::SizingVariant variant;
    variant.followDragFullWindows = true;
    variant.sizingLengthOverlap = 2;
    variant.horzRowStart = -2;
    variant.alignWhileTracking = true;
    return variant;
}

}  // namespace

CSizingControlBar::CSizingControlBar() : SizingBar(BrindleSizing()) {}

}  // namespace brindle
