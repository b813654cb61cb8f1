// The class framework's foundation: objects with run-time class information, times and dates,
// collections, geometry and locks. The window classes build on it.
#pragma once

#include "afx_collections.h"
#include "afx_geometry.h"
#include "afx_object.h"
#include "afx_sync.h"
#include "afx_time.h"
#include "cstring.h"
