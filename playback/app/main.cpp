// Brindle, the playback program; main() comes from px_mfc_main.
#include "player_app.h"

CPlayerApp theApp;
