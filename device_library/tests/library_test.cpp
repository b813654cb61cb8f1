// Start-up, settings, client events, the export table and the library utilities.
#include "library_state.h"
#include "library_utils.h"
#include "log_writer.h"
#include "shared_audio.h"

#include "Pallox.h"
#include "recorded_messages.h"

#include "volumes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace pallox;
using namespace pallox::testing;

namespace {

// Checks library start-up, client event delivery, export results for null handles, folder
// creation, logging and two text encoders. The start-up and event tests work on one set of
// process-wide globals, which NET_Cleanup does not fully reset, so what one test stores can reach
// the next. The event tests therefore set the callback they need and read the outcome from gEvents
// or the recorded window messages. The folder and log tests map drive letters to a temporary
// folder.
struct Event {
    NET_CLIENT client;
    int kind, value;
    uint32_t user;
};
// RecordEvent only appends, so a test must clear the list before it counts events.
std::vector<Event> gEvents;
void RecordEvent(NET_CLIENT client, int kind, int value, uint32_t user) {
    gEvents.push_back({client, kind, value, user});
}
void OtherCallback(NET_CLIENT, int, int, uint32_t) {}
void ThrowingCallback(NET_CLIENT, int, int, uint32_t) { throw std::runtime_error("host bug"); }

TEST(Startup, KeepsTheFirstNonZeroValueOfEachArgument) {
    ASSERT_EQ(NET_Startup(0, 0, RecordEvent, 0), 1);
    EXPECT_EQ(NET_SetMessageHwnd(0x2B10, 55), 55u);
    // Of these four values only the 7 is stored: the callback came from the first start-up, and
    // 0x2B10 and 55 from NET_SetMessageHwnd, while the host value was still 0. The test needs
    // globals that nothing has set before it.
    ASSERT_EQ(NET_Startup(0x9999, 66, OtherCallback, 7), 1);
    LibraryGlobals& g = Globals();
    EXPECT_EQ(g.clientCallback.load(), &RecordEvent);
    EXPECT_EQ(g.poolMessageBase.load(), 0x2B10u);
    EXPECT_EQ(g.poolWindow.load(), 55u);
    EXPECT_EQ(g.hostValue.load(), 7u);
    NET_Cleanup();
    EXPECT_EQ(g.clientCallback.load(), &RecordEvent);  // survives the clean-up
}

// Clients already hold the shared sound path: a second start-up must leave it as it is.
TEST(Startup, SecondStartupKeepsTheSharedSoundPath) {
    ASSERT_EQ(NET_Startup(0, 0, nullptr, 0), 1);
    CIConduit& conduit = SharedAudio::Instance().Conduit();
    const char sound[160] = {};
    // The queued frame is the marker: a rebuilt or emptied path would hold no frames after the
    // second start-up.
    ASSERT_TRUE(conduit.PutFrame(sound, sizeof sound, 20, 0));
    ASSERT_EQ(NET_Startup(0, 0, nullptr, 0), 1);
    EXPECT_EQ(conduit.FrameCount(), 1u);  // the queued sound is still there
    NET_Cleanup();
}

TEST(Startup, CleanupWithoutStartupIsHarmless) {
    NET_Cleanup();
    NET_TUTKCleanUp();
    EXPECT_EQ(NET_Startup(0, 0, nullptr, 0), 1);
    EXPECT_EQ(NET_TUTKStartUp(), 1);
    NET_Cleanup();
}

TEST(Startup, WaitTimeNormalisesRetriesAndInterval) {
    struct Case {
        int retries, interval, wantRetries, wantInterval;
    } cases[] = {{-7, -3, 1, 10}, {-1, 0, -1, 0}, {0, 25, 0, 25}, {4, -1, 4, 10}};
    // Retries of -1, 0 and 4 are kept and -7 becomes 1; intervals of 0 and 25 are kept and
    // negative ones become 10. So (-7, -3) ends as (1, 10), and (4, -1) as (4, 10).
    for (const Case& c : cases) {
        EXPECT_EQ(NET_SetWaitTime(5, c.retries, c.interval), 1);
        EXPECT_EQ(Globals().retries.load(), c.wantRetries) << c.retries;
        EXPECT_EQ(Globals().reconnectSeconds.load(), c.wantInterval) << c.interval;
    }
}

TEST(ClientEvents, GoToTheCallbackWithTheClientsUserData) {
    Globals().clientCallback.store(RecordEvent);
    gEvents.clear();
    ClientStartParams params{};
    params.userData = 0xABCD;
    params.notifyWnd = 9;
    auto client = reinterpret_cast<NET_CLIENT>(&params);
    NotifyClient(client, params, 1, 0);
    NotifyClient(client, params, 7, 0);
    ASSERT_EQ(gEvents.size(), 2u);
    EXPECT_EQ(gEvents[0].user, 0xABCDu);
    EXPECT_EQ(gEvents[1].user, 0u);  // end of file carries no user data
    // notifyWnd is set, yet nothing is posted: the callback takes precedence over the window.
    EXPECT_TRUE(RecordedMessages::Get().All().empty());

    Globals().clientCallback.store(ThrowingCallback);
    // An exception from the host's callback must end inside NotifyClient and not reach the code
    // that raised the event.
    EXPECT_NO_THROW(NotifyClient(client, params, 1, 3));
    Globals().clientCallback.store(nullptr);
}

TEST(ClientEvents, WithoutCallbackStateAndRecordingEventsArePosted) {
    Globals().clientCallback.store(nullptr);
    RecordedMessages::Get().Clear();
    ClientStartParams params{};
    params.notifyWnd = 9;
    params.notifyMsg = 0x500;
    // The event's kind and value become the last two fields of the message, so kind 1 with value 4
    // gives {9, 0x500, 1, 4}. Of the four events only the first two are posted.
    NotifyClient(nullptr, params, 1, 4);
    NotifyClient(nullptr, params, 6, 2);
    NotifyClient(nullptr, params, 7, 0);  // no posted form
    params.notifyWnd = 0;
    NotifyClient(nullptr, params, 1, 0);  // nowhere to post
    EXPECT_EQ(RecordedMessages::Get().All(),
              (std::vector<PostedMessage>{{9, 0x500, 1, 4}, {9, 0x500, 6, 2}}));
}

// The result for a null handle differs by export, among them 0, 1, -1, 0xFFFF and null, so a
// caller cannot test for one common value.
TEST(Exports, NullHandlesReturnTheFailureValues) {
    EXPECT_EQ(NET_ClientStop(nullptr), 0);
    EXPECT_EQ(NET_CloseFile(nullptr), 0);
    EXPECT_EQ(NET_GetClientState(nullptr), 0xFFFF);
    EXPECT_EQ(NET_KEGetP2PMode(nullptr), 1);
    EXPECT_EQ(NET_GetLiveViewPerformance(nullptr, 0), -1);
    EXPECT_EQ(NET_ClientSetWnd(nullptr, 3), 1);
    EXPECT_EQ(NET_ClientReplayPauseClip(nullptr), nullptr);
    EXPECT_TRUE(NET_ClientShowcallback(1, 2, 3));
    EXPECT_FALSE(NET_TUTKListAVFile(1, nullptr, 0, nullptr));
    EXPECT_TRUE(NET_TUTKDownloadAVFileStop(nullptr));
    ClientStartParams params{};
    params.kind = 1;
    params.deviceType = 5;
    // The start-up tests above end with a clean-up; a library left running would no longer meet
    // this check's condition.
    EXPECT_EQ(NET_ClientStart(&params), nullptr);  // before NET_Startup
}

class FolderTest : public ::testing::Test {
protected:
    FolderTest() {
        root_ = std::filesystem::temp_directory_path() / ("pallox-folders-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "Data");
        // Drives C and D become the subfolders c and d, so D:\Record lands in d/Record under
        // root_.
        std::ofstream(root_ / "Data" / "volumes.ini") << "[Volumes]\nC=c\nD=d\n";
        std::filesystem::create_directories(root_ / "c");
        std::filesystem::create_directories(root_ / "d");
        px::SetProgramFolder(root_.string());
    }
    ~FolderTest() override { std::filesystem::remove_all(root_); }
    std::filesystem::path root_;
};

TEST_F(FolderTest, EnsureFolderOfPathCreatesTheMissingFolders) {
    EXPECT_NE(EnsureFolderOfPath("D:\\Record\\x\\y\\f.h265"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(root_ / "d" / "Record" / "x" / "y"));
    EXPECT_NE(EnsureFolderOfPath("D:\\record\\X\\y\\g.h265"), 0);  // found without case
    EXPECT_NE(EnsureFolderOfPath("f.h265"), 0);                    // held by the current folder
    EXPECT_EQ(EnsureFolderOfPath(nullptr), 0);
    // A plain file where a folder is needed makes the call fail, both as the last folder and
    // higher up the path.
    std::ofstream(root_ / "d" / "Record" / "plain") << "a file, not a folder";
    EXPECT_EQ(EnsureFolderOfPath("D:\\Record\\plain\\f.h265"), 0);
    EXPECT_EQ(EnsureFolderOfPath("D:\\Record\\plain\\deeper\\f.h265"), 0);
}

// Jobs started together into one new day folder all find it made, whoever made it.
TEST_F(FolderTest, ThreadsMakingTheSameFoldersAllSucceed) {
    for (int round = 0; round < 20; ++round) {
        const std::string path = "D:\\Out" + std::to_string(round) + "\\a\\b\\c\\f.avi";
        // The threads join at the end of the inner block, so the results are complete before the
        // comparison; -1 marks an entry that no thread has written.
        std::vector<int> results(8, -1);
        {
            std::vector<std::jthread> threads;
            for (int& result : results)
                threads.emplace_back([&result, &path] { result = EnsureFolderOfPath(path.c_str()); });
        }
        EXPECT_EQ(results, std::vector<int>(8, 1)) << path;
    }
}

TEST_F(FolderTest, DiagnosticLogLandsOnDriveC) {
    LogLine("WaveIn Start failed! error:%d\n", 5);
    LogKept("capture error : %d\n", 7);
    NET_Log("raw %s\n", "text");
    CloseKeptLog();
    NET_Log("dropped\n");
    std::ostringstream text;
    text << std::ifstream(root_ / "c" / "lw_log.txt").rdbuf();
    std::string log = text.str();
    // "hh-mm-ss  " before each writer's line; NET_Log adds no prefix.
    std::regex expected(
        R"(\d\d-\d\d-\d\d  WaveIn Start failed! error:5\n\d\d-\d\d-\d\d  capture error : 7\nraw text\n)");
    // The whole log has to match, so the line sent after CloseKeptLog would fail the test if it
    // were written.
    EXPECT_TRUE(std::regex_match(log, expected)) << log;
}

// Backslashes are doubled so that a literal one cannot be taken for an escape. Text of 65 bytes is
// cut to 64 and followed by its full length. The input with a zero byte needs its explicit length,
// or it would end there.
TEST(LogSafeText, EscapesWhatIsNotPrintableAndCutsLongText) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"{\"result\":0}", "{\"result\":0}"},
        {"a\nb\r\tc\\", "a\\nb\\r\\x09c\\\\"},
        {std::string("\0\x7F\xFF", 3), "\\x00\\x7F\\xFF"},
        {std::string(65, 'y'), std::string(64, 'y') + "... (65 bytes)"},
    };
    for (const Case& c : cases) EXPECT_EQ(LogSafeText(c.in), c.out) << c.in;
}

TEST(Base64Private, UsesTheLibraryAlphabetAndPadding) {
    struct Case {
        std::string in, out;
    } cases[] = {{"", ""}, {"a", "eK=="}, {"ab", "eu7="}, {"abc", "euw5"}, {"admin:pw", "eu3v0ui8SAS="}};
    for (const Case& c : cases) {
        // Each started group of 3 bytes gives 4 characters, and a zero byte ends the text, so the
        // longest input, 8 bytes, needs 13 of the 32.
        char out[32];
        EXPECT_STREQ(
            EncodeBase64Private(reinterpret_cast<const unsigned char*>(c.in.data()), c.in.size(), out),
            c.out.c_str())
            << c.in;
    }
}

}  // namespace
