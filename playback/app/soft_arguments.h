// The "-Soft" form of Brindle's command line, with which Ostrel starts it for one channel:
// "-Soft" "-ID=<device id>&CHANNEL=<channel>". The values are read and not used: such a start
// opens like one without them.
#pragma once

#include "cstring.h"

struct SoftArguments {
    bool present = false;  // the command line holds "Soft" with text after it
    int deviceId = 0;
    int channel = 0;
};

// Reads the id between the first '=' and the first '&' after "Soft" plus one character, and the
// channel after the next '='. Numbers are read as far as they go, saturating at the int range;
// missing parts read 0.
SoftArguments ReadSoftArguments(const CString& commandLine);
