// Ids of the window layer's test resources, shared by test.pxrc and the tests.
#pragma once

#define IDD_KEYS 100
#define IDD_PAGE 101
#define IDD_FORMAT 102
#define IDD_OUTER 110
#define IDD_INNER 111
#define IDD_NO_OK 120
#define IDD_SAVE_DISABLED 121
#define IDD_PICTURES 122
#define IDD_SAMPLE 130
#define IDD_SCROLLING 131
#define IDD_CONTROLS 132
#define IDD_REMOTE_HOST 291

#define IDC_NAME 1001
#define IDC_RED 1010
#define IDC_GREEN 1011
#define IDC_BLUE 1012
#define IDC_CYAN 1013
#define IDC_LOOP 1020
#define IDC_APPLY 1030
#define IDC_PAGE_EDIT 2001
#define IDC_PAGE_BOX 2002
#define IDC_PAGE_BUTTON 2003
// The combo box of dialog IDD_FORMAT. The resource check's test spells this number out in its
// expected message, so changing it here means changing it there.
#define IDC_FORMAT 1005
#define IDC_OUTPUT 1003
#define IDC_OPEN_INNER 1101
#define IDC_WARN 1102
#define IDC_APP_ICON 1201
#define IDC_LAYER_BITMAP 1202
#define IDC_LAST_ROW 1301
#define IDC_PASSWORD 1401
#define IDC_CHANNELS 1402
#define IDC_PROGRESS 1403
#define IDC_TREE 1501
#define IDC_WHEN 1502
#define IDC_HOST 1503
#define IDC_SPEED 1504
#define IDC_TABS 1505

// One number may serve several resource types, because a lookup names the type as well: 128 is a
// menu and an accelerator table here, and an icon as IDI_APP.
#define IDR_MAIN 128
#define IDR_EMPTY 129
#define IDR_TOOLS 130
#define IDI_APP 128
// A cursor resource, although it shares its prefix with the control ids above.
#define IDC_HAND_CURSOR 158
#define IDB_DRAW_LAYER 434
#define IDP_STRIP 198
#define IDP_BADGE 200

#define ID_FILE_OPEN 32771
#define ID_FILE_SAVE 32772
#define ID_VIEW_GRID 32780
#define ID_VIEW_ZOOM_IN 32781
#define ID_VIEW_ZOOM_OUT 32782
#define ID_HELP_ABOUT 57664
