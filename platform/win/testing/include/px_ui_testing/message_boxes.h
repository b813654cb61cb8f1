// Message boxes in tests: while a script is alive, every MessageBox (framework prompts
// included) is recorded and answered from the script instead of being shown. A box that no
// entry matches fails the test and answers its default button; an entry left unused fails it
// when the script ends.
#pragma once

#include <string>
#include <vector>

#include "winuser.h"

namespace px::ui_testing {

struct MessageBoxRecord {
    HWND owner = 0;
    std::wstring text;
    std::wstring caption;
    UINT type = 0;
    int answer = 0;
};

class MessageBoxScript {
public:
    MessageBoxScript();
    ~MessageBoxScript();
    MessageBoxScript(const MessageBoxScript&) = delete;
    MessageBoxScript& operator=(const MessageBoxScript&) = delete;

    // The next box whose text contains `text` answers `answer` (IDOK, IDCANCEL).
    MessageBoxScript& Answer(const std::wstring& text, int answer);
    // The next box whose text is the program's string resource `stringId`.
    MessageBoxScript& AnswerString(UINT stringId, int answer);
    // The next box, whatever its text.
    MessageBoxScript& AnswerAny(int answer);

    // Every box so far, in order.
    const std::vector<MessageBoxRecord>& Boxes() const { return boxes_; }

private:
    struct Entry {
        std::wstring text;
        bool exact = false;
        bool any = false;
        int answer = 0;
        bool used = false;
    };
    int Handle(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);

    std::vector<Entry> entries_;
    std::vector<MessageBoxRecord> boxes_;
};

}  // namespace px::ui_testing
