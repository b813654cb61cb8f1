// One INI file in memory, as the private-profile calls see it: "[section]" lines, "key=value"
// entries, everything else kept as it stands. Sections and keys compare without case; the first
// of several equal sections or keys is the one that counts, and blanks around names do not count. Untouched
// lines are written back unchanged, so comments and layout survive an edit.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace px {

class IniDocument {
public:
    // Bytes of a file: UTF-16LE with its byte-order mark, otherwise UTF-8 (with or without one).
    static IniDocument parse(std::string_view bytes);
    // UTF-8, CR LF line ends; a byte-order mark only in front of text that begins with U+FEFF.
    std::string serialize() const;

    // The value as GetPrivateProfileString returns it: blanks around it removed, then one pair
    // of matching single or double quotes.
    std::optional<std::wstring> value(std::wstring_view section, std::wstring_view key) const;
    // Empty when the section does not exist.
    std::vector<std::wstring> keyNames(std::wstring_view section) const;

    // Each returns whether the document changed.
    bool set(std::wstring_view section, std::wstring_view key, std::wstring_view value);
    bool eraseKey(std::wstring_view section, std::wstring_view key);
    bool eraseSection(std::wstring_view section);

    // What set() can write without changing the file's structure: no line breaks anywhere, no
    // ']' in a section name, no '=' in a key and no key that would read as a section or a
    // comment.
    static bool isWritableSection(std::wstring_view section);
    static bool isWritableKey(std::wstring_view key);
    static bool isWritableValue(std::wstring_view value);

private:
    enum class Kind { Section, Entry, Other };
    struct Line {
        Kind kind = Kind::Other;
        std::wstring text;      // the whole line, without its line end
        std::wstring name;      // section name or key, trimmed
        size_t valueStart = 0;  // entries: where the value begins in text
    };

    static Line makeLine(std::wstring text);
    // Index of the first section line with that name, or npos.
    size_t findSection(std::wstring_view section) const;
    // End of the section that starts at `sectionLine`: the next section line or the end.
    size_t sectionEnd(size_t sectionLine) const;
    size_t findKey(size_t sectionLine, std::wstring_view key) const;

    std::vector<Line> m_lines;
};

}  // namespace px
