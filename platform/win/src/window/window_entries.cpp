/*
 * Turns a window record into one line of text and back. Escaping leaves the two tabs and the final
 * line feed as the only separators, so parsing splits on tabs first and unescapes each field
 * afterwards.
 */
#include "window_entries.h"

#include <cstdio>
#include <sstream>

#include "codepage.h"

namespace px::win {
namespace {

// Titles and class names may hold any character; tabs, newlines and '%' are escaped.
std::string Escape(const std::wstring& text) {
    std::string out;
    for (char c : px::ToUtf8(text)) {
        if (c == '\t' || c == '\n' || c == '%') {
            // Three characters and the terminating null: a tab becomes "%09".
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

// Null for a '%' not followed by two hexadecimal digits: the entry is not one of ours.
std::optional<std::wstring> Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        unsigned value = 0;
        const char* first = text.data() + i + 1;
        // The length test comes first, so both digits lie inside the text; the end pointer then
        // rejects "%4G", where parsing stops after one digit.
        if (i + 2 >= text.size() || std::from_chars(first, first + 2, value, 16).ptr != first + 2)
            return std::nullopt;
        out += static_cast<char>(value);
        i += 2;
    }
    return px::FromUtf8(out);
}

}  // namespace

std::string FormatWindowEntry(const WindowEntry& entry) {
    return std::to_string(entry.hwnd) + '\t' + Escape(entry.className) + '\t' + Escape(entry.title) + '\n';
}

std::optional<WindowEntry> ParseWindowEntry(const std::string& line) {
    std::istringstream fields(line);
    std::string id, cls, text;
    if (!std::getline(fields, id, '\t') || !std::getline(fields, cls, '\t')) return std::nullopt;
    // The result is not checked because an empty title is valid: the read then fails and leaves
    // the text empty.
    std::getline(fields, text);
    const auto hwnd = ParsePositive<uint32_t>(id);
    auto entryClass = Unescape(cls);
    auto entryTitle = Unescape(text);
    if (!hwnd || !entryClass || !entryTitle) return std::nullopt;
    return WindowEntry{*hwnd, std::move(*entryClass), std::move(*entryTitle)};
}

}  // namespace px::win
