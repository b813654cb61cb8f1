// The SD-card download dialog on the sdl backend under Xvfb, mid-download with a file done, one
// under way and one failed, saved as screenshots/ostrel_av_download[_english].png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "av_download_fixture.h"
#include "common/language.h"
#include "px_ui_testing/pixel_checks.h"

namespace config_test {
namespace {

// Opens the download dialog on a real window backend, brings a batch to a standstill halfway and
// saves a picture of it, once with the default texts and once with an English language file in
// place. The setup skips without a display; it runs the base setup first, because that selects the
// headless backend and sdl has to replace it. The picture holds still because the worker blocks
// once the scripted steps run out. One more step is then supplied, so the batch ends before
// teardown.
class AvDownloadGui : public AvDownloadTest {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        AvDownloadTest::SetUp();
        ASSERT_TRUE(px::win::SelectDisplayBackend("sdl"));
        fake_.Reply(115, R"({"result":0,"count":2,"date[0]":"2026-12-12","date[1]":"2026-12-13"})");
    }
    void SaveMidDownload(const std::string& name) {
        Open();
        SearchFiles({"20261212_080000_600_0_n.avi", "20261212_081000_600_1_n.avi",
                     "20261212_082000_600_0_n.avi", "../../20261212_083000_600_0_n.avi"});
        Tick({0, 1, 3});
        // The first step completes row 0 and the second leaves row 1 at 42 %. Row 3 needs no step,
        // since a name with separators starts no transfer.
        download_.Add({{true, 100}, {false, 42}});
        dlg_.Click(IDC_DOWNLOAD_START_STOP);
        download_.AwaitWorkerWaiting();
        dlg_.Pump();
        const std::filesystem::path picture =
            std::filesystem::current_path() / "screenshots" / (name + ".png");
        std::filesystem::create_directories(picture.parent_path());
        ::RedrawWindow(dlg_->m_hWnd, nullptr, 0,
                       RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        px::win::FlushDisplay();
        EXPECT_TRUE(px::win::SaveWindowPng(dlg_->m_hWnd, picture.string()));
        // Completes row 1, whose transfer is still waiting; without this step AwaitIdle would not
        // return.
        download_.Add({{true, 100}});
        AwaitIdle();
    }
};

TEST_F(AvDownloadGui, MidDownload) { SaveMidDownload("ostrel_av_download"); }

TEST_F(AvDownloadGui, MidDownloadInEnglish) {
    std::ifstream english(OSTREL_ENGLISH_LAN, std::ios::binary);
    ASSERT_TRUE(english) << OSTREL_ENGLISH_LAN;
    folder_.Write(
        "Data/config.ini",
        "[Language ID to File]\n1033=language\\Ostrel\\English.lan\n[Selected Language]\nLanguage ID=1033\n");
    folder_.Write("language/Ostrel/English.lan", std::string(std::istreambuf_iterator<char>(english), {}));
    // The language is loaded after both files are written and before the dialog opens.
    ASSERT_EQ(InitLanguage(), kLangEnglish);
    SaveMidDownload("ostrel_av_download_english");
}

}  // namespace
}  // namespace config_test
