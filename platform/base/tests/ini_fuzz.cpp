// Fuzz target of the INI parser: any bytes parse, and what an edit writes reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../src/ini_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    px::IniDocument document = px::IniDocument::Parse(bytes);

    // Serialising is stable: a second round changes nothing.
    const std::string once = document.Serialize();
    if (px::IniDocument::Parse(once).Serialize() != once) std::abort();

    // Look up and edit with names taken from the input itself.
    const std::wstring name =
        size > 2 ? std::wstring(1, static_cast<wchar_t>(data[0])) + static_cast<wchar_t>(data[1]) : L"k";
    for (const std::wstring& key : document.KeyNames(name)) (void)document.Value(name, key);
    const std::wstring value = L"v" + name;
    if (px::IniDocument::IsWritableSection(name) && px::IniDocument::IsWritableKey(name) &&
        px::IniDocument::IsWritableValue(value)) {
        document.Set(name, name, value);
        const auto before = document.Value(name, name);
        const px::IniDocument reread = px::IniDocument::Parse(document.Serialize());
        if (reread.Value(name, name) != before) std::abort();
        if (!document.EraseKey(name, name)) std::abort();
        while (document.EraseSection(name)) {}
        if (px::IniDocument::Parse(document.Serialize()).Value(name, name).has_value()) std::abort();
    }
    return 0;
}
