/*
 * Converts text between UTF-8 and wide strings that hold one code point per element. Each
 * conversion runs twice over the input: a measuring pass gives the exact output length, then a
 * writing pass fills a buffer of that size. Both passes use the same decoder, so they must keep
 * agreeing on how malformed input is split, or the writers, which check no bounds, would overrun.
 * Malformed input never fails a call; it becomes U+FFFD.
 */
#include "codepage.h"

#include <cstring>
#include <cwchar>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSupportedCodePage(UINT codePage) { return codePage == CP_ACP || codePage == CP_UTF8; }

bool IsScalarValue(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

// Decodes one character at text[pos], advancing pos past it. A malformed sequence yields
// U+FFFD and consumes its maximal valid prefix (at least one byte), as Unicode recommends.
char32_t DecodeUtf8(std::string_view text, size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) return lead;
    int trailing;
    char32_t c;
    unsigned char low = 0x80;   // bounds of the first trailing byte, narrowed to refuse
    unsigned char high = 0xBF;  // overlong forms, surrogates and values above U+10FFFF
    // C0 and C1 could only begin overlong forms, so they fall to the last branch with stray
    // trailing bytes and F5..FF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        trailing = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trailing = 2;
        c = lead & 0x0F;
        // E0 80 80 would be an overlong zero, and ED A0 80 would give the surrogate U+D800.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trailing = 3;
        c = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return kReplacement;
    }
    for (int i = 0; i < trailing; ++i) {
        if (pos >= text.size()) return kReplacement;
        const auto byte = static_cast<unsigned char>(text[pos]);
        // The offending byte is not consumed, so it starts the next character: E2 82 41 gives
        // U+FFFD, then 'A'.
        if (byte < low || byte > high) return kReplacement;
        low = 0x80;
        high = 0xBF;
        // E2 82 AC: 0x02, then 0x82, then 0x20AC.
        c = (c << 6) | (byte & 0x3F);
        ++pos;
    }
    return c;
}

// Reads one character of wide text at text[pos], joining a surrogate pair.
char32_t DecodeWide(std::wstring_view text, size_t& pos, bool& replaced) {
    // Callers must ensure pos < text.size(). `replaced` is only ever set here, never cleared, so
    // it accumulates over a whole text.
    auto c = static_cast<char32_t>(text[pos++]);
    if (c >= 0xD800 && c <= 0xDBFF && pos < text.size()) {
        const auto next = static_cast<char32_t>(text[pos]);
        if (next >= 0xDC00 && next <= 0xDFFF) {
            ++pos;
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            return 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
        }
    }
    // Catches unpaired surrogates and values above U+10FFFF. After a high surrogate without its
    // partner, the following element is still unread and is decoded by itself.
    if (!IsScalarValue(c)) {
        replaced = true;
        return kReplacement;
    }
    return c;
}

// Appends the UTF-8 form of c to out (when out is non-null) and returns its length.
size_t EncodeUtf8(char32_t c, char* out) {
    char bytes[4];
    size_t n;
    if (c < 0x80) {
        bytes[0] = static_cast<char>(c);
        n = 1;
    } else if (c < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (c >> 6));
        bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
        n = 2;
    } else if (c < 0x10000) {
        bytes[0] = static_cast<char>(0xE0 | (c >> 12));
        bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
        n = 3;
    } else {
        bytes[0] = static_cast<char>(0xF0 | (c >> 18));
        bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
        n = 4;
    }
    if (out) std::memcpy(out, bytes, n);
    return n;
}

size_t WideLengthOf(std::string_view text) {
    size_t count = 0;
    for (size_t pos = 0; pos < text.size(); ++count) DecodeUtf8(text, pos);
    return count;
}

size_t Utf8LengthOf(std::wstring_view text, bool& replaced) {
    size_t bytes = 0;
    for (size_t pos = 0; pos < text.size();) bytes += EncodeUtf8(DecodeWide(text, pos, replaced), nullptr);
    return bytes;
}

// `out` must have room for WideLengthOf(text) elements; no terminator is added.
void WriteWide(std::string_view text, wchar_t* out) {
    for (size_t pos = 0; pos < text.size();) *out++ = static_cast<wchar_t>(DecodeUtf8(text, pos));
}

void WriteUtf8(std::wstring_view text, char* out) {
    bool replaced = false;
    for (size_t pos = 0; pos < text.size();) out += EncodeUtf8(DecodeWide(text, pos, replaced), out);
}

int Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD /*dwFlags*/, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar) {
    if (!IsSupportedCodePage(codePage) || !lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 ||
        cchWideChar < 0 || (cchWideChar > 0 && !lpWideCharStr))
        return Fail(ERROR_INVALID_PARAMETER);
    // With -1 the terminating null is converted and counted, so "abc" gives 4; with an explicit
    // length the output is terminated only if the input included the null.
    const std::string_view text(lpMultiByteStr, cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1
                                                                  : static_cast<size_t>(cbMultiByte));
    const size_t needed = WideLengthOf(text);
    // The result is returned as an int, so a larger count could not be reported.
    if (needed > static_cast<size_t>(INT32_MAX)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (cchWideChar == 0) return static_cast<int>(needed);
    if (needed > static_cast<size_t>(cchWideChar)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    WriteWide(text, lpWideCharStr);
    return static_cast<int>(needed);
}

int WideCharToMultiByte(UINT codePage, DWORD /*dwFlags*/, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        LPBOOL lpUsedDefaultChar) {
    // A caller's default character is refused because replacements are always U+FFFD.
    if (!IsSupportedCodePage(codePage) || !lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 ||
        cbMultiByte < 0 || (cbMultiByte > 0 && !lpMultiByteStr) || lpDefaultChar)
        return Fail(ERROR_INVALID_PARAMETER);
    const std::wstring_view text(
        lpWideCharStr, cchWideChar == -1 ? std::wcslen(lpWideCharStr) + 1 : static_cast<size_t>(cchWideChar));
    bool replaced = false;
    const size_t needed = Utf8LengthOf(text, replaced);
    if (needed > static_cast<size_t>(INT32_MAX)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (cbMultiByte > 0) {
        if (needed > static_cast<size_t>(cbMultiByte)) return Fail(ERROR_INSUFFICIENT_BUFFER);
        WriteUtf8(text, lpMultiByteStr);
    }
    // Also reported when only the size was asked for, but left untouched on failure. A U+FFFD
    // already in the input does not count as replaced.
    if (lpUsedDefaultChar) *lpUsedDefaultChar = replaced ? TRUE : FALSE;
    return static_cast<int>(needed);
}

namespace px {

// Embedded nulls are converted like other characters, and empty text gives an empty string.
std::string ToUtf8(std::wstring_view text) {
    bool replaced = false;
    std::string out(Utf8LengthOf(text, replaced), '\0');
    WriteUtf8(text, out.data());
    return out;
}

std::wstring FromUtf8(std::string_view text) {
    std::wstring out(WideLengthOf(text), L'\0');
    WriteWide(text, out.data());
    return out;
}

}  // namespace px
