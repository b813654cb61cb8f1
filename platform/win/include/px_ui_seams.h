// Where tests step into the user-interface layer (the px_ui_testing library installs these):
// message boxes and choosers answered without a window, and modal dialogs handed to a test
// once they are up.
// Nothing is installed in programs; every hook is inert until a test sets it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "winuser.h"

namespace px::win::seams {

struct MessageBoxCall {
    HWND owner = 0;
    std::wstring text;
    std::wstring caption;
    UINT type = 0;
};

// Answers a message box instead of showing it; nothing lets the box show.
using MessageBoxHook = std::function<std::optional<int>(const MessageBoxCall&)>;
void SetMessageBoxHook(MessageBoxHook hook);
std::optional<int> AnswerMessageBox(const MessageBoxCall& call);

// Called once per modal dialog, inside its loop, when the loop first finds its queue empty
// (after WM_INITDIALOG and what it posted). templateId is the dialog's resource id, 0 without one.
using ModalDialogHook = std::function<void(HWND dialog, UINT templateId)>;
void SetModalDialogHook(ModalDialogHook hook);
void ModalDialogShown(HWND dialog, UINT templateId);

// A pop-up menu as TrackPopupMenu(Ex) would show it: its items after the owner's
// WM_INITMENUPOPUP (sent for every pop-up below it too), where it was asked to show and where
// it would show.
struct TrackedMenuItem {
    UINT id = 0;  // 0 for separators and pop-ups
    std::wstring text;
    UINT flags = 0;  // MF_ type and state bits (MF_POPUP, MF_SEPARATOR, MF_OWNERDRAW, MF_GRAYED, MF_CHECKED)
    ULONG_PTR data = 0;
    std::vector<TrackedMenuItem> items;  // a pop-up's
};
struct TrackedMenu {
    HWND owner = 0;
    HMENU menu = 0;
    UINT flags = 0;
    POINT position{};
    std::optional<RECT> exclude;
    RECT placed{};  // screen rectangle the pop-up takes
    std::vector<TrackedMenuItem> items;
};

// Picks a command of a tracked pop-up instead of showing it (0 cancels). The menu loop's
// messages are still sent to the owner and the command posted as the loop would.
using MenuHook = std::function<UINT(const TrackedMenu&)>;
void SetMenuHook(MenuHook hook);
// The installed hook, empty when none.
MenuHook CurrentMenuHook();

// A file or folder chooser as the program asked for it.
struct ChooserCall {
    enum class Kind { kOpen, kSave, kFolder };
    Kind kind = Kind::kOpen;
    HWND owner = 0;
    std::wstring title;
    std::vector<std::pair<std::wstring, std::wstring>> filters;  // description, patterns
    int filterIndex = 0;                                         // 1-based, as given
    std::wstring initialFolder;
    std::wstring fileName;  // the initial file name
    std::wstring defaultExtension;
    DWORD flags = 0;
    std::wstring startFolder;  // where the chooser opens (start_folder.h)
};

// What the user chose: Windows paths (several for a multi-select open), nothing for cancel.
struct ChooserAnswer {
    std::vector<std::wstring> paths;
    int filterIndex = 0;  // 0: the one the program gave
};

// Answers a chooser instead of showing it; nothing lets the chooser show.
using ChooserHook = std::function<std::optional<ChooserAnswer>(const ChooserCall&)>;
void SetChooserHook(ChooserHook hook);
std::optional<ChooserAnswer> AnswerChooser(const ChooserCall& call);
// The choosers forget where the program last picked, as in a new run of the program.
void ForgetChooserPicks();

}  // namespace px::win::seams
