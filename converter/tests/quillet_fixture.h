// Quillet's dialog in tests: a temporary program folder, the headless display, a virtual clock
// that moves only when the test ticks timer 1, and the dialog made modeless so the test can
// drive it between ticks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../client/common/src/language_internal.h"
#include "codepage.h"
#include "px_base_testing/temp_tree.h"
#include "px_ui_testing/pump.h"
#include "quillet_dlg.h"
#include "quillet_resource.h"
#include "win_display.h"
#include "winclock.h"

namespace quillet::test {

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(px::win::SelectDisplayBackend(backend_));
        program_ = tree_.UseAsProgramFolder();
        client::detail::ResetLanguage();
    }
    void TearDown() override {
        Close();
        client::detail::ResetLanguage();
    }

    void Open(const ClipLibrary& library = ClipLibrary()) {
        dlg_ = std::make_unique<CQuilletDlg>(nullptr, library);
        ASSERT_TRUE(dlg_->Create(IDD_QUILLET_DIALOG));
        Pump();
    }
    // Closes the dialog as its close box does, and destroys it.
    void Close() {
        if (!dlg_) return;
        if (dlg_->m_hWnd) {
            dlg_->SendMessage(WM_CLOSE);
            Pump();
            dlg_->DestroyWindow();
        }
        dlg_.reset();
    }

    // What the thread has to do now, each message offered to the dialog first as the loop does.
    void Pump() {
        px::ui_testing::PumpOptions options;
        options.preTranslate = [this](MSG& msg) {
            return dlg_ && dlg_->m_hWnd && dlg_->PreTranslateMessage(&msg);
        };
        ASSERT_TRUE(px::ui_testing::PumpUntilIdle(options));
    }
    // One period of timer 1.
    void Tick() {
        clock_.Advance(1000);
        Pump();
    }

    void Click(int id) {
        dlg_->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                          static_cast<LPARAM>(dlg_->GetDlgItem(id)->m_hWnd));
        Pump();
    }
    void PressKey(HWND window, UINT key) {
        ::PostMessage(window, WM_KEYDOWN, key, 0);
        Pump();
    }

    CListCtrl& List() { return *static_cast<CListCtrl*>(dlg_->GetDlgItem(IDC_FILE_LIST)); }
    HWND ListWindow() { return dlg_->GetDlgItem(IDC_FILE_LIST)->m_hWnd; }
    std::wstring Cell(int row, int column) { return List().GetItemText(row, column).GetString(); }
    int Rows() { return List().GetItemCount(); }
    std::vector<std::wstring> Column(int column) {
        std::vector<std::wstring> cells;
        for (int row = 0; row < Rows(); ++row) cells.push_back(Cell(row, column));
        return cells;
    }
    void Select(int row) { List().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED); }
    std::wstring Text(int id) {
        CString text;
        dlg_->GetDlgItemText(id, text);
        return text.GetString();
    }
    std::wstring Title() {
        CString text;
        dlg_->GetWindowText(text);
        return text.GetString();
    }

    // Today's day folder under `output`, as the dialog names it on the virtual clock.
    static std::wstring DayFolder(const std::wstring& output) {
        return output + L"\\AV_" + CTime::GetCurrentTime().Format(L"%Y-%m-%d").GetString();
    }

    const char* backend_ = "headless";
    px::VirtualClock clock_;
    px::ScopedClock scope_{clock_};
    px::test::TempTree tree_;
    std::filesystem::path program_;
    std::unique_ptr<CQuilletDlg> dlg_;
};

}  // namespace quillet::test
