#include "px_ui_testing/dialog_driver.h"

#include <gtest/gtest.h>

#include "codepage.h"
#include "commctrl.h"
#include "px_ui_seams.h"

namespace px::ui_testing {
namespace {

std::wstring CaptionOf(HWND hwnd) {
    wchar_t text[256] = {};
    GetWindowText(hwnd, text, 256);
    return text;
}

}  // namespace

HWND DialogActions::Item(int id) const {
    HWND item = GetDlgItem(dialog_, id);
    if (!item) ADD_FAILURE() << "dialog " << templateId_ << " has no control " << id;
    return item;
}

std::wstring DialogActions::Text(int id) const {
    HWND item = Item(id);
    int length = item ? GetWindowTextLength(item) : 0;
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(item ? GetWindowText(item, text.data(), length + 1) : 0));
    return text;
}

bool DialogActions::IsChecked(int id) const {
    HWND item = Item(id);
    return item && SendMessage(item, BM_GETCHECK, 0, 0) == 1;
}

bool DialogActions::IsEnabled(int id) const {
    HWND item = Item(id);
    return item && IsWindowEnabled(item);
}

bool DialogActions::IsVisible(int id) const {
    HWND item = Item(id);
    return item && IsWindowVisible(item);
}

void DialogActions::SetText(int id, const std::wstring& text) {
    if (HWND item = Item(id)) {
        SendMessage(dialog_, WM_NEXTDLGCTL, static_cast<WPARAM>(item), TRUE);
        SetWindowText(item, text.c_str());
    }
}

void DialogActions::Click(int id) {
    HWND item = Item(id);
    if (!item) return;
    if (!IsWindowEnabled(item)) {
        ADD_FAILURE() << "dialog " << templateId_ << ": control " << id << " is disabled and takes no click";
        return;
    }
    SendMessage(item, BM_CLICK, 0, 0);
}

void DialogActions::SetCheck(int id, bool checked) {
    if (IsChecked(id) != checked) Click(id);
}

void DialogActions::SelectComboItem(int id, int index) {
    HWND item = Item(id);
    if (!item) return;
    if (SendMessage(item, CB_SETCURSEL, static_cast<WPARAM>(index), 0) != index) {
        ADD_FAILURE() << "combo box " << id << " has no entry " << index;
        return;
    }
    SendMessage(GetAncestor(item, GA_PARENT), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), CBN_SELCHANGE),
                static_cast<LPARAM>(item));
}

void DialogActions::SelectComboItem(int id, const std::wstring& text) {
    HWND item = Item(id);
    if (!item) return;
    LRESULT index = SendMessage(item, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>(text.c_str()));
    if (index < 0) {
        ADD_FAILURE() << "combo box " << id << " has no entry \"" << px::ToUtf8(text) << "\"";
        return;
    }
    SelectComboItem(id, static_cast<int>(index));
}

HWND DialogActions::ListItem(int id, int index) const {
    HWND item = Item(id);
    if (!item) return 0;
    if (index < 0 || index >= SendMessage(item, LVM_GETITEMCOUNT, 0, 0)) {
        ADD_FAILURE() << "list view " << id << " has no item " << index;
        return 0;
    }
    return item;
}

void DialogActions::SelectListItem(int id, int index) {
    HWND list = ListItem(id, index);
    if (!list) return;
    SendMessage(dialog_, WM_NEXTDLGCTL, static_cast<WPARAM>(list), TRUE);
    LVITEMW state;
    state.stateMask = LVIS_SELECTED;
    state.state = 0;
    SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&state));
    SendMessage(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
}

void DialogActions::CheckListItem(int id, int index, bool checked) {
    HWND list = ListItem(id, index);
    if (!list) return;
    LVITEMW state;
    state.stateMask = LVIS_STATEIMAGEMASK;
    state.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&state));
}

void DialogActions::End(INT_PTR result) { EndDialog(dialog_, result); }

DialogDriver::DialogDriver() {
    win::seams::SetModalDialogHook([this](HWND dialog, UINT templateId) { Handle(dialog, templateId); });
}

DialogDriver::~DialogDriver() {
    win::seams::SetModalDialogHook(nullptr);
    for (const Entry& e : entries_)
        if (!e.used) ADD_FAILURE() << "dialog " << e.templateId << " was expected but never shown";
}

DialogDriver& DialogDriver::OnDialogShown(UINT templateId, Action action) {
    entries_.push_back(Entry{templateId, nullptr, std::move(action), false});
    return *this;
}

DialogDriver& DialogDriver::OnDialogShown(std::function<bool(HWND)> match, Action action) {
    entries_.push_back(Entry{0, std::move(match), std::move(action), false});
    return *this;
}

void DialogDriver::Handle(HWND dialog, UINT templateId) {
    shown_.push_back(templateId);
    for (Entry& e : entries_) {
        if (e.used || (e.match ? !e.match(dialog) : e.templateId != templateId)) continue;
        e.used = true;
        DialogActions actions(dialog);
        actions.templateId_ = templateId;
        Action action = e.action;  // entries_ may grow while the action runs
        action(actions);
        return;
    }
    ADD_FAILURE() << "unexpected modal dialog " << templateId << " \"" << px::ToUtf8(CaptionOf(dialog))
                  << "\"";
    EndDialog(dialog, IDCANCEL);
}

}  // namespace px::ui_testing
