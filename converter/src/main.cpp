// Quillet, the conversion tool; main() comes from px_mfc_main.
#include "quillet_app.h"

CQuilletApp theApp;
