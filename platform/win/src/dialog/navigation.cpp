// Moving through a dialog's controls: tab order, groups, the focus as the dialog manager gives
// it, and the default push button's look following the focus.
#include <algorithm>

#include "dialog_internal.h"

namespace px::win::dialog {
namespace {

// Flattens a dialog's window tree into an ordered list of controls, from which it works out where
// Tab goes and which push button looks like the default. Containers with WS_EX_CONTROLPARENT are
// entered but not listed, and NavigationRoot climbs out of them, so nested dialogs are walked as
// one. SetDialogFocus ends in TrackDefaultButton, which restyles buttons only when the focus
// differs from the lastFocus kept in the root's data. Group movement works on the siblings of a
// control instead of the list.
bool IsControlParent(HWND hwnd) { return (GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0; }

void Collect(HWND parent, std::vector<HWND>& out) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (IsControlParent(c))
            Collect(c, out);
        else
            out.push_back(c);
    }
}

// The control of the list that holds `hwnd` (itself, or the control it is part of).
std::vector<HWND>::const_iterator PositionOf(const std::vector<HWND>& list, HWND hwnd) {
    // The focus may be in a part of a control, such as the edit inside a combo box, which the list
    // does not hold; climbing the parents finds the listed control.
    for (HWND h = hwnd; h; h = GetAncestor(h, GA_PARENT)) {
        auto it = std::find(list.begin(), list.end(), h);
        if (it != list.end()) return it;
    }
    return list.end();
}

void SetButtonType(HWND button, DWORD type) {
    const auto style = static_cast<DWORD>(GetWindowLong(button, GWL_STYLE));
    SendMessage(button, BM_SETSTYLE, (style & 0xFFFF & ~BS_TYPEMASK) | type, TRUE);
}

}  // namespace

std::vector<HWND> ControlsInOrder(HWND hDlg) {
    std::vector<HWND> out;
    Collect(hDlg, out);
    return out;
}

bool Usable(HWND hDlg, HWND control) {
    HWND h = control;
    // A hidden or disabled container makes everything inside it unusable. The dialog's own style
    // is not tested, so controls count as usable while the dialog is still hidden.
    for (; h && h != hDlg; h = GetAncestor(h, GA_PARENT)) {
        const auto style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
        if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) return false;
    }
    return h == hDlg && control != hDlg;
}

UINT DlgCode(HWND control, const MSG* msg) {
    return static_cast<UINT>(
        SendMessage(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

bool IsPushButton(HWND control) {
    return (DlgCode(control) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

HWND NavigationRoot(HWND hDlg) {
    HWND root = hDlg;
    while ((GetWindowLong(root, GWL_STYLE) & WS_CHILD) && IsControlParent(root)) {
        HWND parent = GetAncestor(root, GA_PARENT);
        if (!parent) break;
        root = parent;
    }
    return root;
}

void SetDialogFocus(HWND hDlg, HWND control) {
    SetFocus(control);
    if (DlgCode(control) & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, -1);
    TrackDefaultButton(hDlg);
}

void TrackDefaultButton(HWND hDlg) {
    const HWND root = NavigationRoot(hDlg);
    DialogData* data = Data(root);
    const HWND focus = GetFocus();
    // Focus that is nowhere or outside the dialog changes nothing, so the default look stays when
    // the user switches to another window.
    if (!data || focus == data->lastFocus || !focus || !IsChild(root, focus)) return;
    data->lastFocus = focus;
    HWND wanted = 0;
    if (IsPushButton(focus)) {
        wanted = focus;
    } else if (data->defaultId) {
        for (HWND c : ControlsInOrder(root))
            if (GetDlgCtrlID(c) == data->defaultId && IsPushButton(c)) wanted = c;
    }
    // If wanted is still 0, no button is raised and those with the default look lose it.
    for (HWND c : ControlsInOrder(root)) {
        const UINT code = DlgCode(c);
        if ((code & DLGC_DEFPUSHBUTTON) && c != wanted) SetButtonType(c, BS_PUSHBUTTON);
        if ((code & DLGC_UNDEFPUSHBUTTON) && c == wanted) SetButtonType(c, BS_DEFPUSHBUTTON);
    }
}

}  // namespace px::win::dialog

using namespace px::win::dialog;

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    if (!IsWindow(hDlg)) return 0;
    const std::vector<HWND> list = ControlsInOrder(hDlg);
    if (list.empty()) return 0;
    const auto n = static_cast<ptrdiff_t>(list.size());
    auto at = PositionOf(list, hCtl);
    // An unknown start sits just outside the list, so the first step lands on item 0 going forward
    // or on n - 1 going back.
    ptrdiff_t start = at == list.end() ? (bPrevious ? n : -1) : at - list.begin();
    for (ptrdiff_t step = 1; step <= n; ++step) {
        // The remainder of a negative number is negative in C++, hence the added n: from item 0 of
        // 5 going back, -1 becomes 4.
        ptrdiff_t i = ((start + (bPrevious ? -step : step)) % n + n) % n;
        HWND c = list[static_cast<size_t>(i)];
        if ((GetWindowLong(c, GWL_STYLE) & WS_TABSTOP) && Usable(hDlg, c)) return c;
    }
    return at == list.end() ? 0 : *at;
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    if (!IsWindow(hDlg)) return 0;
    if (!hCtl || !IsChild(hDlg, hCtl)) return GetNextDlgTabItem(hDlg, 0, FALSE);
    std::vector<HWND> siblings;
    for (HWND c = GetWindow(GetAncestor(hCtl, GA_PARENT), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        siblings.push_back(c);
    auto isGroupStart = [](HWND c) { return (GetWindowLong(c, GWL_STYLE) & WS_GROUP) != 0; };
    auto at = std::find(siblings.begin(), siblings.end(), hCtl);
    if (at == siblings.end()) return hCtl;
    auto first = at;
    while (first != siblings.begin() && !isGroupStart(*first)) --first;
    // The search starts after first, which usually carries WS_GROUP itself. For siblings A
    // (group), B, C, D (group) and a start at C, the group is A to C, and the next item wraps to
    // A.
    auto last = std::find_if(first + 1, siblings.end(), isGroupStart);
    const ptrdiff_t size = last - first, index = at - first;
    for (ptrdiff_t step = 1; step < size; ++step) {
        ptrdiff_t i = ((index + (bPrevious ? -step : step)) % size + size) % size;
        HWND c = *(first + i);
        if (Usable(hDlg, c)) return c;
    }
    return hCtl;
}
