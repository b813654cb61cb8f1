/*
 * Formats wide strings like printf but with the Windows meaning of text and sizes: %s takes wide
 * text, %S takes narrow text and %ld takes a 32-bit value. FormatWideV walks the format once,
 * gathers each directive's flags, width, precision and size, and fetches the argument with the
 * type they imply. Numbers go to snprintf through AppendNumber; text and characters are cut and
 * padded by AppendText and Pad. The arguments must match the directives, since a fetch with the
 * wrong type spoils the ones after it.
 */
#include "wformat.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string_view>

#include "codepage.h"

namespace {

// Selects the type that va_arg fetches and the narrowing that follows. kDefault covers int and
// double as well as %ld and %I32d.
enum class Size { kDefault, kChar, kShort, kLong64, kPointer, kMax, kLongDouble };

// What one %-directive asks of its conversion: flags, width, precision and argument size.
struct Directive {
    bool leftAlign = false;
    std::string flags;  // as written, for numeric conversions
    // In both fields -1 means not given. For the precision this differs from 0: %.0s shows no text
    // at all, while %s shows all of it.
    int width = -1;
    int precision = -1;
    Size size = Size::kDefault;
    bool narrowText = false;  // h on %s/%c, or %S/%C
};

void Pad(std::wstring& out, size_t length, const Directive& directive, std::wstring_view text) {
    // The width is a minimum: "abc" in a width of 5 gets two spaces, and in a width of 2 it stays
    // whole. The test for a positive width also keeps -1 from turning into a huge unsigned number.
    const size_t fill = directive.width > 0 && static_cast<size_t>(directive.width) > length
                            ? static_cast<size_t>(directive.width) - length
                            : 0;
    if (!directive.leftAlign) out.append(fill, L' ');
    out.append(text.substr(0, length));
    if (directive.leftAlign) out.append(fill, L' ');
}

void AppendText(std::wstring& out, const Directive& directive, std::wstring_view text) {
    size_t length = text.size();
    // The precision cuts the text before the width pads it, so %5.2s of "abc" gives three spaces
    // and "ab".
    if (directive.precision >= 0 && static_cast<size_t>(directive.precision) < length)
        length = static_cast<size_t>(directive.precision);
    Pad(out, length, directive, text);
}

// Numbers go through the C library's narrow printf, whose output is ASCII.
template <typename T>
void AppendNumber(std::wstring& out, const Directive& directive, const char* length, char conversion,
                  T value) {
    // The directive is built anew, because the C library does not know the Windows size prefixes
    // and stars are already resolved: %-8I64X becomes %-8llX.
    std::string format = "%" + directive.flags;
    if (directive.width >= 0) format += std::to_string(directive.width);
    if (directive.precision >= 0) format += "." + std::to_string(directive.precision);
    format += length;
    format += conversion;
    // The first call only measures and the second one writes. A length of 0 is valid, as for %.0d
    // with the value 0, and adds nothing.
    const int needed = std::snprintf(nullptr, 0, format.c_str(), value);
    if (needed <= 0) return;
    std::string digits(static_cast<size_t>(needed), '\0');
    // The size plus one makes room for the terminator, which falls on the one that std::string
    // keeps behind its last character.
    std::snprintf(digits.data(), digits.size() + 1, format.c_str(), value);
    out.append(digits.begin(), digits.end());
}

}  // namespace

namespace px {

std::wstring FormatWide(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring text = FormatWideV(format, args);
    va_end(args);
    return text;
}

std::wstring FormatWideV(const wchar_t* format, va_list argsIn) {
    std::wstring out;
    if (!format) return out;
    va_list args;
    // Working on a copy leaves the caller's list where it was. Every way out of the loop below
    // must reach the va_end that belongs to the copy.
    va_copy(args, argsIn);
    const wchar_t* p = format;
    while (*p) {
        if (*p != L'%') {
            out.push_back(*p++);
            continue;
        }
        const wchar_t* start = p++;
        if (*p == L'%') {
            out.push_back(L'%');
            ++p;
            continue;
        }
        Directive directive;
        // wcschr also finds the terminating zero, so the test of *p has to come first or the loop
        // would run past the end of the format.
        for (; *p && std::wcschr(L"-+ #0", *p); ++p) {
            directive.flags.push_back(static_cast<char>(*p));
            if (*p == L'-') directive.leftAlign = true;
        }
        if (*p == L'*') {
            directive.width = va_arg(args, int);
            // A negative width from an argument asks for left alignment: -6 acts like the flag '-'
            // with width 6. The flag is recorded twice, once for Pad and once for snprintf.
            if (directive.width < 0) {
                directive.leftAlign = true;
                directive.flags.push_back('-');
                directive.width = -directive.width;
            }
            ++p;
        } else if (std::iswdigit(*p)) {
            for (directive.width = 0; std::iswdigit(*p); ++p)
                directive.width = directive.width * 10 + (*p - L'0');
        }
        if (*p == L'.') {
            ++p;
            if (*p == L'*') {
                directive.precision = va_arg(args, int);
                // A negative precision from an argument counts as not given.
                if (directive.precision < 0) directive.precision = -1;
                ++p;
            } else {
                // A dot without digits leaves the precision at 0.
                for (directive.precision = 0; std::iswdigit(*p); ++p)
                    directive.precision = directive.precision * 10 + (*p - L'0');
            }
        }
        bool wideText = false;
        if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
            directive.size = Size::kLong64;
            p += 3;
        } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
            p += 3;
        } else if (*p == L'I' || *p == L'z' || *p == L't') {
            directive.size = Size::kPointer;
            ++p;
        } else if (*p == L'j') {
            directive.size = Size::kMax;
            ++p;
        } else if (p[0] == L'h' && p[1] == L'h') {
            directive.size = Size::kChar;
            p += 2;
        } else if (*p == L'h') {
            directive.size = Size::kShort;
            directive.narrowText = true;
            ++p;
        } else if (p[0] == L'l' && p[1] == L'l') {
            directive.size = Size::kLong64;
            p += 2;
        } else if (*p == L'l' || *p == L'w') {
            wideText = true;  // %ld stays 32-bit: see the header
            ++p;
        } else if (*p == L'L') {
            directive.size = Size::kLongDouble;
            ++p;
        }
        const wchar_t conversion = *p;
        // A format that ends inside a directive loses that piece: "50%" gives "50".
        if (!conversion) break;
        ++p;
        switch (conversion) {
            case L'd':
            case L'i': {
                long long value;
                switch (directive.size) {
                    case Size::kLong64: value = va_arg(args, long long); break;
                    case Size::kPointer: value = va_arg(args, intptr_t); break;
                    case Size::kMax: value = va_arg(args, intmax_t); break;
                    // Types smaller than int arrive as int in a variable argument list, so they
                    // are fetched as int and then cut: %hhd of 200 prints -56.
                    case Size::kChar: value = static_cast<signed char>(va_arg(args, int)); break;
                    case Size::kShort: value = static_cast<short>(va_arg(args, int)); break;
                    default: value = va_arg(args, int); break;
                }
                // The value has been widened to long long whatever its size was, so one length
                // modifier serves all cases.
                AppendNumber(out, directive, "ll", 'd', value);
                break;
            }
            case L'u':
            case L'o':
            case L'x':
            case L'X': {
                unsigned long long value;
                switch (directive.size) {
                    case Size::kLong64: value = va_arg(args, unsigned long long); break;
                    case Size::kPointer: value = va_arg(args, uintptr_t); break;
                    case Size::kMax: value = va_arg(args, uintmax_t); break;
                    case Size::kChar: value = static_cast<unsigned char>(va_arg(args, unsigned)); break;
                    case Size::kShort: value = static_cast<unsigned short>(va_arg(args, unsigned)); break;
                    // Fetching as unsigned keeps a negative int at 32 bits: -1 under %X prints
                    // FFFFFFFF and not sixteen digits.
                    default: value = va_arg(args, unsigned); break;
                }
                AppendNumber(out, directive, "ll", static_cast<char>(conversion), value);
                break;
            }
            case L'f':
            case L'F':
            case L'e':
            case L'E':
            case L'g':
            case L'G':
            case L'a':
            case L'A':
                // A float argument arrives as double, so only L changes the type to fetch.
                if (directive.size == Size::kLongDouble)
                    AppendNumber(out, directive, "L", static_cast<char>(conversion),
                                 va_arg(args, long double));
                else
                    AppendNumber(out, directive, "", static_cast<char>(conversion), va_arg(args, double));
                break;
            case L'p': AppendNumber(out, directive, "", 'p', va_arg(args, void*)); break;
            case L'c':
            case L'C': {
                // An l or w prefix outweighs both h and the capital letter, so %lC takes a wide
                // character.
                const bool narrow = !wideText && (directive.narrowText || conversion == L'C');
                const int value = va_arg(args, int);
                wchar_t ch = static_cast<wchar_t>(value);
                if (narrow) {
                    const auto byte = static_cast<unsigned char>(value);
                    // A single byte from 0x80 up is no whole character in UTF-8, so the
                    // replacement character stands in for it.
                    ch = byte < 0x80 ? static_cast<wchar_t>(byte) : L'\uFFFD';
                }
                AppendText(out, directive, std::wstring_view(&ch, 1));
                break;
            }
            case L's':
            case L'S': {
                const bool narrow = !wideText && (directive.narrowText || conversion == L'S');
                if (narrow) {
                    const char* text = va_arg(args, const char*);
                    if (!text) {
                        AppendText(out, directive, L"(null)");
                    } else {
                        // Convert no more bytes than the precision could ever show.
                        const size_t bytes = directive.precision >= 0
                                                 ? strnlen(text, static_cast<size_t>(directive.precision) * 4)
                                                 : std::strlen(text);
                        AppendText(out, directive, FromUtf8(std::string_view(text, bytes)));
                    }
                } else {
                    const wchar_t* text = va_arg(args, const wchar_t*);
                    if (!text)
                        AppendText(out, directive, L"(null)");
                    else
                        AppendText(out, directive,
                                   std::wstring_view(
                                       text, directive.precision >= 0
                                                 ? wcsnlen(text, static_cast<size_t>(directive.precision))
                                                 : std::wcslen(text)));
                }
                break;
            }
            // The argument is consumed to keep the following ones in step, but no count is written
            // through it.
            case L'n': (void)va_arg(args, void*); break;
            // No argument is fetched here, so the next directive reads the one that may have been
            // meant for this.
            default:
                // Unknown conversion: keep the text as written.
                out.append(start, p);
                break;
        }
    }
    va_end(args);
    return out;
}

}  // namespace px
