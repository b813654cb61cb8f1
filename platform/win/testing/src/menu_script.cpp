/*
 * Answers pop-up menus from picks queued in advance, so no user is needed. While a script lives,
 * its hook passes each tracked menu to Handle, which records the menu and spends the first unused
 * entry. Picks therefore apply in the order queued, and must be queued before the menu opens. The
 * destructor removes the hook and reports unspent entries as test failures.
 */
#include "px_ui_testing/menu_script.h"

#include <gtest/gtest.h>

#include "codepage.h"

namespace px::ui_testing {
namespace {

UINT FindByText(const std::vector<TrackedMenuItem>& items, const std::wstring& text) {
    for (const TrackedMenuItem& item : items) {
        if (item.flags & MF_POPUP) {
            if (UINT id = FindByText(item.items, text)) return id;
        } else if (!(item.flags & MF_SEPARATOR) && PlainMenuText(item.text) == text) {
            return item.id;
        }
    }
    return 0;
}

}  // namespace

// Cuts the text at the tab and drops one & of each pair: "&Save\tCtrl+S" gives "Save", "A && B"
// gives "A & B".
std::wstring PlainMenuText(const std::wstring& text) {
    std::wstring plain;
    for (size_t i = 0; i < text.size() && text[i] != L'\t'; ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        plain += text[i];
    }
    return plain;
}

MenuScript::MenuScript() {
    win::seams::SetMenuHook([this](const TrackedMenu& menu) { return Handle(menu); });
}

MenuScript::~MenuScript() {
    win::seams::SetMenuHook(nullptr);
    for (const Entry& e : entries_)
        if (!e.used) ADD_FAILURE() << "no pop-up menu was tracked for the scripted pick " << e.id;
}

MenuScript& MenuScript::Pick(UINT id) {
    entries_.push_back(Entry{id, {}, false});
    return *this;
}

MenuScript& MenuScript::PickText(const std::wstring& text) {
    entries_.push_back(Entry{0, text, false});
    return *this;
}

MenuScript& MenuScript::Cancel() { return Pick(0); }

UINT MenuScript::Handle(const TrackedMenu& menu) {
    menus_.push_back(menu);
    for (Entry& e : entries_) {
        if (e.used) continue;
        e.used = true;
        // Empty text marks an entry queued by id; Cancel's 0 leaves here too.
        if (e.text.empty()) return e.id;
        const UINT id = FindByText(menu.items, e.text);
        if (!id) ADD_FAILURE() << "the tracked menu has no item \"" << px::ToUtf8(e.text) << "\"";
        return id;
    }
    ADD_FAILURE() << "a pop-up menu was tracked with no pick left in the script";
    return 0;
}

}  // namespace px::ui_testing
