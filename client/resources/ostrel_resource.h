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
