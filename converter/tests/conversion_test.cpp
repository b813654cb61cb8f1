// Quillet with the device library itself, started as its main() starts it: record files
// written by the library's writer from camsim's encoder are converted to AVI files that ffprobe
// reads and ffmpeg decodes, at most six at a time; sources that are no record files show their
// error.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "px_mfc_testing/program_harness.h"
#include "px_ui_testing/dialog_driver.h"
#include "quillet_app.h"
#include "quillet_fixture.h"
#include "sample_record.h"

namespace {

namespace fs = std::filesystem;
using px::ui_testing::DialogActions;

std::string RunCommand(const std::string& command, int* exitCode) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    char line[512];
    while (pipe && std::fgets(line, sizeof line, pipe)) output += line;
    const int status = pipe ? pclose(pipe) : -1;
    *exitCode = status;
    return output;
}

class Conversion : public quillet::test::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        tree_.Write("program/Data/config.ini", "[Quillet]\nOutPath=D:\\out\n");
    }

    // Windows path of a record file of `frames` pictures written under D:\rec.
    std::wstring WriteRecord(const std::string& name, int frames) {
        pallox::samples::SampleRecord sample;
        sample.frames = frames;
        sample.sound = true;
        const fs::path path = tree_ / "recordings" / "rec" / name;
        fs::create_directories(path.parent_path());
        pallox::samples::WriteSampleRecord(path.string(), sample, pallox::samples::SamplePictures(sample));
        return L"D:\\rec\\" + std::wstring(name.begin(), name.end());
    }

    // Runs Quillet's own start-up (the library, its clip callback, the main dialog modally):
    // `use` works the dialog once it is up, then its close box ends the program.
    void RunQuillet(const std::function<void(CQuilletDlg&, DialogActions&)>& use) {
        CQuilletApp app;
        px::ui_testing::DialogDriver driver;
        driver.OnDialogShown(IDD_QUILLET_DIALOG, [&](DialogActions& d) {
            auto* dlg = dynamic_cast<CQuilletDlg*>(CWnd::FromHandlePermanent(d.Dialog()));
            ASSERT_NE(dlg, nullptr);
            use(*dlg, d);
            ::SendMessage(d.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
        });
        EXPECT_EQ(px::mfc::test::RunProgram(app), 0);
    }

    // One period of timer 1, handling the timer only: the jobs' reports stay queued.
    void TimerTick() {
        clock_.Advance(1000);
        MSG msg;
        while (::PeekMessage(&msg, 0, WM_TIMER, WM_TIMER, PM_REMOVE)) ::DispatchMessage(&msg);
    }

    // Starts, then runs the dialog until every row was started and no job runs. First only the
    // timer runs, so every job holds its slot until its reports are handled; then the reports
    // are handled one at a time, with a tick whenever a slot is free. Returns the most jobs
    // that ran at once.
    int RunToTheEnd(CQuilletDlg& dlg, DialogActions& d) {
        const int rows = static_cast<int>(quillet::test::ColumnOf(dlg, 0).size());
        d.Click(IDC_START);
        int most = 0;
        for (int tick = 0; tick < kJobSlots + 2; ++tick) {
            TimerTick();
            most = std::max(most, dlg.RunningJobs());
        }
        EXPECT_EQ(dlg.NextRow(), std::min(rows, kJobSlots));
        while (dlg.IsRunning()) {
            const bool canStart = dlg.NextRow() < rows && dlg.RunningJobs() < kJobSlots;
            if (canStart || dlg.RunningJobs() == 0) {
                const int before = dlg.NextRow();
                TimerTick();
                if (canStart) {
                    EXPECT_EQ(dlg.NextRow(), before + 1)
                        << "the first tick after a finish starts the next row";
                }
                most = std::max(most, dlg.RunningJobs());
                continue;
            }
            MSG msg;  // blocks until a job's thread posts; the virtual clock stands still meanwhile
            if (::GetMessage(&msg, 0, 0, 0) <= 0) break;
            if (!dlg.PreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
        }
        EXPECT_TRUE(px::mfc::test::RunUntilIdle());
        return most;
    }
};

TEST_F(Conversion, EightRecordFilesBecomePlayableAviFilesSixAtATime) {
    std::vector<std::wstring> sources;
    for (int i = 1; i <= 8; ++i) sources.push_back(WriteRecord("cam" + std::to_string(i) + ".h265", 40));
    RunQuillet([&](CQuilletDlg& dlg, DialogActions& d) {
        for (const std::wstring& source : sources) dlg.AddFiles({source.c_str()});
        EXPECT_EQ(RunToTheEnd(dlg, d), 6);
        EXPECT_EQ(quillet::test::ColumnOf(dlg, 1), std::vector<std::wstring>(8, L"OK"));
    });

    const fs::path day = px::NativePath(px::ToUtf8(DayFolder(L"D:\\out")));
    for (int i = 1; i <= 8; ++i) {
        const fs::path avi = day / ("cam" + std::to_string(i) + ".avi");
        SCOPED_TRACE(avi.string());
        int exitCode = 0;
        const std::string probe = RunCommand(
            "ffprobe -v error -count_frames -select_streams v -show_entries "
            "stream=codec_name,nb_read_frames -of default=nw=1 '" +
                avi.string() + "'",
            &exitCode);
        EXPECT_EQ(exitCode, 0) << probe;
        EXPECT_NE(probe.find("codec_name=h264"), std::string::npos) << probe;
        EXPECT_NE(probe.find("nb_read_frames=40"), std::string::npos) << probe;
        const std::string decode =
            RunCommand("ffmpeg -v error -nostdin -i '" + avi.string() + "' -f null -", &exitCode);
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(decode, "") << "decoded without an error";
    }
}

TEST_F(Conversion, SourcesThatAreNoRecordFilesShowTheirError) {
    const std::wstring good = WriteRecord("good.h265", 20);
    tree_.Write("recordings/rec/notes.h265", "these are notes, not pictures\n");
    const fs::path whole = tree_ / "recordings" / "rec" / "good.h265";
    const fs::path cut = tree_ / "recordings" / "rec" / "cut.h265";
    fs::copy_file(whole, cut);
    fs::resize_file(cut, 16);  // less than the file header
    RunQuillet([&](CQuilletDlg& dlg, DialogActions& d) {
        for (const wchar_t* path : {L"D:\\rec\\notes.h265", L"D:\\rec\\cut.h265", L"D:\\rec\\missing.h265"})
            dlg.AddFiles({path});
        dlg.AddFiles({good.c_str()});
        RunToTheEnd(dlg, d);
        EXPECT_EQ(quillet::test::ColumnOf(dlg, 1),
                  (std::vector<std::wstring>{L"Not a record file", L"Not a record file",
                                             L"Cannot open the file", L"OK"}));
    });
}

}  // namespace
