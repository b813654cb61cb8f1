// Fuzz target of the mimeapps.list editor: any bytes are a list it edits; setting the default
// opener twice, or taking it out twice, changes nothing more than once, and afterwards the list
// names it, or does not, as the default.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../src/desktop_entry.h"

namespace {

constexpr const char* kType = "application/x-surveillance-suite-h265";
constexpr const char* kOurs = "surveillance-suite-h265.desktop";
constexpr const char* kEntry = "\napplication/x-surveillance-suite-h265=surveillance-suite-h265.desktop;";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string list(reinterpret_cast<const char*>(data), size);
    const std::string set = px::desktop::SetDefaultApplication(list, kType, kOurs);
    if (px::desktop::SetDefaultApplication(set, kType, kOurs) != set) std::abort();
    if (("\n" + set).find(kEntry) == std::string::npos) std::abort();
    const std::string removed = px::desktop::RemoveDefaultApplication(set, kType, kOurs);
    if (px::desktop::RemoveDefaultApplication(removed, kType, kOurs) != removed) std::abort();
    if (("\n" + removed).find(kEntry) != std::string::npos) std::abort();
    return 0;
}
