// pxrc: compiles a program's resource scripts into the C++ source of its resource table.
//
//   pxrc --output <file.cpp> [--depfile <file.d>] [--pictures <folder>] [--version a.b.c.d]
//        [--styles <window layer header>]... <script.pxrc>...
//
// The window layer's headers name the styles the scripts may use (template_styles.h); without
// them every style name is refused.
// Exit status 0 on success; 1 with "file:line: error: ..." on stderr when the input is refused
// (nothing is written then); 2 for a wrong command line.
#include <fstream>
#include <iostream>

#include "compiler.h"

namespace {

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

std::string EscapeForMake(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\') out.push_back('\\');
        if (c == '$') out.push_back('$');
        out.push_back(c);
    }
    return out;
}

int Usage() {
    std::cerr
        << "usage: pxrc --output <file.cpp> [--depfile <file.d>] [--pictures <folder>] [--version a.b.c.d] "
           "[--styles <header>]... <script.pxrc>...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    pxrc::Options options;
    std::string output, depfile;
    std::vector<std::string> styleHeaders;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (arg == "--output") {
            if (!value(output)) return Usage();
        } else if (arg == "--depfile") {
            if (!value(depfile)) return Usage();
        } else if (arg == "--pictures") {
            if (!value(options.pictureFolder)) return Usage();
        } else if (arg == "--version") {
            if (!value(options.version)) return Usage();
        } else if (arg == "--styles") {
            if (!value(styleHeaders.emplace_back())) return Usage();
        } else if (arg.rfind("--", 0) == 0) {
            return Usage();
        } else {
            options.sources.push_back(arg);
        }
    }
    if (output.empty() || options.sources.empty()) return Usage();
    try {
        options.styles = std::make_shared<const pxrc::StyleCatalogue>(
            pxrc::StyleCatalogue::Read(styleHeaders, pxrc::ReadSourceFile));
        pxrc::Output result = pxrc::Compile(options, pxrc::ReadSourceFile);
        if (!WriteFile(output, result.source)) {
            std::cerr << "pxrc: cannot write " << output << "\n";
            return 1;
        }
        if (!depfile.empty()) {
            std::string deps = EscapeForMake(output) + ":";
            for (const std::string& d : result.dependencies) deps += " \\\n  " + EscapeForMake(d);
            if (!WriteFile(depfile, deps + "\n")) {
                std::cerr << "pxrc: cannot write " << depfile << "\n";
                return 1;
            }
        }
    } catch (const pxrc::CompileError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
