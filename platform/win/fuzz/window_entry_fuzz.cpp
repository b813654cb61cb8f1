// Fuzz target of the entries of the per-user windows folder: any file another program left
// there, line by line as FindWindow reads it. An entry that parses writes back as a line that
// parses to the same entry, and any window's class and title survive the file unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "codepage.h"
#include "window_entries.h"

using namespace px::win;

namespace {

void CheckRoundTrip(const WindowEntry& entry) {
    const std::string line = FormatWindowEntry(entry);
    if (line.find('\n') != line.size() - 1) __builtin_trap();
    const auto back = ParseWindowEntry(line.substr(0, line.size() - 1));
    if (!back || *back != entry) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0; start < file.size();) {
        const size_t end = std::min(file.find('\n', start), file.size());
        if (const auto entry = ParseWindowEntry(std::string(file.substr(start, end - start))))
            CheckRoundTrip(*entry);
        start = end + 1;
    }

    // A window of this process with the input as its class and title.
    if (size >= 4) {
        uint32_t hwnd = 0;
        std::memcpy(&hwnd, data, 4);
        const std::string_view text = file.substr(4);
        const WindowEntry entry{hwnd | 1, px::FromUtf8(text.substr(0, text.size() / 2)),
                                px::FromUtf8(text.substr(text.size() / 2))};
        CheckRoundTrip(entry);
    }
    return 0;
}
