// Fuzz target of the INI parser: any bytes parse, and what an edit writes reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../src/ini_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    px::IniDocument document = px::IniDocument::parse(bytes);

    // Serialising is stable: a second round changes nothing.
    const std::string once = document.serialize();
    if (px::IniDocument::parse(once).serialize() != once) std::abort();

    // Look up and edit with names taken from the input itself.
    const std::wstring name =
        size > 2 ? std::wstring(1, static_cast<wchar_t>(data[0])) + static_cast<wchar_t>(data[1]) : L"k";
    for (const std::wstring& key : document.keyNames(name)) (void)document.value(name, key);
    const std::wstring value = L"v" + name;
    if (px::IniDocument::isWritableSection(name) && px::IniDocument::isWritableKey(name) &&
        px::IniDocument::isWritableValue(value)) {
        document.set(name, name, value);
        const auto before = document.value(name, name);
        const px::IniDocument reread = px::IniDocument::parse(document.serialize());
        if (reread.value(name, name) != before) std::abort();
        if (!document.eraseKey(name, name)) std::abort();
        while (document.eraseSection(name)) {}
        if (px::IniDocument::parse(document.serialize()).value(name, name).has_value()) std::abort();
    }
    return 0;
}
