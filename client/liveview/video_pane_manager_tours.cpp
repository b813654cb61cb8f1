// The tours across the panes of the monitors.
#include "video_pane_manager.h"

namespace {

// Pane() gives null for an empty slot, so the action runs just on panes that exist, the first
// monitor's before the second's.
template <typename Action>
void ForEachTours(const CVideoPaneManager& manager, Action action) {
    for (int monitor = 0; monitor < 2; ++monitor)
        if (CVideoPane* pane = manager.Pane(monitor)) action(pane->Tours());
}

}  // namespace

void CVideoPaneManager::StartTour(int mode) {
    ForEachTours(*this, [mode](liveview::TourStepper& tours) { tours.Start(mode); });
}

void CVideoPaneManager::StopTour(int mode) {
    ForEachTours(*this, [mode](liveview::TourStepper& tours) { tours.Stop(mode); });
}

void CVideoPaneManager::PauseTour() {
    // The mode is read once before the loop, so both panes pause under the same mode.
    const int mode = host_.PlayMode();
    ForEachTours(*this, [mode](liveview::TourStepper& tours) { tours.Pause(mode); });
}

void CVideoPaneManager::ResumeTour() {
    const int mode = host_.PlayMode();
    ForEachTours(*this, [mode](liveview::TourStepper& tours) { tours.Resume(mode); });
}
