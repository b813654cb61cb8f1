// The pane's side of the tours: timer 5000 of the pane and of its tiles, the tile menu's tour
// commands, and tile drags while a tour is paused.
#include "video_pane.h"

using namespace liveview;

void CVideoPane::StartTourTimer(int tile, int periodMs) {
    CWnd* window = tile < 0 ? static_cast<CWnd*>(this) : tiles_[tile].get();
    if (window->m_hWnd) window->SetTimer(kTourTimerId, static_cast<UINT>(periodMs), nullptr);
}

void CVideoPane::StopTourTimer(int tile) {
    CWnd* window = tile < 0 ? static_cast<CWnd*>(this) : tiles_[tile].get();
    if (window->m_hWnd) window->KillTimer(kTourTimerId);
}

void CVideoPane::SetGroupImage(int record, int image) { host_.SetGroupImage(record, image); }

void CVideoPane::LayoutChanged() {
    // The wall holds the new count already; the windows follow it.
    if (m_hWnd) SetLayout(Layout());
}

void CVideoPane::OnTimer(UINT_PTR id) {
    if (id == kTourTimerId) {
        tours_.OnPaneTimer();
        return;
    }
    CDialog::OnTimer(id);
}

void CVideoPane::TogglePauseTour() {
    switch (host_.PlayMode()) {
        case kPlayTourGroups: host_.SetTourPaused(!host_.TourPaused()); break;
        case kPlayTourInGroup: tours_.TogglePauseTile(Selected()); break;
        default: break;
    }
}

void CVideoPane::StepTour(int direction) {
    switch (host_.PlayMode()) {
        case kPlayTourGroups: host_.StepGroupTour(direction); break;
        case kPlayTourInGroup: tours_.TourStep(Selected(), direction); break;
        default: break;
    }
}

bool CVideoPane::TourRefusesDrop(int position) const {
    if (!host_.TourPaused()) return false;
    switch (host_.PlayMode()) {
        case kPlayTourGroups: {
            // Only the shown group's members may change places.
            const int group = tours_.CurrentGroup();
            if (group < 0) return true;
            return position >= static_cast<int>(host_.Groups(Monitor())[group].members.size());
        }
        case kPlayTourInGroup: return tours_.TileTourState(Selected()) == kTileTourPaused;
        default: return false;
    }
}

void CVideoPane::FollowSwapInTour(int positionA, int positionB) {
    const int group = tours_.CurrentGroup();
    if (!host_.TourPaused() || group < 0) return;
    if (SwapTourMembers(host_.Groups(Monitor())[group], host_.PlayMode(), positionA, positionB))
        host_.GroupMembersChanged(Monitor() * kGroupsPerMonitor + group);
}
