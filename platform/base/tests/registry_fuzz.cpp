// Fuzz target of the registry store: any bytes as the store file. A write keeps the file as it
// was written (a second identical write changes nothing, so nothing a program stored shifts on
// an unrelated write), and a value named and holding any text reads back as it was set.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "registry.h"

namespace {

// The store lives in a folder of this run, never in the user's own configuration.
const std::string& StoreFile() {
    static const std::string file = [] {
        char folder[] = "/tmp/px-registry-fuzz-XXXXXX";
        if (!mkdtemp(folder)) std::abort();
        setenv("XDG_CONFIG_HOME", folder, 1);
        static const std::string removeAtExit = folder;
        std::atexit([] { std::filesystem::remove_all(removeAtExit); });
        std::filesystem::create_directories(std::string(folder) + "/surveillance-suite");
        return std::string(folder) + "/surveillance-suite/registry";
    }();
    return file;
}

std::string ReadStore() {
    std::ifstream in(StoreFile(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(StoreFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // A name and a text from the input's first bytes: quotes, backslashes, control characters.
    std::wstring name = L"n";
    for (size_t i = 0; i < size && i < 12; ++i)
        if (data[i] != 0) name += static_cast<wchar_t>(data[i]);
    const std::wstring text = name + L"\\x7f\"";
    const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    const auto length = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));

    if (RegSetValueExW(HKEY_CURRENT_USER, name.c_str(), 0, REG_SZ, bytes, length) != ERROR_SUCCESS)
        std::abort();
    const std::string written = ReadStore();
    if (RegSetValueExW(HKEY_CURRENT_USER, name.c_str(), 0, REG_SZ, bytes, length) != ERROR_SUCCESS)
        std::abort();
    if (ReadStore() != written) std::abort();

    DWORD type = 0;
    std::vector<BYTE> back(length + 8);
    DWORD backLength = static_cast<DWORD>(back.size());
    if (RegQueryValueExW(HKEY_CURRENT_USER, name.c_str(), nullptr, &type, back.data(), &backLength) !=
            ERROR_SUCCESS ||
        type != REG_SZ || backLength != length || !std::equal(bytes, bytes + length, back.begin()))
        std::abort();
    return 0;
}
