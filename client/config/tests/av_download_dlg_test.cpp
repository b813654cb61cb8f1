// The SD-card download dialog against a FakeCamera and a scripted download service: the day list
// and the search, the output folder and its fallbacks, the batch with its progress, failures and
// hostile names, stopping and closing while the worker runs, and a channel's dialog.
#include <gtest/gtest.h>

#include <filesystem>

#include "av_download_fixture.h"
#include "ostrel_resource.h"
#include "px_ui_testing/choosers.h"
#include "px_ui_testing/message_boxes.h"
#include "px_ui_testing/shell_recorder.h"

namespace config_test {
namespace {

using State = CAVDownloadDlg::BatchState;

// Separators, a colon, control characters and 0x7F refuse a name, as do the empty name, "." and
// ".."; merely starting with dots, as "...avi" does, is no reason to refuse. The \x01 case is
// split into two literals because the hex escape would otherwise take the b that follows as
// another digit.
TEST(SdDownloadPaths, OnlyPlainNamesThatFitMakeALocalPath) {
    const std::wstring folder = L"D:\\SDRecord";
    // The folder has 11 characters and the joining backslash takes one, so the name gets 259 - 11
    // - 1 = 247. All are ASCII, so the path has as many bytes as characters.
    const std::wstring longest(259 - folder.size() - 1, L'n');
    const struct {
        std::wstring name;
        const char* path;  // null: refused
    } cases[] = {
        {L"20240105_120000_60_0_n.avi", "D:\\SDRecord\\20240105_120000_60_0_n.avi"},
        {L"录像.avi", "D:\\SDRecord\\录像.avi"},
        {L"...avi", "D:\\SDRecord\\...avi"},
        {longest, nullptr},  // checked below: exactly 259 bytes
        {longest + L"n", nullptr},
        {L"..\\..\\x.avi", nullptr},
        {L"../../x.avi", nullptr},
        {L"a/b.avi", nullptr},
        {L"a\\b.avi", nullptr},
        {L"C:x.avi", nullptr},
        {L"", nullptr},
        {L".", nullptr},
        {L"..", nullptr},
        {L"a\x01"
         L"b.avi",
         nullptr},
        {L"a\x7f.avi", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> path = DownloadLocalPath(folder.c_str(), c.name.c_str());
        if (c.name == longest) {
            // The longest name has no literal path in the table, so its length is compared
            // instead; the next case, one character longer, must be refused.
            ASSERT_TRUE(path);
            EXPECT_EQ(path->size(), kDownloadPathBytes);
        } else if (c.path) {
            EXPECT_EQ(path, std::optional<std::string>(c.path));
        } else {
            EXPECT_FALSE(path) << *path;
        }
    }
}

// The reply counts three members but the third is the number 7, so two days remain. The earlier
// day is sent second and must still be the one selected, which shows the sorting.
TEST_F(AvDownloadTest, OpeningListsTheCamerasDaysSortedAndNamesTheCamera) {
    fake_.Reply(115, R"({"result":0,"count":3,"date[0]":"2024-01-07","date[1]":"2024-01-05","date[2]":7})");
    Open();
    ASSERT_EQ(dlg_->m_days.GetCount(), 2) << "a member that is no string is left out";
    CString first;
    dlg_->m_days.GetLBText(dlg_->m_days.GetCurSel(), first);
    EXPECT_EQ(std::wstring(first.GetString()), L"2024-01-05");
    const std::vector<std::string> requests = fake_.TakeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find(R"("cmd":115)"), std::string::npos);
    EXPECT_EQ(fake_.DeviceIds(), std::vector<int>{kCameraId});
    CString caption;
    dlg_->GetWindowText(caption);
    EXPECT_EQ(std::wstring(caption.GetString()), L"视频下载(Camera1)");
}

// Five replies must all give an empty list: a count of 255, a count of 0, a result other than 0,
// text that does not parse, and no answer. Each round closes its dialog so that the next one asks
// for the days afresh.
TEST_F(AvDownloadTest, AReplyThatDoesNotCountLeavesTheDaysEmpty) {
    for (const std::string& reply :
         {std::string(R"({"result":0,"count":255,"date[0]":"2024-01-05"})"),
          std::string(R"({"result":0,"count":0})"), std::string(R"({"result":1,"count":1,"date[0]":"x"})"),
          std::string("{garbage"), std::string(FakeCamera::kNoAnswer)}) {
        fake_.Reply(115, reply);
        Open();
        EXPECT_EQ(dlg_->m_days.GetCount(), 0) << reply;
        // Search then sends an empty day.
        SearchFiles({});
        const std::vector<std::string> requests = fake_.TakeRequests();
        // The day query is also among the requests, so the search is the last one. With no day
        // selected, only the space and the time are left of the start.
        EXPECT_NE(requests.back().find(R"("start_time":" 00:00:00")"), std::string::npos) << requests.back();
        dlg_.Close();
    }
}

TEST_F(AvDownloadTest, SearchSendsTheDaysRangeAndListsTheNamesAsSent) {
    fake_.Reply(115, R"({"result":0,"count":1,"date[0]":"2024-01-05"})");
    Open();
    // Only the time of day matters here: 2000-01-01 is a filler, and the date sent is the day
    // selected in the list, giving 2024-01-05 08:00:00.
    dlg_.Actions().SetDateTime(IDC_DOWNLOAD_START, SYSTEMTIME{2000, 1, 0, 1, 8, 0, 0, 0});
    dlg_.Actions().SetDateTime(IDC_DOWNLOAD_END, SYSTEMTIME{2000, 1, 0, 1, 9, 30, 15, 0});
    // Discards the day query made on opening, so that exactly one request, the search, is counted
    // below.
    fake_.TakeRequests();
    SearchFiles({"20240105_080000_60_0_n.avi", "../odd name"});
    const std::vector<std::string> requests = fake_.TakeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find(R"("start_time":"2024-01-05 08:00:00","end_time":"2024-01-05 09:30:15")"),
              std::string::npos)
        << requests[0];
    ASSERT_EQ(dlg_->m_files.GetItemCount(), 2);
    EXPECT_EQ(Cell(0, 0), L"1");
    EXPECT_EQ(Cell(1, 0), L"2");
    // A name that could not be saved is still listed unchanged; it is refused when the batch
    // reaches it, not by the search.
    EXPECT_EQ(Cell(1, 1), L"../odd name");

    // A count of 0 empties the list.
    SearchFiles({});
    EXPECT_EQ(dlg_->m_files.GetItemCount(), 0);
}

TEST_F(AvDownloadTest, TheOutputFolderFallsBackWhenItCannotBeMade) {
    folder_.Write("notes.txt", "x");
    const struct {
        const char* stored;  // null: no key
        const wchar_t* expected;
    } cases[] = {
        {nullptr, L"d:\\SDRecord"},         {"", L"d:\\SDRecord"},
        {"D:\\Video", L"D:\\Video"},        {"Q:\\Video", L"C:\\SDRecord"},  // no such drive: the first one
        {"C:\\notes.txt", L"C:\\SDRecord"},                                  // a file
    };
    for (const auto& c : cases) {
        // A null case writes an empty file, so the key is absent, while "" writes the key with no
        // value. Both must lead to the default folder.
        folder_.Write("config.ini", c.stored ? std::string("[Pimbury]\nOutPath=") + c.stored + "\n" : "");
        Open();
        EXPECT_EQ(std::wstring(dlg_->OutputFolder().GetString()), c.expected);
        EXPECT_EQ(dlg_.Actions().Text(IDC_DOWNLOAD_FOLDER), c.expected);
        // Opening the dialog is enough to create the folder; no download has to start first.
        EXPECT_TRUE(std::filesystem::is_directory(px::NativePath(std::wstring(c.expected))));
        dlg_.Close();
    }
    // Over 1023 characters would be cut: the default instead.
    folder_.Write("config.ini", "[Pimbury]\nOutPath=D:\\" + std::string(1030, 'v') + "\n");
    // The stored value has 3 + 1030 = 1033 characters, past the limit of 1023.
    Open();
    EXPECT_EQ(std::wstring(dlg_->OutputFolder().GetString()), L"d:\\SDRecord");
}

TEST_F(AvDownloadTest, AChosenFolderGetsSDRecordAndIsWrittenAtOnce) {
    const struct {
        const wchar_t* chosen;
        const wchar_t* folder;
        const char* stored;
    } cases[] = {{L"D:\\", L"D:\\SDRecord", "OutPath=D:\\SDRecord"},
                 {L"D:\\Video", L"D:\\Video\\SDRecord", "OutPath=D:\\Video\\SDRecord"}};
    // One dialog takes both choices, so the second also shows that SDRecord is added to the folder
    // just chosen and not to the previous one.
    Open();
    for (const auto& c : cases) {
        std::filesystem::create_directories(px::NativePath(std::wstring(c.chosen)));
        px::ui_testing::ChooserScript choosers;
        choosers.Folder(c.chosen);
        dlg_.Click(IDC_DOWNLOAD_BROWSE);
        EXPECT_EQ(dlg_.Actions().Text(IDC_DOWNLOAD_FOLDER), c.folder);
        EXPECT_TRUE(std::filesystem::is_directory(px::NativePath(std::wstring(c.folder))));
        // The dialog is still open when the file is read, which is what proves the write does not
        // wait for closing.
        EXPECT_NE(folder_.Read("config.ini").find(c.stored), std::string::npos) << folder_.Read("config.ini");
    }

    px::ui_testing::ShellRecorder shell;
    dlg_.Click(IDC_DOWNLOAD_OPEN_FOLDER);
    ASSERT_EQ(shell.Launches().size(), 1u);
    // The folder opened is that of the last choice, passed with a trailing backslash.
    EXPECT_EQ(shell.Launches()[0].file, L"D:\\Video\\SDRecord\\");
}

TEST_F(AvDownloadTest, ProgressRisesAndOnlyAWholeFileIsComplete) {
    Open();
    SearchFiles({"a.avi", "b.avi", "c.avi"});
    Tick({0, 1, 2});
    // No step reports an end, so a.avi stays under way and the worker blocks after the third step
    // with 40 % as the latest value.
    download_.Add({{false, 12}, {false, 12}, {false, 40}});
    dlg_.Click(IDC_DOWNLOAD_START_STOP);
    EXPECT_EQ(dlg_->State(), State::kRunning);
    EXPECT_EQ(dlg_.Actions().Text(IDC_DOWNLOAD_START_STOP), L"停止");
    EXPECT_FALSE(dlg_.Actions().IsEnabled(IDC_DOWNLOAD_SEARCH));
    // Waiting comes before pumping: once the worker is blocked it has used up the steps, and the
    // pump then brings its posted progress into the list.
    download_.AwaitWorkerWaiting();
    dlg_.Pump();
    EXPECT_EQ(Cell(0, 2), L"40%");

    // The first file ends whole, the second at 37 %: it failed, and the batch ends there.
    download_.Add({{true, 100}, {true, 37}});
    AwaitIdle();
    // Reporting the end is not enough: b.avi ends at 37 and counts as failed. c.avi is ticked but
    // never started, so its cell stays blank.
    EXPECT_EQ(States(), (std::vector<std::wstring>{L"100%", L"不存在", L""}));
    EXPECT_EQ(download_.Starts(),
              (std::vector<std::string>{"PXAB-000040-CDEF|admin|secret|a.avi|d:\\SDRecord\\a.avi",
                                        "PXAB-000040-CDEF|admin|secret|b.avi|d:\\SDRecord\\b.avi"}));
    EXPECT_EQ(dlg_.Actions().Text(IDC_DOWNLOAD_START_STOP), L"下载");
    EXPECT_TRUE(dlg_.Actions().IsEnabled(IDC_DOWNLOAD_SEARCH));

    // The button rests for three seconds.
    EXPECT_FALSE(dlg_.Actions().IsEnabled(IDC_DOWNLOAD_START_STOP));
    // Stepping to one millisecond before the limit and then one further pins the exact moment the
    // button comes back, without any real waiting.
    clock_.Advance(CAVDownloadDlg::kRearmMs - 1);
    dlg_.Pump();
    EXPECT_FALSE(dlg_.Actions().IsEnabled(IDC_DOWNLOAD_START_STOP));
    clock_.Advance(1);
    dlg_.Pump();
    EXPECT_TRUE(dlg_.Actions().IsEnabled(IDC_DOWNLOAD_START_STOP));
}

// A transfer that gets no handle ends the batch, so b.avi is not tried and keeps a blank state.
// The single recorded start is the refused attempt itself, and no steps are scripted because
// nothing gets as far as waiting.
TEST_F(AvDownloadTest, AFileThatCannotStartFailsAndEndsTheBatch) {
    download_.Refuse("a.avi");
    Open();
    SearchFiles({"a.avi", "b.avi"});
    Tick({0, 1});
    dlg_.Click(IDC_DOWNLOAD_START_STOP);
    AwaitIdle();
    EXPECT_EQ(States(), (std::vector<std::wstring>{L"不存在", L""}));
    EXPECT_EQ(download_.Starts().size(), 1u);
}

// Unlike a failed transfer, a refused name does not end the batch: five bad rows are marked as
// failed and the sixth is still downloaded.
TEST_F(AvDownloadTest, NamesThatAreNoPlainFileNamesFailWithoutATransfer) {
    Open();
    // The doubled backslashes are JSON escapes, so the second name arrives as ..\..\b.avi.
    SearchFiles({"../../a.avi", "..\\\\..\\\\b.avi", "c:d.avi", "..", "", "ok.avi"});
    Tick({0, 1, 2, 3, 4, 5});
    // One step serves six ticked rows, because the five refused names never wait for progress.
    download_.Add({{true, 100}});
    dlg_.Click(IDC_DOWNLOAD_START_STOP);
    AwaitIdle();
    EXPECT_EQ(States(),
              (std::vector<std::wstring>{L"不存在", L"不存在", L"不存在", L"不存在", L"不存在", L"100%"}));
    ASSERT_EQ(download_.Starts().size(), 1u);
    EXPECT_NE(download_.Starts()[0].find("|ok.avi|"), std::string::npos);
}

TEST_F(AvDownloadTest, StopAsksAndCancelKeepsTheBatchRunning) {
    Open();
    SearchFiles({"a.avi", "b.avi"});
    Tick({0, 1});
    // Leaves a.avi unfinished at 10 %, so the batch is certain to be running when the stop button
    // is pressed.
    download_.Add({{false, 10}});
    dlg_.Click(IDC_DOWNLOAD_START_STOP);
    download_.AwaitWorkerWaiting();
    {
        px::ui_testing::MessageBoxScript boxes;
        boxes.AnswerString(IDS_STOP_ASK, IDCANCEL);
        dlg_.Click(IDC_DOWNLOAD_START_STOP);
    }
    EXPECT_EQ(dlg_->State(), State::kRunning);
    {
        px::ui_testing::MessageBoxScript boxes;
        boxes.AnswerString(IDS_STOP_ASK, IDOK);
        dlg_.Click(IDC_DOWNLOAD_START_STOP);
    }
    // Agreeing only requests the stop: the worker is still blocked in its wait, so the state is
    // stopping and not yet idle.
    EXPECT_EQ(dlg_->State(), State::kStopping);
    EXPECT_FALSE(dlg_.Actions().IsEnabled(IDC_DOWNLOAD_START_STOP)) << "no second worker while stopping";
    EXPECT_EQ(dlg_.Actions().Text(IDC_DOWNLOAD_START_STOP), L"下载");

    // The worker sees the flag at its next poll and stops the transfer.
    download_.Add({{false, 20}});
    AwaitIdle();
    EXPECT_EQ(download_.Stops(), 1);
    EXPECT_EQ(download_.Starts().size(), 1u);
    // The 20 % step merely wakes the worker, which stops before showing it, so the cell keeps 10
    // %. b.avi is never started.
    EXPECT_EQ(States(), (std::vector<std::wstring>{L"10%", L""}));
}

// No step is scripted before the start, so the worker blocks at its first wait and the batch is
// still running while the ticks are tried.
TEST_F(AvDownloadTest, TicksCannotChangeWhileABatchRuns) {
    Open();
    SearchFiles({"a.avi", "b.avi"});
    Tick({0});
    dlg_.Click(IDC_DOWNLOAD_START_STOP);
    download_.AwaitWorkerWaiting();
    // Both directions are tried, setting a clear tick and clearing a set one; the rows must end as
    // they were at the start.
    dlg_.Actions().CheckListItem(IDC_DOWNLOAD_FILES, 1, true);
    dlg_.Actions().CheckListItem(IDC_DOWNLOAD_FILES, 0, false);
    dlg_.Pump();
    EXPECT_TRUE(dlg_->m_files.GetCheck(0));
    EXPECT_FALSE(dlg_->m_files.GetCheck(1));
    download_.Add({{true, 100}});
    AwaitIdle();
}

TEST_F(AvDownloadTest, WhileRunningEnterDoesNothingAndEscClosesAfterTheWorker) {
    Open();
    SearchFiles({"a.avi"});
    Tick({0});
    dlg_.Click(IDC_DOWNLOAD_START_STOP);
    download_.AwaitWorkerWaiting();
    // IDOK is the command Enter sends; the IDCANCEL further down is the one Esc sends.
    dlg_->SendMessage(WM_COMMAND, IDOK);
    dlg_.Pump();
    EXPECT_TRUE(dlg_->IsWindowVisible());
    {
        px::ui_testing::MessageBoxScript boxes;
        boxes.AnswerString(IDS_STOP_ASK, IDCANCEL);
        dlg_->SendMessage(WM_COMMAND, IDCANCEL);
        dlg_.Pump();
    }
    EXPECT_TRUE(dlg_->IsWindowVisible());
    EXPECT_EQ(dlg_->State(), State::kRunning);
    {
        px::ui_testing::MessageBoxScript boxes;
        boxes.AnswerString(IDS_STOP_ASK, IDOK);
        dlg_->SendMessage(WM_COMMAND, IDCANCEL);
        dlg_.Pump();
    }
    EXPECT_TRUE(dlg_->IsWindowVisible()) << "the dialog waits for the worker";
    // This step lets the blocked worker notice the stop; only when it has ended may the dialog go
    // away.
    download_.Add({{false, 5}});
    AwaitIdle();
    // Either a destroyed or a hidden window counts as closed, and a null handle must not be asked
    // for its visibility.
    EXPECT_FALSE(dlg_->m_hWnd && dlg_->IsWindowVisible());
    // No folder was chosen in this test, yet the default one is stored by the time the dialog has
    // closed.
    EXPECT_NE(folder_.Read("config.ini").find("OutPath=d:\\SDRecord"), std::string::npos);
}

TEST_F(AvDownloadTest, AChannelsDialogAsksAndDownloadsFromItsCamera) {
    CChannel channel;
    // The channel's own id is 41, so the two requests recorded for 40, the day query and the
    // search, show that the parent camera is asked.
    channel.SetID(kCameraId + 1);
    channel.SetName(L"Channel1");
    ASSERT_TRUE(channel.SetParent(&camera_));
    fake_.Reply(115, R"({"result":0,"count":1,"date[0]":"2024-01-05"})");
    Open(&channel);
    SearchFiles({"a.avi"});
    EXPECT_EQ(fake_.DeviceIds(), (std::vector<int>{kCameraId, kCameraId}));
    Tick({0});
    download_.Add({{true, 100}});
    dlg_.Click(IDC_DOWNLOAD_START_STOP);
    AwaitIdle();
    ASSERT_EQ(download_.Starts().size(), 1u);
    // Searching backwards from position 0 can match only there, so this tests that the start
    // begins with the camera's id, user and password.
    EXPECT_EQ(download_.Starts()[0].rfind("PXAB-000040-CDEF|admin|secret|", 0), 0u);
}

TEST_F(AvDownloadTest, AStalledCameraLeavesTheDialogWaitingAndClosable) {
    fake_.Stall(115);
    // Opened directly and not through Open(), which would wait for the day query that never gets
    // its reply.
    dlg_.Open(std::make_unique<CAVDownloadDlg>(&camera_));
    EXPECT_FALSE(dlg_.Actions().IsEnabled(IDC_DOWNLOAD_SEARCH)) << "the day query is still out";
    dlg_->SendMessage(WM_CLOSE);
    dlg_.Pump();
    EXPECT_FALSE(dlg_->m_hWnd && dlg_->IsWindowVisible());
}

}  // namespace
}  // namespace config_test
