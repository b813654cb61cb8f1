// The skin images the shell's windows use, by their index in skin\skin.ini.
#pragma once

// Login: the background used when data\login.bmp is missing, the emblems painted beside the
// edits (login; leaving the program), the strip above the check boxes, and the buttons' normal
// and pressed pictures.
constexpr int kSkinLoginBackground = 0;
constexpr int kSkinLoginEmblem = 1;
constexpr int kSkinExitEmblem = 2;
constexpr int kSkinLoginStrip = 3;
constexpr int kSkinLoginButton = 4;
constexpr int kSkinLoginButtonPressed = 5;
constexpr int kSkinCancelButton = 6;
constexpr int kSkinCancelButtonPressed = 7;
constexpr int kSkinExitButton = 8;
constexpr int kSkinExitButtonPressed = 9;
// The users' picture in the user dialog's list.
constexpr int kSkinUserPicture = 54;
// The small icons of the alarm list, the disk list and the log pane.
constexpr int kSkinAlarmListIcon = 57;
constexpr int kSkinDiskIcon = 62;
constexpr int kSkinLogListIcon = 68;
