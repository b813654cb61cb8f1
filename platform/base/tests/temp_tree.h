// A temporary folder tree for tests that touch the file system, removed afterwards (links
// inside are removed, never followed). With a program folder it becomes the volume table's
// program folder: C: is <root>/program and D: <root>/recordings.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "volumes.h"

namespace px::test {

class TempTree {
public:
    TempTree() {
        std::string pattern = (std::filesystem::temp_directory_path() / "px-test-XXXXXX").string();
        m_root = std::filesystem::canonical(::mkdtemp(pattern.data()));
    }
    ~TempTree() {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path operator/(const std::string& relative) const { return m_root / relative; }

    // Makes <root>/program the program folder, with its Data folder.
    std::filesystem::path useAsProgramFolder() {
        const auto program = m_root / "program";
        std::filesystem::create_directories(program / "Data");
        px::setProgramFolder(program.string());
        return program;
    }

    void write(const std::string& relative, const std::string& content) const {
        const auto path = m_root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    std::string read(const std::string& relative) const {
        std::ifstream in(m_root / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_root;
};

}  // namespace px::test
