// Fuzz target of the ".cfg" reader: any bytes as a configuration file imported into a program
// folder. Whatever the bytes, nothing may be written outside the folder's "temp" (the input
// itself excepted).
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "config_archive.h"
#include "volumes.h"

namespace {

namespace fs = std::filesystem;

struct Folders {
    fs::path root;
    fs::path program;

    Folders() {
        std::string pattern = (fs::temp_directory_path() / "cfg-import-fuzz-XXXXXX").string();
        root = fs::path(::mkdtemp(pattern.data()));
        program = root / "program";
        fs::create_directories(program / "Data");
        px::SetProgramFolder(program.string());
    }
    ~Folders() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Folders folders;
    std::error_code ignored;
    fs::remove_all(folders.program / "temp", ignored);
    std::ofstream(folders.program / "in.cfg", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    config_archive::ImportConfig(L"C:\\in.cfg", [](int percent) {
        if (percent < 0 || percent > 100) abort();
    });
    const fs::path input = folders.program / "in.cfg";
    const std::string temp = (folders.program / "temp").string() + "/";
    for (const auto& entry : fs::recursive_directory_iterator(folders.root)) {
        if (entry.is_directory() || entry.path() == input) continue;
        if (entry.path().string().rfind(temp, 0) != 0) abort();
    }
    return 0;
}
