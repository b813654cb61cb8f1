/*
 * Holds one process-wide set of replaceable callbacks behind a single mutex. The setters move a
 * callback in under the lock; the functions that use one copy it out under the lock and call the
 * copy after releasing it, so a running callback can install or clear hooks without deadlocking.
 * An empty callback is legal and means nobody steps in.
 */
#include "px_ui_seams.h"

#include <mutex>

namespace px::win::seams {
namespace {

struct Hooks {
    std::mutex mutex;
    MessageBoxHook messageBox;
    ModalDialogHook modalDialog;
    MenuHook menu;
    ChooserHook chooser;
};

Hooks& InstalledHooks() {
    static Hooks h;
    return h;
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard lock(InstalledHooks().mutex);
    InstalledHooks().messageBox = std::move(hook);
}

std::optional<int> AnswerMessageBox(const MessageBoxCall& call) {
    MessageBoxHook hook;
    {
        std::lock_guard lock(InstalledHooks().mutex);
        hook = InstalledHooks().messageBox;
    }
    // nullopt covers two cases the caller cannot tell apart: no hook is set, or the hook declined
    // to answer.
    return hook ? hook(call) : std::nullopt;
}

void SetModalDialogHook(ModalDialogHook hook) {
    std::lock_guard lock(InstalledHooks().mutex);
    InstalledHooks().modalDialog = std::move(hook);
}

void ModalDialogShown(HWND dialog, UINT templateId) {
    ModalDialogHook hook;
    {
        std::lock_guard lock(InstalledHooks().mutex);
        hook = InstalledHooks().modalDialog;
    }
    if (hook) hook(dialog, templateId);
}

void SetMenuHook(MenuHook hook) {
    std::lock_guard lock(InstalledHooks().mutex);
    InstalledHooks().menu = std::move(hook);
}

MenuHook CurrentMenuHook() {
    std::lock_guard lock(InstalledHooks().mutex);
    return InstalledHooks().menu;
}

void SetChooserHook(ChooserHook hook) {
    std::lock_guard lock(InstalledHooks().mutex);
    InstalledHooks().chooser = std::move(hook);
}

std::optional<ChooserAnswer> AnswerChooser(const ChooserCall& call) {
    ChooserHook hook;
    {
        std::lock_guard lock(InstalledHooks().mutex);
        hook = InstalledHooks().chooser;
    }
    return hook ? hook(call) : std::nullopt;
}

}  // namespace px::win::seams
