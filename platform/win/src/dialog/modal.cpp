// Modal dialogs: the owner disabled while the dialog's own message loop runs, EndDialog, and
// the idle messages of that loop.
#include <utility>

#include "dialog_internal.h"
#include "seams/ui_seams.h"

namespace px::win::dialog {
namespace {

// The owner is enabled again (and activated) before the dialog hides, so activation returns to
// it rather than to some other window.
void releaseOwner(HWND hDlg, DialogData& data) {
    HWND owner = std::exchange(data.disabledOwner, 0);
    if (owner && IsWindow(owner)) EnableWindow(owner, TRUE);
    const bool wasActive = GetActiveWindow() == hDlg;
    ShowWindow(hDlg, SW_HIDE);
    HWND next = GetWindow(hDlg, GW_OWNER);
    if (wasActive && next && IsWindow(next)) SetActiveWindow(next);
}

// Runs the dialog's loop until EndDialog; messages go through the message filter hook
// (MSGF_DIALOGBOX) and IsDialogMessage. When the queue is empty the dialog hears WM_KICKIDLE
// until it answers 0, again after each message that is not a paint or a timer. WM_QUIT ends
// the loop (answer IDCANCEL) and is posted again for the loop below.
INT_PTR runLoop(HWND hDlg, UINT templateId) {
    bool idle = true;
    bool announced = false;
    LPARAM idleCount = 0;
    MSG msg;
    for (;;) {
        DialogData* data = Data(hDlg);
        if (!data || data->ended) break;
        if (!PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) {
            if (!announced) {
                announced = true;
                seams::ModalDialogShown(hDlg, templateId);
                continue;
            }
            if (idle && !(GetWindowLong(hDlg, GWL_STYLE) & DS_NOIDLEMSG)) {
                if (!SendMessage(hDlg, kWmKickIdle, MSGF_DIALOGBOX, idleCount++)) idle = false;
                continue;
            }
        }
        if (GetMessage(&msg, 0, 0, 0) <= 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            if (DialogData* d = Data(hDlg); d && !d->ended) EndDialog(hDlg, IDCANCEL);
            break;
        }
        if (!CallMsgFilter(&msg, MSGF_DIALOGBOX) && !IsDialogMessage(hDlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (msg.message != WM_PAINT && msg.message != WM_TIMER) {
            idle = true;
            idleCount = 0;
        }
    }
    DialogData* data = Data(hDlg);
    return data ? data->result : IDCANCEL;
}

}  // namespace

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
    DialogData* data = Data(hDlg);
    if (!data->ended) {
        HWND owner = GetWindow(hDlg, GW_OWNER);
        if (owner && IsWindowEnabled(owner)) {
            data->disabledOwner = owner;
            EnableWindow(owner, FALSE);
        }
        ShowWindow(hDlg, SW_SHOWNORMAL);
    }
    INT_PTR result = runLoop(hDlg, templateId);
    if (IsWindow(hDlg)) DestroyWindow(hDlg);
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
    if (data->modal)
        releaseOwner(hDlg, *data);
    else
        ShowWindow(hDlg, SW_HIDE);
    return TRUE;
}
