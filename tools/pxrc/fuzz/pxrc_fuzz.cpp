// Fuzz target: resource scripts. Whatever the bytes, the compiler either refuses them with a
// CompileError or produces a table; it never crashes, hangs or reads outside its input. The
// input is a script, then optionally a line "----" and the header it includes, then optionally
// a line "====" and a window layer header whose marked styles stand in for the layer's own.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "compiler.h"

namespace {

std::shared_ptr<const pxrc::StyleCatalogue> LayerStyles() {
    static const auto catalogue = [] {
        std::vector<std::string> headers;
        std::stringstream list(PX_TEMPLATE_STYLE_HEADERS);
        for (std::string header; std::getline(list, header, ',');) headers.push_back(header);
        return std::make_shared<const pxrc::StyleCatalogue>(
            pxrc::StyleCatalogue::Read(headers, pxrc::ReadSourceFile));
    }();
    return catalogue;
}

// Cuts `input` at the first `separator` line; the rest, or nothing.
std::optional<std::string> SplitOff(std::string& input, const std::string& separator) {
    const size_t split = input.find("\n" + separator + "\n");
    if (split == std::string::npos) return std::nullopt;
    std::string rest = input.substr(split + separator.size() + 2);
    input.resize(split);
    return rest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> layer = SplitOff(input, "====");
    const std::string header =
        SplitOff(input, "----").value_or("#define IDD_MAIN 102\n#define IDC_LIST 1000\n");
    auto read = [&](const std::string& path) -> pxrc::FileText {
        if (path == "fuzz.pxrc") return input;
        if (path == "resource.h") return header;
        if (path == "layer.h" && layer) return *layer;
        if (path == "folder.h") return pxrc::FileText::Refused("is not a regular file");
        if (path == "pics/a.ico") return std::string("\0\0\1\0\1\0", 6);
        if (path == "pics/a.bmp") return std::string("BM");
        return std::nullopt;
    };
    try {
        pxrc::Options options;
        options.sources = {"fuzz.pxrc"};
        options.pictureFolder = "pics";
        options.version = "1.0.0.1";
        options.styles =
            layer
                ? std::make_shared<const pxrc::StyleCatalogue>(pxrc::StyleCatalogue::Read({"layer.h"}, read))
                : LayerStyles();
        pxrc::Compile(options, read);
    } catch (const pxrc::CompileError&) {}
    return 0;
}
