// The running program's icon as a picture file for the desktop (the icon of its file
// association): the largest image of an icon group of its resources, as a PNG.
#pragma once

#include <cstdint>
#include <vector>

namespace px::win {

// `index` as in an icon value "<program>,<index>": 0 and up count the program's icon groups in
// id order, a negative index names the group of that resource id. Empty when there is none.
std::vector<uint8_t> ProgramIconPng(int index);

}  // namespace px::win
