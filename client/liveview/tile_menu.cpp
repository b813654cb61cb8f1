/*
 * Turns a snapshot of one tile's state into lists of command ids without touching a real menu.
 * PlanTileMenu picks the pop-up by play mode, leaves the ordinary mode to PlanFreeMenu, then
 * appends the marks both pop-ups share. PlanFreeMenu first settles what the tile's device allows
 * and then narrows it by the operator's rights, so a missing right can disable an item but a
 * granted one brings none back.
 */
#include "tile_menu.h"

#include <array>
#include <utility>

#include "ostrel_resource.h"

namespace liveview {

namespace {

// A layout count without a row here leaves every layout item unchecked.
constexpr std::array<std::pair<int, UINT>, 9> kLayoutCommands = {{{1, ID_LAYOUT_1},
                                                                  {4, ID_LAYOUT_4},
                                                                  {6, ID_LAYOUT_6},
                                                                  {8, ID_LAYOUT_8},
                                                                  {9, ID_LAYOUT_9},
                                                                  {16, ID_LAYOUT_16},
                                                                  {20, ID_LAYOUT_20},
                                                                  {25, ID_LAYOUT_25},
                                                                  {36, ID_LAYOUT_36}}};

// `right` may combine several bits; all of them must be granted.
bool Has(const TileMenuState& state, UserRights right) { return (state.rights & right) == right; }

void PlanFreeMenu(const TileMenuState& state, TileMenuPlan& plan) {
    auto disable = [&](std::initializer_list<UINT> ids) { plan.disabled.insert(plan.disabled.end(), ids); };
    auto remove = [&](std::initializer_list<UINT> ids) { plan.removed.insert(plan.removed.end(), ids); };
    remove({ID_TILE_RESET_ZOOM, ID_TILE_KEEP_ASPECT, ID_TILE_ALARM_OUT_START, ID_TILE_ALARM_OUT_STOP});
    if (state.hasDevice) {
        if (!state.online) disable({ID_TILE_REMOTE_CONFIG, ID_TILE_PLAYBACK, ID_TILE_SD_DOWNLOAD});
        remove({ID_TILE_PLAY_LAST});
        if (state.recording) plan.checked.push_back(ID_TILE_RECORD);
        if (state.sound) plan.checked.push_back(ID_TILE_AUDIO);
        if (state.talk) plan.checked.push_back(ID_TILE_TALK);
        // Only the switch away from the stream viewed now.
        remove({state.viewStream == 0 ? UINT{ID_TILE_MAIN_STREAM} : UINT{ID_TILE_SUB_STREAM}});
    } else {
        disable({ID_TILE_PLAYBACK, ID_TILE_SD_DOWNLOAD, ID_TILE_REMOTE_CONFIG, ID_TILE_RECORD,
                 ID_TILE_SNAPSHOT, ID_TILE_AUDIO, ID_TILE_TALK});
        remove({ID_TILE_MAIN_STREAM, ID_TILE_SUB_STREAM});
        // Stop and play-last are alternatives: an empty tile that remembers a device offers
        // play-last, one that remembers none keeps a disabled stop item.
        if (state.hasLastDevice) {
            remove({ID_TILE_STOP_VIDEO});
        } else {
            disable({ID_TILE_STOP_VIDEO});
            remove({ID_TILE_PLAY_LAST});
        }
    }
    plan.layoutPopupDisabled = !Has(state, kRightLayout);
    // The stop item is touched only for a tile with a device, because the empty-tile branch above
    // has already removed or disabled it.
    if (!Has(state, kRightLiveVideo)) {
        disable({ID_TILE_STOP_ALL});
        if (state.hasDevice) disable({ID_TILE_STOP_VIDEO});
    }
    // An empty tile needs no check here: these items were all disabled above.
    if (state.hasDevice) {
        if (!Has(state, kRightRecording)) disable({ID_TILE_RECORD});
        if (!Has(state, kRightAudio)) disable({ID_TILE_AUDIO, ID_TILE_TALK});
        if (!Has(state, kRightSnapshot)) disable({ID_TILE_SNAPSHOT});
    }
}

}  // namespace

TileMenuPlan PlanTileMenu(const TileMenuState& state) {
    TileMenuPlan plan;
    if (state.playMode == 2) {
        plan.popup = kTourPopup;
        plan.tourItemText = state.tourPaused ? IDS_TOUR_RESUME : IDS_TOUR_PAUSE;
    } else if (state.playMode == 3) {
        plan.popup = kTourPopup;
        // State 1 offers resume and 0 offers pause. With -1 the text id stays 0, so no item is
        // inserted above the separator.
        if (state.tileTour >= 0) {
            plan.tourItemText = state.tileTour == 1 ? IDS_TOUR_RESUME : IDS_TOUR_PAUSE;
        } else {
            plan.dropLeadingSeparator = true;
            // The assignment replaces the whole list, so it has to come before the full-screen
            // entry is appended below.
            plan.disabled = {ID_TOUR_PREVIOUS_GROUP, ID_TOUR_NEXT_GROUP};
        }
    } else {
        PlanFreeMenu(state, plan);
    }
    for (const auto& [count, command] : kLayoutCommands)
        if (count == state.layout) plan.checked.push_back(command);
    if (state.monitor != 0) plan.disabled.push_back(ID_TILE_FULL_SCREEN);
    if (state.fullScreen) plan.checked.push_back(ID_TILE_FULL_SCREEN);
    if (state.playBar) plan.checked.push_back(ID_TILE_PLAY_BAR);
    if (state.keepAspect) plan.checked.push_back(ID_TILE_KEEP_ASPECT);
    return plan;
}

}  // namespace liveview
