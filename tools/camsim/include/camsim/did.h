// How the cameras of a set are numbered, for camsim and for the hosts that address them.
#pragma once

#include <string>

namespace camsim {

// Camera `index` of a set whose first DID is `base`: the last group of digits in the DID
// counts up by the index, keeping at least its width (ABCD-000100-XYZ, ABCD-000101-XYZ, ...).
// A DID without digits gets "-<index>" appended from the second camera on.
std::string DeriveDid(const std::string& base, int index);

}  // namespace camsim
