/*
 * Checks which items a tile's menu loses, disables or ticks for a given tile state. PlanTileMenu
 * turns a TileMenuState into lists of item ids and a few flags, so the tests inspect a plan and
 * open no menu. The free menu depends on device, stream and rights, while the tour modes use
 * another popup with a pause or resume text. Each case changes a fresh online state.
 */
#include "tile_menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "ostrel_resource.h"

namespace liveview {
namespace {

using testing::Contains;
using testing::IsSupersetOf;
using testing::Not;

// All right bits are set, so a case shows the effect of a right by clearing it.
TileMenuState OnlineDeviceOnMainStream() {
    TileMenuState state;
    state.hasDevice = state.online = true;
    state.viewStream = 0;
    state.rights = ~UserRights{0};
    return state;
}

TEST(TileMenu, ItemsByTileStateStreamAndRights) {
    struct Case {
        const char* name;
        std::function<void(TileMenuState&)> change;
        std::vector<UINT> removed, disabled, checked, enabled;  // enabled: not in the disabled list
    };
    const Case cases[] = {
        {"online device on the main stream",
         [](TileMenuState&) {},
         {ID_TILE_PLAY_LAST, ID_TILE_MAIN_STREAM, ID_TILE_RESET_ZOOM, ID_TILE_KEEP_ASPECT,
          ID_TILE_ALARM_OUT_START, ID_TILE_ALARM_OUT_STOP},
         {},
         {ID_LAYOUT_9, ID_TILE_PLAY_BAR},
         {ID_TILE_REMOTE_CONFIG, ID_TILE_PLAYBACK, ID_TILE_SD_DOWNLOAD, ID_TILE_RECORD, ID_TILE_STOP_VIDEO}},
        {"sub stream, recording, sound and talk",
         [](TileMenuState& s) {
             // The menu drops the item of the stream already on view: stream 1 removes the sub
             // stream item, the starting stream 0 the main one.
             s.viewStream = 1;
             s.recording = s.sound = s.talk = true;
         },
         {ID_TILE_SUB_STREAM},
         {},
         {ID_TILE_RECORD, ID_TILE_AUDIO, ID_TILE_TALK},
         {}},
        {"offline device",
         [](TileMenuState& s) { s.online = false; },
         {},
         {ID_TILE_REMOTE_CONFIG, ID_TILE_PLAYBACK, ID_TILE_SD_DOWNLOAD},
         {},
         {ID_TILE_RECORD}},
        {"empty tile with a last device",
         [](TileMenuState& s) {
             // Without a device both stream items go. The stop item goes too while a last device
             // can be played; with no last device it stays but is disabled, and the play-last item
             // goes instead.
             s.hasDevice = false;
             s.hasLastDevice = true;
         },
         {ID_TILE_STOP_VIDEO, ID_TILE_MAIN_STREAM, ID_TILE_SUB_STREAM},
         {ID_TILE_PLAYBACK, ID_TILE_SD_DOWNLOAD, ID_TILE_REMOTE_CONFIG, ID_TILE_RECORD, ID_TILE_SNAPSHOT,
          ID_TILE_AUDIO, ID_TILE_TALK},
         {},
         {}},
        {"empty tile",
         [](TileMenuState& s) { s.hasDevice = false; },
         {ID_TILE_PLAY_LAST},
         {ID_TILE_STOP_VIDEO},
         {},
         {}},
        {"no rights",
         [](TileMenuState& s) { s.rights = 0; },
         {},
         {ID_TILE_STOP_ALL, ID_TILE_STOP_VIDEO, ID_TILE_RECORD, ID_TILE_AUDIO, ID_TILE_TALK,
          ID_TILE_SNAPSHOT},
         {},
         {}},
        {"no record right",
         [](TileMenuState& s) { s.rights &= ~kRightRecording; },
         {},
         {ID_TILE_RECORD},
         {},
         {ID_TILE_SNAPSHOT, ID_TILE_AUDIO}},
        {"flags, layout 72, second monitor",
         [](TileMenuState& s) {
             // On monitor 1 the full screen item is ticked and disabled at once: the tick reports
             // the state, which cannot be changed from here.
             s.fullScreen = s.keepAspect = true;
             s.playBar = false;
             s.layout = 72;
             s.monitor = 1;
         },
         {},
         {ID_TILE_FULL_SCREEN},
         {ID_TILE_FULL_SCREEN, ID_TILE_KEEP_ASPECT},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TileMenuState state = OnlineDeviceOnMainStream();
        c.change(state);
        const TileMenuPlan plan = PlanTileMenu(state);
        EXPECT_EQ(plan.popup, kFreePopup);
        EXPECT_EQ(plan.tourItemText, 0u);
        // Supersets, because a case lists just the items it is about and the plan may hold others.
        EXPECT_THAT(plan.removed, IsSupersetOf(c.removed));
        EXPECT_THAT(plan.disabled, IsSupersetOf(c.disabled));
        EXPECT_THAT(plan.checked, IsSupersetOf(c.checked));
        for (const UINT id : c.enabled) EXPECT_THAT(plan.disabled, Not(Contains(id))) << id;
        // Checked in every case, so clearing the recording right alone must leave the layout popup
        // enabled.
        EXPECT_EQ(plan.layoutPopupDisabled, (state.rights & kRightLayout) == 0);
    }
    // Layout 72 ticks neither its own item nor the one for 9.
    TileMenuState layout72 = OnlineDeviceOnMainStream();
    layout72.layout = 72;
    for (const UINT id : {ID_LAYOUT_9, ID_LAYOUT_72})
        EXPECT_THAT(PlanTileMenu(layout72).checked, Not(Contains(id)));
}

TEST(TileMenu, ToursOfferPauseOrResume) {
    struct Case {
        int mode;
        bool paused;
        int tileTour;
        UINT text;
        bool dropSeparator;
    };
    // Mode 2 takes its text from tourPaused, mode 3 from tileTour: 0 offers pause, 1 offers
    // resume, and -1 leaves no text, drops the separator and disables the step to the next group.
    const Case cases[] = {{2, false, -1, IDS_TOUR_PAUSE, false},
                          {2, true, -1, IDS_TOUR_RESUME, false},
                          {3, false, 0, IDS_TOUR_PAUSE, false},
                          {3, false, 1, IDS_TOUR_RESUME, false},
                          {3, false, -1, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.paused << " " << c.tileTour);
        TileMenuState state = OnlineDeviceOnMainStream();
        state.playMode = c.mode;
        state.tourPaused = c.paused;
        state.tileTour = c.tileTour;
        state.rights = 0;  // rights shape only the free menu
        const TileMenuPlan plan = PlanTileMenu(state);
        EXPECT_EQ(plan.popup, kTourPopup);
        EXPECT_EQ(plan.tourItemText, c.text);
        EXPECT_EQ(plan.dropLeadingSeparator, c.dropSeparator);
        EXPECT_EQ(c.dropSeparator, std::find(plan.disabled.begin(), plan.disabled.end(),
                                             ID_TOUR_NEXT_GROUP) != plan.disabled.end());
        // Rights of 0 would disable the layout popup of the free menu; here they change nothing.
        EXPECT_TRUE(plan.removed.empty());
        EXPECT_FALSE(plan.layoutPopupDisabled);
    }
}

}  // namespace
}  // namespace liveview
