/*
 * Helpers without state of their own: they refuse input, sort out clicks and Enter keys, and fill
 * and select combo boxes whose entries carry ids as item data.
 */
#include "dialog_input.h"

#include "common/language.h"
#include "ostrel_resource.h"

void RefuseEdit(CDialog& dialog, LPCWSTR message, int editId) {
    AfxMessageBox(message);
    dialog.GotoDlgCtrl(dialog.GetDlgItem(editId));
    dialog.SendDlgItemMessage(editId, EM_SETSEL, 0, -1);
}

void EnableOneOf(CWnd& dialog, int enabledId, int disabledId) {
    dialog.GetDlgItem(enabledId)->EnableWindow(TRUE);
    dialog.GetDlgItem(disabledId)->EnableWindow(FALSE);
}

// Without a default branch, the compiler can warn when a new problem has no text here.
UINT GuidRefusalText(GuidProblem problem) {
    switch (problem) {
        case GuidProblem::kEmpty: return IDS_GUID_EMPTY;
        case GuidProblem::kTooLong: return IDS_GUID_TOO_LONG;
        case GuidProblem::kInUse: return IDS_GUID_IN_USE;
        case GuidProblem::kNone: break;
    }
    return 0;
}

bool IsClickOf(const CWnd& dialog, int id, WPARAM wParam, LPARAM lParam) {
    const HWND button = ::GetDlgItem(dialog.GetSafeHwnd(), id);
    // BN_CLICKED is 0, as is the high word of a menu command, so the sender's handle is compared
    // too. The null test keeps a missing button from matching a command without a sender.
    return LOWORD(wParam) == id && HIWORD(wParam) == BN_CLICKED && button &&
           static_cast<HWND>(lParam) == button && ::IsWindowEnabled(button);
}

bool IsEnterOutsideButton(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_RETURN) return false;
    // The control that has the key is asked for its kind; a check box does not report itself as a
    // push button, so Enter on it counts as outside.
    const bool pushButton =
        (::SendMessage(msg.hwnd, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
    return !pushButton;
}

void FillScheduleCombo(CComboBox& combo, const CRegistryReferences& references) {
    // The data go to the index AddString returns, so they stay with their text even in a sorted
    // box.
    combo.SetItemData(combo.AddString(LoadLangString(IDS_CHOOSE_SCHEDULE)), 0);
    for (const ScheduleTable& schedule : references.m_schedules)
        combo.SetItemData(combo.AddString(schedule.name), static_cast<DWORD_PTR>(schedule.id));
}

void FillLinkageCombo(CComboBox& combo, const CRegistryReferences& references) {
    combo.SetItemData(combo.AddString(LoadLangString(IDS_CHOOSE_LINKAGE)), 0);
    for (const auto& [id, rule] : references.m_linkageRules)
        combo.SetItemData(combo.AddString(rule->Name), static_cast<DWORD_PTR>(id));
}

void SelectByData(CComboBox& combo, int data) {
    // Cleared first, so a missing id leaves no selection, which LoadShared uses to notice a
    // deleted schedule.
    combo.SetCurSel(-1);
    for (int i = 0; i < combo.GetCount(); ++i)
        if (static_cast<int>(combo.GetItemData(i)) == data) {
            combo.SetCurSel(i);
            return;
        }
}
