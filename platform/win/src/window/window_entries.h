// The lines of a process's file in the per-user windows folder, one for each window other
// processes may find: "id<TAB>class<TAB>title" in UTF-8, class and title with tabs, line feeds
// and '%' escaped as %XX. The folder is shared by every program of the user, so a line may come
// from an older or faulty program and is checked before use.
#pragma once

#include <charconv>
#include <optional>
#include <string>

#include "wintypes.h"

namespace px::win {

struct WindowEntry {
    HWND hwnd = 0;
    std::wstring className;
    std::wstring title;
    bool operator==(const WindowEntry&) const = default;
};

// The entry's line, with its line feed.
std::string FormatWindowEntry(const WindowEntry& entry);
// The entry of one line (without its line feed); null when the line is malformed.
std::optional<WindowEntry> ParseWindowEntry(const std::string& line);

// A decimal number that fits `T` and is above zero, the whole text; null otherwise.
template <typename T>
std::optional<T> ParsePositive(const std::string& text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
    return value;
}

}  // namespace px::win
