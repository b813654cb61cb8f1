// Ostrel, the monitoring program; main() comes from px_mfc_main.
#include "haldor_app.h"

C_HaldorApp theApp;
