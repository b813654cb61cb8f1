// Case-insensitive names as Windows compares them: file and folder names, INI sections and
// keys, registry keys and value names. Folding uses the Unicode case tables of the C.UTF-8
// locale, so "Ä" and "ä" are the same name, as on NTFS.
#pragma once

#include <string_view>

namespace px {

wchar_t FoldCase(wchar_t ch);
bool EqualNoCase(std::wstring_view a, std::wstring_view b);
// Sorts names the way a Windows folder listing does: case folded, then by code point.
bool LessNoCase(std::wstring_view a, std::wstring_view b);

// Windows file patterns: '*' any run of characters, '?' exactly one, compared without case.
// "*.*" matches every name, also one without a dot.
bool MatchesPattern(std::wstring_view pattern, std::wstring_view name);
bool HasWildcards(std::wstring_view name);

}  // namespace px
