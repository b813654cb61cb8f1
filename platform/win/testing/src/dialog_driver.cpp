/*
 * Plays the user on dialog controls by sending them mouse, keyboard and control messages, and
 * hands each modal dialog to the action registered for it. An action first finds its control
 * through Usable or a helper built on it, brings the target into view where that matters, and then
 * clicks or types so that the control notifies its parent itself. Where a control stays silent
 * about a change made by message, as combo boxes and date pickers do, the notification is sent
 * here. Everything goes through SendMessage, so the handlers have run by the time an action
 * returns. DialogDriver gets the dialogs from a hook that lives as long as the driver.
 */
#include "px_ui_testing/dialog_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "codepage.h"
#include "commctrl.h"
#include "cstring.h"
#include "px_ui_seams.h"

namespace px::ui_testing {
namespace {

// Captions longer than 255 characters are cut; the text is used in failure messages only.
std::wstring CaptionOf(HWND hwnd) {
    wchar_t text[256] = {};
    GetWindowText(hwnd, text, 256);
    return text;
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassName(hwnd, name, 64);
    return name;
}

// Window class names compare without case.
int CompareText(const std::wstring& a, const std::wstring& b) {
    // Zero means equal, so callers compare the result with 0.
    return CString(a.c_str()).CompareNoCase(b.c_str());
}

// A left click at a client point of the control, as the mouse gives it (a double click: press,
// release, the double-click press, release).
void ClickAt(HWND control, POINT at, bool twice = false) {
    // Mouse messages carry x in the low word and y in the high word: the point (10, 20) becomes
    // 0x0014000A.
    const LPARAM where = MAKELPARAM(at.x, at.y);
    SendMessage(control, WM_LBUTTONDOWN, MK_LBUTTON, where);
    SendMessage(control, WM_LBUTTONUP, 0, where);
    if (!twice) return;
    SendMessage(control, WM_LBUTTONDBLCLK, MK_LBUTTON, where);
    SendMessage(control, WM_LBUTTONUP, 0, where);
}

HTREEITEM TreeChild(HWND tree, HTREEITEM parent) {
    // A null parent asks for the first root item, which lets a walk down the tree start from null
    // with the same call it uses for deeper levels.
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, parent ? TVGN_CHILD : TVGN_ROOT,
                                                   reinterpret_cast<LPARAM>(parent)));
}

HTREEITEM TreeNext(HWND tree, HTREEITEM item) {
    return reinterpret_cast<HTREEITEM>(
        SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
}

std::wstring TreeLabel(HWND tree, HTREEITEM item) {
    // The buffer holds 259 characters and the terminator; a longer label comes back cut.
    wchar_t text[260] = {};
    TVITEMW info;
    info.mask = TVIF_TEXT;
    info.hItem = item;
    info.pszText = text;
    info.cchTextMax = 260;
    SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&info));
    return text;
}

// The item's row (or only its label), in the tree's client coordinates; empty when not shown.
RECT TreeItemRect(HWND tree, HTREEITEM item, bool label) {
    // TVM_GETITEMRECT reads the item handle from the start of the same RECT it then fills. After a
    // failed call those bytes are still the handle, so an empty rectangle is returned instead.
    RECT r{};
    *reinterpret_cast<HTREEITEM*>(&r) = item;
    if (!SendMessage(tree, TVM_GETITEMRECT, label, reinterpret_cast<LPARAM>(&r))) return RECT{};
    return r;
}

// The middle of the part of the item's row that the tree's hit test calls `part` (its button,
// its check box), found by asking the tree along the row; none, failing the test, without one.
std::optional<POINT> TreePartPoint(HWND tree, HTREEITEM item, UINT part) {
    const RECT row = TreeItemRect(tree, item, false);
    const int y = (row.top + row.bottom) / 2;
    int first = -1, last = -1;
    // Runs until the first unbroken stretch of hits has ended, so a later stretch in the row
    // cannot widen it. With hits at x 19 to 27, x 28 misses, the loop stops at 29 because last is
    // still 27, and the point returned is at x 23.
    for (int x = row.left; x < row.right && (first < 0 || last == x - 1); ++x) {
        TVHITTESTINFO hit;
        hit.pt = POINT{x, y};
        SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        // The item is compared as well as the part, so a hit on another item never counts.
        if (hit.hItem != item || !(hit.flags & part)) continue;
        if (first < 0) first = x;
        last = x;
    }
    if (first < 0) {
        ADD_FAILURE() << "the tree shows no such part (hit code " << part << ") of item \""
                      << px::ToUtf8(TreeLabel(tree, item)) << "\"";
        return std::nullopt;
    }
    return POINT{(first + last) / 2, y};
}

POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

}  // namespace

// The template id names the dialog when there is one; with id 0 the caption has to do.
std::string DialogActions::Name() const {
    if (templateId_) return "dialog " + std::to_string(templateId_);
    return "dialog \"" + px::ToUtf8(CaptionOf(dialog_)) + "\"";
}

HWND DialogActions::Item(int id) const {
    HWND item = GetDlgItem(dialog_, id);
    if (!item) ADD_FAILURE() << Name() << " has no control " << id;
    return item;
}

// The checks run from missing to wrong class to disabled, and the first that fails is the one
// reported. Callers only have to return on null, as the test has failed by then.
HWND DialogActions::Usable(int id, LPCWSTR className) const {
    HWND item = Item(id);
    if (!item) return 0;
    const std::wstring actual = ClassOf(item);
    if (className && CompareText(actual, className) != 0) {
        ADD_FAILURE() << Name() << ": control " << id << " is a " << px::ToUtf8(actual) << ", not a "
                      << px::ToUtf8(className);
        return 0;
    }
    if (!IsWindowEnabled(item)) {
        ADD_FAILURE() << Name() << ": control " << id << " is disabled";
        return 0;
    }
    return item;
}

std::wstring DialogActions::Text(int id) const {
    HWND item = Item(id);
    int length = item ? GetWindowTextLength(item) : 0;
    // GetWindowText also writes a terminator, hence the extra character; the resize then cuts the
    // text to the count really copied. A missing control gives an empty string.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(item ? GetWindowText(item, text.data(), length + 1) : 0));
    return text;
}

bool DialogActions::IsChecked(int id) const {
    HWND item = Item(id);
    // Only the checked state counts: a three-state box that is indeterminate answers 2 and reads
    // as not checked.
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
    HWND item = Usable(id);
    if (!item) return;
    // SetWindowText would change a read-only edit all the same, so the style has to be tested
    // here.
    if (CompareText(ClassOf(item), L"Edit") == 0 && (GetWindowLong(item, GWL_STYLE) & ES_READONLY)) {
        ADD_FAILURE() << Name() << ": edit " << id << " is read-only";
        return;
    }
    // With TRUE the message takes a window handle, and the dialog moves the focus itself, which
    // keeps its default button in step; a bare SetFocus would not.
    SendMessage(dialog_, WM_NEXTDLGCTL, static_cast<WPARAM>(item), TRUE);
    SetWindowText(item, text.c_str());
}

void DialogActions::Click(int id) {
    if (HWND item = Usable(id)) SendMessage(item, BM_CLICK, 0, 0);
}

void DialogActions::SetCheck(int id, bool checked) {
    // At most one click is sent and the state is not read back, so a button that is not automatic
    // changes only if its owner changes it.
    if (IsChecked(id) != checked) Click(id);
}

void DialogActions::SelectComboItem(int id, int index) {
    HWND item = Usable(id, L"ComboBox");
    if (!item) return;
    // The answer is the index now selected. Asking for entry 5 of a box with three gives CB_ERR,
    // which differs from 5.
    if (SendMessage(item, CB_SETCURSEL, static_cast<WPARAM>(index), 0) != index) {
        ADD_FAILURE() << "combo box " << id << " has no entry " << index;
        return;
    }
    // CB_SETCURSEL sends the parent nothing, so a handler for the selection would not run without
    // this message.
    SendMessage(GetAncestor(item, GA_PARENT), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), CBN_SELCHANGE),
                static_cast<LPARAM>(item));
}

void DialogActions::SelectComboItem(int id, const std::wstring& text) {
    HWND item = Usable(id, L"ComboBox");
    if (!item) return;
    // Starting after -1 searches from the first entry. The whole text must match, though case is
    // ignored; of equal entries the first is taken.
    LRESULT index = SendMessage(item, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>(text.c_str()));
    if (index < 0) {
        ADD_FAILURE() << "combo box " << id << " has no entry \"" << px::ToUtf8(text) << "\"";
        return;
    }
    SelectComboItem(id, static_cast<int>(index));
}

HWND DialogActions::ListItem(int id, int index) const {
    HWND item = Usable(id, WC_LISTVIEW);
    if (!item) return 0;
    // A negative index must be stopped here, because LVM_SETITEMSTATE takes -1 as every item.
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
    // The selection is first cleared on all items (index -1), since in a multi-select list the old
    // items would otherwise stay selected beside the new one. Focus needs no clearing: only one
    // item can have it.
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
    // The mask limits the change to the state image, so selection and focus stay. Image 1 is the
    // empty box and 2 the ticked one, stored from bit 12 up: 0x1000 and 0x2000.
    state.stateMask = LVIS_STATEIMAGEMASK;
    state.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&state));
}

// ---- trees ----------------------------------------------------------------------------------

HTREEITEM DialogActions::TreeItem(int id, const std::vector<std::wstring>& path) const {
    // Item is used rather than Usable, so an item can be looked up in a disabled tree too.
    HWND tree = Item(id);
    if (!tree) return nullptr;
    // Holds the parent for the next level; null stands for the root. For {L"Area 1", L"Camera 2"}
    // the first round searches the root items, the second the children of "Area 1".
    HTREEITEM found = nullptr;
    for (size_t depth = 0; depth < path.size(); ++depth) {
        HTREEITEM item = TreeChild(tree, found);
        while (item && TreeLabel(tree, item) != path[depth]) item = TreeNext(tree, item);
        if (!item) {
            std::string where;
            // Names the path down to the label that failed, so the message shows at which level
            // the search stopped.
            for (size_t i = 0; i <= depth; ++i) where += (i ? " / " : "") + px::ToUtf8(path[i]);
            ADD_FAILURE() << Name() << ": tree " << id << " has no item " << where;
            return nullptr;
        }
        found = item;
    }
    return found;
}

std::pair<HWND, HTREEITEM> DialogActions::ShownTreeItem(int id, const TreeItemRef& ref) const {
    HWND tree = Usable(id, WC_TREEVIEW);
    if (!tree) return {};
    // A handle wins over a path. It is used as given, and the tree's answer to the next message
    // decides whether it is accepted.
    HTREEITEM item = ref.Handle() ? ref.Handle() : TreeItem(id, ref.Path());
    if (!item) return {};
    // This must come before any rectangle is read: expanding and scrolling move the rows, and a
    // point taken earlier could hit another item.
    if (!SendMessage(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item))) {
        ADD_FAILURE() << Name() << ": tree " << id << " has no such item";
        return {};
    }
    RECT row = TreeItemRect(tree, item, false);
    // The parent can refuse an expansion in TVN_ITEMEXPANDING. The item then has no row to click,
    // and its empty rectangle would send the click to the tree's corner.
    if (IsRectEmpty(&row)) {
        ADD_FAILURE() << Name() << ": tree " << id << " does not show item \""
                      << px::ToUtf8(TreeLabel(tree, item)) << "\" (an ancestor stayed collapsed)";
        return {};
    }
    return {tree, item};
}

void DialogActions::SelectTreeItem(int id, const TreeItemRef& ref) {
    const auto [tree, item] = ShownTreeItem(id, ref);
    if (!tree) return;
    // The label is aimed at, not the row, whose middle may lie beside a short label or on another
    // part of the item.
    const RECT label = TreeItemRect(tree, item, true);
    ClickAt(tree, Middle(label));
}

void DialogActions::CheckTreeItem(int id, const TreeItemRef& ref, bool checked) {
    const auto [tree, item] = ShownTreeItem(id, ref);
    if (!tree) return;
    if (!(GetWindowLong(tree, GWL_STYLE) & TVS_CHECKBOXES)) {
        ADD_FAILURE() << Name() << ": tree " << id << " has no check boxes";
        return;
    }
    const UINT state = static_cast<UINT>(
        SendMessage(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_STATEIMAGEMASK));
    // A click toggles the box, so it may be sent only when the state differs. Any image other than
    // 2 counts as not checked.
    if ((state == INDEXTOSTATEIMAGEMASK(2)) == checked) return;
    if (const auto box = TreePartPoint(tree, item, TVHT_ONITEMSTATEICON)) ClickAt(tree, *box);
}

void DialogActions::ExpandTreeItem(int id, const TreeItemRef& ref, bool expanded) {
    const auto [tree, item] = ShownTreeItem(id, ref);
    if (!tree) return;
    TVITEMW info;
    info.mask = TVIF_CHILDREN | TVIF_STATE;
    info.hItem = item;
    info.stateMask = TVIS_EXPANDED;
    SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&info));
    // Both are asked because a tree may announce children through cChildren and get them only
    // while it expands. The test comes before the state comparison, so a leaf fails even when it
    // is to be collapsed.
    if (!TreeChild(tree, item) && info.cChildren <= 0) {
        ADD_FAILURE() << "tree item \"" << px::ToUtf8(TreeLabel(tree, item)) << "\" has nothing to expand";
        return;
    }
    // Clicking the button toggles, so an item already in the wanted state must be left alone.
    if (((info.state & TVIS_EXPANDED) != 0) == expanded) return;
    if (GetWindowLong(tree, GWL_STYLE) & TVS_HASBUTTONS) {
        if (const auto button = TreePartPoint(tree, item, TVHT_ONITEMBUTTON)) ClickAt(tree, *button);
    } else {
        const RECT label = TreeItemRect(tree, item, true);
        ClickAt(tree, Middle(label), true);
    }
}

// ---- pickers, fields, tabs, track bars ------------------------------------------------------

void DialogActions::SetDateTime(int id, const SYSTEMTIME& time) {
    HWND picker = Usable(id, DATETIMEPICK_CLASS);
    if (!picker) return;
    SYSTEMTIME before{};
    // The old value has to be read before the new one is set, or there is nothing to tell a real
    // change by.
    SendMessage(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&before));
    SendMessage(dialog_, WM_NEXTDLGCTL, static_cast<WPARAM>(picker), TRUE);
    if (!SendMessage(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time))) {
        ADD_FAILURE() << Name() << ": date-time picker " << id << " refuses " << time.wYear << "-"
                      << time.wMonth << "-" << time.wDay << " " << time.wHour << ":" << time.wMinute << ":"
                      << time.wSecond;
        return;
    }
    NMDATETIMECHANGE change;
    change.dwFlags = GDT_VALID;
    // The value is read back from the picker, so the parent is told what the control now holds and
    // not merely what was asked for.
    SendMessage(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&change.st));
    // SYSTEMTIME is eight WORDs without padding, so comparing bytes compares each field,
    // milliseconds and day of the week included.
    if (std::memcmp(&change.st, &before, sizeof before) == 0) return;
    change.nmhdr.hwndFrom = picker;
    change.nmhdr.idFrom = static_cast<UINT_PTR>(id);
    change.nmhdr.code = DTN_DATETIMECHANGE;
    SendMessage(GetAncestor(picker, GA_PARENT), WM_NOTIFY, static_cast<WPARAM>(id),
                reinterpret_cast<LPARAM>(&change));
}

void DialogActions::SetIpAddress(int id, DWORD address) {
    HWND field = Usable(id, WC_IPADDRESS);
    if (!field) return;
    SendMessage(dialog_, WM_NEXTDLGCTL, static_cast<WPARAM>(field), TRUE);
    // Typing has to begin in the first field, whichever one the focus landed in.
    SendMessage(field, WM_KEYDOWN, VK_HOME, 0);
    for (int i = 0; i < 4; ++i) {
        // Takes the bytes from the highest down, with shifts of 24, 16, 8 and 0. 0xC0A80105 is
        // typed as "192", "168", "1." and "5".
        std::wstring digits = std::to_wstring((address >> (24 - 8 * i)) & 0xFF);
        // A field with three digits moves on by itself, and after the fourth there is no field to
        // move to, so neither gets a dot.
        if (digits.size() < 3 && i < 3) digits += L'.';
        for (wchar_t ch : digits) SendMessage(field, WM_CHAR, ch, 0);
    }
    SendMessage(dialog_, WM_NEXTDLGCTL, 0, FALSE);  // Tab: the last field is left too
}

void DialogActions::SelectTab(int id, int index) {
    HWND tabs = Usable(id, WC_TABCONTROL);
    if (!tabs) return;
    RECT tab{};
    if (!SendMessage(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&tab))) {
        ADD_FAILURE() << Name() << ": tab control " << id << " has no tab " << index;
        return;
    }
    RECT client, shown;
    GetClientRect(tabs, &client);
    // Only the visible part of a tab can be clicked. A tab from x 80 to 140 in a control 100 wide
    // is clicked at x 90, the middle of 80 to 100; one wholly outside fails.
    if (!IntersectRect(&shown, &tab, &client)) {
        ADD_FAILURE() << "tab " << index << " of tab control " << id << " is cut off";
        return;
    }
    ClickAt(tabs, Middle(shown));
}

void DialogActions::MoveTrackBar(int id, int position) {
    HWND bar = Usable(id, TRACKBAR_CLASS);
    if (!bar) return;
    const auto low = static_cast<int>(SendMessage(bar, TBM_GETRANGEMIN, 0, 0));
    const auto high = static_cast<int>(SendMessage(bar, TBM_GETRANGEMAX, 0, 0));
    // TBM_SETPOS would quietly move a position outside the range to its nearest end, so the range
    // is checked first.
    if (position < low || position > high) {
        ADD_FAILURE() << Name() << ": track bar " << id << " has no position " << position << " (" << low
                      << " to " << high << ")";
        return;
    }
    // The thumb set where the drag ends, then pressed and let go there: the control itself tells
    // its parent, with its own message and codes.
    SendMessage(bar, TBM_SETPOS, TRUE, position);
    // Read after the position is set, so that the click lands on the thumb at its new place and
    // not on the channel, where it would page.
    RECT thumb{};
    SendMessage(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    ClickAt(bar, Middle(thumb));
}

void DialogActions::End(INT_PTR result) { EndDialog(dialog_, result); }

DialogDriver::DialogDriver() {
    // The hook keeps a pointer to this driver, so the driver must outlive every dialog it may be
    // called for.
    win::seams::SetModalDialogHook([this](HWND dialog, UINT templateId) { Handle(dialog, templateId); });
}

DialogDriver::~DialogDriver() {
    win::seams::SetModalDialogHook(nullptr);
    // Entries with a match function have no template id and are reported as dialog 0.
    for (const Entry& e : entries_)
        if (!e.used) ADD_FAILURE() << "dialog " << e.templateId << " was expected but never shown";
}

DialogDriver& DialogDriver::OnDialogShown(UINT templateId, Action action) {
    // The null match function is what makes Handle compare template ids for this entry.
    entries_.push_back(Entry{templateId, nullptr, std::move(action), false});
    return *this;
}

DialogDriver& DialogDriver::OnDialogShown(std::function<bool(HWND)> match, Action action) {
    entries_.push_back(Entry{0, std::move(match), std::move(action), false});
    return *this;
}

void DialogDriver::Handle(HWND dialog, UINT templateId) {
    // Recorded before an entry is looked for, so Shown lists unexpected dialogs too.
    shown_.push_back(templateId);
    for (Entry& e : entries_) {
        // The first unused entry that fits is taken, in the order of registration. Two entries for
        // template 102 serve its first and second showing, while dialogs of other templates may
        // come in between.
        if (e.used || (e.match ? !e.match(dialog) : e.templateId != templateId)) continue;
        // Marked before the action runs: a dialog of the same template opened by the action must
        // get the next entry, and e may no longer be valid once the action has added entries.
        e.used = true;
        DialogActions actions(dialog, templateId);
        Action action = e.action;  // entries_ may grow while the action runs
        action(actions);
        return;
    }
    ADD_FAILURE() << "unexpected modal dialog " << templateId << " \"" << px::ToUtf8(CaptionOf(dialog))
                  << "\"";
    // Without this the dialog's modal loop would go on waiting for input that no one gives.
    EndDialog(dialog, IDCANCEL);
}

}  // namespace px::ui_testing
