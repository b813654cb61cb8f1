// Ostrel's sizing control bar: the toolkit's sizing bar with one edge drag at a time over all
// bars of the program (g_bSizingBarTracking) and a tracker while an edge is dragged, the bars
// laid out again when the drag ends. The base of the page bars (CDockPageBar).
#pragma once

#include "sizing_bar.h"

// An edge drag is under way on some sizing bar; every sizing bar's constructor resets it.
extern BOOL g_bSizingBarTracking;

class CSizingControlBar : public docking::SizingBar {
    DECLARE_DYNAMIC(CSizingControlBar)

public:
    CSizingControlBar();
};
