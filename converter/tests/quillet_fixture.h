// Quillet's dialog in tests: a temporary program folder, the headless display, a virtual clock
// that moves only when the test ticks timer 1, and the dialog made modeless so the test can
// drive it between ticks, clicking its buttons as a user does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codepage.h"
#include "px_mfc_testing/modeless_dialog.h"
#include "quillet_dlg.h"
#include "quillet_resource.h"
#include "suite_common_testing/program_folder.h"
#include "win_display.h"
#include "winclock.h"

namespace quillet::test {

// The texts of one column of the dialog's file list, top row first.
inline std::vector<std::wstring> ColumnOf(CWnd& dialog, int column) {
    auto* list = static_cast<CListCtrl*>(dialog.GetDlgItem(IDC_FILE_LIST));
    std::vector<std::wstring> cells;
    for (int row = 0; row < list->GetItemCount(); ++row)
        cells.push_back(list->GetItemText(row, column).GetString());
    return cells;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(px::win::SelectDisplayBackend(backend_)); }
    void TearDown() override { Close(); }

    void Open(const ClipLibrary& library = ClipLibrary()) {
        dlg_.Open(std::make_unique<CQuilletDlg>(nullptr, library));
    }
    // Closes the dialog as its close box does, and destroys it.
    void Close() { dlg_.Close(); }

    // What the thread has to do now, each message offered to the dialog first as the loop does.
    void Pump() { dlg_.Pump(); }
    // One period of timer 1.
    void Tick() {
        clock_.Advance(1000);
        Pump();
    }

    // A user's click: a missing or disabled button fails the test.
    void Click(int id) { dlg_.Click(id); }
    void PressKey(HWND window, UINT key) {
        ::PostMessage(window, WM_KEYDOWN, key, 0);
        Pump();
    }

    CListCtrl& List() { return *static_cast<CListCtrl*>(dlg_->GetDlgItem(IDC_FILE_LIST)); }
    HWND ListWindow() { return dlg_->GetDlgItem(IDC_FILE_LIST)->m_hWnd; }
    std::wstring Cell(int row, int column) { return List().GetItemText(row, column).GetString(); }
    int Rows() { return List().GetItemCount(); }
    std::vector<std::wstring> Column(int column) { return ColumnOf(*dlg_, column); }
    void Select(int row) { List().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED); }
    std::wstring Text(int id) { return dlg_.Actions().Text(id); }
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
    client::test::ProgramFolder folder_;
    px::test::TempTree& tree_ = folder_.Tree();
    const std::filesystem::path& program_ = folder_.Path();
    px::mfc::test::ModelessDialog<CQuilletDlg> dlg_;
};

}  // namespace quillet::test
