// The per-user runtime folder where the suite's processes meet: lock files of named mutexes,
// and whatever else needs a rendezvous between the programs of one user.
#pragma once

#include <string>

namespace px {

// $XDG_RUNTIME_DIR/surveillance-suite, or /tmp/surveillance-suite-<uid> without that variable;
// created with mode 0700. Empty (last error ERROR_ACCESS_DENIED) when the folder exists but is
// not a folder of this user's alone, since another user could then meddle with what is in it.
std::string RuntimeFolder();

}  // namespace px
