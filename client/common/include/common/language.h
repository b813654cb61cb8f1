// Language strings and translation, shared by the three programs.
//
// The built-in user-interface texts (the program's string table, dialog and menu templates)
// are Simplified Chinese. Other languages come from language files beside the program, INI
// files with the sections
//   [Language Info]  "Language ID" (non-zero for the file to count), "Font Name", "Font Size";
//   [String]         key = string id in decimal, value = the text;
//   [<dialog id>]    key = control id in decimal (0 for the dialog window itself);
//   [<menu id>]      key = command id in decimal, a pop-up by its parent's key, '|' and its
//                    position ("|0", "|0|3").
// The program's INI file holds the table "Language ID to File" (LANGID in decimal = the file's
// name relative to the program folder) and the choice ("Selected Language", "Language ID"):
// Ostrel keeps both in Data\config.ini; Brindle and Quillet keep them in their own INI file and
// also honour a choice in Data\config.ini, which is read first.
//
// The state is process-wide and guarded by a lock; the texts are returned in a buffer of the
// calling thread, valid until that thread's next lookup of the same kind.
#pragma once

#include "cstring.h"
#include "wintypes.h"

using LANGID = WORD;

constexpr LANGID kLangEnglish = 1033;
constexpr LANGID kLangChinese = 2052;
constexpr LANGID kLangRussian = 1049;
constexpr LANGID kLangSpanish = 1034;
constexpr LANGID kLangPortuguese = 2070;
constexpr LANGID kLangFrench = 1036;

// Size of the buffers the lookups return, terminator included.
constexpr int kLangTextSize = 1024;

// The program's own INI file, relative to the program folder: "Data\\config.ini" (the default,
// Ostrel), "Data\\Brindle.ini" or "Data\\Quillet.ini". Call before InitLanguage.
void UseProgramLanguageIni(LPCWSTR relativePath);

// Start-up: selects the chosen language when its file is listed and valid. Returns the
// language now in force, 0 for the built-in texts.
LANGID InitLanguage();
// Switches to a language. FALSE, and nothing changes (language, file, stored choice), when the
// language has no file in the table, its path would exceed 259 characters, or the file's own
// "Language ID" is 0 or missing. Simplified Chinese without a file in the table selects the
// built-in texts (the language in force is then 0). On success the choice is written to the
// program's INI file.
BOOL SetLanguage(LANGID language);
// The form Brindle's frame calls with its menu; the frame marks the chosen language's menu item
// itself, so the menu is not touched here.
inline BOOL SetLanguage(HMENU /*menu*/, LANGID language) { return SetLanguage(language); }

// The language in force, 0 when the built-in texts are used.
LANGID GetLanguageId();
// The selected language file's full path; empty when the built-in texts are used. Dialogs
// translate themselves only when a file is selected.
CString GetLanguageFile();
inline BOOL IsLanguageFileSelected() { return GetLanguageFile().IsEmpty() ? FALSE : TRUE; }

// The text of a string id: the language file's non-empty [String] value, else the built-in
// text (CString::LoadString), else the empty text; never NULL. A translation is taken only when
// its printf conversions are those of the built-in text (same kinds in the same order, none at
// all when there is no built-in text), so a language file cannot make a format call read
// arguments the caller did not pass.
LPCWSTR LoadLangString(UINT id);

// Text `id` of the public-strings file (language\public_string.lan, section = the language in
// force in decimal, key = the id in decimal); NULL when no language file is selected or the
// key is missing or empty. GetPublicString is id 100013.
LPCWSTR LoadPublicString(UINT id);
inline LPCWSTR GetPublicString() { return LoadPublicString(100013); }

// The child-window enumeration callback of dialog translation: sets the window's text from the
// key of its control id in the section `section` (an LPCWSTR) of the language file, when that
// key has a value. Always TRUE, so that the enumeration visits every window.
BOOL TranslateChildWindow(HWND window, LPARAM section);
// What every dialog does when it initialises: with a language file selected, translates the
// dialog and all its descendants from the section named by its template id.
void TranslateDialog(HWND dialog, UINT templateId);
