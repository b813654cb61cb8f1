/*
 * Sets up and takes down what the program tests share: the temporary program folder, the language
 * state and the string loader. Paths given to Write and Read are relative to "program/" in the
 * tree.
 */
#include "suite_common_testing/program_folder.h"

#include "language_internal.h"

namespace client::test {

void ResetLanguage() { client::detail::ResetLanguage(); }

// `tree_` is declared before `program_`, so it exists when this initializer uses it.
ProgramFolder::ProgramFolder() : program_(tree_.UseAsProgramFolder()) { ResetLanguage(); }

ProgramFolder::~ProgramFolder() { ResetLanguage(); }

void ProgramFolder::Write(const std::string& relative, const std::string& content) const {
    tree_.Write("program/" + relative, content);
}

std::string ProgramFolder::Read(const std::string& relative) const {
    return tree_.Read("program/" + relative);
}

void ProgramFolderTest::SetUp() {
    px::SetStringLoader([this](UINT id, std::wstring& text) {
        const auto found = builtIns_.find(id);
        if (found == builtIns_.end()) return false;
        text = found->second;
        return true;
    });
}

// The loader captured `this`, so it must go before the fixture does.
void ProgramFolderTest::TearDown() { px::SetStringLoader({}); }

}  // namespace client::test
