// Menu 128 as the main window shows it: the commands of what this program leaves out deleted
// (wherever they stand, nested pop-ups included), then the separators they leave behind.
#pragma once

#include "wintypes.h"

// Prunes a copy of menu 128 in place; a menu of another shape is pruned as far as it matches.
void PruneMainMenu(HMENU menu);
