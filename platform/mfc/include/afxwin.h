// The class framework: the application, windows with message maps, GDI objects and the rest of
// the foundation (afx.h).
#pragma once

#include "afx.h"
#include "afx_app.h"
#include "afx_bars.h"
#include "afx_cmdui.h"
#include "afx_controls.h"
#include "afx_dialog.h"
#include "afx_docking.h"
#include "afx_drag_traces.h"
#include "afx_file_dialog.h"
#include "afx_frame.h"
#include "afx_gdi.h"
#include "afx_menu.h"
#include "afx_msgmap.h"
#include "afx_ole.h"
#include "afx_wnd.h"
