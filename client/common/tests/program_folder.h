// A temporary program folder (C: of the volume table) with a built-in string table the test
// fills, and the language module back at its start state, for the client's tests.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "cstring.h"
#include "language_internal.h"
#include "px_base_testing/temp_tree.h"

namespace client::test {

class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = tree_.UseAsProgramFolder();
        px::SetStringLoader([this](UINT id, std::wstring& text) {
            const auto found = builtIns_.find(id);
            if (found == builtIns_.end()) return false;
            text = found->second;
            return true;
        });
        client::detail::ResetLanguage();
    }
    void TearDown() override {
        client::detail::ResetLanguage();
        px::SetStringLoader({});
    }

    // A file below the program folder, written as UTF-8.
    void Write(const std::string& relative, const std::string& content) {
        tree_.Write("program/" + relative, content);
    }
    std::string Read(const std::string& relative) const { return tree_.Read("program/" + relative); }

    px::test::TempTree tree_;
    std::filesystem::path program_;
    std::map<UINT, std::wstring> builtIns_;
};

}  // namespace client::test
