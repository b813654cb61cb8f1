// The operator's choices of record files and of the output folder, through the system's file
// and folder choosers.
#pragma once

#include <vector>

#include "cstring.h"
#include "wintypes.h"

// The files chosen in the multi-select open chooser ("(*.h265)" and "(*.*)" filters), in the
// chooser's order; empty when cancelled.
std::vector<CString> ChooseRecordFiles(HWND owner);

// The folder chosen in the folder browser (file-system folders only); false when cancelled.
bool ChooseOutputFolder(HWND owner, CString& folder);
