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
    static IniDocument Parse(std::string_view bytes);
    // UTF-8, CR LF line ends; a byte-order mark only in front of text that begins with U+FEFF.
    std::string Serialize() const;

    // The value as GetPrivateProfileString returns it: blanks around it removed, then one pair
    // of matching single or double quotes.
    std::optional<std::wstring> Value(std::wstring_view section, std::wstring_view key) const;
    // Empty when the section does not exist.
    std::vector<std::wstring> KeyNames(std::wstring_view section) const;

    // Each returns whether the document changed.
    bool Set(std::wstring_view section, std::wstring_view key, std::wstring_view value);
    bool EraseKey(std::wstring_view section, std::wstring_view key);
    bool EraseSection(std::wstring_view section);

    // What Set() can write without changing the file's structure: no line breaks anywhere, no
    // ']' in a section name, no '=' in a key and no key that would read as a section or a
    // comment.
    static bool IsWritableSection(std::wstring_view section);
    static bool IsWritableKey(std::wstring_view key);
    static bool IsWritableValue(std::wstring_view value);

private:
    enum class Kind { kSection, kEntry, kOther };
    struct Line {
        Kind kind = Kind::kOther;
        std::wstring text;      // the whole line, without its line end
        std::wstring name;      // section name or key, trimmed
        size_t valueStart = 0;  // entries: where the value begins in text
    };

    static Line MakeLine(std::wstring text);
    // Index of the first section line with that name, or npos.
    size_t FindSection(std::wstring_view section) const;
    // End of the section that starts at `sectionLine`: the next section line or the end.
    size_t SectionEnd(size_t sectionLine) const;
    size_t FindKey(size_t sectionLine, std::wstring_view key) const;

    std::vector<Line> m_lines;
};

}  // namespace px
