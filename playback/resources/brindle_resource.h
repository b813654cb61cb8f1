// Ids of Brindle's resources, grouped by window; the numbers are the program's own.
#pragma once

// Program-wide: the icon and the owner-drawn menu's check mark.
#define IDR_MAINFRAME 128
#define IDI_MENU_CHECK 137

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
