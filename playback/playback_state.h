// What Brindle's windows share across the process, on the user-interface thread: the play mode
// the last search chose, the time line the view and the searches reach, the query panel's
// resend choice, the program's command line and the frame's cursor.
#pragma once

#include "cstring.h"
#include "wintypes.h"

class CChannelForm;

enum PlaybackMode : int {
    kPlaybackLocal = 0,  // record files on the local drives
    kPlaybackCard = 1,   // recordings on a camera's memory card
};
PlaybackMode GetPlaybackMode();
void SetPlaybackMode(PlaybackMode mode);

// The frame's one time line; null until the frame makes it.
CChannelForm* GetChannelForm();
void SetChannelForm(CChannelForm* form);

// The query panel's "resend" choice, copied into every remote replay's start record.
BOOL GetResendFlag();
void SetResendFlag(BOOL resend);

// The command line the program started with (the application keeps it at start); the view
// opens the record file it names.
const CString& GetProgramCommandLine();
void SetProgramCommandLine(const CString& commandLine);

// The frame's cursor for hover buttons; 0 until the frame loads it.
HCURSOR GetFrameCursor();
void SetFrameCursor(HCURSOR cursor);
