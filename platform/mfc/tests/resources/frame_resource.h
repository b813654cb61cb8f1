// Ids of the frame tests' resources.
#pragma once

#define IDR_FRAME 128
#define IDR_NO_MENU 129
#define IDD_FORM 140
#define IDD_FORM_POPUP 141

#define IDC_FORM_NAME 1101
#define IDC_FORM_FORMAT 1102

// The ids from ID_CMD_VIEW to ID_CMD_UNHANDLED run from 0x8101 to 0x8105, so a new one needs
// another value.
#define ID_CMD_VIEW 0x8101
#define ID_CMD_DOCUMENT 0x8102
#define ID_CMD_FRAME 0x8103
#define ID_CMD_APPLICATION 0x8104
#define ID_CMD_UNHANDLED 0x8105
#define ID_VIEW_TOOLBAR_ITEM 0xE800
