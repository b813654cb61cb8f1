// What ./run.sh prepares in the program folder before it starts Ostrel: the demo cameras in the
// store, and a remembered login of the default account.
#pragma once

#include <vector>

#include "cstring.h"
#include "wintypes.h"

struct DemoCamera {
    CString uid;
    CString name;
};

// Adds every camera whose UID no stored device has (user and password "admin"), with a new id
// above the stored ones; the operator's devices stay as they are. A name another device has
// already gets the UID in parentheses. The number added, -1 when the store cannot be read or
// refuses a row (the cameras added before it stay).
int AddMissingCameras(const std::vector<DemoCamera>& cameras);

// When `iniFile` has no [REMEMBERME] user yet: the default account with its stored password,
// remembered for automatic login, "auto logout" 0 (closing asks for confirmation, not for the
// password). TRUE when written, FALSE when a login is remembered already or the account cannot
// be read.
BOOL RememberDefaultAccount(LPCWSTR iniFile);
