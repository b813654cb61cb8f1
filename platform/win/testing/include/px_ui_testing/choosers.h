// File and folder choosers in tests: while a script is alive, every GetOpenFileName,
// GetSaveFileName and SHBrowseForFolder is recorded (title, filters, initial folder and name,
// flags, owner) and answered by the script's next entry, in order, instead of being shown. The
// answer reaches the program in the chooser's own result format. A chooser without an entry,
// or of another kind than its entry, fails the test and is cancelled; an entry left unused
// fails it when the script ends.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "winuser.h"

namespace px::ui_testing {

enum class ChooserKind { kOpen, kSave, kFolder };

struct ChooserRecord {
    ChooserKind kind = ChooserKind::kOpen;
    HWND owner = 0;
    std::wstring title;
    std::vector<std::pair<std::wstring, std::wstring>> filters;  // description, patterns
    int filterIndex = 0;
    std::wstring initialFolder;  // the caller's
    std::wstring fileName;
    std::wstring defaultExtension;
    DWORD flags = 0;
    std::wstring startFolder;          // where the chooser opens (see ForgetChooserPicks)
    std::vector<std::wstring> answer;  // empty: cancelled
};

class ChooserScript {
public:
    ChooserScript();
    ~ChooserScript();
    ChooserScript(const ChooserScript&) = delete;
    ChooserScript& operator=(const ChooserScript&) = delete;

    // The next open chooser chooses these Windows paths (several only in one folder, for a
    // multi-select chooser), with the file type `filterIndex` (0: the one the program gave).
    ChooserScript& Open(std::vector<std::wstring> paths, int filterIndex = 0);
    // The next save chooser chooses `path`.
    ChooserScript& Save(std::wstring path, int filterIndex = 0);
    // The next folder chooser chooses `path`.
    ChooserScript& Folder(std::wstring path);
    // The next chooser, of any kind, is cancelled.
    ChooserScript& Cancel();

    // Every chooser so far, in order.
    const std::vector<ChooserRecord>& Calls() const { return calls_; }

private:
    struct Entry {
        bool anyKind = false;
        ChooserKind kind = ChooserKind::kOpen;
        std::vector<std::wstring> paths;
        int filterIndex = 0;
    };
    bool Handle(ChooserRecord& record, int& filterIndex);

    std::vector<Entry> entries_;
    size_t next_ = 0;
    std::vector<ChooserRecord> calls_;
};

// The choosers open where the program's last pick was (the documents folder before any): this
// forgets the picks of earlier tests in the same process.
void ForgetChooserPicks();

}  // namespace px::ui_testing
