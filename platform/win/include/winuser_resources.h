// Pictures and accelerator tables from the program's resources (resources.h holds the table
// and FindResource/LoadString).
//
// Pictures: LoadBitmap, LoadImage without LR_LOADFROMFILE, and LoadIcon/LoadCursor with a
// non-zero instance read the program's BITMAP, ICON and CURSOR resources (whole .bmp, .ico and
// .cur files drawn at build time). An instance of 0 keeps the stock icons and cursors. Icons
// and cursors from LoadIcon, LoadCursor and LoadImage(LR_SHARED) are shared: the same handle
// for the same resource and size, nothing to destroy.
#pragma once

#include "resources.h"
#include "winuser.h"

// A new bitmap of the resource (the caller deletes it); 0 for an instance of 0 or a missing
// or undecodable resource.
HBITMAP LoadBitmap(HINSTANCE hInstance, LPCWSTR lpBitmapName);

// ---- accelerator tables -----------------------------------------------------------------------
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;
struct ACCEL {
    BYTE fVirt = 0;
    WORD key = 0;
    WORD cmd = 0;
};
using LPACCEL = ACCEL*;

// The table of an ACCELERATORS resource. An empty table is a valid table of no entries.
HACCEL LoadAccelerators(HINSTANCE hInstance, LPCWSTR lpTableName);
BOOL DestroyAcceleratorTable(HACCEL hAccel);
// Copies up to cAccelEntries entries; with lpAccelDst NULL returns the number of entries.
int CopyAcceleratorTable(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries);
HACCEL CreateAcceleratorTable(LPACCEL paccel, int cAccel);
// A key message (WM_KEYDOWN, WM_SYSKEYDOWN, WM_CHAR, WM_SYSCHAR) matching an entry of the table
// sends WM_COMMAND (HIWORD 1) to hWnd, or WM_SYSCOMMAND for ids from 0xF000; TRUE when it did.
// Virtual-key entries match the modifiers exactly; character entries match the character.
int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);
