// The dialog manager: dialogs made from DIALOG templates (modeless, modal, and child dialogs
// used as panes), the keyboard rules of dialogs, the helpers on dialog items, and message boxes.
//
// Decisions (docs/architecture.md, "platform/win: resources, menus and the dialog manager"):
// - Dialog units use a fixed table of base units per template font, not the substitute font's
//   measured size: "MS Shell Dlg" 8 pt is 6 x 13 pixels per 4 x 8 units, so every machine lays
//   a dialog out alike. Templates without a font use the system font's 8 x 16.
// - The dialog procedure is in place from WM_NCCREATE on, so it sees every message of its dialog.
// - A template's initial combo-box strings (ITEMS) are added by AddDialogItems, which the
//   framework's dialog class calls before its own initialisation; plain dialogs do not get them.
// - Enter: the focused push button, else the default push button when it is enabled and
//   visible, else IDOK only when an enabled control IDOK exists; otherwise nothing. Esc:
//   WM_COMMAND IDCANCEL, also without a Cancel button. On a WS_CHILD dialog Enter and Esc act for
//   the nearest top-level dialog (made from a template); under a frame IsDialogMessage leaves
//   them alone (FALSE), so the frame sees them.
// - Tab and the arrows move through the controls of the outermost WS_EX_CONTROLPARENT chain, into
//   child dialogs with that style (DS_CONTROL gives it).
// - Modal dialogs and message boxes without an owner take the thread's active window as owner.
//   The owner is disabled while the loop runs and enabled again before the dialog hides.
//   WM_QUIT ends the loop (result IDCANCEL) and is posted again.
// - The layer never sends DM_SETDEFID itself (WM_USER + 1 is a program message elsewhere).
#pragma once

#include <cstddef>

#include "winuser.h"

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCLOSE = 8;
constexpr int IDHELP = 9;

constexpr DWORD DS_ABSALIGN = 0x01;  // template style of dialogs
constexpr DWORD DS_SYSMODAL = 0x02;
constexpr DWORD DS_3DLOOK = 0x04;
constexpr DWORD DS_FIXEDSYS = 0x08;
constexpr DWORD DS_NOFAILCREATE = 0x10;  // template style of dialogs
constexpr DWORD DS_LOCALEDIT = 0x20;
constexpr DWORD DS_SETFONT = 0x40;     // template style of dialogs
constexpr DWORD DS_MODALFRAME = 0x80;  // template style of dialogs
constexpr DWORD DS_NOIDLEMSG = 0x100;  // template style of dialogs
constexpr DWORD DS_SETFOREGROUND = 0x200;
constexpr DWORD DS_CONTROL = 0x400;  // template style of dialogs
constexpr DWORD DS_CENTER = 0x800;   // template style of dialogs
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;
constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

// Dialog window longs (GetWindowLongPtr on a dialog) and the class's extra bytes.
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = DWLP_MSGRESULT + static_cast<int>(sizeof(LRESULT));
constexpr int DWLP_USER = DWLP_DLGPROC + static_cast<int>(sizeof(void*));
constexpr int DLGWINDOWEXTRA = 30;

// Answers to WM_GETDLGCODE.
constexpr UINT DLGC_WANTARROWS = 0x0001;
constexpr UINT DLGC_WANTTAB = 0x0002;
constexpr UINT DLGC_WANTALLKEYS = 0x0004;
constexpr UINT DLGC_WANTMESSAGE = 0x0004;
constexpr UINT DLGC_HASSETSEL = 0x0008;
constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr UINT DLGC_RADIOBUTTON = 0x0040;
constexpr UINT DLGC_WANTCHARS = 0x0080;
constexpr UINT DLGC_STATIC = 0x0100;
constexpr UINT DLGC_BUTTON = 0x2000;

constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr UINT DM_REPOSITION = WM_USER + 2;
constexpr WORD DC_HASDEFID = 0x534B;

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// A compiled DIALOG template (its layout is the layer's own, resource_layout.h): what
// LockResource gives for RT_DIALOG. Templates are read, never built, by programs.
struct DLGTEMPLATE;
using LPCDLGTEMPLATE = const DLGTEMPLATE*;

// Modeless (and child) dialogs. NULL when the template is unreadable, a control cannot be
// created, or the dialog destroyed itself in WM_INITDIALOG.
HWND CreateDialogIndirectParam(HINSTANCE hInstance, LPCDLGTEMPLATE lpTemplate, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam);
HWND CreateDialogParam(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                       LPARAM dwInitParam);
inline HWND CreateDialog(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc) {
    return CreateDialogParam(instance, name, parent, proc, 0);
}
inline HWND CreateDialogIndirect(HINSTANCE instance, LPCDLGTEMPLATE tpl, HWND parent, DLGPROC proc) {
    return CreateDialogIndirectParam(instance, tpl, parent, proc, 0);
}
// Modal dialogs: the EndDialog result, or -1 when the dialog cannot be created.
INT_PTR DialogBoxIndirectParam(HINSTANCE hInstance, LPCDLGTEMPLATE hDialogTemplate, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam);
INT_PTR DialogBoxParam(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                       LPARAM dwInitParam);
inline INT_PTR DialogBox(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc) {
    return DialogBoxParam(instance, name, parent, proc, 0);
}
inline INT_PTR DialogBoxIndirect(HINSTANCE instance, LPCDLGTEMPLATE tpl, HWND parent, DLGPROC proc) {
    return DialogBoxIndirectParam(instance, tpl, parent, proc, 0);
}
// Ends a modal dialog's loop with nResult (also from WM_INITDIALOG: it is then never shown);
// hides a modeless one.
BOOL EndDialog(HWND hDlg, INT_PTR nResult);

// The window procedure of the dialog class "#32770" (and of classes derived from it).
LRESULT DefDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
// Applies the dialog keyboard rules to a message of the dialog or its controls, translating
// and dispatching it; FALSE when the message is not the dialog's.
BOOL IsDialogMessage(HWND hDlg, LPMSG lpMsg);

// The system font's base units (8 x 16): LOWORD horizontal, HIWORD vertical.
LONG GetDialogBaseUnits();
// Dialog units to pixels with the dialog's own base units; FALSE for a window that is not a dialog.
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);

// Checks nIDCheckButton and unchecks every other child whose id lies in the range.
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
// BM_GETCHECK / BM_SETCHECK by control id; 0 / FALSE when no child has that id.
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
BOOL SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
UINT GetDlgItemText(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);
// Decimal text with blanks around it (and a '-' when bSigned); anything else, or a number out
// of range, gives 0 and *lpTranslated FALSE.
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT msg, WPARAM wParam, LPARAM lParam);

// What a registered class was registered with (its own names pointing into the registry).
BOOL GetClassInfo(HINSTANCE hInstance, LPCWSTR lpClassName, WNDCLASS* lpWndClass);
BOOL GetClassInfoEx(HINSTANCE hInstance, LPCWSTR lpszClass, WNDCLASSEX* lpwcx);

// ---- message boxes ------------------------------------------------------------------------------
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

// A modal dialog of the layer with its icon, the wrapped text and the OK (and Cancel) buttons,
// centred on its owner (hWnd's top-level window, else the active window). Esc and the close box
// answer IDCANCEL, or IDOK for a box with only OK. Button sets other than MB_OK and MB_OKCANCEL
// are refused: 0 with ERROR_NOT_SUPPORTED. A NULL caption reads "Error".
int MessageBox(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);

using LANGID = WORD;

namespace px::win {

// Adds each combo box's initial strings of the template (CB_ADDSTRING to the control of that id).
// The framework's dialog class calls it before its own initialisation.
void AddDialogItems(HWND hDlg, LPCDLGTEMPLATE lpTemplate);

// The language of the layer's own texts (message-box buttons and default caption, framework
// prompts): 2052 gives Chinese, anything else English. The programs' language module sets it
// when it selects a language; it starts at 0 (English).
void SetPromptLanguage(LANGID language);
LANGID PromptLanguage();

}  // namespace px::win
