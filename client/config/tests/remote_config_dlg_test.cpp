// The remote configuration dialog as the operator meets it: the page it opens on, the host's
// buttons per tab, OK writing only a page that was read and changed, Cancel, a channel's dialog
// reaching its camera, and a camera that does not answer.
#include "remote_config_dlg.h"

#include <gtest/gtest.h>

#include "ostrel_resource.h"
#include "remote_config_fixture.h"

namespace config_test {
namespace {

// Each test sets canned replies, acts on the dialog through its tabs and buttons, and compares the
// requests the fake camera received with what the controls show. A reply has to be set before the
// action that asks for it, because the fixture's Settle runs the worker until no further request
// comes. TakeRequests empties the record, so a check sees only what was sent since the last call.
// Tests that stall a command leave the click unsettled, since Settle waits for the commands to
// end. The constants are zero-based tab indexes.
constexpr int kWifiTab = 0, kAlarmTab = 1, kRecordTab = 2, kAccountsTab = 6, kStatusTab = 7;

TEST_F(RemoteConfigTest, ItOpensOnTheStatusPageReadWithOkDisabledAndAddDeleteHidden) {
    fake_.Reply(101, R"({"result":0,"p2pid":"PXAB-000040-CDEF","hardware":"IPC-1","firmware":"1.2.3"})");
    Open();
    // The whole list is compared, so a second read on opening would fail here too.
    EXPECT_EQ(fake_.TakeRequests(),
              std::vector<std::string>{R"({"pro":"get_parms","cmd":101,"user":"admin","pwd":""})"});
    EXPECT_EQ(fake_.DeviceIds(), std::vector<int>{kCameraId});
    EXPECT_EQ(dlg_->m_tabs.GetCurSel(), kStatusTab);
    EXPECT_EQ(Page(dlg_->m_statusPane).Text(IDC_STATUS_FIRMWARE), L"1.2.3");
    EXPECT_FALSE(Host().IsEnabled(IDOK));
    EXPECT_FALSE(Host().IsVisible(IDC_REMOTE_ADD));
    EXPECT_FALSE(Host().IsVisible(IDC_REMOTE_DELETE));
    EXPECT_TRUE(Page(dlg_->m_statusPane).IsEnabled(IDC_STATUS_UPLOAD)) << "the read has ended";
}

TEST_F(RemoteConfigTest, OkIsLabelledModifyAndAddDeleteShownOnTheAccountsPageOnly) {
    Open();
    // The accounts tab comes twice, reached once from the status page and once from the Wi-Fi
    // page, so the buttons must hide again in between. The label is compared exactly, trailing
    // space included.
    const struct {
        int tab;
        const wchar_t* ok;
        bool accountButtons;
    } cases[] = {{kAccountsTab, L"修改 ", true},
                 {kWifiTab, L"确定", false},
                 {kAccountsTab, L"修改 ", true},
                 {8, L"确定", false},
                 {kStatusTab, L"确定", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        ClickTab(c.tab);
        EXPECT_EQ(dlg_->m_tabs.GetCurSel(), c.tab);
        EXPECT_EQ(Host().Text(IDOK), c.ok);
        EXPECT_EQ(Host().IsVisible(IDC_REMOTE_ADD), c.accountButtons);
        EXPECT_EQ(Host().IsVisible(IDC_REMOTE_DELETE), c.accountButtons);
    }
}

TEST_F(RemoteConfigTest, OkWritesTheVisiblePageAndKeepsTheDialogOpenCancelSendsNothing) {
    ShowPage(kRecordTab, 121, R"({"result":0,"enable":0,"record_duration":300,"cover":0,"chno":2})");
    Page(dlg_->m_recordPane).Click(IDC_CONFIG_ENABLE);
    ASSERT_TRUE(Host().IsEnabled(IDOK));
    const std::vector<std::string> sent = PressOk();
    ASSERT_EQ(sent.size(), 1u);
    // Only the start of the command is looked for, because the page's other fields do not matter
    // here. The count above already rules out a second request, such as a new read.
    EXPECT_NE(sent[0].find(R"("pro":"set_record_parms","cmd":122)"), std::string::npos) << sent[0];
    EXPECT_TRUE(dlg_.IsOpen());
    EXPECT_TRUE(::IsWindowVisible(dlg_->m_hWnd));
    EXPECT_FALSE(Host().IsEnabled(IDOK)) << "a successful write disables OK";

    // A second change, so that Cancel is tried with something unsaved on the page.
    Page(dlg_->m_recordPane).Click(IDC_CONFIG_ENABLE);
    Host().Click(IDCANCEL);
    Settle();
    EXPECT_FALSE(::IsWindowVisible(dlg_->m_hWnd)) << "cancel ended the dialog";
    EXPECT_TRUE(fake_.TakeRequests().empty());
}

TEST_F(RemoteConfigTest, OkCarriedOverToAPageNotChangedOrNotReadSendsNothing) {
    // The alarm page changed, then the Wi-Fi tab chosen: OK is still enabled, but the Wi-Fi
    // page has nothing to write (the camera would leave its network).
    ShowPage(kAlarmTab, 107, R"({"result":0,"enable":1})");
    Page(dlg_->m_alarmPane).Click(IDC_ALARM_BUZZER);
    fake_.Reply(112, R"({"result":0,"ssid":"camsim-lab","connected":1,"encryption":10})");
    ClickTab(kWifiTab);
    // Drops the Wi-Fi page's read; PressOk returns everything recorded since the last call, and
    // only a write may count.
    fake_.TakeRequests();
    ASSERT_TRUE(Host().IsEnabled(IDOK));
    EXPECT_TRUE(PressOk().empty());
    // The press sent nothing, yet it clears the enabled state carried over from the alarm page.
    EXPECT_FALSE(Host().IsEnabled(IDOK));

    // A record page whose read failed is never written, even after a change.
    ShowPage(kRecordTab, 121, R"({"result":1})");
    Page(dlg_->m_recordPane).Click(IDC_CONFIG_ENABLE);
    EXPECT_TRUE(PressOk().empty());
    EXPECT_FALSE(Host().IsEnabled(IDOK));
}

TEST_F(RemoteConfigTest, TabGoesFromAPagesControlsToTheDialogsButtonsAndBack) {
    ShowPage(kAccountsTab, 103, R"({"result":0,"count":1,"user[0]":"admin"})");
    Page(dlg_->m_accountPane).SetText(IDC_ACCOUNT_NAME, L"guest");  // enables Add and OK
    // Shift goes down before Tab and comes up after it, so Tab is handled with Shift held. The
    // focus is read only after Pump, which lets the dialog's loop handle the keys.
    const auto press = [&](HWND focus, bool shift) {
        ::SetFocus(focus);
        if (shift) px::win::InjectKey(VK_SHIFT, true);
        px::win::InjectKey(VK_TAB, true);
        px::win::InjectKey(VK_TAB, false);
        if (shift) px::win::InjectKey(VK_SHIFT, false);
        dlg_.Pump();
        return ::GetFocus();
    };
    const HWND password = ::GetDlgItem(dlg_->m_accountPane.m_hWnd, IDC_ACCOUNT_PASSWORD);
    EXPECT_EQ(press(password, false), Host().Item(IDC_REMOTE_ADD)) << "the page's last control, then Add";
    EXPECT_EQ(press(Host().Item(IDC_REMOTE_ADD), true), password);
    EXPECT_EQ(press(Host().Item(IDCANCEL), false), dlg_->m_accountPane.m_list.m_hWnd)
        << "from the last button round to the page's first control";
}

TEST_F(RemoteConfigTest, ALoginTooLongForItsFieldGoesOutEmpty) {
    // The 32-character name goes out empty while the 63-character password arrives whole: a value
    // that does not fit is dropped, not cut. Both are set before Open, whose first read already
    // carries the login.
    camera_.SetUser(std::wstring(32, L'u').c_str());
    camera_.SetPassword(std::wstring(63, L'p').c_str());
    Open();
    EXPECT_EQ(fake_.TakeRequests(),
              std::vector<std::string>{R"({"pro":"get_parms","cmd":101,"user":"","pwd":")" +
                                       std::string(63, 'p') + R"("})"});
}

TEST_F(RemoteConfigTest, AChannelsDialogSendsToItsCameraAndADeviceWithoutOneSendsNothing) {
    CChannel channel;
    channel.SetID(41);
    ASSERT_TRUE(channel.SetParent(&camera_));
    Open(&channel);
    // The channel's own id is 41, but the request must carry its parent's, 40.
    EXPECT_EQ(fake_.DeviceIds(), std::vector<int>{kCameraId});
    dlg_.Close();

    CChannel orphan;
    orphan.SetID(42);
    // Forgets the first dialog's requests, so the check below counts only those of the device
    // without a camera.
    fake_.TakeRequests();
    Open(&orphan);
    EXPECT_TRUE(fake_.TakeRequests().empty());
    // With no request there is no reply to enable the page again, so it must not be left waiting.
    EXPECT_TRUE(Page(dlg_->m_statusPane).IsEnabled(IDC_STATUS_UPLOAD)) << "the page does not wait";
}

TEST_F(RemoteConfigTest, WhileAReadRunsThePageWaitsAnotherTabMayBeChosenAndItsLateReplyIsDropped) {
    // The reply says enabled, so that if it were applied late, the box checked at the end would be
    // on.
    fake_.Reply(107, R"({"result":0,"enable":1})");
    fake_.Stall(107);
    Open();
    // Not settled: the alarm read is held until Release, and waiting for it here would never end.
    ClickTab(kAlarmTab, false);
    EXPECT_FALSE(dlg_->m_alarmPane.IsWindowEnabled()) << "the page waits for its read";
    EXPECT_TRUE(dlg_->m_tabs.IsWindowEnabled()) << "the tabs do not";

    // Another tab while the camera is silent: the dialog answers at once.
    fake_.Reply(101, R"({"result":0,"firmware":"9.9"})");
    ClickTab(kStatusTab, false);
    EXPECT_EQ(dlg_->m_tabs.GetCurSel(), kStatusTab);
    EXPECT_TRUE(dlg_->m_alarmPane.IsWindowEnabled()) << "the dropped read no longer holds the page";

    // The late reply changes nothing on the page that was left.
    fake_.Release();
    Settle();
    EXPECT_FALSE(Page(dlg_->m_alarmPane).IsChecked(IDC_CONFIG_ENABLE));
    EXPECT_EQ(Page(dlg_->m_statusPane).Text(IDC_STATUS_FIRMWARE), L"9.9");
}

TEST_F(RemoteConfigTest, CancelEndsTheDialogAtOnceWhileTheCameraIsSilent) {
    fake_.Stall(101);
    // Opened directly, because the fixture's Open settles and would wait for the stalled read.
    dlg_.Open(std::make_unique<CRemoteConfigDlg>(&camera_));
    dlg_->ShowWindow(SW_SHOW);
    ASSERT_TRUE(::IsWindowVisible(dlg_->m_hWnd));
    EXPECT_FALSE(dlg_->m_statusPane.IsWindowEnabled());
    Host().Click(IDCANCEL);
    dlg_.Pump();
    EXPECT_FALSE(::IsWindowVisible(dlg_->m_hWnd));
    dlg_.Close();  // destroyed with the command still running: its result is dropped
    // Lets the worker's call return. The sender shares ownership of the camera's state, so the
    // call still finds it after the dialog is gone.
    fake_.Release();
}

TEST_F(RemoteConfigTest, WhileAWriteRunsTheTabsAndButtonsWaitAndComeBackAfterwards) {
    ShowPage(kAlarmTab, 107, R"({"result":0})");
    Page(dlg_->m_alarmPane).Click(IDC_ALARM_RECORD);
    fake_.Reply(108, R"({"result":1})");
    // Stalled only now and only for the write; the page's read is command 107 and has already
    // ended.
    fake_.Stall(108);
    // A plain click instead of PressOk, which would settle and wait for the stalled write.
    Host().Click(IDOK);
    dlg_.Pump();
    EXPECT_FALSE(dlg_->m_tabs.IsWindowEnabled());
    EXPECT_FALSE(Host().IsEnabled(IDOK));
    // Cancel is the one button left, so the operator can leave while the camera is silent.
    EXPECT_TRUE(Host().IsEnabled(IDCANCEL));
    fake_.Release();
    Settle();
    EXPECT_TRUE(dlg_->m_tabs.IsWindowEnabled());
    EXPECT_TRUE(Host().IsEnabled(IDOK)) << "a refused write leaves OK enabled";
}

}  // namespace
}  // namespace config_test
