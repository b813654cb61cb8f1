// Ids of Ostrel's resources, one header for every area of the program: command ids stand in
// several menus and tool bars, and the build refuses an id used twice for one kind of resource
// across the areas' scripts. Control ids count within their dialog, so one value may carry
// several names. Reached through the target ostrel_resources, which Ostrel's libraries link
// privately: Brindle and Quillet never see it.
#pragma once

// The program: its icon, main menu, tool bar and accelerators.
#define IDR_MAINFRAME 128

// About box
#define IDD_ABOUTBOX 100
#define IDC_ABOUT_VERSION 1144

// LAN search
#define IDD_SEARCH_DEVICE 300
#define IDC_SEARCH_ADD 1057
#define IDC_SEARCH_LIST 1376
#define IDS_SEARCH_COLUMN_ADDRESS 300
#define IDS_HTTP_PORT 362
#define IDS_SEARCH_COLUMN_ID 398
#define IDS_SEARCH_COLUMN_MODEL 399
#define IDS_SEARCH_COLUMN_MAC 400
#define IDS_SEARCH_COLUMN_SERIAL 401
#define IDS_SEARCH_COLUMN_VERSION 402

// Strings of the core's device registry
#define IDS_STORE_OPERATION_FAILED 235
#define IDS_MAX_DEVICES 329

// Add-device dialog
#define IDD_ADD_DEVICE 155
#define IDC_ADD_DOMAIN 1025
#define IDC_ADD_TYPE 1071
#define IDC_ADD_IP 1074
#define IDC_ADD_TRANSPORT 1075
#define IDC_ADD_CHANNELS 1076
#define IDC_ADD_RELAY_IP 1077
#define IDC_ADD_NAME 1078
#define IDC_ADD_USER 1087
#define IDC_ADD_RTSP_PORT 1103
#define IDC_ADD_RELAY_PORT 1104
#define IDC_ADD_PASSWORD 1119
#define IDC_ADD_NAME_LABEL 1147
#define IDC_ADD_TYPE_LABEL 1148
#define IDC_ADD_CHANNELS_LABEL 1149
#define IDC_ADD_USER_LABEL 1150
#define IDC_ADD_PASSWORD_LABEL 1151
#define IDC_ADD_PORT_LABEL 1152
#define IDC_ADD_BY_IP 1153
#define IDC_ADD_BY_DOMAIN 1154
#define IDC_ADD_RELAY 1155
#define IDC_ADD_GUID_LABEL 1156
#define IDC_ADD_RELAY_PORT_LABEL 1157
#define IDC_ADD_RELAY_BY_IP 1158
#define IDC_ADD_RELAY_BY_DOMAIN 1166
#define IDC_ADD_WEB_MODE 1177
#define IDC_ADD_TRANSPORT_LABEL 1218
#define IDC_ADD_RELAY_DOMAIN 1269
#define IDC_ADD_WEB_MODE_LABEL 1328
#define IDC_ADD_GUID 1374

// Texts of the device dialogs
#define IDS_NAME_IN_USE 143
#define IDS_EMPTY_NAME 145
#define IDS_IP_CAMERA 239
#define IDS_ILLEGAL_CHAR 250
#define IDS_RTSP_SERVER 265
#define IDS_ADD_SERVER 321
#define IDS_ADD_NVR 360
#define IDS_NVR 361
#define IDS_GUID_EMPTY 9001
#define IDS_GUID_TOO_LONG 9002
#define IDS_GUID_IN_USE 9003

// Device configuration window
#define IDD_DEVICE_CONFIG 159
#define IDC_CONFIG_DELETE_ALL 1017
#define IDC_CONFIG_BATCH 1018
#define IDC_CONFIG_TREE 1069
#define IDC_CONFIG_DELETE 1070
#define IDC_CONFIG_ADD 1075
#define IDS_NO_MEMORY 280
#define IDS_CONFIRM_DELETE 257
#define IDS_CONFIRM_DELETE_ALL 292
#define IDS_SERVER_CONFIG 322
#define IDS_NVR_CONFIG 359

// Camera page
#define IDD_CAMERA_PAGE 227
#define IDC_CAM_LEAST_DELAY 223
#define IDC_CAM_BEST_FLUENCY 224
#define IDC_CAM_RULER 226
#define IDC_CAM_PRESET_ADD 1017
#define IDC_CAM_PRESET_DELETE 1020
#define IDC_CAM_DOMAIN 1025
#define IDC_CAM_RELAY_DEVICE 1026
#define IDC_CAM_IP 1074
#define IDC_CAM_RELAY_IP 1075
#define IDC_CAM_NAME 1078
#define IDC_CAM_GUID 1079
#define IDC_CAM_USER 1087
#define IDC_CAM_RTSP_PORT 1104
#define IDC_CAM_RELAY_PORT 1105
#define IDC_CAM_MOTION 1113
#define IDC_CAM_SCHEDULE 1114
#define IDC_CAM_INPUT 1115
#define IDC_CAM_TRANSPORT 1118
#define IDC_CAM_PASSWORD 1120
#define IDC_CAM_DESCRIPTION 1124
#define IDC_CAM_BY_IP 1153
#define IDC_CAM_BY_DOMAIN 1154
#define IDC_CAM_RELAY 1155
#define IDC_CAM_RELAY_BY_IP 1158
#define IDC_CAM_PLAY_STREAM 1164
#define IDC_CAM_RECORD_STREAM 1165
#define IDC_CAM_RELAY_BY_DOMAIN 1166
#define IDC_CAM_RELAY_DOMAIN 1269
#define IDC_CAM_DEFAULT_PERFORMANCE 1286
#define IDC_CAM_POLL 1288
#define IDC_CAM_SPEED 1290
#define IDC_CAM_POLL_INTERVAL 1292
#define IDC_CAM_PRESETS 1294
#define IDC_CAM_PRESET_NUMBER 1296
#define IDS_CHOOSE_SCHEDULE 160
#define IDS_CHOOSE_LINKAGE 161
#define IDS_PTZ_PRESET 335
