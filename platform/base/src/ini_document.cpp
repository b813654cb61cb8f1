/*
 * Turns the bytes of an INI file into a list of classified lines and back, with lookups and edits
 * working on that list. Parse decodes and splits the text once; MakeLine then records for each
 * line its kind, its name and where its value begins, so searches need not parse again. Edits
 * insert, replace or erase whole lines, and new text goes through MakeLine too, which keeps the
 * recorded offsets in step with it. A section is no object of its own, just a header line and what
 * follows up to the next header.
 */
#include "ini_document.h"

#include "codepage.h"
#include "name_match.h"

namespace px {
namespace {

constexpr size_t kNpos = std::wstring::npos;

bool IsBlank(wchar_t ch) { return ch == L' ' || ch == L'\t'; }

std::wstring_view Trim(std::wstring_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Joins surrogate pairs into one character, which relies on a wchar_t wider than 16 bits: D83D
// DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An odd last byte is dropped.
std::wstring DecodeUtf16le(std::string_view bytes) {
    std::wstring out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const uint32_t unit = static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            const uint32_t low =
                static_cast<uint8_t>(bytes[i + 2]) | (static_cast<uint8_t>(bytes[i + 3]) << 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // A surrogate without its partner becomes U+FFFD; the unit after it is then decoded on its
        // own.
        out += (unit >= 0xD800 && unit <= 0xDFFF) ? L'\uFFFD' : static_cast<wchar_t>(unit);
    }
    return out;
}

std::wstring Decode(std::string_view bytes) {
    if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE)
        return DecodeUtf16le(bytes.substr(2));
    // Only one mark is taken off. A second one stays in the text, and Serialize accounts for it.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    return FromUtf8(bytes);
}

}  // namespace

IniDocument::Line IniDocument::MakeLine(std::wstring text) {
    Line line;
    const std::wstring_view trimmed = Trim(text);
    if (!trimmed.empty() && trimmed.front() == L';') {
        // A comment, also when it holds an '='.
    } else if (!trimmed.empty() && trimmed.front() == L'[') {
        line.kind = Kind::kSection;
        std::wstring_view name = trimmed.substr(1);
        // Without a ']' the find gives npos and the rest of the line is the name, so "[abc" opens
        // section abc. Text after the ']' is left out of the name.
        name = name.substr(0, name.find(L']'));
        line.name = Trim(name);
    } else if (const size_t eq = text.find(L'='); eq != kNpos) {
        line.kind = Kind::kEntry;
        line.name = Trim(std::wstring_view(text).substr(0, eq));
        // Counted in the untrimmed text, since Value and Set cut that text: " key = v" has its '='
        // at 5, so the value starts at 6.
        line.valueStart = eq + 1;
    }
    // Moved last, because trimmed and the views cut from it point into text.
    line.text = std::move(text);
    return line;
}

IniDocument IniDocument::Parse(std::string_view bytes) {
    IniDocument doc;
    const std::wstring text = Decode(bytes);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == kNpos) end = text.size();
        size_t stop = end;
        // Only a CR directly before the line end goes; one elsewhere stays part of the line.
        if (stop > start && text[stop - 1] == L'\r') --stop;
        doc.m_lines.push_back(MakeLine(text.substr(start, stop - start)));
        start = end + 1;
    }
    return doc;
}

std::string IniDocument::Serialize() const {
    std::wstring text;
    for (const Line& line : m_lines) {
        text += line.text;
        // The last line gets a line end too, even if the parsed file had none there.
        text += L"\r\n";
    }
    // Text that itself begins with a byte-order mark (a file that began with two) gets a mark in
    // front, or the next read would take its own for the file's and read the first line anew.
    if (!text.empty() && text.front() == L'\uFEFF') return "\xEF\xBB\xBF" + ToUtf8(text);
    return ToUtf8(text);
}

size_t IniDocument::FindSection(std::wstring_view section) const {
    section = Trim(section);
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Kind::kSection && EqualNoCase(m_lines[i].name, section)) return i;
    return kNpos;
}

// Expects the index of a section line. The result is one past the section's last line and may
// equal the number of lines.
size_t IniDocument::SectionEnd(size_t sectionLine) const {
    size_t i = sectionLine + 1;
    while (i < m_lines.size() && m_lines[i].kind != Kind::kSection) ++i;
    return i;
}

size_t IniDocument::FindKey(size_t sectionLine, std::wstring_view key) const {
    key = Trim(key);
    const size_t end = SectionEnd(sectionLine);
    for (size_t i = sectionLine + 1; i < end; ++i)
        if (m_lines[i].kind == Kind::kEntry && EqualNoCase(m_lines[i].name, key)) return i;
    return kNpos;
}

std::optional<std::wstring> IniDocument::Value(std::wstring_view section, std::wstring_view key) const {
    const size_t s = FindSection(section);
    if (s == kNpos) return std::nullopt;
    const size_t k = FindKey(s, key);
    if (k == kNpos) return std::nullopt;
    // Trimming comes before the quotes are removed, so blanks inside them survive. The size test
    // keeps a lone quote character from counting as a pair.
    std::wstring_view v = Trim(std::wstring_view(m_lines[k].text).substr(m_lines[k].valueStart));
    if (v.size() >= 2 && (v.front() == L'"' || v.front() == L'\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::wstring(v);
}

// Names come in file order, and a key that occurs twice is listed twice.
std::vector<std::wstring> IniDocument::KeyNames(std::wstring_view section) const {
    std::vector<std::wstring> names;
    const size_t s = FindSection(section);
    if (s == kNpos) return names;
    const size_t end = SectionEnd(s);
    for (size_t i = s + 1; i < end; ++i)
        if (m_lines[i].kind == Kind::kEntry) names.push_back(m_lines[i].name);
    return names;
}

// The arguments must already satisfy the IsWritable checks, which are not repeated here; a value
// with a line break would be split into two lines at the next Parse.
bool IniDocument::Set(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
    const size_t s = FindSection(section);
    if (s == kNpos) {
        m_lines.push_back(MakeLine(L"[" + std::wstring(section) + L"]"));
        m_lines.push_back(MakeLine(std::wstring(key) + L"=" + std::wstring(value)));
        return true;
    }
    if (const size_t k = FindKey(s, key); k != kNpos) {
        Line& line = m_lines[k];
        // Compares the raw text after the '=', with its blanks and quotes. Setting "1" on "a= 1"
        // therefore counts as a change, although Value already returned "1".
        if (std::wstring_view(line.text).substr(line.valueStart) == value) return false;
        // Everything up to the '=' is kept, so the key's spelling and indentation survive: "Key =
        // 1" set to "2" becomes "Key =2".
        line = MakeLine(line.text.substr(0, line.valueStart) + std::wstring(value));
        return true;
    }
    // After the section's last non-blank line, so that a blank line before the next section stays.
    size_t at = SectionEnd(s);
    while (at > s + 1 && Trim(m_lines[at - 1].text).empty()) --at;
    // With the header at 0, an entry at 1, a blank line at 2 and the next header at 3, the new
    // entry goes in at 2. In a section of blank lines only it lands right below the header.
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at),
                   MakeLine(std::wstring(key) + L"=" + std::wstring(value)));
    return true;
}

bool IniDocument::EraseKey(std::wstring_view section, std::wstring_view key) {
    const size_t s = FindSection(section);
    if (s == kNpos) return false;
    const size_t k = FindKey(s, key);
    if (k == kNpos) return false;
    // Removes the first match only; a later entry with the same key then becomes the one that
    // Value finds.
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(k));
    return true;
}

bool IniDocument::EraseSection(std::wstring_view section) {
    const size_t s = FindSection(section);
    if (s == kNpos) return false;
    // Comments and blank lines up to the next header go as well. A later section of the same name
    // takes over from here on.
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(s),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(s)));
    return true;
}

bool IniDocument::IsWritableSection(std::wstring_view section) {
    return section.find_first_of(L"]\r\n") == kNpos;
}

bool IniDocument::IsWritableKey(std::wstring_view key) {
    // Looks at the first non-blank character because MakeLine classifies by that one too.
    const std::wstring_view trimmed = Trim(key);
    return key.find_first_of(L"=\r\n") == kNpos &&
           (trimmed.empty() || (trimmed.front() != L'[' && trimmed.front() != L';'));
}

bool IniDocument::IsWritableValue(std::wstring_view value) { return value.find_first_of(L"\r\n") == kNpos; }

}  // namespace px
