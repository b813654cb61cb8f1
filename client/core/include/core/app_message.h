// Messages to the user from the core: the application's message boxes (an OK button), shown by
// whatever the program installs. Until a window layer shows them (and in tests, which record
// them) the core needs no window to report a refusal.
#pragma once

#include "wintypes.h"

class AppMessageSink {
public:
    virtual ~AppMessageSink() = default;
    // caption NULL: the application's title.
    virtual void ShowMessage(LPCWSTR text, LPCWSTR caption) = 0;
};

// Installed by the program at start-up (and by tests); NULL removes it.
void SetAppMessageSink(AppMessageSink* sink);

// Shows the text through the installed sink; without one the text goes to the log.
void ShowAppMessage(LPCWSTR text, LPCWSTR caption = nullptr);
// The language string `id` (LoadLangString) as a message.
void ShowAppMessage(UINT id);
