// The schedule, linkage and export dialogs on the sdl backend under Xvfb, saved as
// screenshots/ostrel_schedule_config.png, ostrel_alarm_linkage[_english].png and
// ostrel_config_export.png; the week grid compared with its golden picture, its texts (day names,
// hour labels) masked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <fstream>
#include <iterator>

#include "alarm_linkage_dlg.h"
#include "common/language.h"
#include "config_export_dlg.h"
#include "ostrel_resource.h"
#include "px_mfc_testing/modeless_dialog.h"
#include "px_ui_testing/pixel_checks.h"
#include "schedule_config_dlg.h"
#include "suite_common_testing/program_folder.h"
#include "win_display.h"

namespace {

void Save(HWND window, const std::string& name) {
    const std::filesystem::path picture = std::filesystem::current_path() / "screenshots" / (name + ".png");
    std::filesystem::create_directories(picture.parent_path());
    ::RedrawWindow(window, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    px::win::FlushDisplay();
    EXPECT_TRUE(px::win::SaveWindowPng(window, picture.string()));
}

class ConfigToolsGui : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        ASSERT_TRUE(px::win::SelectDisplayBackend("sdl"));
    }
    client::test::ProgramFolder folder_;
};

TEST_F(ConfigToolsGui, TheScheduleDialogAndItsGrid) {
    std::vector<ScheduleTable> schedules(2);
    schedules[0].id = 1;
    schedules[0].name = L"工作日";
    schedules[1].id = 2;
    schedules[1].name = L"Nights";
    for (int day = 1; day <= 5; ++day)
        for (int quarter = 32; quarter < 48; ++quarter)
            schedules[0].slots[day][quarter] = ScheduleTable::kRecordSlot;
    for (int quarter = 80; quarter < 96; ++quarter)
        schedules[0].slots[5][quarter] = ScheduleTable::kRecordSlot;
    CCriticalSection lock;
    px::mfc::test::ModelessDialog<CScheduleConfig> dlg;
    auto dialog = std::make_unique<CScheduleConfig>();
    dialog->SetSchedules(&schedules, &lock);
    dlg.Open(std::move(dialog));
    dlg->ShowWindow(SW_SHOW);
    NMITEMACTIVATE click{};
    click.hdr.hwndFrom = dlg->m_list.m_hWnd;
    click.hdr.idFrom = IDC_SCHEDULE_LIST;
    click.hdr.code = NM_CLICK;
    click.iItem = 0;
    dlg->SendMessage(WM_NOTIFY, IDC_SCHEDULE_LIST, reinterpret_cast<LPARAM>(&click));
    dlg->m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    dlg.Pump();
    Save(dlg->m_hWnd, "ostrel_schedule_config");

    CScheduleWnd& grid = dlg->m_grid;
    CRect client;
    grid.GetClientRect(&client);
    std::vector<RECT> texts;
    for (int day = 0; day < ScheduleTable::kDays; ++day) {
        const int rowTop = grid.CellRect(day, 0).top - 2;
        texts.push_back({0, rowTop - 16, client.right, rowTop});                    // hour labels
        texts.push_back({0, rowTop, grid.CellRect(day, 0).left - 1, rowTop + 18});  // day name
    }
    ::RedrawWindow(grid.m_hWnd, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    px::win::FlushDisplay();
    const auto check = px::ui_testing::CheckGolden(
        grid.m_hWnd,
        std::string(std::getenv("PX_SOURCE_DIR")) + "/client/config/tests/golden/schedule_grid.png", texts);
    EXPECT_TRUE(check.matches) << check.message;
}

// A rule with every action, its sound chosen from the Sound folder; in Chinese and in English.
TEST_F(ConfigToolsGui, TheLinkageDialogShowingARule) {
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Chinese");
        if (english) {
            std::ifstream lan(OSTREL_ENGLISH_LAN, std::ios::binary);
            ASSERT_TRUE(lan) << OSTREL_ENGLISH_LAN;
            folder_.Write("Data/config.ini",
                          "[Language ID to File]\n1033=language\\Ostrel\\English.lan\n"
                          "[Selected Language]\nLanguage ID=1033\n");
            folder_.Write("language/Ostrel/English.lan",
                          std::string(std::istreambuf_iterator<char>(lan), {}));
            ASSERT_EQ(InitLanguage(), kLangEnglish);
        }
        LinkageRules rules;
        rules[1] = std::make_unique<AlarmLinkageRule>(
            AlarmLinkageRule{1, kLinkEMapHint | kLinkDatabase | kLinkSound | kLinkRecord | kLinkVideoPopUp,
                             kCustomSound, 3600, 600, L"front door bell.wav", L"前门"});
        rules[2] =
            std::make_unique<AlarmLinkageRule>(AlarmLinkageRule{2, kLinkRecord, 0, 0, 60, L"", L"Yard"});
        CCriticalSection lock;
        int nextId = 3;
        px::mfc::test::ModelessDialog<CAlarmLinkage> dlg;
        auto dialog = std::make_unique<CAlarmLinkage>();
        dialog->SetRules(&rules, &lock, &nextId);
        dlg.Open(std::move(dialog));
        dlg->ShowWindow(SW_SHOW);
        dlg.Pump();
        Save(dlg->m_hWnd, english ? "ostrel_alarm_linkage_english" : "ostrel_alarm_linkage");
    }
}

TEST_F(ConfigToolsGui, TheExportDialogAtWork) {
    px::mfc::test::ModelessDialog<CConfigExport> dlg;
    dlg.Open(std::make_unique<CConfigExport>());
    dlg->ShowWindow(SW_SHOW);
    dlg.Actions().SetCheck(IDC_EXPORT_LOGS, false);
    dlg->m_progress.ShowWindow(SW_SHOW);
    dlg->m_progress.SetPos(30);
    dlg.Pump();
    Save(dlg->m_hWnd, "ostrel_config_export");
}

}  // namespace
