// Tokens of resource scripts and of the headers they include: identifiers, numbers, strings,
// punctuation and preprocessor lines, with the file and line each comes from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compile_error.h"

namespace pxrc {

struct Token {
    enum class Kind { kIdentifier, kNumber, kString, kPunct, kDirective, kEnd };
    Kind kind = Kind::kEnd;
    std::string text;  // identifier, punctuation, directive line (after '#'), string contents (UTF-8)
    int64_t number = 0;
    int line = 0;
};

// The whole file as tokens. Strings take the escapes \n \t \r \\ \" and "" for a quote, and must
// end on their line; numbers are decimal or 0x hexadecimal with an optional L or U suffix; a
// line starting with '#' is one Directive token. Invalid UTF-8 anywhere is refused.
std::vector<Token> Tokenize(const std::string& file, const std::string& text);

// Checks that the text is UTF-8 (no overlong forms, surrogates or values above U+10FFFF);
// returns the first bad line, or 0.
int FirstInvalidUtf8Line(const std::string& text);

std::u16string Utf16FromUtf8(const std::string& text);

// A byte-order mark some editors write at the start of UTF-8 files; skipped.
inline const std::string kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace pxrc
