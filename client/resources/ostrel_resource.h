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
#define IDS_SEARCH_COLUMN_PORT 362
#define IDS_SEARCH_COLUMN_ID 398
#define IDS_SEARCH_COLUMN_MODEL 399
#define IDS_SEARCH_COLUMN_MAC 400
#define IDS_SEARCH_COLUMN_SERIAL 401
#define IDS_SEARCH_COLUMN_VERSION 402

// Strings of the core's device registry
#define IDS_STORE_OPERATION_FAILED 235
#define IDS_MAX_DEVICES 329
