// Stand-in for codepage.h until it is on main: the two whole-string conversions this
// module's files use, with the same names and results.
#pragma once

#include <string>
#include <string_view>

namespace px {

std::string toUtf8(std::wstring_view text);
std::wstring fromUtf8(std::string_view text);

}  // namespace px
