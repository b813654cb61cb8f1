// Modal dialogs in tests: while a driver is alive, each modal dialog, once up (its
// WM_INITDIALOG done and its queue empty), is handed to the action the test registered for it.
// The action runs inside the dialog's own loop, so what it does is handled as the user's input
// would be, and dialogs it opens are driven in turn. A dialog without an action fails the test
// and is cancelled; an action left unused fails it when the driver ends.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "winuser.h"

namespace px::ui_testing {

// What a user does to a dialog's controls, with the notifications that causes.
class DialogActions {
public:
    explicit DialogActions(HWND dialog, UINT templateId = 0) : dialog_(dialog), templateId_(templateId) {}

    HWND Dialog() const { return dialog_; }
    UINT TemplateId() const { return templateId_; }
    // The control, failing the test when the dialog has none with that id.
    HWND Item(int id) const;
    std::wstring Text(int id) const;
    bool IsChecked(int id) const;
    bool IsEnabled(int id) const;
    bool IsVisible(int id) const;

    // Focuses the control and gives it the text (an edit reports EN_CHANGE itself).
    void SetText(int id, const std::wstring& text);
    // A click: BM_CLICK, after which the button sends BN_CLICKED (and checks itself if automatic).
    // A disabled button fails the test, as a missing one does: no user could click it.
    void Click(int id);
    // Clicks a check box or radio button when its state differs from `checked`.
    void SetCheck(int id, bool checked);
    // Picks a combo-box entry as the user would: the selection, then CBN_SELCHANGE to the dialog.
    void SelectComboItem(int id, int index);
    void SelectComboItem(int id, const std::wstring& text);
    // Picks a list-view item as a click on it would: the list gets the focus, the item alone is
    // selected and focused and scrolled into view; the list view reports LVN_ITEMCHANGING and
    // LVN_ITEMCHANGED itself.
    void SelectListItem(int id, int index);
    // Ticks or clears an item's check box (LVS_EX_CHECKBOXES), with the same notifications.
    void CheckListItem(int id, int index, bool checked);
    // EndDialog with `result`.
    void End(INT_PTR result);

private:
    friend class DialogDriver;
    // The list view `id`, failing the test when it has no item `index`.
    HWND ListItem(int id, int index) const;
    HWND dialog_;
    UINT templateId_ = 0;
};

class DialogDriver {
public:
    using Action = std::function<void(DialogActions&)>;

    DialogDriver();
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    // The next dialog made from template `templateId` gets `action`.
    DialogDriver& OnDialogShown(UINT templateId, Action action);
    // The next dialog that `match` accepts (the caption, a class...) gets `action`.
    DialogDriver& OnDialogShown(std::function<bool(HWND)> match, Action action);

    // The template ids of the dialogs shown so far, in order.
    const std::vector<UINT>& Shown() const { return shown_; }

private:
    struct Entry {
        UINT templateId = 0;
        std::function<bool(HWND)> match;
        Action action;
        bool used = false;
    };
    void Handle(HWND dialog, UINT templateId);

    std::vector<Entry> entries_;
    std::vector<UINT> shown_;
};

}  // namespace px::ui_testing
