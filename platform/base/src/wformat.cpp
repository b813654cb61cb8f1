#include "wformat.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string_view>

#include "codepage.h"

namespace {

enum class Size { Default, Char, Short, Long64, Pointer, Max, LongDouble };

struct Spec {
    bool leftAlign = false;
    std::string flags;  // as written, for numeric conversions
    int width = -1;
    int precision = -1;
    Size size = Size::Default;
    bool narrowText = false;  // h on %s/%c, or %S/%C
};

void pad(std::wstring& out, size_t length, const Spec& spec, std::wstring_view text) {
    const size_t fill = spec.width > 0 && static_cast<size_t>(spec.width) > length
                            ? static_cast<size_t>(spec.width) - length
                            : 0;
    if (!spec.leftAlign) out.append(fill, L' ');
    out.append(text.substr(0, length));
    if (spec.leftAlign) out.append(fill, L' ');
}

void appendText(std::wstring& out, const Spec& spec, std::wstring_view text) {
    size_t length = text.size();
    if (spec.precision >= 0 && static_cast<size_t>(spec.precision) < length)
        length = static_cast<size_t>(spec.precision);
    pad(out, length, spec, text);
}

// Numbers go through the C library's narrow printf, whose output is ASCII.
template <typename T>
void appendNumber(std::wstring& out, const Spec& spec, const char* length, char conversion, T value) {
    std::string format = "%" + spec.flags;
    if (spec.width >= 0) format += std::to_string(spec.width);
    if (spec.precision >= 0) format += "." + std::to_string(spec.precision);
    format += length;
    format += conversion;
    const int needed = std::snprintf(nullptr, 0, format.c_str(), value);
    if (needed <= 0) return;
    std::string digits(static_cast<size_t>(needed), '\0');
    std::snprintf(digits.data(), digits.size() + 1, format.c_str(), value);
    out.append(digits.begin(), digits.end());
}

}  // namespace

namespace px {

std::wstring formatWide(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring text = formatWideV(format, args);
    va_end(args);
    return text;
}

std::wstring formatWideV(const wchar_t* format, va_list argsIn) {
    std::wstring out;
    if (!format) return out;
    va_list args;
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
        Spec spec;
        for (; *p && std::wcschr(L"-+ #0", *p); ++p) {
            spec.flags.push_back(static_cast<char>(*p));
            if (*p == L'-') spec.leftAlign = true;
        }
        if (*p == L'*') {
            spec.width = va_arg(args, int);
            if (spec.width < 0) {
                spec.leftAlign = true;
                spec.flags.push_back('-');
                spec.width = -spec.width;
            }
            ++p;
        } else if (std::iswdigit(*p)) {
            for (spec.width = 0; std::iswdigit(*p); ++p) spec.width = spec.width * 10 + (*p - L'0');
        }
        if (*p == L'.') {
            ++p;
            if (*p == L'*') {
                spec.precision = va_arg(args, int);
                if (spec.precision < 0) spec.precision = -1;
                ++p;
            } else {
                for (spec.precision = 0; std::iswdigit(*p); ++p)
                    spec.precision = spec.precision * 10 + (*p - L'0');
            }
        }
        bool wideText = false;
        if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
            spec.size = Size::Long64;
            p += 3;
        } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
            p += 3;
        } else if (*p == L'I' || *p == L'z' || *p == L't') {
            spec.size = Size::Pointer;
            ++p;
        } else if (*p == L'j') {
            spec.size = Size::Max;
            ++p;
        } else if (p[0] == L'h' && p[1] == L'h') {
            spec.size = Size::Char;
            p += 2;
        } else if (*p == L'h') {
            spec.size = Size::Short;
            spec.narrowText = true;
            ++p;
        } else if (p[0] == L'l' && p[1] == L'l') {
            spec.size = Size::Long64;
            p += 2;
        } else if (*p == L'l' || *p == L'w') {
            wideText = true;  // %ld stays 32-bit: see the header
            ++p;
        } else if (*p == L'L') {
            spec.size = Size::LongDouble;
            ++p;
        }
        const wchar_t conversion = *p;
        if (!conversion) break;
        ++p;
        switch (conversion) {
            case L'd':
            case L'i': {
                long long value;
                switch (spec.size) {
                    case Size::Long64: value = va_arg(args, long long); break;
                    case Size::Pointer: value = va_arg(args, intptr_t); break;
                    case Size::Max: value = va_arg(args, intmax_t); break;
                    case Size::Char: value = static_cast<signed char>(va_arg(args, int)); break;
                    case Size::Short: value = static_cast<short>(va_arg(args, int)); break;
                    default: value = va_arg(args, int); break;
                }
                appendNumber(out, spec, "ll", 'd', value);
                break;
            }
            case L'u':
            case L'o':
            case L'x':
            case L'X': {
                unsigned long long value;
                switch (spec.size) {
                    case Size::Long64: value = va_arg(args, unsigned long long); break;
                    case Size::Pointer: value = va_arg(args, uintptr_t); break;
                    case Size::Max: value = va_arg(args, uintmax_t); break;
                    case Size::Char: value = static_cast<unsigned char>(va_arg(args, unsigned)); break;
                    case Size::Short: value = static_cast<unsigned short>(va_arg(args, unsigned)); break;
                    default: value = va_arg(args, unsigned); break;
                }
                appendNumber(out, spec, "ll", static_cast<char>(conversion), value);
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
                if (spec.size == Size::LongDouble)
                    appendNumber(out, spec, "L", static_cast<char>(conversion), va_arg(args, long double));
                else
                    appendNumber(out, spec, "", static_cast<char>(conversion), va_arg(args, double));
                break;
            case L'p': appendNumber(out, spec, "", 'p', va_arg(args, void*)); break;
            case L'c':
            case L'C': {
                const bool narrow = !wideText && (spec.narrowText || conversion == L'C');
                const int value = va_arg(args, int);
                wchar_t ch = static_cast<wchar_t>(value);
                if (narrow) {
                    const auto byte = static_cast<unsigned char>(value);
                    ch = byte < 0x80 ? static_cast<wchar_t>(byte) : L'\uFFFD';
                }
                appendText(out, spec, std::wstring_view(&ch, 1));
                break;
            }
            case L's':
            case L'S': {
                const bool narrow = !wideText && (spec.narrowText || conversion == L'S');
                if (narrow) {
                    const char* text = va_arg(args, const char*);
                    if (!text) {
                        appendText(out, spec, L"(null)");
                    } else {
                        // Convert no more bytes than the precision could ever show.
                        const size_t bytes = spec.precision >= 0
                                                 ? strnlen(text, static_cast<size_t>(spec.precision) * 4)
                                                 : std::strlen(text);
                        appendText(out, spec, fromUtf8(std::string_view(text, bytes)));
                    }
                } else {
                    const wchar_t* text = va_arg(args, const wchar_t*);
                    if (!text)
                        appendText(out, spec, L"(null)");
                    else
                        appendText(
                            out, spec,
                            std::wstring_view(text, spec.precision >= 0
                                                        ? wcsnlen(text, static_cast<size_t>(spec.precision))
                                                        : std::wcslen(text)));
                }
                break;
            }
            case L'n': (void)va_arg(args, void*); break;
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
