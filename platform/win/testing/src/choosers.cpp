/*
 * Answers file and folder choosers from a queue of scripted entries. The constructor installs a
 * hook that copies each chooser call into a record, lets Handle take the next entry and returns
 * the record's answer; the destructor removes the hook and reports what is left over. Entries are
 * matched by position alone: next_ marks the first unused one and only moves forward. The record
 * kept in calls_ holds the same paths that went back to the program, so a test can compare request
 * and answer in one place.
 */
#include "px_ui_testing/choosers.h"

#include <gtest/gtest.h>

#include "codepage.h"
#include "commdlg.h"
#include "px_ui_seams.h"

namespace px::ui_testing {
namespace {

const char* KindName(ChooserKind kind) {
    return kind == ChooserKind::kOpen ? "open" : kind == ChooserKind::kSave ? "save" : "folder";
}

// The text before the last backslash, without it: C:\a\b.txt gives C:\a. A bare file name gives an
// empty folder, so two bare names count as being in the same one.
std::wstring FolderOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? L"" : path.substr(0, slash);
}

}  // namespace

ChooserScript::ChooserScript() {
    using Call = win::seams::ChooserCall;
    win::seams::SetChooserHook([this](const Call& call) -> std::optional<win::seams::ChooserAnswer> {
        ChooserRecord record;
        record.kind = call.kind == Call::Kind::kOpen   ? ChooserKind::kOpen
                      : call.kind == Call::Kind::kSave ? ChooserKind::kSave
                                                       : ChooserKind::kFolder;
        record.owner = call.owner;
        record.title = call.title;
        record.filters = call.filters;
        record.filterIndex = call.filterIndex;
        record.initialFolder = call.initialFolder;
        record.fileName = call.fileName;
        record.defaultExtension = call.defaultExtension;
        record.flags = call.flags;
        record.startFolder = call.startFolder;
        win::seams::ChooserAnswer answer;
        // A refused call goes back with no paths, which means cancelled, and is still recorded
        // below.
        if (!Handle(record, answer.filterIndex)) record.answer.clear();
        answer.paths = record.answer;
        calls_.push_back(record);
        return answer;
    });
}

ChooserScript::~ChooserScript() {
    win::seams::SetChooserHook(nullptr);
    // Everything from next_ on was never asked for. Entries are numbered from 1 in the message.
    for (size_t i = next_; i < entries_.size(); ++i)
        ADD_FAILURE() << "no " << (entries_[i].anyKind ? "" : KindName(entries_[i].kind))
                      << " chooser appeared for script entry " << i + 1;
}

ChooserScript& ChooserScript::Open(std::vector<std::wstring> paths, int filterIndex) {
    entries_.push_back(Entry{false, ChooserKind::kOpen, std::move(paths), filterIndex});
    return *this;
}

ChooserScript& ChooserScript::Save(std::wstring path, int filterIndex) {
    entries_.push_back(Entry{false, ChooserKind::kSave, {std::move(path)}, filterIndex});
    return *this;
}

ChooserScript& ChooserScript::Folder(std::wstring path) {
    entries_.push_back(Entry{false, ChooserKind::kFolder, {std::move(path)}, 0});
    return *this;
}

ChooserScript& ChooserScript::Cancel() {
    // No paths is what cancels. The kind is only a filler here, since anyKind makes Handle skip
    // the comparison.
    entries_.push_back(Entry{true, ChooserKind::kOpen, {}, 0});
    return *this;
}

bool ChooserScript::Handle(ChooserRecord& record, int& filterIndex) {
    if (next_ >= entries_.size()) {
        ADD_FAILURE() << "unexpected " << KindName(record.kind) << " chooser \"" << px::ToUtf8(record.title)
                      << "\"";
        return false;
    }
    // The entry is used up before its kind is checked, so a chooser of the wrong kind costs one
    // entry and later choosers still meet the entries written for them.
    const Entry& entry = entries_[next_++];
    if (!entry.anyKind && entry.kind != record.kind) {
        ADD_FAILURE() << "a " << KindName(record.kind) << " chooser appeared where the script has a "
                      << KindName(entry.kind) << " chooser";
        return false;
    }
    if (entry.paths.size() > 1) {
        const bool multi = record.kind == ChooserKind::kOpen && (record.flags & OFN_ALLOWMULTISELECT);
        bool oneFolder = true;
        for (const std::wstring& path : entry.paths)
            oneFolder = oneFolder && FolderOf(path) == FolderOf(entry.paths[0]);
        if (!multi || !oneFolder) {
            ADD_FAILURE() << "several paths answer only a multi-select open chooser, all in one folder";
            return false;
        }
    }
    record.answer = entry.paths;
    filterIndex = entry.filterIndex;
    return true;
}

void ForgetChooserPicks() { win::seams::ForgetChooserPicks(); }

}  // namespace px::ui_testing
