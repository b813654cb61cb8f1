// The remote configuration dialog on the sdl backend under Xvfb, each page filled from canned
// replies, saved as screenshots/ostrel_remote_config_<page>.png in the test folder; and the
// firmware upload dialog under way, as screenshots/ostrel_upload_firmware.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/language.h"
#include "ostrel_resource.h"
#include "px_mfc_testing/modeless_dialog.h"
#include "px_ui_testing/dialog_driver.h"
#include "remote_config_fixture.h"
#include "win_display.h"

namespace config_test {
namespace {

using px::ui_testing::DialogActions;

// Indexed by tab number, so the order has to be that of the dialog's tabs: 0 is the Wi-Fi page and
// 7 the status page. A tab added or moved must be changed here and in the loop of SaveEveryPage().
const char* const kPageNames[] = {"wifi", "alarm",    "record", "audio",     "sd_card",
                                  "time", "accounts", "status", "video_mode"};

void Save(HWND window, const std::string& name) {
    const std::filesystem::path picture = std::filesystem::current_path() / "screenshots" / (name + ".png");
    std::filesystem::create_directories(picture.parent_path());
    // A picture left by an earlier run is removed first, or the size check below could pass on it
    // although nothing was saved.
    std::filesystem::remove(picture);
    ::RedrawWindow(window, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // The redraw has painted the window and its children by now; the display is flushed before the
    // picture is taken.
    px::win::FlushDisplay();
    EXPECT_TRUE(px::win::SaveWindowPng(window, picture.string()));
    EXPECT_GT(std::filesystem::file_size(picture), 0u);
}

class RemoteConfigGui : public RemoteConfigTest {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        // An empty DISPLAY counts as none. GTEST_SKIP leaves SetUp() at once, so the sdl backend
        // isn't selected and the test body doesn't run.
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        RemoteConfigTest::SetUp();
        ASSERT_TRUE(px::win::SelectDisplayBackend("sdl"));
        // The canned replies are keyed by command number, one for each command the pages read
        // with. They have to be in place before a dialog is opened.
        fake_.Reply(101,
                    R"({"result":0,"p2pid":"PXAB-000040-CDEF","hardware":"IPC-S2","firmware":"V2.4.17"})");
        fake_.Reply(103, R"({"result":0,"count":2,"user[0]":"admin","user[1]":"guest"})");
        fake_.Reply(107, R"({"result":0,"enable":1,"level":2,"audio_out":1,"record":1,"msg_push":0,)"
                         R"("start_hour":8,"start_min":30,"stop_hour":18,"stop_min":5})");
        fake_.Reply(109, R"({"result":0,"status":1,"total_size":30436,"free_size":12000})");
        fake_.Reply(112, R"({"result":0,"ssid":"camsim-lab","connected":1,"encryption":10})");
        // The count must agree with the indexed entries that follow, here 0 to 2. The second name
        // is in Chinese characters, so the picture shows text beyond ASCII too.
        fake_.Reply(
            113, R"({"result":0,"count":3,"ssid[0]":"camsim-lab","encryption[0]":10,"signal[0]":82,)"
                 R"("ssid[1]":"会议室","encryption[1]":6,"signal[1]":47,"ssid[2]":"guest","encryption[2]":1,)"
                 R"("signal[2]":20})");
        fake_.Reply(121,
                    R"({"result":0,"enable":4,"start_hour":0,"start_min":0,"stop_hour":23,"stop_min":59})");
        fake_.Reply(125, R"({"result":0,"date_time":"2026-12-13 20:15:00","tz_offset_min":-480})");
        fake_.Reply(
            127, R"({"result":0,"main_code":"H265","main_resolution_sum":2,"main_resolution[0]":"1920x1080",)"
                 R"("main_resolution[1]":"1280x720","main_current_resolution":"1920x1080","sub_code":"H264",)"
                 R"("sub_resolution_sum":1,"sub_resolution[0]":"640x360","sub_current_resolution":"640x360",)"
                 R"("audio_input_enbale":1,"audio_output_enbale":0})");
        fake_.Reply(135, R"({"result":0,"video_mode":1})");
    }
};

// Shows every page and saves it as ostrel_remote_config<suffix>_<page>.png.
void SaveEveryPage(CIDevice& camera, const std::string& suffix) {
    CRemoteConfigDlg dlg(&camera);
    px::ui_testing::DialogDriver driver;
    // Runs inside DoModal() once the dialog is up, and so can use dlg, which lives in the
    // enclosing function until the loop ends.
    driver.OnDialogShown(IDD_REMOTE_CONFIG, [&](DialogActions& d) {
        for (int tab = 0; tab < 9; ++tab) {
            const CGuiTabWnd::CGuiTab* item = dlg.m_tabs.GetTab(tab);
            // A click at the centre of the tab, in the tab window's own coordinates, takes the
            // same path as the operator's mouse.
            const LPARAM at = MAKELPARAM(item->rect.CenterPoint().x, item->rect.CenterPoint().y);
            ::SendMessage(dlg.m_tabs.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
            ::SendMessage(dlg.m_tabs.m_hWnd, WM_LBUTTONUP, 0, at);
            // Handling a reply may start another command, so waiting and pumping are repeated
            // before the page is saved.
            for (int round = 0; round < 3; ++round) {
                dlg.WaitForCommands();
                ASSERT_TRUE(px::mfc::test::RunUntilIdle());
            }
            Save(d.Dialog(), "ostrel_remote_config" + suffix + "_" + kPageNames[tab]);
        }
        // Ends the modal loop; without it DoModal() below would not return.
        d.Click(IDCANCEL);
    });
    dlg.DoModal();
}

TEST_F(RemoteConfigGui, EveryPageFilledFromTheCamera) { SaveEveryPage(camera_, ""); }

TEST_F(RemoteConfigGui, EveryPageInEnglish) {
    std::ifstream english(OSTREL_ENGLISH_LAN, std::ios::binary);
    ASSERT_TRUE(english) << OSTREL_ENGLISH_LAN;
    // The configuration maps language 1033, US English, to the file and selects it. Both files
    // have to be written before InitLanguage() reads them, and the language must be set before the
    // dialog loads its texts.
    folder_.Write(
        "Data/config.ini",
        "[Language ID to File]\n1033=language\\Ostrel\\English.lan\n[Selected Language]\nLanguage ID=1033\n");
    folder_.Write("language/Ostrel/English.lan", std::string(std::istreambuf_iterator<char>(english), {}));
    ASSERT_EQ(InitLanguage(), kLangEnglish);
    // The suffix keeps these pictures from replacing those of the test above.
    SaveEveryPage(camera_, "_english");
}

TEST_F(RemoteConfigGui, TheFirmwareUploadUnderWay) {
    folder_.Write("fw.bin", "firmware");
    // In place before the dialog starts its worker, which then gets its progress from the events
    // added here.
    FakeUpload upload;
    CUploadFrmwareDlg dlg(&camera_, L"C:\\fw.bin");
    px::ui_testing::DialogDriver driver;
    driver.OnDialogShown(IDD_UPLOAD_FIRMWARE, [&](DialogActions& d) {
        // An event is added only once the worker waits for one. The second wait shows that it has
        // taken the 42, and pumping the messages then lets the dialog show it before the picture
        // is taken.
        upload.AwaitWorkerWaiting();
        upload.Add({{false, 42}});
        upload.AwaitWorkerWaiting();
        ASSERT_TRUE(px::mfc::test::RunUntilIdle());
        Save(d.Dialog(), "ostrel_upload_firmware");
        // The first value marks the transfer as finished, which lets the dialog end with IDOK.
        // Until then it stays up at 42.
        upload.Add({{true, 100}});
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

}  // namespace
}  // namespace config_test
