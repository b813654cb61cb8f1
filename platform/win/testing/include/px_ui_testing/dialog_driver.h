// Modal dialogs in tests: while a driver is alive, each modal dialog, once up (its
// WM_INITDIALOG done and its queue empty), is handed to the action the test registered for it.
// The action runs inside the dialog's own loop, so what it does is handled as the user's input
// would be, and dialogs it opens are driven in turn. A dialog without an action fails the test
// and is cancelled; an action left unused fails it when the driver ends.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "commctrl.h"
#include "winuser.h"

namespace px::ui_testing {

// A tree item for DialogActions: its handle, or the labels from a root item down to it
// ({L"Area 1", L"Camera 2"}; the first item of each label at its level).
class TreeItemRef {
public:
    // Implicit, so an action takes either where it asks for an item.
    TreeItemRef(HTREEITEM handle) : handle_(handle) {}
    TreeItemRef(std::initializer_list<std::wstring> path) : path_(path) {}
    TreeItemRef(std::vector<std::wstring> path) : path_(std::move(path)) {}

    HTREEITEM Handle() const { return handle_; }
    const std::vector<std::wstring>& Path() const { return path_; }

private:
    HTREEITEM handle_ = nullptr;
    std::vector<std::wstring> path_;
};

// What a user does to a dialog's controls, with the notifications that causes. Made on any
// dialog: a modal one by the driver, a modeless one or a child pane by the test itself. Each
// action fails the test, and does nothing, when the dialog has no such control, when the control
// is of another kind, disabled (or a read-only edit), or has no such item.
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

    // The tree item at `path`, failing the test when there is none.
    HTREEITEM TreeItem(int id, const std::vector<std::wstring>& path) const;
    // Clicks the item's label: the tree takes the focus and selects it (TVN_SELCHANGING and
    // TVN_SELCHANGED with TVC_BYMOUSE, unless the parent refuses), then NM_CLICK on the release.
    // Collapsed ancestors are expanded first and the item scrolled into view, as a user would
    // open them (TVN_ITEMEXPANDING / TVN_ITEMEXPANDED).
    void SelectTreeItem(int id, const TreeItemRef& item);
    // Clicks the item's check box (TVS_CHECKBOXES) when its state differs from `checked`:
    // NM_CLICK, then the box changes (a parent answering NM_CLICK non-zero keeps it); the
    // selection stays.
    void CheckTreeItem(int id, const TreeItemRef& item, bool checked);
    // Expands or collapses an item with children when its state differs: a click on its button
    // (TVS_HASBUTTONS), else a double click on its label (NM_CLICK, NM_DBLCLK; answered non-zero
    // the tree does nothing more). The tree sends TVN_ITEMEXPANDING and TVN_ITEMEXPANDED.
    void ExpandTreeItem(int id, const TreeItemRef& item, bool expanded);
    // Focuses the picker and sets its date and time; when that changed the value, the parent
    // gets DTN_DATETIMECHANGE with it once (typing reports each field; the action reports the
    // finished value). A time the picker refuses fails the test.
    void SetDateTime(int id, const SYSTEMTIME& time);
    // Types an address (the first field in the high byte) into an IP address field: Home, each
    // field's digits with "." after those shorter than three, then the focus moves on to the
    // next control. The control sends EN_CHANGE for each digit that changes the address and
    // IPN_FIELDCHANGED for each field it leaves, the last one included.
    void SetIpAddress(int id, DWORD address);
    // Clicks tab `index`: TCN_SELCHANGING, TCN_SELCHANGE (unless the parent refuses), NM_CLICK.
    void SelectTab(int id, int index);
    // Leaves the thumb at `position` as the end of a drag does: the control sends
    // TB_THUMBPOSITION with the position, then TB_ENDTRACK (WM_HSCROLL, WM_VSCROLL for a
    // vertical one). No TB_THUMBTRACK: the position is set, not dragged through.
    void MoveTrackBar(int id, int position);

    // EndDialog with `result`.
    void End(INT_PTR result);

private:
    // The control `id` as a user finds it: failing the test when it is missing, of another
    // class than `className` (null: any) or disabled.
    HWND Usable(int id, LPCWSTR className = nullptr) const;
    // The list view `id`, failing the test when it has no item `index`.
    HWND ListItem(int id, int index) const;
    // The tree `id` and its item, shown and scrolled into view; nulls after a failure.
    std::pair<HWND, HTREEITEM> ShownTreeItem(int id, const TreeItemRef& item) const;
    // The dialog's name in failure messages.
    std::string Name() const;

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
