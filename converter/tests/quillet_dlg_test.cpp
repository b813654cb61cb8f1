// Quillet's dialog against a stand-in for the device library: scheduling on timer 1, pause and
// resume, deletion of running rows, names, statuses, the settings and the keys.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "commdlg.h"
#include "common/helpers.h"
#include "fake_library.h"
#include "profile.h"
#include "px_ui_testing/choosers.h"
#include "px_ui_testing/message_boxes.h"
#include "px_ui_testing/resource_check.h"
#include "px_ui_testing/shell_recorder.h"
#include "quillet_fixture.h"
#include "shlobj.h"

namespace {

using quillet::test::FakeLibrary;

// Runs the dialog on a FakeLibrary: Tick lets timer 1 start rows, Report plays the library's
// threads, and Pump lets the dialog handle what was reported.
class QuilletDialog : public quillet::test::DialogTest {
protected:
    // The base teardown goes first because a stop call made while the dialog goes away still
    // reaches the fake through Current(). Clearing the pointer afterwards keeps it from outliving
    // this fixture's fake.
    void TearDown() override {
        DialogTest::TearDown();
        FakeLibrary::Current() = nullptr;
    }
    // The settings are written before the dialog opens, since it takes its output folder from
    // them. Calls() also makes fake_ the current fake, which the library's functions look up.
    void OpenWithFake() {
        tree_.Write("program/Data/config.ini", "[Quillet]\nOutPath=E:\\out\n");
        Open(fake_.Calls());
    }
    // Files "D:\rec\camN.h265" in the order given, one Add each so they keep that order.
    void AddCameras(int count) {
        for (int i = 1; i <= count; ++i) dlg_->AddFiles({Camera(i)});
    }
    // Cameras count from 1 while rows, jobs and slots count from 0, so Camera(1) is row 0 after
    // AddCameras.
    static CString Camera(int i) {
        CString path;
        path.Format(L"D:\\rec\\cam%d.h265", i);
        return path;
    }
    // Jobs are numbered in the order they were started, which differs from the row number once
    // rows are deleted or refused. A job that was not started makes at() throw instead of reading
    // past the end.
    std::string TargetOf(int job) { return fake_.jobs.at(static_cast<size_t>(job)).target; }
    // The fake records narrow paths, so the wide path is converted before comparing: "cam1.avi"
    // becomes E:\out\AV_<today>\cam1.avi in UTF-8.
    std::string Expected(const std::wstring& name) {
        return px::ToUtf8(DayFolder(L"E:\\out") + L"\\" + name);
    }

    // Stopped jobs stay in its list, so a job's index holds for the whole test and the list's size
    // counts all starts so far.
    FakeLibrary fake_;
};

TEST_F(QuilletDialog, AtMostSixRunAndTheSeventhStartsOnTheFirstTickAfterAFinish) {
    OpenWithFake();
    AddCameras(8);
    Click(IDC_START);
    EXPECT_TRUE(dlg_->IsRunning());
    EXPECT_EQ(Text(IDC_START), L"Stop");
    EXPECT_TRUE(fake_.jobs.empty()) << "the first job waits for the first tick";

    for (int tick = 1; tick <= 6; ++tick) {
        Tick();
        ASSERT_EQ(fake_.jobs.size(), static_cast<size_t>(tick)) << "one start per tick";
    }
    for (int i = 0; i < 6; ++i) {
        const FakeLibrary::Job& job = fake_.jobs[static_cast<size_t>(i)];
        EXPECT_EQ(job.source, px::ToUtf8(Camera(i + 1).GetString()));
        EXPECT_EQ(job.start, 0);
        EXPECT_EQ(job.end, -1);
        EXPECT_EQ(job.mode, 1);
        // The slot's address travels through the library as the user value and comes back with
        // each report, which is how a report finds its job.
        EXPECT_EQ(job.user, reinterpret_cast<uintptr_t>(&dlg_->Slot(i)));
        EXPECT_EQ(dlg_->Slot(i).row, i);
    }
    EXPECT_EQ(TargetOf(0), Expected(L"cam1.avi"));
    // Two rows are still waiting here, so it is the six busy slots that hold them back.
    Tick();
    Tick();
    EXPECT_EQ(fake_.jobs.size(), 6u) << "six at once, no more";

    fake_.Report(2, 0, 40);
    // Report only hands the status to the callback; the cell changes once the posted message is
    // handled here.
    Pump();
    EXPECT_EQ(Cell(2, 1), L"40%");
    fake_.Report(2, 1);
    Pump();
    EXPECT_TRUE(fake_.jobs[2].stopped) << "a finished job is stopped and freed";
    EXPECT_EQ(Cell(2, 1), L"OK");
    // The finish frees slot 2 but starts nothing itself; cam7 waits for the next tick.
    EXPECT_EQ(fake_.jobs.size(), 6u);
    Tick();
    ASSERT_EQ(fake_.jobs.size(), 7u);
    EXPECT_EQ(fake_.jobs[6].source, px::ToUtf8(Camera(7).GetString()));
    EXPECT_EQ(fake_.jobs[6].user, reinterpret_cast<uintptr_t>(&dlg_->Slot(2))) << "the freed slot";
    EXPECT_EQ(dlg_->Slot(2).row, 6);
    Tick();
    EXPECT_EQ(fake_.jobs.size(), 7u);

    fake_.Report(0, 1);
    Pump();
    Tick();
    ASSERT_EQ(fake_.jobs.size(), 8u);
    // Jobs 2 and 0 have already finished, so these six are the ones still running.
    for (int job : {1, 3, 4, 5, 6, 7}) fake_.Report(job, 1);
    Pump();
    // Handling the last report does not end the run. The timer's next tick finds no row to start
    // and no job running, and switches the button back.
    EXPECT_TRUE(dlg_->IsRunning());
    Tick();
    EXPECT_FALSE(dlg_->IsRunning()) << "every row started and no job running";
    EXPECT_EQ(Text(IDC_START), L"Start");
    EXPECT_EQ(Column(1), std::vector<std::wstring>(8, L"OK"));
    EXPECT_EQ(fake_.Running(), 0);
}

TEST_F(QuilletDialog, StopPausesTheJobsAndStartResumesThem) {
    OpenWithFake();
    AddCameras(4);
    Click(IDC_START);
    Tick();
    Tick();
    Click(IDC_START);  // Stop
    EXPECT_FALSE(dlg_->IsRunning());
    EXPECT_EQ(Text(IDC_START), L"Start");
    EXPECT_TRUE(fake_.jobs[0].paused);
    EXPECT_TRUE(fake_.jobs[1].paused);
    // cam3 and cam4 are waiting and four slots are free, so a start here could be prevented only
    // by the stopped state.
    Tick();
    Tick();
    EXPECT_EQ(fake_.jobs.size(), 2u) << "nothing starts while stopped";

    Click(IDC_START);
    EXPECT_EQ(Text(IDC_START), L"Stop");
    // Starting rows 0 and 1 afresh would have added jobs 2 and 3 to the fake.
    EXPECT_EQ(fake_.jobs.size(), 2u) << "the paused jobs go on; nothing is started again";
    for (int job : {0, 1}) {
        EXPECT_FALSE(fake_.jobs[static_cast<size_t>(job)].paused);
        EXPECT_EQ(fake_.jobs[static_cast<size_t>(job)].resumes, 1);
    }
    Tick();
    ASSERT_EQ(fake_.jobs.size(), 3u);
    EXPECT_EQ(fake_.jobs[2].source, px::ToUtf8(Camera(3).GetString()));
}

TEST_F(QuilletDialog, DeletingARunningRowStopsItsJobAndLaterRowsKeepTheirs) {
    OpenWithFake();
    AddCameras(5);
    Click(IDC_START);
    for (int i = 0; i < 3; ++i) Tick();
    // Row 1 is cam2, whose job runs in slot 1; cam4 and cam5 have not been started.
    Select(1);
    PressKey(ListWindow(), VK_DELETE);
    EXPECT_TRUE(fake_.jobs[1].stopped);
    EXPECT_FALSE(fake_.jobs[0].stopped);
    EXPECT_FALSE(fake_.jobs[2].stopped);
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"D:\\rec\\cam1.h265", L"D:\\rec\\cam3.h265",
                                                    L"D:\\rec\\cam4.h265", L"D:\\rec\\cam5.h265"}));
    // Row -1 marks a slot without a row.
    EXPECT_EQ(dlg_->Slot(1).row, -1);
    EXPECT_EQ(dlg_->Slot(2).row, 1) << "cam3's job follows its row up";
    // Three rows had started, so the next row was 3. Taking out a started row above it moves it to
    // 2, where cam4 now stands; left at 3 it would skip cam4.
    EXPECT_EQ(dlg_->NextRow(), 2);
    fake_.Report(2, 0, 55);
    Pump();
    EXPECT_EQ(Cell(1, 1), L"55%");
    fake_.Report(1, 0, 10);  // the deleted job's last words find no row
    Pump();
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"", L"55%", L"", L""}));

    Tick();  // the free slot takes the next row: cam4
    ASSERT_EQ(fake_.jobs.size(), 4u);
    EXPECT_EQ(fake_.jobs[3].source, px::ToUtf8(Camera(4).GetString()));

    // Delete in the output folder's edit is the edit's own.
    PressKey(dlg_->GetDlgItem(IDC_OUTPUT_FOLDER)->m_hWnd, VK_DELETE);
    EXPECT_EQ(Rows(), 4);
    // Several selected rows go one by one.
    Select(0);
    // The rows are cam1, cam3, cam4 and cam5, so this selection joins a running row with one that
    // was not started.
    Select(3);
    Click(IDC_DELETE);
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"D:\\rec\\cam3.h265", L"D:\\rec\\cam4.h265"}));
    EXPECT_TRUE(fake_.jobs[0].stopped);
    EXPECT_EQ(dlg_->Slot(2).row, 0);
    EXPECT_EQ(dlg_->Slot(1).row, 1) << "cam4 took the first free slot";
    // cam4's start had moved the next row to 3. Deleting cam1 above it gives 2, and deleting cam5,
    // which lies behind it, changes nothing. That equals the row count, so no row is left to
    // start.
    EXPECT_EQ(dlg_->NextRow(), 2);
}

TEST_F(QuilletDialog, AddKeepsOneRowPerPathAndPutsAChoiceAfterTheRows) {
    OpenWithFake();
    dlg_->AddFiles({L"D:\\a.h265", L"D:\\b.h265"});
    // Both files go in at index 0, the row count before the Add: a first, then b, which pushes a
    // down.
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"D:\\b.h265", L"D:\\a.h265"}));
    dlg_->AddFiles({L"D:\\c.h265", L"D:\\a.h265", L"D:\\d.h265"});
    // The count before this Add was 2, so c goes in at 2 and d after it at 2 as well. The
    // duplicate a between them is skipped and keeps its old place.
    EXPECT_EQ(Column(0),
              (std::vector<std::wstring>{L"D:\\b.h265", L"D:\\a.h265", L"D:\\d.h265", L"D:\\c.h265"}));
    dlg_->AddFiles({L"D:\\a.h265"});
    EXPECT_EQ(Rows(), 4) << "a duplicate adds nothing";
    dlg_->AddFiles({L"D:\\A.h265"});
    EXPECT_EQ(Rows(), 5) << "paths are compared as written";
}

TEST_F(QuilletDialog, AddTakesTheChoosersFilesAndTheFolderButtonItsFolder) {
    OpenWithFake();
    // The answers are used up in order: four Adds take the three file choices and the first
    // Cancel, then the folder button takes the folder and the last Cancel. The first folder
    // chooser is therefore call 4.
    px::ui_testing::ChooserScript choosers;
    choosers.Open({L"D:\\rec\\a.h265", L"D:\\rec\\b.h265"})
        .Open({L"D:\\rec\\c.h265", L"D:\\rec\\a.h265"})
        .Open({L"D:\\other\\d.h265"})
        .Cancel()
        .Folder(L"D:\\exports")
        .Cancel();
    for (int i = 0; i < 4; ++i) Click(IDC_ADD);
    // The first choice arrives reversed, the second adds just c because a is already listed, and
    // the cancelled fourth adds nothing.
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"D:\\rec\\b.h265", L"D:\\rec\\a.h265",
                                                    L"D:\\rec\\c.h265", L"D:\\other\\d.h265"}));
    const px::ui_testing::ChooserRecord& add = choosers.Calls().at(0);
    EXPECT_EQ(add.kind, px::ui_testing::ChooserKind::kOpen);
    EXPECT_EQ(add.owner, dlg_->m_hWnd);
    EXPECT_EQ(add.filters, (std::vector<std::pair<std::wstring, std::wstring>>{{L"(*.h265)", L"*.h265"},
                                                                               {L"(*.*)", L"*.*"}}));
    EXPECT_TRUE(add.flags & OFN_ALLOWMULTISELECT);

    Click(IDC_CHOOSE_FOLDER);
    EXPECT_EQ(Text(IDC_OUTPUT_FOLDER), L"D:\\exports");
    Click(IDC_CHOOSE_FOLDER);  // cancelled: the folder stays
    EXPECT_EQ(Text(IDC_OUTPUT_FOLDER), L"D:\\exports");
    EXPECT_EQ(choosers.Calls().at(4).kind, px::ui_testing::ChooserKind::kFolder);
    EXPECT_EQ(choosers.Calls().at(4).owner, dlg_->m_hWnd);
    EXPECT_EQ(Rows(), 4);
}

TEST_F(QuilletDialog, TargetsNeverMeetAnotherJobOrAnExistingFile) {
    OpenWithFake();
    // E:\out has no volume: the names are decided all the same, the jobs fail later.
    dlg_->AddFiles({L"D:\\rec.old\\cam1.h265"});
    // The three sources share the base name cam1 and differ in their folders alone, so they
    // compete for one target name.
    dlg_->AddFiles({L"D:\\rec\\cam1.h265"});
    dlg_->AddFiles({L"D:\\other\\cam1.h265"});
    Click(IDC_START);
    Tick();
    Tick();
    EXPECT_EQ(TargetOf(0), Expected(L"cam1.avi"));
    EXPECT_EQ(TargetOf(1), Expected(L"cam1 (2).avi")) << "the first job writes cam1.avi";
    fake_.Report(0, 1);
    Pump();
    Tick();
    // The fake writes no files, so once job 0 is finished neither a file nor a job claims cam1.avi
    // and the plain name is free again.
    EXPECT_EQ(TargetOf(2), Expected(L"cam1.avi")) << "no file there and no job on it any more";
}

TEST_F(QuilletDialog, AnExistingFileIsNeverTheTarget) {
    // Writing this file creates the folder that the dialog sees as D:\out.
    tree_.Write("recordings/out/placeholder", "");
    tree_.Write("program/Data/config.ini", "[Quillet]\nOutPath=D:\\out\n");
    Open(fake_.Calls());
    const std::wstring day = DayFolder(L"D:\\out");
    const std::string dayNative = px::NativePath(px::ToUtf8(day));
    // Write takes a path below the tree's root, so the day folder's native path is made relative
    // first.
    tree_.Write(std::filesystem::relative(dayNative, tree_.Root()).string() + "/cam1.avi", "earlier");
    dlg_->AddFiles({L"D:\\rec\\cam1.h265"});
    Click(IDC_START);
    Tick();
    ASSERT_EQ(fake_.jobs.size(), 1u);
    // No other job runs, so the file on disk alone pushes the name to (2).
    EXPECT_EQ(fake_.jobs[0].target, px::ToUtf8(day + L"\\cam1 (2).avi"));
}

TEST_F(QuilletDialog, ARefusedStartShowsFailedAndTheNextRowGoesOn) {
    OpenWithFake();
    fake_.refuse = [](const std::string& source) { return source.find("cam1") != std::string::npos; };
    AddCameras(2);
    // The third row's path has over 300 characters and so exceeds the library's limit; the fake
    // does not refuse it, because the empty source contains no "cam1".
    dlg_->AddFiles({CString(L"D:\\") + CString(std::wstring(300, L'x').c_str()) + L".h265"});
    Click(IDC_START);
    Tick();
    EXPECT_EQ(Cell(0, 1), L"Failed!");
    EXPECT_TRUE(fake_.jobs.empty());
    EXPECT_EQ(dlg_->Slot(0).handle, nullptr);
    Tick();
    ASSERT_EQ(fake_.jobs.size(), 1u);
    // The refused start left slot 0 free, so cam2 takes it on the next tick; the refused row is
    // not tried again.
    EXPECT_EQ(fake_.jobs[0].user, reinterpret_cast<uintptr_t>(&dlg_->Slot(0)));
    Tick();
    ASSERT_EQ(fake_.jobs.size(), 2u);
    EXPECT_EQ(fake_.jobs[1].source, "") << "a path too long for the library is passed empty";
}

// The library takes paths of at most 258 bytes in the system code page, whatever characters they
// are made of: a longer source or target reaches it empty (and it reports the file), never cut.
TEST_F(QuilletDialog, SourcesAreMeasuredInTheBytesTheLibraryGets) {
    // "D:\" + characters + ASCII up to `bytes` + ".h265"
    auto source = [](const std::wstring& unit, size_t bytes) {
        // The 5 counts the bytes of ".h265". For the three-byte character and 258 bytes, 253
        // remain before the extension: 3 for "D:\", 83 characters with 249 bytes, and one "a" to
        // fill up.
        std::wstring path = L"D:\\";
        while (px::ToUtf8(path + unit).size() + 5 <= bytes) path += unit;
        while (px::ToUtf8(path).size() + 5 < bytes) path += L'a';
        return path + L".h265";
    };
    // Each kind of character is tried exactly at the limit and one byte above it. The last path is
    // far below 258 characters, so a check that counted characters would let it through.
    const struct {
        std::wstring path;
        bool passed;
    } cases[] = {
        {source(L"a", 258), true},
        {source(L"a", 259), false},
        {source(L"\u4e2d", 258), true},
        {source(L"\u4e2d", 259), false},  // 87 characters
    };
    OpenWithFake();
    for (const auto& c : cases) dlg_->AddFiles({CString(c.path.c_str())});
    Click(IDC_START);
    // One tick starts one row, and four rows fit into the six slots without a job having to
    // finish.
    for (size_t i = 0; i < std::size(cases); ++i) Tick();
    ASSERT_EQ(fake_.jobs.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(fake_.jobs[i].source, cases[i].passed ? px::ToUtf8(cases[i].path) : "") << i;
}

TEST_F(QuilletDialog, ATargetTooLongInBytesIsPassedEmpty) {
    // The folder alone takes 3 + 90 * 3 = 273 bytes in UTF-8, though it has just 93 characters, so
    // the target is over the limit before the day folder and file name are added.
    std::wstring folder = L"E:\\";
    for (int i = 0; i < 90; ++i) folder += L"\u4e2d";  // far fewer characters than 258, more bytes
    tree_.Write("program/Data/config.ini", "[Quillet]\nOutPath=" + px::ToUtf8(folder) + "\n");
    Open(fake_.Calls());
    AddCameras(1);
    Click(IDC_START);
    Tick();
    ASSERT_EQ(fake_.jobs.size(), 1u);
    // Source and target are measured separately: the short source still arrives whole, and the job
    // is started despite its empty target.
    EXPECT_EQ(fake_.jobs[0].source, px::ToUtf8(Camera(1).GetString()));
    EXPECT_EQ(fake_.jobs[0].target, "");
}

TEST_F(QuilletDialog, FinalStatusesShowTheirTextAndFreeTheJob) {
    OpenWithFake();
    AddCameras(6);
    Click(IDC_START);
    for (int i = 0; i < 6; ++i) Tick();
    const struct {
        int status;
        const wchar_t* text;
    } cases[] = {
        {-2, L"Conversion error"},          {-3, L"Conversion failed"},    {-4, L"Not a record file"},
        {-5, L"Cannot write the AVI file"}, {-6, L"Cannot open the file"}, {7, L""},
    };
    // Six rows started in order give job, row and case the same index. Status 7 is unknown to the
    // tool, so its cell stays empty and its job goes on.
    for (int job = 0; job < 6; ++job) {
        fake_.Report(job, cases[job].status);
        Pump();
        EXPECT_EQ(Cell(job, 1), cases[job].text) << cases[job].status;
        EXPECT_EQ(fake_.jobs[static_cast<size_t>(job)].stopped, cases[job].status != 7) << cases[job].status;
    }
}

TEST_F(QuilletDialog, OkOnlyWhenTheLibraryFinishedTheFile) {
    OpenWithFake();
    AddCameras(2);
    // The second job's AVI cannot be completed: the library says so while it is being stopped.
    fake_.onStop = [this](int job) {
        // This runs inside the stop that the dialog makes while handling job 1's status 1, so the
        // failure comes after the report of success and must still decide the cell.
        if (job == 1) fake_.Report(job, -5);
    };
    Click(IDC_START);
    Tick();
    Tick();
    fake_.Report(0, 1);
    // For job 0 the stop reports nothing more, so its success stands.
    fake_.Report(1, 1);
    Pump();
    EXPECT_EQ(Cell(0, 1), L"OK");
    EXPECT_EQ(Cell(1, 1), L"Cannot write the AVI file");
    EXPECT_TRUE(fake_.jobs[1].stopped);
}

TEST_F(QuilletDialog, ClipStatusMessagesTheCallbackDidNotPostAreRefused) {
    OpenWithFake();
    AddCameras(1);
    Click(IDC_START);
    Tick();
    const HWND window = dlg_->m_hWnd;
    // These values are zero, a negative number, one past the last slot index, and the address of a
    // slot with a running job. Status 1 would stop job 0 and show "OK" if one of them were
    // accepted as its slot.
    for (LPARAM slot : {LPARAM(0), LPARAM(-1), LPARAM(6), reinterpret_cast<LPARAM>(&dlg_->Slot(0))})
        ::PostMessage(window, WM_CLIP_STATUS, 1, slot);
    Pump();
    EXPECT_FALSE(fake_.jobs[0].stopped);
    EXPECT_EQ(Cell(0, 1), L"");
    // A report through the callback still gets through, which shows that the job and its slot were
    // left as they were.
    fake_.Report(0, 0, 30);
    Pump();
    EXPECT_EQ(Cell(0, 1), L"30%");
}

TEST_F(QuilletDialog, TitleAndOutputFolderComeFromTheSettingsAndTheFolderIsKept) {
    // The title is read from section Quillo and the folder from section Quillet. A missing title
    // and an empty one both give the default.
    const struct {
        const char* ini;
        const wchar_t* title;
    } cases[] = {
        {"", L"Quillo"},
        {"[Quillo]\nwindow text=\n", L"Quillo"},
        {"[Quillo]\nwindow text=Conversion desk\n", L"Conversion desk"},
    };
    for (const auto& c : cases) {
        tree_.Write("program/Data/config.ini", std::string(c.ini) + "[Quillet]\nOutPath=D:\\exports\n");
        Open();
        EXPECT_EQ(Title(), c.title) << c.ini;
        EXPECT_EQ(Text(IDC_OUTPUT_FOLDER), L"D:\\exports");
        EXPECT_EQ(::SendMessage(dlg_->GetDlgItem(IDC_FORMAT)->m_hWnd, CB_GETCOUNT, 0, 0), 1);
        EXPECT_EQ(Text(IDC_FORMAT), L"AVI");
        Close();
    }

    // Without an OutPath the dialog has to find a default folder itself.
    tree_.Write("program/Data/config.ini", "[Quillo]\nwindow text=Desk\n");
    const std::filesystem::path home = tree_ / "home";
    std::filesystem::create_directories(home / "Documents");
    // Both variables point into the test's tree until the test ends, so the documents folder does
    // not depend on who runs it. They are set before the program folder because the drives are
    // laid out from them.
    px::test::ScopedEnv homeEnv("HOME", home.string());
    px::test::ScopedEnv documents("XDG_DOCUMENTS_DIR", (home / "Documents").string());
    px::SetProgramFolder(program_.string());  // the home drive H: follows $HOME
    Open();
    wchar_t expected[MAX_PATH] = {};
    // The expected path comes from the shell call, as a Windows path that can be compared with the
    // edit's text.
    ASSERT_EQ(SHGetFolderPathW(0, CSIDL_PERSONAL, 0, SHGFP_TYPE_CURRENT, expected), S_OK);
    EXPECT_EQ(Text(IDC_OUTPUT_FOLDER), expected) << "no OutPath: the documents folder";
    ::SetWindowText(dlg_->GetDlgItem(IDC_OUTPUT_FOLDER)->m_hWnd, L"D:\\new place");
    // The edited folder is stored in the course of closing, so the file is read after this.
    Close();
    wchar_t stored[MAX_PATH] = {};
    GetPrivateProfileStringW(L"Quillet", L"OutPath", L"", stored, MAX_PATH,
                             (GetAppPath() + L"Data\\config.ini").GetString());
    EXPECT_STREQ(stored, L"D:\\new place");
    wchar_t title[64] = {};
    GetPrivateProfileStringW(L"Quillo", L"window text", L"", title, 64,
                             (GetAppPath() + L"Data\\config.ini").GetString());
    EXPECT_STREQ(title, L"Desk") << "the rest of the file is kept";
}

TEST_F(QuilletDialog, CloseStopsEveryJob) {
    OpenWithFake();
    AddCameras(3);
    Click(IDC_START);
    Tick();
    Tick();
    // Two of the three rows have jobs by now. The fake also fails the test if closing stops one of
    // them twice.
    Close();
    EXPECT_TRUE(fake_.jobs[0].stopped);
    EXPECT_TRUE(fake_.jobs[1].stopped);
}

TEST_F(QuilletDialog, OpenMakesTheDayFolderAndShowsIt) {
    px::ui_testing::ShellRecorder shell;
    tree_.Write("program/Data/config.ini", "[Quillet]\nOutPath=D:\\out\n");
    Open(fake_.Calls());
    Click(IDC_OPEN);
    const std::wstring day = DayFolder(L"D:\\out");
    EXPECT_TRUE(std::filesystem::is_directory(px::NativePath(px::ToUtf8(day))));
    Click(IDC_OPEN);  // already there: opened again, no complaint
    ASSERT_EQ(shell.Launches().size(), 2u);
    EXPECT_EQ(shell.Launches()[0].file, day + L"\\");

    // A file where the output folder should be: the folder cannot be made.
    tree_.Write("recordings/blocked", "a file");
    ::SetWindowText(dlg_->GetDlgItem(IDC_OUTPUT_FOLDER)->m_hWnd, L"D:\\blocked");
    px::ui_testing::MessageBoxScript boxes;
    // The only answer scripted is for this one box; the launch count below shows that no folder
    // was opened after the failure.
    boxes.Answer(L"create output directory failed!", IDOK);
    Click(IDC_OPEN);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(shell.Launches().size(), 2u);
}

// Without a program that shows folders (no xdg-open, or one that finds nothing for a folder)
// Open says so instead of doing nothing.
TEST_F(QuilletDialog, OpenShowsItsErrorWhenNothingCanShowTheFolder) {
    tree_.Write("program/Data/config.ini", "[Quillet]\nOutPath=D:\\out\n");
    Open(fake_.Calls());
    const std::filesystem::path bin = tree_ / "bin";
    // The three rounds have no opener at all, one that fails with exit code 3, and one that
    // succeeds.
    for (const char* opener : {"", "#!/bin/sh\nexit 3\n", "#!/bin/sh\nexit 0\n"}) {
        std::filesystem::remove_all(bin);
        std::filesystem::create_directories(bin);
        if (*opener) {
            tree_.Write("bin/xdg-open", opener);
            std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        }
        // PATH names this folder alone, so an xdg-open installed on the machine is not found. The
        // scripts still run because they name /bin/sh in full, and the old PATH returns at the end
        // of each round.
        const px::test::ScopedEnv path("PATH", bin.string());
        px::ui_testing::MessageBoxScript boxes;
        const bool shown = std::string(opener).find("exit 0") != std::string::npos;
        if (!shown) boxes.Answer(L"create output directory failed!", IDOK);
        Click(IDC_OPEN);
        EXPECT_EQ(boxes.Boxes().size(), shown ? 0u : 1u) << opener;
    }
}

TEST_F(QuilletDialog, EveryResourceLoads) {
    EXPECT_EQ(px::ui_testing::CheckProgramResources(), std::vector<std::string>());
    EXPECT_NE(::LoadIcon(GetModuleHandle(nullptr), MAKEINTRESOURCE(IDR_MAINFRAME)), 0u);
}

TEST_F(QuilletDialog, EnterAndEscapeLeaveTheDialogOpen) {
    OpenWithFake();
    // A CDialog normally closes on both keys. They are sent to the list and to the edit because
    // the focus decides how the dialog treats some keys, such as Delete.
    for (UINT key : {UINT(VK_RETURN), UINT(VK_ESCAPE)}) {
        PressKey(ListWindow(), key);
        PressKey(dlg_->GetDlgItem(IDC_OUTPUT_FOLDER)->m_hWnd, key);
        EXPECT_TRUE(::IsWindowVisible(dlg_->m_hWnd)) << key;
    }
}

}  // namespace
