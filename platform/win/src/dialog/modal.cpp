// Modal dialogs: the dialog's own nested loop with its owner disabled, and EndDialog.
#include "dialog_internal.h"
#include "px_modal_loop.h"
#include "px_ui_seams.h"

namespace px::win::dialog {

INT_PTR RunModal(HINSTANCE instance, const Template& tpl, HWND parent, DLGPROC proc, LPARAM param,
                 UINT templateId) {
    // Without a given owner the active window of this thread owns the dialog.
    if (!parent) {
        HWND active = GetActiveWindow();
        if (active && GetWindowThreadProcessId(active, nullptr) == GetCurrentThreadId()) parent = active;
    }
    Template popup = tpl;
    popup.style &= ~WS_CHILD;
    HWND hDlg = Create(instance, popup, parent, proc, param, true, templateId);
    if (!hDlg) return -1;
    if (!Data(hDlg)->ended) {
        ShowWindow(hDlg, SW_SHOWNORMAL);
        // The loop disables the owner while it runs and enables it again when EndDialog ends
        // it, before the dialog hides here. A test's dialog driver gets the dialog once its
        // queue has first run empty.
        bool announced = false;
        NestedLoop loop;
        loop.filterCode = MSGF_DIALOGBOX;
        loop.idleWindow = (GetWindowLong(hDlg, GWL_STYLE) & DS_NOIDLEMSG) ? 0 : hDlg;
        loop.owner = GetWindow(hDlg, GW_OWNER);
        loop.preTranslate = [hDlg](MSG& msg) { return IsDialogMessage(hDlg, &msg) != FALSE; };
        loop.done = [&] {
            DialogData* data = Data(hDlg);
            if (!data || data->ended) return true;
            MSG next;
            if (!announced && !PeekMessage(&next, 0, 0, 0, PM_NOREMOVE)) {
                announced = true;
                seams::ModalDialogShown(hDlg, templateId);
                data = Data(hDlg);
            }
            return !data || data->ended;
        };
        if (RunNestedLoop(loop) == LoopEnd::kQuit)
            if (DialogData* data = Data(hDlg); data && !data->ended) EndDialog(hDlg, IDCANCEL);
    }
    DialogData* data = Data(hDlg);
    const INT_PTR result = data ? data->result : IDCANCEL;
    if (IsWindow(hDlg)) {
        ShowWindow(hDlg, SW_HIDE);
        DestroyWindow(hDlg);
    }
    return result;
}

}  // namespace px::win::dialog

using namespace px::win::dialog;

INT_PTR DialogBoxIndirectParam(HINSTANCE hInstance, LPCDLGTEMPLATE hDialogTemplate, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    auto tpl = ReadTemplate(hDialogTemplate);
    if (!tpl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return RunModal(hInstance, *tpl, hWndParent, lpDialogFunc, dwInitParam, TemplateId(hDialogTemplate));
}

INT_PTR DialogBoxParam(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                       LPARAM dwInitParam) {
    LPCDLGTEMPLATE tpl = FindTemplate(hInstance, lpTemplateName);
    return tpl ? DialogBoxIndirectParam(hInstance, tpl, hWndParent, lpDialogFunc, dwInitParam) : -1;
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
    DialogData* data = Data(hDlg);
    if (!data) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    data->ended = true;
    data->result = nResult;
    if (!data->modal) ShowWindow(hDlg, SW_HIDE);  // a modal dialog hides once its loop has ended
    return TRUE;
}
