// Shared parts of the dialog manager: templates as read from their compiled form, the state the
// manager keeps per dialog, creation, focus and navigation.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "winuser.h"

namespace px::win::dialog {

struct Control {
    std::wstring className;
    std::wstring text;
    std::optional<WORD> ordinal;  // a picture id as the control's name (icon and bitmap statics)
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::vector<std::wstring> items;
};

struct Template {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring caption;
    WORD pointSize = 0;  // 0: no template font
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 1;
    std::wstring face;
    std::vector<Control> controls;
};

// Reads a compiled template; nothing when it is malformed. Templates of the program's table
// are bounded by their resource size.
std::optional<Template> ReadTemplate(LPCDLGTEMPLATE tpl);

// The program's template of that name (null when there is none), and the resource id of a
// template (0 for one that is not in the program's table).
LPCDLGTEMPLATE FindTemplate(HINSTANCE instance, LPCWSTR name);
UINT TemplateId(LPCDLGTEMPLATE tpl);

// Base units (pixels per 4 horizontal and 8 vertical dialog units) of a template font.
SIZE BaseUnitsFor(const std::wstring& face, WORD pointSize);

// What the manager keeps per dialog.
struct DialogData {
    SIZE baseUnits{8, 16};
    HFONT font = 0;       // the template font, owned by the dialog
    HFONT fontInUse = 0;  // WM_SETFONT / WM_GETFONT
    bool fromTemplate = false;
    UINT templateId = 0;  // the resource id of its template, when it has one
    int defaultId = 0;    // DM_GETDEFID
    HWND savedFocus = 0;  // focus kept while the dialog is inactive
    HWND lastFocus = 0;   // focus as the default-button look last saw it
    bool ended = false;   // EndDialog was called
    INT_PTR result = 0;
    bool modal = false;
};

// The data of a dialog, or null for other windows. Only the dialog's own thread uses it.
DialogData* Data(HWND hDlg);
DialogData& EnsureData(HWND hDlg);

// Registers "#32770" once.
void EnsureDialogClass();

// At WM_NCCREATE of a window of a dialog class: takes over what the creating call prepared for
// it (dialog procedure, font, base units), so the dialog procedure sees every message.
void AdoptPendingDialog(HWND hDlg);

// Makes a dialog from a template: the window, the font, the controls, WM_INITDIALOG, the first
// focus, and (modeless dialogs) showing it when the template is WS_VISIBLE. Null on failure.
HWND Create(HINSTANCE instance, const Template& tpl, HWND parent, DLGPROC proc, LPARAM param, bool modal,
            UINT templateId);

// Runs a modal dialog of a template: the EndDialog result, -1 when it cannot be created.
INT_PTR RunModal(HINSTANCE instance, const Template& tpl, HWND parent, DLGPROC proc, LPARAM param,
                 UINT templateId);

// The controls of a dialog in tab order, descending into WS_EX_CONTROLPARENT children.
std::vector<HWND> ControlsInOrder(HWND hDlg);
// Visible, and enabled up to the dialog.
bool Usable(HWND hDlg, HWND control);
UINT DlgCode(HWND control, const MSG* msg = nullptr);
bool IsPushButton(HWND control);
// Gives a control the focus as the dialog manager does: its text selected when it is an edit,
// and the default push button's look following the focus.
void SetDialogFocus(HWND hDlg, HWND control);
// Updates the default push button's look when the focus moved (also by mouse).
void TrackDefaultButton(HWND hDlg);
// The dialog whose controls Tab and the arrows move through: the outermost of a chain of
// WS_EX_CONTROLPARENT children.
HWND NavigationRoot(HWND hDlg);

}  // namespace px::win::dialog
