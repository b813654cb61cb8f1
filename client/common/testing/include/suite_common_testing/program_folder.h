// A temporary program folder for the programs' tests: the volume table's C: is
// <temporary>/program (with its Data folder) and D: <temporary>/recordings, and the language
// module is back at its start state, as in a process that has selected no language yet.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "cstring.h"
#include "px_base_testing/temp_tree.h"

namespace client::test {

// The language module as a process finds it before its start-up: no language, no file, the
// default program INI file.
void ResetLanguage();

// The folder and the reset for the life of the object (the language is reset again at its end).
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    const std::filesystem::path& Path() const { return program_; }
    // The temporary tree around the program folder ("program/...", "recordings/...").
    px::test::TempTree& Tree() { return tree_; }
    // A file below the program folder, written as given (UTF-8 for texts).
    void Write(const std::string& relative, const std::string& content) const;
    std::string Read(const std::string& relative) const;

private:
    px::test::TempTree tree_;
    std::filesystem::path program_;
};

// The fixture of tests without a resource table: the program folder, and a built-in string table
// behind CString::LoadString that the test fills (builtIns_).
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void Write(const std::string& relative, const std::string& content) { folder_.Write(relative, content); }
    std::string Read(const std::string& relative) const { return folder_.Read(relative); }

    ProgramFolder folder_;
    px::test::TempTree& tree_ = folder_.Tree();
    const std::filesystem::path& program_ = folder_.Path();
    std::map<UINT, std::wstring> builtIns_;
};

}  // namespace client::test
