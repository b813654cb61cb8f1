/*
 * Turns script or header text into a flat token list, after checking that all of it is well-formed
 * UTF-8. One routine measures and checks a single UTF-8 sequence, and both the line checker and
 * the UTF-16 converter step through text with it. Tokenize runs the line checker first, then makes
 * one forward pass in which an index and a line counter move together, so errors and tokens carry
 * the right line. String tokens keep their UTF-8 bytes; conversion to UTF-16 is a separate call.
 */
#include "lexer.h"

#include <cctype>

#include "resource_layout.h"

namespace pxrc {
namespace {

// The cast matters: the cctype functions are undefined for negative values, which bytes from 0x80
// up become where char is signed.
bool IdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IdentPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Length of the UTF-8 sequence at `i`, or 0 when it is not a valid one.
size_t SequenceLength(const std::string& s, size_t i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) return 1;
    // Lead bytes 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only start overlong
    // forms, so they all give 0.
    size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    // The size test must come before the loop below, which reads up to n - 1 bytes past i.
    if (n == 0 || c > 0xF4 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((b(i + k) & 0xC0) != 0x80) return 0;
    if (n == 3 && c == 0xE0 && b(i + 1) < 0xA0) return 0;   // overlong
    if (n == 3 && c == 0xED && b(i + 1) >= 0xA0) return 0;  // surrogates
    if (n == 4 && c == 0xF0 && b(i + 1) < 0x90) return 0;   // overlong
    if (n == 4 && c == 0xF4 && b(i + 1) >= 0x90) return 0;  // above U+10FFFF
    return n;
}

}  // namespace

// Lines count from 1, which leaves 0 free to mean that the whole text is valid.
int FirstInvalidUtf8Line(const std::string& text) {
    int line = 1;
    for (size_t i = 0; i < text.size();) {
        size_t n = SequenceLength(text, i);
        if (n == 0) return line;
        if (text[i] == '\n') ++line;
        i += n;
    }
    return 0;
}

std::u16string Utf16FromUtf8(const std::string& text) {
    std::wstring wide;
    for (size_t i = 0; i < text.size();) {
        size_t n = SequenceLength(text, i);
        // Advancing by one byte guarantees progress, so each byte that starts no valid sequence
        // yields one replacement character.
        if (n == 0) {  // callers validate first; keep going safely
            wide.push_back(L'\uFFFD');
            ++i;
            continue;
        }
        auto c = static_cast<char32_t>(static_cast<unsigned char>(text[i]));
        // Strips the length marker from the lead byte: the mask is 0x1F, 0x0F or 0x07 for 2, 3 or
        // 4 bytes. For C3 A9, C3 leaves 3, and (3 << 6) | 0x29 gives U+00E9.
        if (n > 1) c &= 0x7F >> n;
        for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        wide.push_back(static_cast<wchar_t>(c));
        i += n;
    }
    return px::rc::Utf16FromWide(wide);
}

std::vector<Token> Tokenize(const std::string& file, const std::string& text) {
    if (int bad = FirstInvalidUtf8Line(text)) throw CompileError(file, bad, "invalid UTF-8");
    std::vector<Token> tokens;
    int line = 1;
    bool lineStart = true;
    size_t i = text.rfind(kUtf8Bom, 0) == 0 ? kUtf8Bom.size() : 0;  // editors may start with one
    // Captures line by reference, so the error names the line reached at the time of the call.
    auto fail = [&](const std::string& message) -> void { throw CompileError(file, line, message); };
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n') {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            int start = line;
            i += 2;
            while (i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/')) {
                if (text[i] == '\n') ++line;
                ++i;
            }
            // An unclosed comment is reported at its opening line, since by now the counter has
            // reached the end of the file.
            if (i + 1 >= text.size()) throw CompileError(file, start, "comment not closed");
            i += 2;
            continue;
        }
        Token t;
        t.line = line;
        if (c == '#') {
            if (!lineStart) fail("'#' must start a line");
            // The directive stops before the newline, leaving it for the main loop to count and to
            // set lineStart again.
            size_t end = text.find('\n', i);
            if (end == std::string::npos) end = text.size();
            t.kind = Token::Kind::kDirective;
            t.text = text.substr(i + 1, end - i - 1);
            // A comment may follow the directive.
            size_t comment = t.text.find("//");
            if (comment != std::string::npos) t.text.resize(comment);
            // Also drops the carriage return of a CRLF line ending.
            while (!t.text.empty() && std::isspace(static_cast<unsigned char>(t.text.back())))
                t.text.pop_back();
            i = end;
        } else if (IdentStart(c)) {
            size_t start = i;
            while (i < text.size() && IdentPart(text[i])) ++i;
            t.kind = Token::Kind::kIdentifier;
            t.text = text.substr(start, i - start);
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t start = i;
            // A leading zero does not mean octal: 010 is ten.
            int base = 10;
            if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
                base = 16;
                i += 2;
            }
            uint64_t value = 0;
            size_t digits = 0;
            for (; i < text.size(); ++i, ++digits) {
                int d;
                char ch = text[i];
                if (ch >= '0' && ch <= '9')
                    d = ch - '0';
                else if (base == 16 && std::isxdigit(static_cast<unsigned char>(ch)))
                    d = std::tolower(static_cast<unsigned char>(ch)) - 'a' + 10;
                else
                    break;
                value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
                // Checked after every digit, so value is at most 0xFFFFFFFF before the next
                // multiplication and the 64-bit sum cannot wrap.
                if (value > 0xFFFFFFFFull) fail("number too large");
            }
            // Reached with no digits only after a bare 0x prefix.
            if (digits == 0) fail("malformed number");
            while (i < text.size() && (text[i] == 'L' || text[i] == 'l' || text[i] == 'U' || text[i] == 'u'))
                ++i;
            // Rejects a number that runs into a name: 12ab fails with '12a' in the message.
            if (i < text.size() && IdentPart(text[i]))
                fail("malformed number '" + text.substr(start, i - start + 1) + "'");
            t.kind = Token::Kind::kNumber;
            t.number = static_cast<int64_t>(value);
            t.text = text.substr(start, i - start);
        } else if (c == '"') {
            ++i;
            t.kind = Token::Kind::kString;
            for (;;) {
                if (i >= text.size() || text[i] == '\n') fail("string not closed on its line");
                char ch = text[i];
                if (ch == '"') {
                    // Tested before the closing quote is accepted, so "a""b" is one string holding
                    // a"b.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        t.text.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (ch == '\\') {
                    if (i + 1 >= text.size()) fail("string not closed on its line");
                    char e = text[i + 1];
                    switch (e) {
                        case 'n': t.text.push_back('\n'); break;
                        case 't': t.text.push_back('\t'); break;
                        case 'r': t.text.push_back('\r'); break;
                        case '\\': t.text.push_back('\\'); break;
                        case '"': t.text.push_back('"'); break;
                        default: fail(std::string("unknown escape '\\") + e + "'");
                    }
                    i += 2;
                    continue;
                }
                t.text.push_back(ch);
                ++i;
            }
        } else if (std::string("{},|()-+").find(c) != std::string::npos) {
            t.kind = Token::Kind::kPunct;
            t.text = std::string(1, c);
            ++i;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            fail("text outside a string");
        } else {
            fail(std::string("unexpected character '") + c + "'");
        }
        // Cleared only once a token is read, so blanks may precede a '#' on its line.
        lineStart = false;
        tokens.push_back(std::move(t));
    }
    // Keeps the default kind kEnd, so the list is never empty and a reader can stop at this token
    // instead of checking the size.
    Token end;
    end.line = line;
    tokens.push_back(end);
    return tokens;
}

}  // namespace pxrc
