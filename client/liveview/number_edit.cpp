/*
 * Exchanges numbers with dialog edits as plain text, so unfinished input reaches the caller as an
 * empty result.
 */
#include "number_edit.h"

#include "ptz_command.h"

namespace liveview {

std::optional<long long> ReadEditNumber(const CWnd& dialog, int id) {
    CString text;
    dialog.GetDlgItemText(id, text);
    return ParseDecimalText(text);
}

bool EditIsBeingTyped(const CWnd& dialog, int id) {
    CString text;
    dialog.GetDlgItemText(id, text);
    return text.IsEmpty() || text == L"-";
}

void ShowEditNumber(CWnd& dialog, int id, long long number) {
    CString text;
    text.Format(L"%lld", number);
    CString shown;
    dialog.GetDlgItemText(id, shown);
    // Texts are compared, not values: an edit holding "007" is rewritten for 7.
    if (shown != text) dialog.SetDlgItemText(id, text);
}

}  // namespace liveview
