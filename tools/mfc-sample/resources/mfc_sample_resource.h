// Ids of the framework sample's resources.
#pragma once

// These numbers tie the dialog's controls, strings and bitmaps to the code that loads them or
// handles their messages. Control ids must differ from each other, because the message map routes
// by them.
#define IDD_SAMPLE 100
#define IDR_MAINFRAME 128

#define IDC_FOLDER 1000
#define IDC_INTERVAL 1001
#define IDC_FORMAT 1002
#define IDC_LOOP 1003
#define IDC_FILES 1004
#define IDC_PROGRESS 1005
#define IDC_SCAN 1006
#define IDC_START 1007
#define IDC_PICTURE 1008
#define IDC_STATUS 1009
#define IDC_ICON 1010

#define IDS_APP_TITLE 57344
#define IDS_FILE_NAME 200
#define IDS_STATUS 201
#define IDS_START 202
#define IDS_STOP 203
#define IDS_WAITING 204

#define IDB_FILES 300
#define IDB_PICTURE_UP 301
#define IDB_PICTURE_DOWN 302
#define IDB_PICTURE_FOCUS 303
#define IDB_PICTURE_DISABLED 304
