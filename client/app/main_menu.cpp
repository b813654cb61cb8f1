/*
 * Walks a fixed table of top-level pop-ups and prunes each in two steps: first its commands by id,
 * then the leftover separators by position. The order matters, since the listed positions count
 * the items that remain once the commands are gone.
 */
#include "main_menu.h"

#include <initializer_list>

#include "ostrel_resource.h"
#include "winuser.h"

namespace {

// One top-level pop-up by position: its commands to delete, then its positions to delete in
// this order (the separators left behind).
struct PopupPrune {
    int popup;
    std::initializer_list<UINT> commands;
    std::initializer_list<int> positions;
};

const PopupPrune kPrunes[] = {
    {1, {ID_VIEW_MAP_TREE, ID_VIEW_ALARM_LIST, ID_VIEW_GROUP_TREE}, {}},
    {2,
     {ID_NVR_CONFIG, ID_SERVER_CONFIG, ID_REMOTE_CONFIG, ID_ALARM_LINKAGE, ID_SCHEDULES, ID_GROUP_CONFIG,
      ID_CONFIG_EXPORT, ID_LANG_FRENCH, ID_LANG_PORTUGUESE, ID_LANG_SPANISH, ID_LANG_RUSSIAN},
     {7, 6, 1, 0}},
    {3, {}, {1}},
    {4,
     {ID_MONITORS, ID_LAUNCH_MOSSEL, ID_LAUNCH_TARROW, ID_PLAYBACK_SECOND, ID_LAUNCH_GRENNICK,
      ID_LAUNCH_PIMBURY, ID_LAUNCH_CLAVERING},
     {11, 9, 8, 3}},
    {5, {ID_CHECK_UPDATE}, {1}},
};

}  // namespace

void PruneMainMenu(HMENU menu) {
    for (const PopupPrune& prune : kPrunes) {
        const HMENU popup = GetSubMenu(menu, prune.popup);
        if (!popup) continue;
        for (const UINT command : prune.commands) DeleteMenu(popup, command, MF_BYCOMMAND);
        // The positions run from high to low, because each deletion moves the later items up: with
        // 7, 6, 1, 0 no deletion shifts an item still to be deleted.
        for (const int position : prune.positions) DeleteMenu(popup, position, MF_BYPOSITION);
    }
}
