// Quillet's application: the language, the device library, then the main dialog, modally;
// the program ends when the dialog closes.
#pragma once

#include "afxwin.h"
#include "common/language.h"

class CQuilletApp : public CWinApp {
public:
    BOOL InitInstance() override;
    int ExitInstance() override;
};

// The language start-up of the tool: its choice and table in Data\Quillet.ini (a choice in
// Data\config.ini, shared with the main program, comes first). The language in force, 0 for
// the built-in texts.
LANGID InitQuilletLanguage();
