// Ids of Brindle's resources, grouped by window; the numbers are the program's own.
#pragma once

// Program-wide: the icon, menu and accelerators, the owner-drawn menu's check mark, the query
// page's icon and the drag cursor.
#define IDR_MAINFRAME 128
#define IDI_MENU_CHECK 137
#define IDC_DRAG_CURSOR 158
#define IDI_QUERY_PAGE 171

// The frame's commands.
#define ID_SHOW_QUERY_BAR 32772
#define ID_SHOW_QUERY_PAGE 32778
#define ID_TOPMOST 32780
#define ID_FULL_SCREEN 32782
#define ID_CONFIG 32790
#define ID_LANG_ENGLISH 32810
#define ID_LANG_CHINESE 32813
#define ID_LANG_RUSSIAN 32825
#define ID_LANG_SPANISH 32828
#define ID_LANG_PORTUGUESE 32829
#define ID_LANG_FRENCH 32830
#define ID_APP_ABOUT 57664
#define ID_APP_EXIT 57665

// The menu sections of the language files, by language.
#define IDR_MENU_ENGLISH 177
#define IDR_MENU_RUSSIAN 186
#define IDR_MENU_SPANISH 187
#define IDR_MENU_PORTUGUESE 188
#define IDR_MENU_FRENCH 189

// The about box.
#define IDD_ABOUTBOX 100
#define IDC_ABOUT_TEXT 1033

// The query panel.
#define IDD_QUERY_REC_FILE 131
#define IDC_OPEN_FILE 1000
#define IDC_EXPORT 1001
#define IDC_START_PICKER 1003
#define IDC_SEARCH 1005
#define IDC_END_PICKER 1006
#define IDC_REMOTE_QUERY 1031
#define IDC_RESEND 1032
#define IDC_RECORDER_ADDR 1036
#define IDC_RECORDER_ADDR_LABEL 1037
#define IDC_RECORDER_PORT 1038
#define IDC_RECORDER_PORT_LABEL 1039
#define IDC_RECORDER_GROUP 1056
#define IDC_DEVICE_TREE 1075
#define IDC_GET_DEVICE_NAMES 1076
#define IDC_SECOND_TREE 1077

// The settings dialog and its page.
#define IDD_CONFIG_PAGE 184
#define IDD_SYS_CONFIG 188
#define IDC_DOWNLOAD_FOLDER 1048
#define IDC_DOWNLOAD_LABEL 1049
#define IDC_DOWNLOAD_BROWSE 1050
#define IDC_CAPTURE_LABEL 1051
#define IDC_CAPTURE_FOLDER 1052
#define IDC_CAPTURE_BROWSE 1053

// The playback view's form (no controls of its own).
#define IDD_PLAYER_VIEW 101

// The channel picker: 24 channel boxes and its label.
#define IDD_NVR_CHANNEL 195
#define IDC_CHANNEL_1 1057
#define IDC_CHANNEL_24 1080
#define IDC_CHANNEL_LABEL 1086

// The channel time line.
#define IDD_CHANNEL_FORM 196
#define IDC_TIME_SPAN 1081
#define IDC_FILTER_MANUAL 1089
#define IDC_FILTER_AUTO 1090
#define IDC_FILTER_IO_ALARM 1091
#define IDC_FILTER_MOTION 1092
#define IDC_FILTER_SIGNAL_LOSS 1093
#define IDC_FILTER_IPC_ALARM 1094
#define IDC_FILTER_ALL 1095

// The channel playback pane (its video window and tool strip are made at run time).
#define IDD_CHN_VIDEO_FORM 197

// The speed popup.
#define IDD_SPEED_CFG 203

// The set-time dialog.
#define IDD_SET_TIME 211
#define IDC_SET_TIME 1077

// The large playback pane.
#define IDD_POP_VIDEO_PANE 214

// Pictures ("PNG" resources): the panes' icon strips, the check boxes and group signs of the
// tree and the filters, the time line's arrows.
#define IDB_PANE_STRIP 198
#define IDB_PANE_PLAY 200
#define IDB_PANE_STRIP_HOT 202
#define IDB_BOX_UNCHECKED 205
#define IDB_BOX_CHECKED 206
#define IDB_GROUP_EXPANDED 209
#define IDB_GROUP_COLLAPSED 210
#define IDB_PANE_PLAY_HOT 212
#define IDB_ARROW_LEFT 215
#define IDB_ARROW_RIGHT 216

// Strings.
#define IDS_CHOOSE_FOLDER 37
#define IDS_OK 50
#define IDS_CANCEL 51
#define IDS_ABOUT_TEXT 55
#define IDS_CHOOSE_CHANNEL 69
#define IDS_OLE_INIT_FAILED 100
#define IDS_QUERY_BAR 102
#define IDS_QUERY_PAGE 103
#define IDS_STATUS_SIZER 121
#define IDS_STATUS_A 122
#define IDS_STATUS_B 123
#define IDS_STORE_UNREADABLE 150
#define IDS_ASKING_DAYS 151
#define IDS_PLAY 3
#define IDS_PAUSE 4
#define IDS_STOP 5
#define IDS_SLOWER 6
#define IDS_FASTER 7
#define IDS_STEP 8
#define IDS_SOUND 9
#define IDS_SNAPSHOT 10
#define IDS_RECORDER_CONNECT_FAILED 21
#define IDS_NO_FILE_SELECTED 59
#define IDS_NO_RECORDINGS 70
#define IDS_SNAPSHOT_FOLDER_FAILED 111
#define IDS_SNAPSHOT_SAVED 112
#define IDS_FAILURE 113
#define IDS_SUCCESS 114
#define IDS_SNAPSHOT_FAILED 115
#define IDS_HOURS 117
#define IDS_FULL_SCREEN 126
#define IDS_SEARCHING 140
#define IDS_CANNOT_PLAY 141
