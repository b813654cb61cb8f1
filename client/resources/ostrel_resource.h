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

// Remote configuration dialog and its pages (client/config)
#define IDD_REMOTE_CONFIG 291
#define IDC_REMOTE_ADD 1057
#define IDC_REMOTE_DELETE 1058
// Controls the alarm and recording pages share
#define IDC_CONFIG_ENABLE 1347
#define IDC_CONFIG_START_TIME 1355
#define IDC_CONFIG_END_TIME 1356
#define IDC_CONFIG_START_LABEL 1266
#define IDC_CONFIG_END_LABEL 1354
// Wi-Fi page
#define IDD_WIFI_CONFIG 292
#define IDC_WIFI_NETWORKS 1338
#define IDC_WIFI_SSID_LABEL 1339
#define IDC_WIFI_SSID 1340
#define IDC_WIFI_PASSWORD 1310
#define IDC_WIFI_PASSWORD_LABEL 1342
#define IDC_WIFI_ENCRYPTION_LABEL 1344
#define IDC_WIFI_ENCRYPTION 1345
#define IDC_WIFI_STATE 1346
#define IDC_WIFI_STATE_LABEL 1347
// Alarm page
#define IDD_ALARM_CONFIG 293
#define IDC_ALARM_LEVEL_LABEL 1348
#define IDC_ALARM_LEVEL 1349
#define IDC_ALARM_BUZZER 1350
#define IDC_ALARM_RECORD 1351
#define IDC_ALARM_PUSH 1352
#define IDC_ALARM_ACTIONS 1353
#define IDC_ALARM_PERIOD 1357
// Recording page
#define IDD_RECORD_CONFIG 294
// Audio page
#define IDD_AUDIO_CONFIG 295
#define IDC_AUDIO_MICROPHONE 1358
#define IDC_AUDIO_SPEAKER 1359
#define IDC_AUDIO_MAIN_GROUP 1383
#define IDC_AUDIO_SUB_GROUP 1384
#define IDC_AUDIO_MAIN_CODEC_LABEL 1385
#define IDC_AUDIO_SUB_CODEC_LABEL 1386
#define IDC_AUDIO_MAIN_RESOLUTION_LABEL 1387
#define IDC_AUDIO_SUB_RESOLUTION_LABEL 1388
#define IDC_AUDIO_MAIN_CODEC 1389
#define IDC_AUDIO_SUB_CODEC 1390
#define IDC_AUDIO_MAIN_RESOLUTION 1391
#define IDC_AUDIO_SUB_RESOLUTION 1392
// SD-card page
#define IDD_TF_MANAGE 296
#define IDC_TF_STATE_LABEL 1359
#define IDC_TF_CAPACITY_LABEL 1360
#define IDC_TF_FREE_SPACE_LABEL 1361
#define IDC_TF_STATE 1362
#define IDC_TF_CAPACITY 1363
#define IDC_TF_FREE_SPACE 1364
#define IDC_TF_FORMAT 1017
// Time page
#define IDD_TIME_ZONE_CONFIG 297
#define IDC_TIME_ZONE_LABEL 1365
#define IDC_TIME_ZONE_LIST 1366
#define IDC_TIME_ZONE_DEVICE_TIME_LABEL 1367
#define IDC_TIME_ZONE_DEVICE_TIME 1382
// Accounts page
#define IDD_ACCOUNT_CONFIG 298
#define IDC_ACCOUNT_NAME 1087
#define IDC_ACCOUNT_PASSWORD 1089
#define IDC_ACCOUNT_NAME_LABEL 1150
#define IDC_ACCOUNT_PASSWORD_LABEL 1152
#define IDC_ACCOUNT_LIST 1381
// Device status page
#define IDD_DEVICE_STATUS 299
#define IDC_STATUS_IDENTIFIER 1370
#define IDC_STATUS_MODEL 1368
#define IDC_STATUS_FIRMWARE 1369
#define IDC_STATUS_IDENTIFIER_LABEL 1371
#define IDC_STATUS_MODEL_LABEL 1372
#define IDC_STATUS_FIRMWARE_LABEL 1144
#define IDC_STATUS_REBOOT 1373
#define IDC_STATUS_RESET_CLEAR_WIFI 1018
#define IDC_STATUS_RESET_KEEP_WIFI 1020
#define IDC_STATUS_UPLOAD 1019
// Firmware upload dialog
#define IDD_UPLOAD_FIRMWARE 302
#define IDC_UPLOAD_PROGRESS 1379
// Night-vision page
#define IDD_VIDEO_MODE_CONFIG 304
#define IDC_VIDEO_MODE_NORMAL 1392
#define IDC_VIDEO_MODE_FULL_COLOUR 1393
#define IDC_VIDEO_MODE_SMART 1074
// Strings of the remote configuration
#define IDS_FILE_NAME_TOO_LONG 134
#define IDS_COLUMN_NUMBER 140
#define IDS_MODIFY 155
#define IDS_COLUMN_USER 169
#define IDS_SUPER_USER 212
#define IDS_ORDINARY_USER 213
#define IDS_COLUMN_RIGHTS 227
#define IDS_OK 289
#define IDS_WIFI_JOINED 306
#define IDS_UPDATE_FAILED 345
#define IDS_TAB_WIFI 372
#define IDS_COLUMN_SSID 373
#define IDS_COLUMN_ENCRYPTION 374
#define IDS_COLUMN_MODEL 375
#define IDS_COLUMN_SIGNAL 376
#define IDS_COLUMN_STATE 377
#define IDS_NOT_ENCRYPTED 378
#define IDS_LEVEL_LOWEST 379
#define IDS_LEVEL_LOW 380
#define IDS_LEVEL_MIDDLE 381
#define IDS_LEVEL_HIGH 382
#define IDS_LEVEL_HIGHEST 383
#define IDS_TAB_ALARM 384
#define IDS_TAB_RECORD 385
#define IDS_TAB_AUDIO 386
#define IDS_TAB_TF_CARD 387
#define IDS_CARD_NORMAL 388
#define IDS_CARD_FORMATTED 389
#define IDS_CARD_FORMATTING 390
#define IDS_CARD_UNFORMATTED 391
#define IDS_CARD_READ_ONLY 392
#define IDS_CARD_ABSENT 393
#define IDS_FORMAT_ASK 394
#define IDS_TAB_TIME_ZONE 395
#define IDS_TAB_ACCOUNTS 396
#define IDS_TAB_DEVICE_STATUS 397
#define IDS_STOP_ASK 406
#define IDS_WIFI_NOT_JOINED 407
#define IDS_TAB_VIDEO_MODE 409
// Questions and refusals the remote configuration adds
#define IDS_RESET_ASK 30301
#define IDS_PASSWORD_TOO_LONG 30302
#define IDS_SSID_TOO_LONG 30303
#define IDS_EMPTY_PASSWORD_ASK 30304
