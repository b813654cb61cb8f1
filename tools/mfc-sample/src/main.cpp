// The framework sample program; main() comes from px_mfc_main.
#include "sample_app.h"

CSampleApp theApp;
