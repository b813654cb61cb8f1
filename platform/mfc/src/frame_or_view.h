// What frames and views share inside the framework.
#pragma once

#include "afx_object.h"
#include "winuser.h"

namespace px::mfc {

// The window class of frames and views made without one: double clicks, the arrow cursor, the
// window colour.
LPCTSTR FrameOrViewClass();

// A new object of pClass when that is a kind of pKind; null otherwise (nothing is left over).
CObject* CreateObjectOfKind(CRuntimeClass* pClass, CRuntimeClass* pKind);

}  // namespace px::mfc
