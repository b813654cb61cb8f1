/*
 * Answers message boxes from scripted entries, through a hook held from construction to
 * destruction. Handle gives each box the first unused entry that matches it and records the box
 * with its answer. Boxes without a match and entries never used both become test failures.
 */
#include "px_ui_testing/message_boxes.h"

#include <gtest/gtest.h>

#include "codepage.h"
#include "px_ui_seams.h"

namespace px::ui_testing {

MessageBoxScript::MessageBoxScript() {
    win::seams::SetMessageBoxHook([this](const win::seams::MessageBoxCall& call) -> std::optional<int> {
        return Handle(call.owner, call.text, call.caption, call.type);
    });
}

MessageBoxScript::~MessageBoxScript() {
    win::seams::SetMessageBoxHook(nullptr);
    for (const Entry& e : entries_)
        if (!e.used)
            ADD_FAILURE() << "no message box "
                          << (e.any ? std::string("at all") : "with \"" + px::ToUtf8(e.text) + "\"")
                          << " appeared";
}

MessageBoxScript& MessageBoxScript::Answer(const std::wstring& text, int answer) {
    entries_.push_back(Entry{text, false, false, answer, false});
    return *this;
}

MessageBoxScript& MessageBoxScript::AnswerString(UINT stringId, int answer) {
    wchar_t buffer[4096];
    if (LoadString(0, stringId, buffer, 4096) == 0)
        ADD_FAILURE() << "the program has no string " << stringId << " to expect in a message box";
    // Unlike text given to Answer, which may be any part of the message, a string resource has to
    // equal the whole message.
    entries_.push_back(Entry{buffer, true, false, answer, false});
    return *this;
}

MessageBoxScript& MessageBoxScript::AnswerAny(int answer) {
    entries_.push_back(Entry{L"", false, true, answer, false});
    return *this;
}

int MessageBoxScript::Handle(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
    MessageBoxRecord record{owner, text, caption, type, 0};
    // Entries that don't match are passed over but stay unused, so boxes may come in another order
    // than scripted. Where two entries match, the earlier one is spent.
    for (Entry& e : entries_) {
        if (e.used) continue;
        bool match = e.any || (e.exact ? text == e.text : text.find(e.text) != std::wstring::npos);
        if (!match) continue;
        e.used = true;
        record.answer = e.answer;
        boxes_.push_back(record);
        return e.answer;
    }
    ADD_FAILURE() << "unexpected message box \"" << px::ToUtf8(text) << "\" (caption \""
                  << px::ToUtf8(caption) << "\")";
    // The caller still needs an answer after the failure is reported: MB_OKCANCEL with
    // MB_DEFBUTTON2 gives IDCANCEL, other types give IDOK.
    const bool secondIsDefault = (type & MB_TYPEMASK) == MB_OKCANCEL && (type & MB_DEFMASK) == MB_DEFBUTTON2;
    record.answer = secondIsDefault ? IDCANCEL : IDOK;
    boxes_.push_back(record);
    return record.answer;
}

}  // namespace px::ui_testing
