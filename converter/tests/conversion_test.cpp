// Quillet with the device library itself: record files written by the library's writer from
// camsim's encoder are converted to AVI files that ffprobe reads and ffmpeg decodes, at most
// six at a time; sources that are no record files show their error.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Pallox.h"
#include "quillet_fixture.h"
#include "sample_record.h"

namespace {

namespace fs = std::filesystem;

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
        NET_Startup(0, 0, nullptr, 0);
        NET_SetClipCallback(&OnClipCallback);
        tree_.Write("program/Data/config.ini", "[Quillet]\nOutPath=D:\\out\n");
    }
    void TearDown() override {
        DialogTest::TearDown();
        NET_SetClipCallback(nullptr);
        NET_Cleanup();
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
    int RunToTheEnd() {
        Click(IDC_START);
        int most = 0;
        for (int tick = 0; tick < kJobSlots + 2; ++tick) {
            TimerTick();
            most = std::max(most, dlg_->RunningJobs());
        }
        EXPECT_EQ(dlg_->NextRow(), std::min(Rows(), kJobSlots));
        while (dlg_->IsRunning()) {
            const bool canStart = dlg_->NextRow() < Rows() && dlg_->RunningJobs() < kJobSlots;
            if (canStart || dlg_->RunningJobs() == 0) {
                const int before = dlg_->NextRow();
                TimerTick();
                if (canStart) {
                    EXPECT_EQ(dlg_->NextRow(), before + 1)
                        << "the first tick after a finish starts the next row";
                }
                most = std::max(most, dlg_->RunningJobs());
                continue;
            }
            MSG msg;  // blocks until a job's thread posts; the virtual clock stands still meanwhile
            if (::GetMessage(&msg, 0, 0, 0) <= 0) break;
            if (!dlg_->PreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
        }
        Pump();
        return most;
    }
};

TEST_F(Conversion, EightRecordFilesBecomePlayableAviFilesSixAtATime) {
    Open();
    for (int i = 1; i <= 8; ++i)
        dlg_->AddFiles({WriteRecord("cam" + std::to_string(i) + ".h265", 40).c_str()});
    EXPECT_EQ(RunToTheEnd(), 6);
    EXPECT_EQ(Column(1), std::vector<std::wstring>(8, L"OK"));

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
    Open();
    const std::wstring good = WriteRecord("good.h265", 20);
    tree_.Write("recordings/rec/notes.h265", "these are notes, not pictures\n");
    const fs::path whole = tree_ / "recordings" / "rec" / "good.h265";
    const fs::path cut = tree_ / "recordings" / "rec" / "cut.h265";
    fs::copy_file(whole, cut);
    fs::resize_file(cut, 16);  // less than the file header
    for (const wchar_t* path : {L"D:\\rec\\notes.h265", L"D:\\rec\\cut.h265", L"D:\\rec\\missing.h265"})
        dlg_->AddFiles({path});
    dlg_->AddFiles({good.c_str()});
    RunToTheEnd();
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"Not a record file", L"Not a record file",
                                                    L"Cannot open the file", L"OK"}));
}

}  // namespace
