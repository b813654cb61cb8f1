/*
 * Picks two numbers out of a command line by looking for fixed marks, without checking the names
 * before the equals signs. A missing mark ends the reading and leaves the remaining fields at
 * their defaults.
 */
#include "soft_arguments.h"

#include <climits>
#include <string_view>

namespace {

// A decimal number at the start of `text` (optional sign), held at the int range's ends.
int LeadingNumber(std::wstring_view text) {
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == L'-' || text[at] == L'+')) negative = text[at++] == L'-';
    long long value = 0;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
        value = value * 10 + (text[at] - L'0');
        // Tested after each digit, so that however many digits follow, value never comes near the
        // end of long long.
        if (value > INT_MAX) return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

SoftArguments ReadSoftArguments(const CString& commandLine) {
    SoftArguments result;
    const std::wstring_view line(commandLine.GetString(), static_cast<size_t>(commandLine.GetLength()));
    const size_t soft = line.find(L"Soft");
    if (soft == std::wstring_view::npos) return result;
    // In `-Soft -ID=7&CHANNEL=3` the rest starts at `-ID`, giving device 7 and channel 3.
    const size_t after = soft + 5;  // "Soft" and the separator after it
    if (after >= line.size()) return result;
    const std::wstring_view rest = line.substr(after);
    result.present = true;
    const size_t firstEquals = rest.find(L'=');
    if (firstEquals == std::wstring_view::npos) return result;
    result.deviceId = LeadingNumber(rest.substr(firstEquals + 1));
    const size_t amp = rest.find(L'&', firstEquals);
    if (amp == std::wstring_view::npos) return result;
    const size_t nextEquals = rest.find(L'=', amp);
    if (nextEquals != std::wstring_view::npos) result.channel = LeadingNumber(rest.substr(nextEquals + 1));
    return result;
}
