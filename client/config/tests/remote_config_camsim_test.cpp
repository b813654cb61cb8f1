// The remote configuration dialog through the real library against camsim behind p2pd on
// loopback: pages read, written and read back (what the camera received checked in its command
// log), a channel's dialog reaching its camera, a reply of exactly the reply buffer's size, a
// camera that never answers, and firmware uploads that arrive whole or leave nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Pallox.h"
#include "common/language.h"
#include "ostrel_resource.h"
#include "px_base_testing/temp_tree.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/message_boxes.h"
#include "remote_config_camsim_fixture.h"
#include "remote_config_fixture.h"
#include "support/child_process.h"

namespace config_test {
namespace {

// Each page is written with OK, then its tab is clicked again, which makes the dialog ask the
// camera afresh. What the checks then find is therefore the camera's state and not what was left
// in the controls.
TEST_F(RemoteConfigCamsimTest, PagesAreReadWrittenAndReadBack) {
    StartCamera();
    Open(camera_);
    EXPECT_EQ(Page(dlg_->m_statusPane).Text(IDC_STATUS_IDENTIFIER), L"CONF-000001-CAM");

    // The alarm armed with its record action, written and read back.
    ClickTab(1);
    Page(dlg_->m_alarmPane).SetCheck(IDC_CONFIG_ENABLE, true);
    Page(dlg_->m_alarmPane).SetCheck(IDC_ALARM_RECORD, true);
    dlg_.Actions().Click(IDOK);
    Settle();
    EXPECT_FALSE(dlg_.Actions().IsEnabled(IDOK)) << "camsim took the alarm";
    // The box is cleared on screen only, without OK. It can be found checked below only if
    // clicking the tab fills the page from the camera again.
    Page(dlg_->m_alarmPane).SetCheck(IDC_CONFIG_ENABLE, false);
    ClickTab(1);
    EXPECT_TRUE(Page(dlg_->m_alarmPane).IsChecked(IDC_CONFIG_ENABLE));
    EXPECT_TRUE(Page(dlg_->m_alarmPane).IsChecked(IDC_ALARM_RECORD));

    // The zone of Beijing, then the camera's clock in that zone.
    ClickTab(5);
    Page(dlg_->m_timeZonePane).SelectComboItem(IDC_TIME_ZONE_LIST, 25);
    dlg_.Actions().Click(IDOK);
    Settle();
    ClickTab(5);
    EXPECT_EQ(dlg_->m_timeZonePane.m_zones.GetCurSel(), 25);
    EXPECT_FALSE(Page(dlg_->m_timeZonePane).Text(IDC_TIME_ZONE_DEVICE_TIME).empty());

    // The Wi-Fi page lists what the camera sees.
    ClickTab(0);
    EXPECT_GT(dlg_->m_wifiPane.m_networks.GetItemCount(), 0);
    // Column 1 of the network list holds the name, and row 0 is the first network the camera
    // reported.
    EXPECT_EQ(std::wstring(dlg_->m_wifiPane.m_networks.GetItemText(0, 1).GetString()), L"camsim-lab");
}

TEST_F(RemoteConfigCamsimTest, RecordingAndVideoModeAreWrittenAndReadBack) {
    // Reported() and TakeReports() find commands only when camsim runs with --log-commands, so
    // tests that inspect what was sent must pass it.
    StartCamera({"--log-commands"});
    Open(camera_);
    ClickTab(2);
    // The recording has to be on at the start, or clearing the box would be no change and the
    // later checks would prove nothing.
    ASSERT_TRUE(Page(dlg_->m_recordPane).IsChecked(IDC_CONFIG_ENABLE)) << "camsim records from the start";
    Page(dlg_->m_recordPane).SetCheck(IDC_CONFIG_ENABLE, false);
    dlg_.Actions().Click(IDOK);
    Settle();
    // Reported() reads the pipe until it is quiet and drops the lines that don't match. A second
    // call would therefore not see these commands again, and everything wanted from them must be
    // taken from this one result.
    const auto sent = Reported(R"("pro":"set_record_parms")");
    ASSERT_EQ(sent.size(), 1u);
    // What the page has no control for goes back as the camera gave it.
    EXPECT_NE(sent[0].find(R"("enable":0,"record_duration":600,"cover":1,)"), std::string::npos) << sent[0];
    ClickTab(2);
    EXPECT_FALSE(Page(dlg_->m_recordPane).IsChecked(IDC_CONFIG_ENABLE));

    ClickTab(8);
    EXPECT_TRUE(Page(dlg_->m_videoModePane).IsChecked(IDC_VIDEO_MODE_NORMAL));
    Page(dlg_->m_videoModePane).Click(IDC_VIDEO_MODE_SMART);
    dlg_.Actions().Click(IDOK);
    Settle();
    // Another mode is chosen on screen without OK, so that the smart mode checked below can come
    // only from the camera.
    Page(dlg_->m_videoModePane).Click(IDC_VIDEO_MODE_NORMAL);
    ClickTab(8);
    EXPECT_TRUE(Page(dlg_->m_videoModePane).IsChecked(IDC_VIDEO_MODE_SMART));
}

TEST_F(RemoteConfigCamsimTest, AChannelsDialogReachesItsCamera) {
    StartCamera();
    // The channel has its own id, 41, and no host or login is set on it. The dialog can show the
    // camera's identifier only by going through the parent.
    CChannel channel;
    channel.SetID(kCameraId + 1);
    ASSERT_TRUE(channel.SetParent(&camera_));
    Open(channel);
    EXPECT_EQ(Page(dlg_->m_statusPane).Text(IDC_STATUS_IDENTIFIER), L"CONF-000001-CAM");
}

TEST_F(RemoteConfigCamsimTest, AReplyOfExactlyTheBuffersSizeIsReadWithinIt) {
    // A reply that fills all 4096 bytes leaves no room behind it for a terminating zero, so the
    // length has to be respected when it is parsed. The identifier is read correctly only if the
    // reply is taken whole.
    StartCamera({"--reply-fault", "exact:4096"});
    Open(camera_);
    EXPECT_EQ(Page(dlg_->m_statusPane).Text(IDC_STATUS_IDENTIFIER), L"CONF-000001-CAM");
}

TEST_F(RemoteConfigCamsimTest, ACameraThatNeverAnswersLeavesTheDialogFreeToClose) {
    StartCamera({"--command-fault", "101:stall=-1"});
    // Open() of the fixture is not used here: it ends in Settle(), which waits for the outstanding
    // commands, and command 101 gets no answer. The dialog is opened by hand and its messages are
    // pumped once instead.
    dlg_.Open(std::make_unique<CRemoteConfigDlg>(&camera_));
    dlg_->ShowWindow(SW_SHOW);
    dlg_.Pump();
    // Only the waiting page is disabled. The tab strip stays usable, so the operator can still
    // leave the page.
    EXPECT_FALSE(dlg_->m_statusPane.IsWindowEnabled()) << "the page waits";
    EXPECT_TRUE(dlg_->m_tabs.IsWindowEnabled());
    dlg_.Actions().Click(IDCANCEL);
    dlg_.Pump();
    EXPECT_FALSE(::IsWindowVisible(dlg_->m_hWnd)) << "closed at once";
}

// The texts of one column from the top row down, so a comparison checks the order and the number
// of rows as well. An empty list gives an empty vector.
std::vector<std::wstring> ListColumn(CListCtrl& list, int column) {
    std::vector<std::wstring> texts;
    for (int row = 0; row < list.GetItemCount(); ++row)
        texts.emplace_back(list.GetItemText(row, column).GetString());
    return texts;
}

// Both refusals must come from the camera: the command log shows that the requests were sent, and
// the list, before and after reading it again, shows that they changed nothing.
TEST_F(RemoteConfigCamsimTest, AccountChangesTheCameraRefusesLeaveItsAccountsAsTheyWere) {
    StartCamera({"--log-commands"});
    Open(camera_);
    ClickTab(6);
    CAcountConfigPane& pane = dlg_->m_accountPane;
    EXPECT_EQ(ListColumn(pane.m_list, 1), std::vector<std::wstring>{L"admin"});

    Page(pane).SetText(IDC_ACCOUNT_NAME, L"guest");
    Page(pane).SetText(IDC_ACCOUNT_PASSWORD, L"g1");
    dlg_.Actions().Click(IDC_REMOTE_ADD);
    Settle();
    EXPECT_EQ(ListColumn(pane.m_list, 1), (std::vector<std::wstring>{L"admin", L"guest"}));

    // The same name again, then the guest renamed to the super user's name: both refused.
    Page(pane).SetText(IDC_ACCOUNT_NAME, L"guest");
    dlg_.Actions().Click(IDC_REMOTE_ADD);
    Settle();
    // Row 1 is the guest, behind admin in row 0. The row is selected first so that the OK below
    // edits this account.
    ClickListRow(pane, IDC_ACCOUNT_LIST, 1);
    Settle();
    Page(pane).SetText(IDC_ACCOUNT_NAME, L"admin");
    Page(pane).SetText(IDC_ACCOUNT_PASSWORD, L"x");
    dlg_.Actions().Click(IDOK);
    Settle();
    EXPECT_EQ(ListColumn(pane.m_list, 1), (std::vector<std::wstring>{L"admin", L"guest"}));
    int adds = 0, edits = 0;
    // The log is taken once and both counts are made from it. Two calls of Reported() would leave
    // the second with nothing, because the first empties the pipe.
    for (const std::string& line : TakeReports()) {
        adds += line.find(R"("pro":"add_user")") != std::string::npos;
        // The user and pwd fields are the login in use, edituser is the account selected in the
        // list, and the last two fields are what was typed.
        edits += line.find(R"("pro":"edit_user","cmd":106,"user":"admin","pwd":"admin","edituser":"guest",)"
                           R"("newuser":"admin","newpwd":"x"})") != std::string::npos;
    }
    // One accepted add and one refused, so the repeated name was sent to the camera and not held
    // back by the page.
    EXPECT_EQ(adds, 2);
    EXPECT_EQ(edits, 1);

    // The page is read again, since the list on screen could be unchanged although the camera had
    // taken the edit. It also needs a login that still works.
    ClickTab(6);
    EXPECT_EQ(ListColumn(pane.m_list, 1), (std::vector<std::wstring>{L"admin", L"guest"}))
        << "the camera kept both accounts and the login";
}

// Width and height of a baseline or progressive JPEG, from its frame header.
std::pair<int, int> JpegSize(const std::filesystem::path& file) {
    // A file that can't be opened reads as no bytes; the loop is then not entered and the size is
    // 0 by 0, which fails the comparison in the test.
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Starts behind the two bytes of the start marker and steps from segment to segment. The bound
    // keeps the furthest byte read, at + 8, inside the data.
    for (size_t at = 2; at + 9 < bytes.size();) {
        // char may be signed, in which case 0xFF would compare as -1 and lengths above 127 would
        // come out negative.
        const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
        if (byte(at) != 0xFF) break;
        const int marker = byte(at + 1);
        // The frame header has its height before its width, each with the high byte first. A width
        // of 640 is stored as 0x02 0x80, that is 2 * 256 + 128, and a height of 360 as 0x01 0x68,
        // that is 256 + 104.
        if (marker == 0xC0 || marker == 0xC2)
            return {byte(at + 7) << 8 | byte(at + 8), byte(at + 5) << 8 | byte(at + 6)};
        // A segment's length counts its own two bytes but not the two of the marker, hence the
        // extra 2. With a length of 16 the first segment, at 2, is followed by one at 20.
        at += 2 + (byte(at + 2) << 8 | byte(at + 3));
    }
    return {0, 0};
}

TEST_F(RemoteConfigCamsimTest, ANewResolutionIsUsedByTheNextStream) {
    StartCamera();
    Open(camera_);
    ClickTab(3);
    Page(dlg_->m_audioPane).SelectComboItem(IDC_AUDIO_MAIN_RESOLUTION, L"640x360");
    dlg_.Actions().Click(IDOK);
    Settle();
    EXPECT_FALSE(dlg_.Actions().IsEnabled(IDOK)) << "camsim took the resolution";
    ClickTab(3);
    EXPECT_EQ(Page(dlg_->m_audioPane).Text(IDC_AUDIO_MAIN_RESOLUTION), L"640x360");

    const std::filesystem::path picture = folder_.Path() / "next.jpg";
    // The picture is taken by a separate program with its own connection, so its size shows what
    // the camera streams and owes nothing to the dialog's state.
    ChildProcess snapshot("pallox-cli", {"snapshot", kDid, "admin", "admin", picture.string()});
    std::string said;
    while (const auto line = snapshot.ReadLine(60000)) said += *line;
    // The output has been read to its end by now, and it is shown if the exit status is not 0.
    EXPECT_EQ(snapshot.Terminate(), 0) << said;
    EXPECT_EQ(JpegSize(picture), std::make_pair(640, 360));
}

TEST_F(RemoteConfigCamsimTest, TheCameraJoinsTheNetworkChosenFromItsList) {
    const std::filesystem::path networks = folder_.Path() / "networks.txt";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before camsim is started on it. Each line holds a name, its encryption and its signal,
    // separated by tabs.
    std::ofstream(networks) << "camsim-office\t9\t64\ncamsim-lab\t10\t82\n";
    StartCamera({"--wifi-networks", networks.string(), "--log-commands"});
    Open(camera_);
    ClickTab(0);
    CWifiConfigPane& pane = dlg_->m_wifiPane;
    // The list keeps the order of the file, which puts the network to join in row 1. A page that
    // merely took the first row would send the wrong name.
    ASSERT_EQ(ListColumn(pane.m_networks, 1), (std::vector<std::wstring>{L"camsim-office", L"camsim-lab"}));
    EXPECT_EQ(Page(pane).Text(IDC_WIFI_STATE), std::wstring(LoadLangString(IDS_WIFI_NOT_JOINED)));

    ClickListRow(pane, IDC_WIFI_NETWORKS, 1);
    Settle();
    Page(pane).SetText(IDC_WIFI_PASSWORD, L"labpass");
    // Discards what was logged while the pages were read and the row was clicked, so that the
    // count below covers only what OK sends.
    TakeReports();
    dlg_.Actions().Click(IDOK);
    Settle();
    const auto sent = Reported(R"("pro":"set_wifi")");
    ASSERT_EQ(sent.size(), 1u);
    // Only the password was typed. The name and the encryption of 10 come from the selected row,
    // as written in the networks file.
    EXPECT_NE(sent[0].find(R"("ssid":"camsim-lab","passwd":"labpass","encryption":10)"), std::string::npos)
        << sent[0];
    EXPECT_EQ(Page(pane).Text(IDC_WIFI_SSID), L"camsim-lab") << "read back";
    EXPECT_EQ(Page(pane).Text(IDC_WIFI_STATE), std::wstring(LoadLangString(IDS_WIFI_JOINED)));
}

TEST_F(RemoteConfigCamsimTest, ANormalCardIsFormattedOnceConfirmedAnotherIsNot) {
    const struct {
        const char* status;
        UINT state;
        bool formattable;
    } cases[] = {{"1", IDS_CARD_NORMAL, true}, {"2", IDS_CARD_UNFORMATTED, false}};
    // Each case needs a camera started with another card status, so the whole setup is built and
    // stopped within the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // A folder for each case, card1 and card2, so that neither sees what the other left.
        const std::filesystem::path card = folder_.Path() / (std::string("card") + c.status);
        std::filesystem::create_directories(card);
        StartCamera({"--sd", card.string(), "--sd-status", c.status, "--log-commands"});
        Open(camera_);
        ClickTab(4);
        CTFManagePane& pane = dlg_->m_tfPane;
        EXPECT_EQ(Page(pane).Text(IDC_TF_STATE), std::wstring(LoadLangString(c.state)));
        EXPECT_EQ(Page(pane).IsEnabled(IDC_TF_FORMAT), c.formattable);
        if (c.formattable) {
            px::ui_testing::MessageBoxScript boxes;
            // The answers are given in this order: the first question is cancelled and the second
            // confirmed, which matches the two clicks below.
            boxes.AnswerString(IDS_FORMAT_ASK, IDCANCEL).AnswerString(IDS_FORMAT_ASK, IDOK);
            Page(pane).Click(IDC_TF_FORMAT);
            Settle();
            // This also empties the log, so the single command counted after the second click
            // can't stem from the first.
            EXPECT_TRUE(Reported(R"("pro":"set_sd")").empty()) << "not without the operator's OK";
            Page(pane).Click(IDC_TF_FORMAT);
            Settle();
            const auto sent = Reported(R"("pro":"set_sd")");
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_NE(sent[0].find(R"("format":1)"), std::string::npos);
            EXPECT_FALSE(Page(pane).IsEnabled(IDC_TF_FORMAT));
        }
        // The next round starts its camera through the same fixture members, so the dialog and the
        // processes of this round must be gone first. TearDown() stops the last one once more.
        StopCamera();
    }
}

TEST_F(RemoteConfigCamsimTest, ResetsRestoreTheFactorySettingsKeepingOrClearingTheNetwork) {
    StartCamera({"--log-commands"});
    Open(camera_);
    ClickTab(0);
    // The network and the alarm are both moved away from their factory values first, so that each
    // reset has something to restore or to keep.
    ClickListRow(dlg_->m_wifiPane, IDC_WIFI_NETWORKS, 0);  // camsim-lab
    Settle();
    dlg_.Actions().Click(IDOK);
    Settle();
    ClickTab(1);
    Page(dlg_->m_alarmPane).SetCheck(IDC_CONFIG_ENABLE, true);
    dlg_.Actions().Click(IDOK);
    Settle();

    const struct {
        int button;
        const char* sent;
        const wchar_t* ssid;
    } resets[] = {{IDC_STATUS_RESET_KEEP_WIFI, R"("reset_wifi":0)", L"camsim-lab"},
                  {IDC_STATUS_RESET_CLEAR_WIFI, R"("reset_wifi":1)", L""}};
    // The order of the cases matters: the reset that keeps the network goes first and leaves
    // camsim-lab joined for the second one to clear. The other way round, the first case would
    // have removed the name that the second expects.
    for (const auto& reset : resets) {
        SCOPED_TRACE(reset.sent);
        ClickTab(7);
        // Drops the commands logged so far, so that exactly one reset is counted for this round.
        TakeReports();
        px::ui_testing::MessageBoxScript boxes;
        boxes.AnswerString(IDS_RESET_ASK, IDOK);
        Page(dlg_->m_statusPane).Click(reset.button);
        Settle();
        EXPECT_FALSE(::IsWindowVisible(dlg_->m_hWnd)) << "a reset camera closes its dialog";
        const auto sent = Reported(R"("pro":"reset")");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_NE(sent[0].find(reset.sent), std::string::npos) << sent[0];

        // The reset closed the dialog, so a new one is opened. It reads the camera from scratch
        // and stays open for the next round.
        Open(camera_);
        ClickTab(1);
        EXPECT_FALSE(Page(dlg_->m_alarmPane).IsChecked(IDC_CONFIG_ENABLE)) << "factory alarm";
        ClickTab(0);
        EXPECT_EQ(Page(dlg_->m_wifiPane).Text(IDC_WIFI_SSID), reset.ssid);
    }
}

// ---- firmware upload ----------------------------------------------------------------------

class FirmwareUploadCamsimTest : public RemoteConfigCamsimTest {
protected:
    // 1 << 20 is 1048576 bytes, the number camsim's report is expected to name. A change here has
    // to be made in those expected texts too.
    static constexpr size_t kFirmwareBytes = 1 << 20;

    // Hides the base method, which is not virtual, and calls it with the upload options added. It
    // also writes the firmware file, so a test must call it before Upload().
    void StartCamera(std::vector<std::string> faults = {}) {
        uploads_ = folder_.Path() / "uploads";
        std::filesystem::create_directories(uploads_);
        faults.insert(faults.end(), {"--log-commands", "--upload-dir", uploads_.string()});
        RemoteConfigCamsimTest::StartCamera(faults);
        firmware_.resize(kFirmwareBytes);
        uint32_t seed = 7;
        // A linear congruential generator with a fixed seed gives the same bytes in every run. The
        // state wraps at 32 bits, and the byte is taken from bit 16 upwards because the lowest
        // bits of such a generator repeat quickly. The first state is 3429651764, which gives the
        // byte 0x6C.
        for (char& byte : firmware_) byte = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
        folder_.Write("fw.bin", firmware_);
    }
    // The upload dialog on the camera with `look` run once it is up; its result.
    INT_PTR Upload(const std::function<void(px::ui_testing::DialogActions&)>& look) {
        px::ui_testing::DialogDriver driver;
        // Registered before DoModal(), which does not return until the dialog ends; look runs from
        // inside it.
        driver.OnDialogShown(IDD_UPLOAD_FIRMWARE, look);
        // C:\fw.bin is the file StartCamera() wrote into the program folder as fw.bin.
        CUploadFrmwareDlg dlg(&camera_, L"C:\\fw.bin");
        return dlg.DoModal();
    }
    // Runs the dialog's loop until the worker posted its first progress: the transfer is under way.
    static void AwaitProgress(px::ui_testing::DialogActions& d) {
        const HWND progress = d.Item(IDC_UPLOAD_PROGRESS);
        MSG msg;
        // GetMessage sleeps while nothing is queued, so the wait doesn't spin. It returns 0 on
        // WM_QUIT and -1 on an error, and both end the loop even if the position is still 0.
        while (::SendMessage(progress, PBM_GETPOS, 0, 0) == 0 && ::GetMessage(&msg, 0, 0, 0) > 0)
            ::DispatchMessage(&msg);
    }
    // camsim's report of the next upload it wrote; empty when none came.
    std::string AwaitUploadReport() {
        std::optional<std::string> line;
        // The command log shares this pipe, so lines are skipped until one tells of an upload.
        // When no line comes in time, the optional is empty and ends the loop.
        while ((line = camsim_.Process().ReadLine(30000)) && line->find(" uploaded ") == std::string::npos) {}
        return line.value_or("");
    }
    // What camsim stored of the upload; a file that doesn't exist reads as an empty string.
    std::string Uploaded() const {
        std::ifstream in(uploads_ / "fw.bin", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path uploads_;
    std::string firmware_;
};

TEST_F(FirmwareUploadCamsimTest, AnUploadArrivesWholeWhileEnterAndAnEscTakenBackChangeNothing) {
    StartCamera();
    px::ui_testing::MessageBoxScript boxes;
    // One answer is scripted because only Esc asks whether to stop; Enter is expected to pass
    // without a question.
    boxes.AnswerString(IDS_STOP_ASK, IDCANCEL);
    EXPECT_EQ(Upload([&](px::ui_testing::DialogActions& d) {
                  AwaitProgress(d);
                  ::SendMessage(d.Dialog(), WM_COMMAND, IDOK, 0);      // Enter
                  ::SendMessage(d.Dialog(), WM_COMMAND, IDCANCEL, 0);  // Esc, answered Cancel
              }),
              IDOK);
    // The dialog ends when the library has sent the last byte; camsim reports once it has it.
    EXPECT_EQ(AwaitUploadReport(), std::string(kDid) + " uploaded fw.bin 1048576");
    EXPECT_EQ(Uploaded().size(), kFirmwareBytes);
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print two strings of a megabyte each.
    EXPECT_TRUE(Uploaded() == firmware_) << "the bytes arrived as sent";
}

TEST_F(FirmwareUploadCamsimTest, AStoppedUploadLeavesNothingAndTheNextArrivesWhole) {
    StartCamera();
    // Both ways to stop are tried on the same running camera, so the upload at the end follows two
    // broken ones.
    for (const UINT stop : {UINT{WM_CLOSE}, UINT{WM_COMMAND}}) {
        SCOPED_TRACE(stop == WM_CLOSE ? "close box" : "Esc");
        px::ui_testing::MessageBoxScript boxes;
        // The operator first confirms the stop and then dismisses the failure message, after which
        // the dialog returns 0.
        boxes.AnswerString(IDS_STOP_ASK, IDOK).AnswerString(IDS_UPDATE_FAILED, IDOK);
        EXPECT_EQ(Upload([&](px::ui_testing::DialogActions& d) {
                      // Waiting for progress makes the stop fall into a running transfer and not
                      // before its start.
                      AwaitProgress(d);
                      ::SendMessage(d.Dialog(), stop, stop == WM_COMMAND ? IDCANCEL : 0, 0);
                  }),
                  0);
        EXPECT_FALSE(std::filesystem::exists(uploads_ / "fw.bin")) << "no part of a firmware is taken";
    }
    EXPECT_EQ(Upload([](px::ui_testing::DialogActions&) {}), IDOK);
    EXPECT_EQ(AwaitUploadReport(), std::string(kDid) + " uploaded fw.bin 1048576");
    EXPECT_TRUE(Uploaded() == firmware_) << "the resumed upload is whole";
}

TEST_F(FirmwareUploadCamsimTest, ARefusedUploadIsTriedFiveTimesAndEndsAsFailed) {
    StartCamera({"--command-fault", "204:result=1"});
    px::ui_testing::MessageBoxScript boxes;
    boxes.AnswerString(IDS_UPDATE_FAILED, IDOK);
    // The tries all happen within this one dialog: nobody presses anything between them, and a
    // single failure message is answered at the end.
    EXPECT_EQ(Upload([](px::ui_testing::DialogActions&) {}), 0);
    EXPECT_EQ(Reported(R"("pro":"upload_file_request")").size(), 5u);
    EXPECT_FALSE(std::filesystem::exists(uploads_ / "fw.bin"));
}

}  // namespace
}  // namespace config_test
