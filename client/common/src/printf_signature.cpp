/*
 * Reduces a wide printf format to the sequence of argument types it would read, so two formats can
 * be compared as strings. One pass walks the text; for a conversion it skips the flags, notes '*'
 * widths and precisions, reads the size prefix and then maps the conversion letter to a signature
 * letter. Literal text and "%%" add nothing. A malformed conversion ends the scan with an empty
 * optional, which differs from the empty string of a format without arguments.
 */
#include "printf_signature.h"

#include <cwchar>
#include <cwctype>

namespace client::detail {

std::optional<std::string> PrintfSignature(const wchar_t* format) {
    std::string signature;
    if (!format) return signature;
    for (const wchar_t* p = format; *p; ++p) {
        if (*p != L'%') continue;
        ++p;
        if (*p == L'%') continue;
        while (*p && std::wcschr(L"-+ #0", *p)) ++p;
        if (*p == L'*') {
            // A '*' takes its own int argument ahead of the value, so "%-*.*f" gives "iif".
            signature += 'i';
            ++p;
        } else {
            while (std::iswdigit(*p)) ++p;
        }
        if (*p == L'.') {
            ++p;
            if (*p == L'*') {
                signature += 'i';
                ++p;
            } else {
                while (std::iswdigit(*p)) ++p;
            }
        }
        // The size: what the conversion reads beside its kind.
        char integer = 'i';
        bool narrow = false;
        bool wide = false;
        bool longDouble = false;
        if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
            integer = 'I';
            p += 3;
        } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
            p += 3;
        } else if (*p == L'I' || *p == L'z' || *p == L't') {
            integer = 'P';
            ++p;
        } else if (*p == L'j') {
            integer = 'M';
            ++p;
        } else if (p[0] == L'h' && p[1] == L'h') {
            p += 2;
        } else if (*p == L'h') {
            narrow = true;
            ++p;
        } else if (p[0] == L'l' && p[1] == L'l') {
            integer = 'I';
            p += 2;
        } else if (*p == L'l' || *p == L'w') {
            // Matters for text conversions only: "%ld" leaves `integer` at 'i', since long has 32
            // bits here.
            wide = true;
            ++p;
        } else if (*p == L'L') {
            longDouble = true;
            ++p;
        }
        const wchar_t conversion = *p;
        // wcschr also finds the terminator, so a format ending in "%L" passes this test and is
        // refused by the switch's default.
        if (longDouble && !std::wcschr(L"fFeEgGaA", conversion)) return std::nullopt;
        switch (conversion) {
            case L'd':
            case L'i':
            case L'u':
            case L'o':
            case L'x':
            case L'X': signature += integer; break;
            case L'c':
            case L'C': signature += 'i'; break;
            case L'f':
            case L'F':
            case L'e':
            case L'E':
            case L'g':
            case L'G':
            case L'a':
            case L'A': signature += longDouble ? 'D' : 'f'; break;
            case L'p': signature += 'p'; break;
            case L's':
            // An 'l' or 'w' prefix wins over the capital letter: "%S" and "%hs" give 'n', "%s" and
            // "%lS" give 'w'.
            case L'S': signature += (!wide && (narrow || conversion == L'S')) ? 'n' : 'w'; break;
            default: return std::nullopt;  // %n, an unknown conversion, a '%' at the end
        }
    }
    return signature;
}

}  // namespace client::detail
