// A dialog of any CDialog class made modeless for a test, as pages, panes and tool windows are:
// the test makes the object, Open makes its window from the template the dialog's constructor
// named, on a parent or as a top-level window, and runs the thread until idle. What the test does
// to the controls goes through Actions() as a user's input would (a click is BM_CLICK, which a
// missing or disabled button fails), and Pump() runs what follows.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "afxwin.h"
#include "px_ui_testing/dialog_driver.h"

namespace px::mfc::test {

// Runs what the thread has to do now (px::ui_testing::PumpUntilIdle), each message first offered
// to the framework's PreTranslateMessage as the application's loop offers it. False, and the
// test fails, when work keeps coming.
bool RunUntilIdle();

template <class Dialog>
class ModelessDialog {
public:
    ModelessDialog() = default;
    ~ModelessDialog() { Close(); }
    ModelessDialog(const ModelessDialog&) = delete;
    ModelessDialog& operator=(const ModelessDialog&) = delete;

    // Makes the dialog's window on `parent` (null: a top-level window) and runs until idle; the
    // test fails when the template makes no window.
    void Open(std::unique_ptr<Dialog> dialog, CWnd* parent = nullptr) {
        Close();
        dialog_ = std::move(dialog);
        const UINT templateId = dialog_->m_nIDHelp;
        ASSERT_TRUE(dialog_->Create(templateId, parent)) << "dialog " << templateId << " was not made";
        actions_.emplace(dialog_->m_hWnd, templateId);
        Pump();
    }
    // Closes the dialog as its close box does (WM_CLOSE), runs what follows, and destroys what
    // is left of it. Nothing when it is not open.
    void Close() {
        if (!dialog_) return;
        if (dialog_->m_hWnd) {
            dialog_->SendMessage(WM_CLOSE);
            Pump();
            if (dialog_->m_hWnd) dialog_->DestroyWindow();
        }
        actions_.reset();
        dialog_.reset();
    }

    bool IsOpen() const { return dialog_ && dialog_->m_hWnd; }
    Dialog& operator*() const { return *dialog_; }
    Dialog* operator->() const { return dialog_.get(); }
    px::ui_testing::DialogActions& Actions() { return *actions_; }

    // A user's click on button `id`, and what follows it.
    void Click(int id) {
        Actions().Click(id);
        Pump();
    }
    void Pump() { ASSERT_TRUE(RunUntilIdle()); }

private:
    std::unique_ptr<Dialog> dialog_;
    std::optional<px::ui_testing::DialogActions> actions_;
};

}  // namespace px::mfc::test
