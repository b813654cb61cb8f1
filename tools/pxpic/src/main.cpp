// pxpic: draws the pictures that description files describe into a folder.
//
//   pxpic --output <folder> <pictures.pxpic>...
//
// Exit status 0 on success; 1 with "file:line: error: ..." on stderr for a description it
// refuses; 2 for a wrong command line.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "pictures.h"

int main(int argc, char** argv) {
    std::string output;
    std::vector<std::string> inputs;
    // Options and inputs may come in any order. A later --output replaces an earlier one.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // When --output is the last word it has no value and falls to the next branch. That branch
        // empties both lists and ends the loop, so the usage text and status 2 follow.
        if (arg == "--output" && i + 1 < argc)
            output = argv[++i];
        else if (arg.rfind("--", 0) == 0)
            inputs.clear(), output.clear(), i = argc;
        else
            inputs.push_back(arg);
    }
    if (output.empty() || inputs.empty()) {
        std::cerr << "usage: pxpic --output <folder> <pictures.pxpic>...\n";
        return 2;
    }
    std::error_code ec;
    // The ec form does not throw. A folder that could not be made shows up later, when a picture
    // in it cannot be opened.
    std::filesystem::create_directories(output, ec);
    std::vector<pxpic::Description> descriptions;
    for (const std::string& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        if (!in) {
            std::cerr << input << ": error: cannot be read\n";
            return 1;
        }
        std::ostringstream text;
        text << in.rdbuf();
        descriptions.push_back({input, text.str()});
    }
    try {
        // DrawAll is done before the first file is opened, so a drawing error writes nothing.
        // Encode can still throw after earlier pictures were written.
        for (const pxpic::DrawnPicture& drawn : pxpic::DrawAll(descriptions)) {
            std::vector<uint8_t> bytes = pxpic::Encode(drawn.picture, drawn.file);
            std::string path = (std::filesystem::path(output) / drawn.picture.name).string();
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            // Flushing before the test makes a failed open, write or flush count here, while it
            // can still set the exit status.
            if (!out.flush()) {
                std::cerr << path << ": error: cannot be written\n";
                return 1;
            }
        }
    } catch (const pxpic::DescriptionError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
