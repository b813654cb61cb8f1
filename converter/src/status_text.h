// The status column's text for what the clip export reports about a job.
#pragma once

#include "cstring.h"

// Library statuses: 0 progress, 1 the source is done, negative ones end the job.
constexpr int kClipProgress = 0;
constexpr int kClipDone = 1;

// True for the statuses that end a job (1 and -2 to -6).
bool IsFinalClipStatus(int status);

// The text for `status` ("%d%%" of `percent` for progress, "OK" when done, the public string of
// an error, or the built-in text of that error when no language file provides one). False, and
// `text` untouched, for statuses the tool does not know.
bool ClipStatusText(int status, int percent, CString& text);
