/*
 * Hands every bar of this class the address of one tracking flag, so they all share a single drag
 * state.
 */
#include "sizing_control_bar.h"

BOOL g_bSizingBarTracking = FALSE;

using docking::SizingBar;
IMPLEMENT_DYNAMIC(CSizingControlBar, SizingBar)

namespace {

docking::SizingVariant OstrelSizing() {
    docking::SizingVariant variant;
    variant.sharedTracking = &g_bSizingBarTracking;
    return variant;
}

}  // namespace

CSizingControlBar::CSizingControlBar() : SizingBar(OstrelSizing()) { g_bSizingBarTracking = FALSE; }
