// The texts of the freedesktop.org files the desktop bridges write: values of desktop entries
// (strings and the Exec line), the default-applications list (mimeapps.list) and XML text.
// A text that cannot be written safely (control characters, bytes that are not UTF-8) is
// refused, never written half-escaped: a launcher must not read another command than the one
// meant.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace px::desktop {

// A string value of a desktop entry, its backslashes escaped.
std::optional<std::string> EntryString(std::string_view text);

// One word of an Exec line: a literal argument, or the field code of the file opened (%f).
struct ExecWord {
    std::string text;
    bool file = false;
};
// The Exec value of a program and its arguments: each literal quoted where the rules ask for
// it, '%' doubled, then escaped as a string value.
std::optional<std::string> ExecValue(const std::string& program, const std::vector<ExecWord>& arguments);

// Character data or an attribute value of XML.
std::optional<std::string> XmlText(std::string_view text);

// mimeapps.list with `desktopId` as the default application of `type` (in front of the
// applications the entry named before), or with `desktopId` taken out of that entry (the entry
// removed when nothing is left). Every other line stays as it was.
std::string SetDefaultApplication(std::string_view list, std::string_view type, std::string_view desktopId);
std::string RemoveDefaultApplication(std::string_view list, std::string_view type,
                                     std::string_view desktopId);

}  // namespace px::desktop
