// Fuzz target: resource scripts. Whatever the bytes, the compiler either refuses them with a
// CompileError or produces a table; it never crashes, hangs or reads outside its input. The
// input's text after a line "----" is the included header.
#include <cstddef>
#include <cstdint>
#include <string>

#include "compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string header = "#define IDD_MAIN 102\n#define IDC_LIST 1000\n";
    if (size_t split = input.find("\n----\n"); split != std::string::npos) {
        header = input.substr(split + 6);
        input.resize(split);
    }
    pxrc::Options options;
    options.sources = {"fuzz.pxrc"};
    options.pictureFolder = "pics";
    options.version = "1.0.0.1";
    auto read = [&](const std::string& path) -> pxrc::FileText {
        if (path == "fuzz.pxrc") return input;
        if (path == "resource.h") return header;
        if (path == "folder.h") return pxrc::FileText::Refused("is not a regular file");
        if (path == "pics/a.ico") return std::string("\0\0\1\0\1\0", 6);
        if (path == "pics/a.bmp") return std::string("BM");
        return std::nullopt;
    };
    try {
        pxrc::Compile(options, read);
    } catch (const pxrc::CompileError&) {}
    return 0;
}
