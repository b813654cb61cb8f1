// The standard controls of the window layer (window classes "Button", "Static", "Edit",
// "ComboBox" and its drop-down "ComboLBox"): their styles, messages, notifications, owner
// draw and the colour messages they send their parent. Included by winuser.h.
//
// The controls are registered when the window layer starts; they draw with GDI only, in the
// classic look taken from the system colours, with fixed metrics (docs/architecture.md).
// Notifications go to the parent: WM_COMMAND (LOWORD id, HIWORD code, lParam the control) or
// WM_NOTIFY (NMHDR with a pointer-sized idFrom). Item indexes out of range are refused and
// change nothing.
#pragma once

#include "wingdi.h"
#include "winmsg.h"
#include "wintypes.h"

// ---- messages shared by the controls (WM_DRAWITEM and WM_CTLCOLOR* are in winuser.h) ---------
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;

// The header of every WM_NOTIFY.
struct NMHDR {
    HWND hwndFrom = 0;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};
using LPNMHDR = NMHDR*;

// ---- owner draw -----------------------------------------------------------------------------
constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_STATIC = 5;
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;
constexpr UINT ODS_DEFAULT = 0x0020;
constexpr UINT ODS_HOTLIGHT = 0x0040;
constexpr UINT ODS_INACTIVE = 0x0080;
constexpr UINT ODS_NOACCEL = 0x0100;
constexpr UINT ODS_NOFOCUSRECT = 0x0200;
constexpr UINT ODS_COMBOBOXEDIT = 0x1000;

// hwndItem is the control (a menu handle for ODT_MENU); itemData is pointer-sized.
struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = 0;
    HDC hDC = 0;
    RECT rcItem;
    ULONG_PTR itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

// WM_MEASUREITEM: the owner fills in itemWidth and itemHeight.
struct MEASUREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    ULONG_PTR itemData = 0;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

// ---- Button ---------------------------------------------------------------------------------
constexpr DWORD BS_PUSHBUTTON = 0x00000000;       // template style of Button
constexpr DWORD BS_DEFPUSHBUTTON = 0x00000001;    // template style of Button
constexpr DWORD BS_CHECKBOX = 0x00000002;         // template style of Button
constexpr DWORD BS_AUTOCHECKBOX = 0x00000003;     // template style of Button
constexpr DWORD BS_RADIOBUTTON = 0x00000004;      // template style of Button
constexpr DWORD BS_GROUPBOX = 0x00000007;         // template style of Button
constexpr DWORD BS_AUTORADIOBUTTON = 0x00000009;  // template style of Button
constexpr DWORD BS_OWNERDRAW = 0x0000000B;        // template style of Button
constexpr DWORD BS_TYPEMASK = 0x0000000F;         // template style field of Button
constexpr DWORD BS_LEFTTEXT = 0x00000020;         // template style of Button
constexpr DWORD BS_TEXT = 0x00000000;             // template style of Button
constexpr DWORD BS_LEFT = 0x00000100;             // template style of Button
constexpr DWORD BS_RIGHT = 0x00000200;            // template style of Button
constexpr DWORD BS_CENTER = 0x00000300;           // template style of Button
constexpr DWORD BS_TOP = 0x00000400;              // template style of Button
constexpr DWORD BS_BOTTOM = 0x00000800;           // template style of Button
constexpr DWORD BS_VCENTER = 0x00000C00;          // template style of Button
constexpr DWORD BS_MULTILINE = 0x00002000;        // template style of Button
constexpr DWORD BS_NOTIFY = 0x00004000;           // template style of Button

constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;

constexpr UINT BST_UNCHECKED = 0x0000;
constexpr UINT BST_CHECKED = 0x0001;
constexpr UINT BST_INDETERMINATE = 0x0002;
constexpr UINT BST_PUSHED = 0x0004;
constexpr UINT BST_FOCUS = 0x0008;

constexpr WORD BN_CLICKED = 0;
constexpr WORD BN_DOUBLECLICKED = 5;
constexpr WORD BN_DBLCLK = BN_DOUBLECLICKED;

// CheckDlgButton, IsDlgButtonChecked and CheckRadioButton are with the dialog helpers
// (winuser_dialogs.h), as are the WM_GETDLGCODE answers (DLGC_*).

// ---- Static ---------------------------------------------------------------------------------
constexpr DWORD SS_LEFT = 0x00000000;            // template style of Static
constexpr DWORD SS_CENTER = 0x00000001;          // template style of Static
constexpr DWORD SS_RIGHT = 0x00000002;           // template style of Static
constexpr DWORD SS_ICON = 0x00000003;            // template style of Static
constexpr DWORD SS_BLACKRECT = 0x00000004;       // template style of Static
constexpr DWORD SS_GRAYRECT = 0x00000005;        // template style of Static
constexpr DWORD SS_WHITERECT = 0x00000006;       // template style of Static
constexpr DWORD SS_BLACKFRAME = 0x00000007;      // template style of Static
constexpr DWORD SS_GRAYFRAME = 0x00000008;       // template style of Static
constexpr DWORD SS_WHITEFRAME = 0x00000009;      // template style of Static
constexpr DWORD SS_SIMPLE = 0x0000000B;          // template style of Static
constexpr DWORD SS_LEFTNOWORDWRAP = 0x0000000C;  // template style of Static
constexpr DWORD SS_OWNERDRAW = 0x0000000D;       // template style of Static
constexpr DWORD SS_BITMAP = 0x0000000E;          // template style of Static
constexpr DWORD SS_ETCHEDHORZ = 0x00000010;      // template style of Static
constexpr DWORD SS_ETCHEDVERT = 0x00000011;      // template style of Static
constexpr DWORD SS_ETCHEDFRAME = 0x00000012;     // template style of Static
constexpr DWORD SS_TYPEMASK = 0x0000001F;        // template style field of Static
constexpr DWORD SS_NOPREFIX = 0x00000080;        // template style of Static
constexpr DWORD SS_NOTIFY = 0x00000100;          // template style of Static
constexpr DWORD SS_CENTERIMAGE = 0x00000200;     // template style of Static
constexpr DWORD SS_SUNKEN = 0x00001000;          // template style of Static
constexpr DWORD SS_ENDELLIPSIS = 0x00004000;     // template style of Static

constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;

constexpr WORD STN_CLICKED = 0;
constexpr WORD STN_DBLCLK = 1;

// ---- Edit -----------------------------------------------------------------------------------
constexpr DWORD ES_LEFT = 0x0000;         // template style of Edit
constexpr DWORD ES_CENTER = 0x0001;       // template style of Edit
constexpr DWORD ES_RIGHT = 0x0002;        // template style of Edit
constexpr DWORD ES_MULTILINE = 0x0004;    // template style of Edit
constexpr DWORD ES_PASSWORD = 0x0020;     // template style of Edit
constexpr DWORD ES_AUTOVSCROLL = 0x0040;  // template style of Edit
constexpr DWORD ES_AUTOHSCROLL = 0x0080;  // template style of Edit
constexpr DWORD ES_NOHIDESEL = 0x0100;    // template style of Edit
constexpr DWORD ES_READONLY = 0x0800;     // template style of Edit
constexpr DWORD ES_WANTRETURN = 0x1000;   // template style of Edit
constexpr DWORD ES_NUMBER = 0x2000;       // template style of Edit

constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;

constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_MAXTEXT = 0x0501;

// ---- ComboBox -------------------------------------------------------------------------------
// The kinds share the low two bits; only the drop-down list is built (CBS_SIMPLE, the resource
// language's default, and CBS_DROPDOWN are refused in templates).
namespace px::win {
constexpr DWORD kComboBoxKinds = 0x0003;  // template style field of ComboBox
}  // namespace px::win
constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;  // template style of ComboBox
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_SORT = 0x0100;  // template style of ComboBox
constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;

constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETITEMHEIGHT = 0x0154;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;

constexpr LRESULT CB_OKAY = 0;
constexpr LRESULT CB_ERR = -1;
constexpr LRESULT CB_ERRSPACE = -2;

constexpr WORD CBN_SELCHANGE = 1;
