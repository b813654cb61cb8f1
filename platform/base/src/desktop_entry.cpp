#include "desktop_entry.h"

#include <algorithm>

#include "codepage.h"

namespace px::desktop {

namespace {

// Characters that make an Exec argument need quotes, and those escaped by a backslash inside them.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

constexpr std::string_view kDefaultsGroup = "[Default Applications]";

// No control characters (a line break would end the value), and UTF-8 throughout.
bool IsWritable(std::string_view text) {
    if (std::any_of(text.begin(), text.end(), [](char ch) {
            const auto byte = static_cast<unsigned char>(ch);
            return byte < 0x20 || byte == 0x7F;
        }))
        return false;
    return px::ToUtf8(px::FromUtf8(text)) == text;
}

std::string EscapeBackslashes(std::string_view text) {
    std::string out;
    for (char ch : text) {
        if (ch == '\\') out += '\\';
        out += ch;
    }
    return out;
}

std::optional<std::string> ExecArgument(std::string_view text) {
    if (!IsWritable(text)) return std::nullopt;
    const bool quoted = text.empty() || text.find_first_of(kReserved) != std::string_view::npos;
    std::string out = quoted ? "\"" : "";
    for (char ch : text) {
        if (ch == '%') out += '%';
        if (quoted && kEscapedInQuotes.find(ch) != std::string_view::npos) out += '\\';
        out += ch;
    }
    return quoted ? out + "\"" : out;
}

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool IsGroupLine(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    return !trimmed.empty() && trimmed.front() == '[';
}

// The key of a "key=value" line; empty for groups, comments and blank lines.
std::string_view KeyOf(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    const size_t equals = trimmed.find('=');
    if (trimmed.empty() || trimmed.front() == '#' || trimmed.front() == '[' ||
        equals == std::string_view::npos)
        return {};
    return Trim(trimmed.substr(0, equals));
}

// The applications an entry names, `left` taken out.
std::vector<std::string> ApplicationsBut(std::string_view line, std::string_view left) {
    std::vector<std::string> applications;
    std::string_view value = line.substr(line.find('=') + 1);
    while (!value.empty()) {
        const size_t end = std::min(value.find(';'), value.size());
        const std::string_view name = Trim(value.substr(0, end));
        if (!name.empty() && name != left) applications.emplace_back(name);
        value.remove_prefix(std::min(end + 1, value.size()));
    }
    return applications;
}

std::string Entry(std::string_view type, const std::vector<std::string>& applications) {
    std::string line(type);
    line += '=';
    for (const std::string& application : applications) line += application + ";";
    return line;
}

std::string Edit(std::string_view list, std::string_view type, std::string_view desktopId, bool set) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < list.size();) {
        const size_t end = std::min(list.find('\n', start), list.size());
        lines.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    bool endsWithBreak = list.empty() || list.back() == '\n';

    std::vector<std::string> out;
    bool inDefaults = false, inFirstDefaults = false, sawDefaults = false, written = false;
    size_t insertAt = 0;  // after the last entry of the first defaults group
    for (std::string& line : lines) {
        if (IsGroupLine(line)) {
            inDefaults = Trim(line) == kDefaultsGroup;
            inFirstDefaults = inDefaults && !sawDefaults;
            sawDefaults = sawDefaults || inDefaults;
            out.push_back(std::move(line));
            if (inFirstDefaults) insertAt = out.size();
            continue;
        }
        if (inDefaults && KeyOf(line) == type) {
            std::vector<std::string> applications = ApplicationsBut(line, desktopId);
            // A repeated entry would win over the first (the last one counts): it goes.
            if (set && written) continue;
            if (set) {
                applications.insert(applications.begin(), std::string(desktopId));
                written = true;
            }
            if (!applications.empty()) out.push_back(Entry(type, applications));
            if (inFirstDefaults) insertAt = out.size();
            continue;
        }
        const bool blank = Trim(line).empty();
        out.push_back(std::move(line));
        if (inFirstDefaults && !blank) insertAt = out.size();
    }
    if (set && !written) {
        const std::string entry = Entry(type, {std::string(desktopId)});
        if (sawDefaults) {
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
        } else {
            if (!out.empty() && !Trim(out.back()).empty()) out.emplace_back();
            out.emplace_back(kDefaultsGroup);
            out.push_back(entry);
        }
        endsWithBreak = true;
    }
    std::string text;
    for (size_t i = 0; i < out.size(); ++i)
        text += out[i] + (i + 1 < out.size() || endsWithBreak ? "\n" : "");
    return text;
}

}  // namespace

std::optional<std::string> EntryString(std::string_view text) {
    if (!IsWritable(text)) return std::nullopt;
    return EscapeBackslashes(text);
}

std::optional<std::string> ExecValue(const std::string& program, const std::vector<ExecWord>& arguments) {
    std::optional<std::string> line = ExecArgument(program);
    for (const ExecWord& word : arguments) {
        const std::optional<std::string> text =
            word.file ? std::optional<std::string>("%f") : ExecArgument(word.text);
        if (!line || !text) return std::nullopt;
        *line += " " + *text;
    }
    if (!line) return std::nullopt;
    // The quoting above is undone after the value's own escapes.
    return EscapeBackslashes(*line);
}

std::optional<std::string> XmlText(std::string_view text) {
    if (!IsWritable(text)) return std::nullopt;
    std::string out;
    for (char ch : text) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += ch;
        }
    }
    return out;
}

std::string SetDefaultApplication(std::string_view list, std::string_view type, std::string_view desktopId) {
    return Edit(list, type, desktopId, true);
}

std::string RemoveDefaultApplication(std::string_view list, std::string_view type,
                                     std::string_view desktopId) {
    return Edit(list, type, desktopId, false);
}

}  // namespace px::desktop
