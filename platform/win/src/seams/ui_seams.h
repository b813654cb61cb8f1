// Where tests step into the user-interface layer (the px_ui_testing library installs these):
// message boxes answered without a window, and modal dialogs handed to a test once they are up.
// Nothing is installed in programs; every hook is inert until a test sets it.
#pragma once

#include <functional>
#include <optional>
#include <string>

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

}  // namespace px::win::seams
