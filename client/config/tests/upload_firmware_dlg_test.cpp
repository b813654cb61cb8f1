// The firmware upload dialog against a scripted upload service: progress, the end of a transfer,
// a refused or unreadable upload ending as failed on the program clock, and the operator's Esc,
// Enter and close box while the worker runs.
#include "upload_firmware_dlg.h"

#include <gtest/gtest.h>

#include "ostrel_resource.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/message_boxes.h"
#include "px_ui_testing/message_spy.h"
#include "remote_config_fixture.h"

namespace config_test {
namespace {

using px::ui_testing::DialogActions;

// Every test has a camera with full login data and a readable file, because the dialog fails
// before it starts an upload when either is lacking. The test then plays the service's answers
// through upload_, where each pair given to Add is one poll: whether the transfer has finished,
// and its percentage.
class UploadFirmwareTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
        camera_.SetID(40);
        camera_.SetHost(L"PXAB-000040-CDEF");
        camera_.SetUser(L"admin");
        camera_.SetPassword(L"secret");
        folder_.Write("fw.bin", "firmware");
    }
    // Runs the dialog for `file`; `look` sees it once it is up.
    INT_PTR Run(const std::function<void(DialogActions&)>& look, const wchar_t* file = L"C:\\fw.bin",
                CIDevice* device = nullptr) {
        px::ui_testing::DialogDriver driver;
        driver.OnDialogShown(IDD_UPLOAD_FIRMWARE, [&](DialogActions& d) {
            // The spy is attached before the script runs, so progress caused by the script's own
            // Add calls is recorded.
            spy_.Watch(d.Dialog());
            look(d);
        });
        CUploadFrmwareDlg dlg(device ? device : &camera_, file);
        return dlg.DoModal();
    }
    // Percentages in the order the worker posted them, taken from wParam.
    std::vector<WPARAM> ProgressPosts() const {
        std::vector<WPARAM> percents;
        for (const auto& m : spy_.Messages(WM_UPLOAD_PROGRESS)) percents.push_back(m.wParam);
        return percents;
    }

    client::test::ProgramFolder folder_;
    CTUTKCamera camera_;
    FakeUpload upload_;
    px::ui_testing::MessageSpy spy_;
};

// The second 37 is not above the last posted value, so it is skipped. The 100 comes with the
// finished flag, which ends the polling loop before anything is posted, leaving just 37 and 52.
TEST_F(UploadFirmwareTest, ProgressIsPostedWhenItRisesAndAWholeUploadEndsWithOk) {
    EXPECT_EQ(Run([&](DialogActions&) {
                  upload_.Add({{false, 37}, {false, 37}, {false, 52}, {true, 100}});
              }),
              IDOK);
    EXPECT_EQ(ProgressPosts(), (std::vector<WPARAM>{37, 52}));
    EXPECT_EQ(upload_.Starts(), std::vector<std::string>{"PXAB-000040-CDEF|admin|secret|C:\\fw.bin"});
}

// A finished transfer is not enough: at 99 percent the worker still reports failure, and DoModal
// returns 0 rather than IDOK.
TEST_F(UploadFirmwareTest, AnUploadEndingShortOfAWholeFileFailsWithString345) {
    px::ui_testing::MessageBoxScript boxes;
    boxes.AnswerString(IDS_UPDATE_FAILED, IDOK);
    EXPECT_EQ(Run([&](DialogActions&) { upload_.Add({{false, 50}, {true, 99}}); }), 0);
}

// Four pauses separate the five starts, and the fifth refusal fails without a further pause. The
// virtual clock makes these eight seconds pass at once.
TEST_F(UploadFirmwareTest, ARefusedUploadIsTriedFiveTimesTwoSecondsApartThenFails) {
    px::VirtualClock clock;
    px::ScopedClock useClock(clock);
    upload_.Refuse(1000);
    px::ui_testing::MessageBoxScript boxes;
    boxes.AnswerString(IDS_UPDATE_FAILED, IDOK);
    EXPECT_EQ(Run([&](DialogActions&) {
                  for (size_t attempt = 1; attempt < 5; ++attempt) {
                      upload_.AwaitStarts(attempt);
                      // The clock may move only once the worker is asleep. Advancing earlier would
                      // let the pause begin at the later time, and the next start would never
                      // come.
                      clock.WaitForTimedWaiters(1);  // the worker pauses after each refusal
                      clock.Advance(CUploadFrmwareDlg::kAttemptPauseMs - 1);
                      EXPECT_EQ(upload_.Starts().size(), attempt) << "not before two seconds";
                      clock.Advance(1);
                  }
              }),
              0);
    EXPECT_EQ(upload_.Starts().size(), 5u);
}

TEST_F(UploadFirmwareTest, AFileThatCannotBeReadOrNoDeviceFailsAtOnce) {
    const struct {
        const char* name;
        const wchar_t* file;
        bool device;
    } cases[] = {{"missing file", L"C:\\missing.bin", true}, {"no device", L"C:\\fw.bin", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        px::ui_testing::MessageBoxScript boxes;
        boxes.AnswerString(IDS_UPDATE_FAILED, IDOK);
        px::ui_testing::DialogDriver driver;
        // Run cannot be used here, since it replaces a null device with camera_. The dialog posts
        // its own failure message while opening, so no script is needed to end it.
        CUploadFrmwareDlg dlg(c.device ? &camera_ : nullptr, c.file);
        EXPECT_EQ(dlg.DoModal(), 0);
        EXPECT_TRUE(upload_.Starts().empty());
    }
}

// Cancel in the first question leaves the transfer running. OK in the second only asks the worker
// to stop; the worker then calls stop once and, being short of 100, ends with the failure box and
// 0.
TEST_F(UploadFirmwareTest, EnterDoesNothingAndEscAsksBeforeStoppingTheTransfer) {
    px::ui_testing::MessageBoxScript boxes;
    boxes.AnswerString(IDS_STOP_ASK, IDCANCEL)
        .AnswerString(IDS_STOP_ASK, IDOK)
        .AnswerString(IDS_UPDATE_FAILED, IDOK);
    EXPECT_EQ(Run([&](DialogActions& d) {
                  // The transfer must already be started: a stop seen before that would fail
                  // without any call to the service's stop.
                  upload_.AwaitWorkerWaiting();
                  upload_.Add({{false, 10}});
                  ::SendMessage(d.Dialog(), WM_COMMAND, IDOK, 0);      // Enter
                  ::SendMessage(d.Dialog(), WM_COMMAND, IDCANCEL, 0);  // Esc, answered Cancel
                  EXPECT_TRUE(::IsWindowVisible(d.Dialog()));
                  ::SendMessage(d.Dialog(), WM_CLOSE, 0, 0);  // the close box, answered OK
                  EXPECT_TRUE(::IsWindow(d.Dialog())) << "it ends on the worker's last message";
                  upload_.Add({{false, 20}});  // the next poll sees the stop
              }),
              0);
    EXPECT_EQ(upload_.Stops(), 1);
}

// The poll reports the end of the transfer, so the worker leaves its loop without looking at the
// stop request. The 100 percent decides the result, and stop is never called.
TEST_F(UploadFirmwareTest, StoppedAfterTheWholeFileWasSentItStillEndsWithOk) {
    px::ui_testing::MessageBoxScript boxes;
    boxes.AnswerString(IDS_STOP_ASK, IDOK);
    EXPECT_EQ(Run([&](DialogActions& d) {
                  upload_.AwaitWorkerWaiting();
                  ::SendMessage(d.Dialog(), WM_CLOSE, 0, 0);
                  upload_.Add({{true, 100}});
              }),
              IDOK);
    EXPECT_EQ(upload_.Stops(), 0);
}

}  // namespace
}  // namespace config_test
