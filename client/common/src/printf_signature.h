// The arguments a printf-style wide format reads, as a short signature, so that a translated
// format can be checked against the built-in one before it is handed to a format call.
#pragma once

#include <optional>
#include <string>

namespace client::detail {

// One letter per argument in order: 'i' int-sized integer or character (also '*' widths),
// 'I' 64-bit integer, 'P' pointer-sized integer, 'M' intmax_t, 'f' double, 'D' long double,
// 'p' pointer, 'w' wide text, 'n' narrow text. Conventions of a Unicode build (%s wide, %hs and
// %S narrow, %ld 32-bit, %I64d 64-bit). Empty optional for a format that is not well formed or
// that writes through its arguments (%n): such a text is never used as a format.
std::optional<std::string> PrintfSignature(const wchar_t* format);

}  // namespace client::detail
