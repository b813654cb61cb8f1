/*
 * Shared reactions of the dialogs to input: refusing an edit, switching a pair of controls and
 * choosing the text for a refused GUID.
 */
#include "edit_checks.h"

#include "ostrel_resource.h"

void RefuseEdit(CDialog& dialog, LPCWSTR message, int editId) {
    AfxMessageBox(message);
    dialog.GotoDlgCtrl(dialog.GetDlgItem(editId));
    // The range 0 to -1 selects everything, so typing replaces the refused text.
    dialog.SendDlgItemMessage(editId, EM_SETSEL, 0, -1);
}

void EnableOneOf(CWnd& dialog, int enabledId, int disabledId) {
    dialog.GetDlgItem(enabledId)->EnableWindow(TRUE);
    dialog.GetDlgItem(disabledId)->EnableWindow(FALSE);
}

UINT GuidRefusalText(GuidProblem problem) {
    switch (problem) {
        case GuidProblem::kEmpty: return IDS_GUID_EMPTY;
        case GuidProblem::kTooLong: return IDS_GUID_TOO_LONG;
        case GuidProblem::kInUse: return IDS_GUID_IN_USE;
        case GuidProblem::kNone: break;
    }
    return 0;
}
