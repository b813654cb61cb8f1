// The nine pages through canned replies: what a reply shows in the controls, and the exact
// request the controls send.
#include <gtest/gtest.h>

#include "codepage.h"
#include "ostrel_resource.h"
#include "px_base_testing/temp_tree.h"
#include "px_ui_testing/choosers.h"
#include "px_ui_testing/dialog_driver.h"
#include "remote_config_fixture.h"
#include "upload_firmware_dlg.h"
#include "winclock.h"

namespace config_test {
namespace {

constexpr int kWifiTab = 0, kAlarmTab = 1, kRecordTab = 2, kAudioTab = 3, kTfTab = 4, kTimeTab = 5,
              kAccountsTab = 6, kStatusTab = 7, kVideoModeTab = 8;
// The login members in every expected request. They come from the fixture's camera, whose user is
// "admin" and whose password is empty.
const std::string kEnvelope = R"("user":"admin","pwd":"")";

// Joins the first columns of each row with '|', so a row can be compared as a whole and an empty
// cell shows as two bars together: "2||普通用户".
std::vector<std::wstring> ListRows(CListCtrl& list, int columns) {
    std::vector<std::wstring> rows;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        std::wstring text;
        for (int column = 0; column < columns; ++column)
            text += (column ? L"|" : L"") + std::wstring(list.GetItemText(row, column).GetString());
        rows.push_back(text);
    }
    return rows;
}

// Empty entries are kept, because a resolution that the camera counts but does not name must
// appear as one.
std::vector<std::wstring> ComboItems(CComboBox& combo) {
    std::vector<std::wstring> items;
    for (int i = 0; i < combo.GetCount(); ++i) {
        CString text;
        combo.GetLBText(i, text);
        items.emplace_back(text.GetString());
    }
    return items;
}

// The date is fixed and has no meaning for the tests, but it must be a real one: a time picker
// does not accept a SYSTEMTIME whose month and day are 0.
SYSTEMTIME TimeOfDay(int hour, int minute, int second = 0) {
    SYSTEMTIME time{};
    time.wYear = 2024;
    time.wMonth = 3;
    time.wDay = 5;
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    return time;
}

// Reads the control itself and not the page's variables, so it shows what a user would see.
// Seconds are included to prove that a reply sets them to 0.
std::wstring PickerTime(HWND picker) {
    SYSTEMTIME time{};
    ::SendMessage(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
    wchar_t text[16];
    swprintf(text, 16, L"%02d:%02d:%02d", time.wHour, time.wMinute, time.wSecond);
    return text;
}

// ---- accounts -----------------------------------------------------------------------------

TEST_F(RemoteConfigTest, AccountsListOneToEightAccountsNumberedWithoutGaps) {
    // A count outside 1 to 8, or none at all, lists nothing. An account missing inside the range
    // is skipped and the row numbers close up. A name of 32 characters does not fit and reads as
    // empty, yet keeps its row. The role does not follow the row number: "guest" under index 1 is
    // an ordinary user even as row 1.
    const struct {
        std::string reply;
        std::vector<std::wstring> rows;
    } cases[] = {
        {R"({"result":0,"count":2,"user[0]":"admin","user[1]":"guest"})",
         {L"1|admin|超级管理员", L"2|guest|普通用户"}},
        {R"({"result":0,"count":3,"user[0]":"admin","user[2]":"eve"})",
         {L"1|admin|超级管理员", L"2|eve|普通用户"}},
        {R"({"result":0,"count":2,"user[1]":"guest"})", {L"1|guest|普通用户"}},
        {R"({"result":0,"count":9,"user[0]":"admin"})", {}},
        {R"({"result":0,"count":0,"user[0]":"admin"})", {}},
        {R"({"result":0,"user[0]":"admin"})", {}},
        {R"({"result":1,"count":1,"user[0]":"admin"})", {}},
        {R"({"result":0,"count":2,"user[0]":"admin","user[1]":")" + std::string(32, 'n') + R"("})",
         {L"1|admin|超级管理员", L"2||普通用户"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // All cases use the same dialog, so the empty lists also prove that the rows of the case
        // before are removed.
        ShowPage(kAccountsTab, 103, c.reply);
        EXPECT_EQ(ListRows(dlg_->m_accountPane.m_list, 3), c.rows);
        // No row is chosen after a read, and nothing can be saved, added or deleted until one is
        // or a name is typed.
        EXPECT_FALSE(Host().IsEnabled(IDOK));
        EXPECT_FALSE(Host().IsEnabled(IDC_REMOTE_ADD));
        EXPECT_FALSE(Host().IsEnabled(IDC_REMOTE_DELETE));
    }
}

TEST_F(RemoteConfigTest, AccountsRowClicksChooseWhatMayBeChanged) {
    ShowPage(kAccountsTab, 103, R"({"result":0,"count":2,"user[0]":"admin","user[1]":"guest"})");
    CWnd& page = dlg_->m_accountPane;
    // Choosing a row copies its name into the edit field. Row 0 may get a new password, so OK is
    // enabled, but it cannot be renamed or deleted.
    ClickListRow(page, IDC_ACCOUNT_LIST, 0);
    EXPECT_EQ(Page(page).Text(IDC_ACCOUNT_NAME), L"admin");
    EXPECT_FALSE(Page(page).IsEnabled(IDC_ACCOUNT_NAME)) << "the super user keeps its name";
    EXPECT_FALSE(Host().IsEnabled(IDC_REMOTE_DELETE));
    EXPECT_TRUE(Host().IsEnabled(IDOK));

    ClickListRow(page, IDC_ACCOUNT_LIST, 1);
    EXPECT_EQ(Page(page).Text(IDC_ACCOUNT_NAME), L"guest");
    EXPECT_TRUE(Page(page).IsEnabled(IDC_ACCOUNT_NAME));
    EXPECT_TRUE(Host().IsEnabled(IDC_REMOTE_DELETE));
    EXPECT_FALSE(Host().IsEnabled(IDC_REMOTE_ADD)) << "the page's own filling is no typing";
    // Typing a name is what enables Add; the fill made by the row click must not count as typing.
    Page(page).SetText(IDC_ACCOUNT_NAME, L"guest2");
    EXPECT_TRUE(Host().IsEnabled(IDC_REMOTE_ADD));

    // A click on no row takes the choice back: the name can be edited again, and OK and Delete,
    // which need a row, are disabled.
    ClickListRow(page, IDC_ACCOUNT_LIST, -1);
    EXPECT_TRUE(Page(page).IsEnabled(IDC_ACCOUNT_NAME));
    EXPECT_FALSE(Host().IsEnabled(IDOK));
    EXPECT_FALSE(Host().IsEnabled(IDC_REMOTE_DELETE));
}

TEST_F(RemoteConfigTest, AccountsEditAddAndDeleteSendTheirMembersAndListTheReply) {
    const std::string listed = R"({"result":0,"count":2,"user[0]":"admin","user[1]":"bob"})";
    ShowPage(kAccountsTab, 103, R"({"result":0,"count":2,"user[0]":"admin","user[1]":"guest"})");
    CWnd& page = dlg_->m_accountPane;
    // The reply is set before the button is pressed, because the request goes out during the
    // press. It carries the new account list.
    fake_.Reply(106, listed);
    ClickListRow(page, IDC_ACCOUNT_LIST, 1);
    Page(page).SetText(IDC_ACCOUNT_NAME, L"bob");
    Page(page).SetText(IDC_ACCOUNT_PASSWORD, L"secret");
    // "edituser" is the name of the chosen row and "newuser" the text of the field, so a rename
    // needs both. Exactly one request is expected: the page lists what the edit returned and does
    // not ask for the accounts again.
    EXPECT_EQ(PressOk(),
              std::vector<std::string>{R"({"pro":"edit_user","cmd":106,)" + kEnvelope +
                                       R"(,"edituser":"guest","newuser":"bob","newpwd":"secret"})"});
    EXPECT_EQ(ListRows(dlg_->m_accountPane.m_list, 2), (std::vector<std::wstring>{L"1|admin", L"2|bob"}));

    fake_.Reply(104, R"({"result":0,"count":3,"user[0]":"admin","user[1]":"bob","user[2]":"carol"})");
    Page(page).SetText(IDC_ACCOUNT_NAME, L"carol");
    Page(page).SetText(IDC_ACCOUNT_PASSWORD, L"pw");
    Host().Click(IDC_REMOTE_ADD);
    // Lets the exchange finish, as the requests and the list are checked directly afterwards.
    Settle();
    EXPECT_EQ(fake_.TakeRequests(), std::vector<std::string>{R"({"pro":"add_user","cmd":104,)" + kEnvelope +
                                                             R"(,"newuser":"carol","newpwd":"pw"})"});
    EXPECT_EQ(dlg_->m_accountPane.m_list.GetItemCount(), 3);
    // The added name counts as handled, so a second click cannot send it again.
    EXPECT_FALSE(Host().IsEnabled(IDC_REMOTE_ADD));

    // Row 2 is the third account, "carol", and its name is what goes out as "deluser".
    ClickListRow(page, IDC_ACCOUNT_LIST, 2);
    fake_.Reply(105, listed);
    Host().Click(IDC_REMOTE_DELETE);
    Settle();
    EXPECT_EQ(fake_.TakeRequests(), std::vector<std::string>{R"({"pro":"delete_user","cmd":105,)" +
                                                             kEnvelope + R"(,"deluser":"carol"})"});
    EXPECT_EQ(dlg_->m_accountPane.m_list.GetItemCount(), 2);
}

TEST_F(RemoteConfigTest, AccountsNeverBlankAPasswordUnasked) {
    ShowPage(kAccountsTab, 103, R"({"result":0,"count":2,"user[0]":"admin","user[1]":"guest"})");
    CWnd& page = dlg_->m_accountPane;
    // With no row chosen OK sends nothing.
    Page(page).SetText(IDC_ACCOUNT_PASSWORD, L"x");
    EXPECT_TRUE(PressOk().empty());

    // Choosing the row leaves the password field empty although "x" was typed before, which is why
    // the next OK asks about an empty password.
    ClickListRow(page, IDC_ACCOUNT_LIST, 1);
    {
        px::ui_testing::MessageBoxScript boxes;
        boxes.AnswerString(IDS_EMPTY_PASSWORD_ASK, IDCANCEL);
        EXPECT_TRUE(PressOk().empty());
    }
    {
        px::ui_testing::MessageBoxScript boxes;
        // Two answers are scripted, one for OK and one for Add, since both check the length of 64
        // characters.
        boxes.AnswerString(IDS_PASSWORD_TOO_LONG, IDOK).AnswerString(IDS_PASSWORD_TOO_LONG, IDOK);
        Page(page).SetText(IDC_ACCOUNT_PASSWORD, std::wstring(64, L'p'));
        EXPECT_TRUE(PressOk().empty());
        // The name changes in the field only; the chosen row is still "guest". The last request
        // therefore renames "guest" to "newbie".
        Page(page).SetText(IDC_ACCOUNT_NAME, L"newbie");
        Host().Click(IDC_REMOTE_ADD);
        Settle();
        EXPECT_TRUE(fake_.TakeRequests().empty()) << "Add refuses it too";
    }
    {
        px::ui_testing::MessageBoxScript boxes;
        // After a confirmed question the empty password is really sent, as "newpwd" with an empty
        // string.
        boxes.AnswerString(IDS_EMPTY_PASSWORD_ASK, IDOK);
        Page(page).SetText(IDC_ACCOUNT_PASSWORD, L"");
        EXPECT_EQ(PressOk(),
                  std::vector<std::string>{R"({"pro":"edit_user","cmd":106,)" + kEnvelope +
                                           R"(,"edituser":"guest","newuser":"newbie","newpwd":""})"});
    }
}

// ---- alarm ----------------------------------------------------------------------------------

TEST_F(RemoteConfigTest, AlarmRepliesSetTheSwitchesLevelAndTimesEachOnlyWhenValid) {
    // The dialog is opened first because the pane is reached through dlg_. Tests that take their
    // pane after ShowPage do not need this call.
    Open();
    CAlarmConfigPane& pane = dlg_->m_alarmPane;
    ShowPage(kAlarmTab, 107,
             R"({"result":0,"enable":1,"level":3,"audio_out":1,"record":0,"msg_push":1,)"
             R"("start_hour":23,"start_min":59,"stop_hour":6,"stop_min":5})");
    EXPECT_TRUE(Page(pane).IsChecked(IDC_CONFIG_ENABLE));
    EXPECT_EQ(pane.m_level.GetCurSel(), 3);
    EXPECT_TRUE(Page(pane).IsChecked(IDC_ALARM_BUZZER));
    EXPECT_FALSE(Page(pane).IsChecked(IDC_ALARM_RECORD));
    EXPECT_TRUE(Page(pane).IsChecked(IDC_ALARM_PUSH));
    EXPECT_EQ(PickerTime(Page(pane).Item(IDC_CONFIG_START_TIME)), L"23:59:00");
    EXPECT_EQ(PickerTime(Page(pane).Item(IDC_CONFIG_END_TIME)), L"06:05:00");

    // "enable" 2 is not armed, "level" 7 selects nothing, hour 24 and a missing end keep the times.
    ShowPage(kAlarmTab, 107, R"({"result":0,"enable":2,"level":7,"start_hour":24,"start_min":0})");
    EXPECT_FALSE(Page(pane).IsChecked(IDC_CONFIG_ENABLE));
    EXPECT_FALSE(Page(pane).IsChecked(IDC_ALARM_BUZZER));
    EXPECT_EQ(pane.m_level.GetCurSel(), -1);
    EXPECT_EQ(PickerTime(Page(pane).Item(IDC_CONFIG_START_TIME)), L"23:59:00");
    EXPECT_EQ(PickerTime(Page(pane).Item(IDC_CONFIG_END_TIME)), L"06:05:00");

    // A failed read leaves everything as it was.
    ShowPage(kAlarmTab, 107, FakeCamera::kNoAnswer);
    EXPECT_EQ(PickerTime(Page(pane).Item(IDC_CONFIG_START_TIME)), L"23:59:00");
}

TEST_F(RemoteConfigTest, AlarmSaveSendsItsMembersInOrderWithoutSeconds) {
    Open();
    CAlarmConfigPane& pane = dlg_->m_alarmPane;
    // Level 7 leaves the list without a selection, and this is where the "level":-1 of the request
    // below comes from.
    ShowPage(kAlarmTab, 107, R"({"result":0,"enable":0,"level":7})");
    Page(pane).SetCheck(IDC_CONFIG_ENABLE, true);
    Page(pane).SetCheck(IDC_ALARM_RECORD, true);
    // The 45 seconds are set to show that they are dropped: the request has hour 8 and minute 30
    // only.
    Page(pane).SetDateTime(IDC_CONFIG_START_TIME, TimeOfDay(8, 30, 45));
    Page(pane).SetDateTime(IDC_CONFIG_END_TIME, TimeOfDay(18, 5));
    EXPECT_EQ(PressOk(),
              std::vector<std::string>{R"({"pro":"set_alarm","cmd":108,)" + kEnvelope +
                                       R"(,"enable":1,"level":-1,"audio_out":0,"record":1,"msg_push":0,)"
                                       R"("start_min":30,"stop_min":5,"start_hour":8,"stop_hour":18})"});
    // An accepted save disables OK until something is changed again.
    EXPECT_FALSE(Host().IsEnabled(IDOK));

    // A refused write keeps OK for another try.
    fake_.Reply(108, R"({"result":-1})");
    Page(pane).SelectComboItem(IDC_ALARM_LEVEL, 4);
    EXPECT_EQ(PressOk().size(), 1u);
    EXPECT_TRUE(Host().IsEnabled(IDOK));
}

// ---- recording ------------------------------------------------------------------------------

TEST_F(RemoteConfigTest, RecordingReadsItsSwitchAndSendsBackWhatItHasNoControlFor) {
    Open();
    CRecordConfigPane& pane = dlg_->m_recordPane;
    // Recording counts as on unless "enable" is 0. A missing member reads as -1 and so also shows
    // as on.
    const struct {
        const char* reply;
        bool on;
    } cases[] = {{R"({"result":0,"enable":4})", true},
                 {R"({"result":0,"enable":1})", true},
                 {R"({"result":0,"enable":0})", false},
                 {R"({"result":0})", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        ShowPage(kRecordTab, 121, c.reply);
        EXPECT_EQ(Page(pane).IsChecked(IDC_CONFIG_ENABLE), c.on);
    }
    // "cover" and "chno" have no control here and must come back as they were read. The reply has
    // no "record_duration", so -1 is sent for it.
    ShowPage(
        kRecordTab, 121,
        R"({"result":0,"enable":0,"cover":0,"chno":3,"start_hour":1,"start_min":2,"stop_hour":24,"stop_min":0})");
    Page(pane).SetCheck(IDC_CONFIG_ENABLE, true);
    Page(pane).SetDateTime(IDC_CONFIG_START_TIME, TimeOfDay(0, 0));
    Page(pane).SetDateTime(IDC_CONFIG_END_TIME, TimeOfDay(23, 59));
    // The switched-on state is sent as 4, not 1, and the times come from the pickers, not from the
    // reply.
    EXPECT_EQ(PressOk(),
              std::vector<std::string>{R"({"pro":"set_record_parms","cmd":122,)" + kEnvelope +
                                       R"(,"enable":4,"record_duration":-1,"cover":0,"chno":3,)"
                                       R"("start_min":0,"stop_min":59,"start_hour":0,"stop_hour":23})"});
}

// ---- audio and video streams --------------------------------------------------------------

TEST_F(RemoteConfigTest, AudioSelectsTheCamerasChoicesByTextWithoutCase) {
    Open();
    CAudioConfigPane& pane = dlg_->m_audioPane;
    // The sum of 3 is followed by two names, so the third entry is empty. "1280X720" finds
    // "1280x720" because case is ignored. With a sum of 0 the current resolution has no entry to
    // select. A switch value of 2 is not taken as on.
    ShowPage(kAudioTab, 127,
             R"({"result":0,"main_code":"h265","main_resolution_sum":3,"main_resolution[0]":"1920x1080",)"
             R"("main_resolution[1]":"1280x720","main_current_resolution":"1280X720","sub_code":"H264",)"
             R"("sub_resolution_sum":0,"sub_current_resolution":"640x360","audio_input_enbale":1,)"
             R"("audio_output_enbale":2})");
    EXPECT_EQ(pane.m_mainCodec.GetCurSel(), 1);
    EXPECT_EQ(ComboItems(pane.m_mainResolution), (std::vector<std::wstring>{L"1920x1080", L"1280x720", L""}));
    EXPECT_EQ(pane.m_mainResolution.GetCurSel(), 1);
    EXPECT_EQ(pane.m_subCodec.GetCurSel(), 0);
    EXPECT_EQ(pane.m_subResolution.GetCount(), 0);
    EXPECT_EQ(pane.m_subResolution.GetCurSel(), -1);
    EXPECT_TRUE(Page(pane).IsChecked(IDC_AUDIO_MICROPHONE));
    EXPECT_FALSE(Page(pane).IsChecked(IDC_AUDIO_SPEAKER));

    // The camera's count is taken up to 64 entries; a sum beyond int counts as absent.
    ShowPage(kAudioTab, 127, R"({"result":0,"main_code":"MJPEG","main_resolution_sum":2147483647})");
    EXPECT_EQ(pane.m_mainResolution.GetCount(), 64);
    EXPECT_EQ(pane.m_mainCodec.GetCurSel(), -1);
    ShowPage(kAudioTab, 127, R"({"result":0,"main_resolution_sum":2147483648})");
    EXPECT_EQ(pane.m_mainResolution.GetCount(), 0);
    // The list is emptied before the request is sent, so choices of an earlier read do not remain
    // after a failure.
    ShowPage(kAudioTab, 127, FakeCamera::kNoAnswer);
    EXPECT_EQ(pane.m_mainResolution.GetCount(), 0) << "emptied before the read";
}

TEST_F(RemoteConfigTest, AudioSaveSendsCommand128UnderTheReadsName) {
    Open();
    CAudioConfigPane& pane = dlg_->m_audioPane;
    // "none" matches neither resolution, so the main list has no selection and the save sends an
    // empty "main_resolution".
    ShowPage(kAudioTab, 127,
             R"({"result":0,"main_code":"H264","main_resolution_sum":2,"main_resolution[0]":"1920x1080",)"
             R"("main_resolution[1]":"1280x720","main_current_resolution":"none","sub_code":"H265",)"
             R"("sub_resolution_sum":1,"sub_resolution[0]":"640x360","sub_current_resolution":"640x360"})");
    Page(pane).SetCheck(IDC_AUDIO_SPEAKER, true);
    // The command number separates the save from the read: both carry "get_media_parms", but 128
    // writes. The member names must stay exactly as spelled here.
    EXPECT_EQ(PressOk(),
              std::vector<std::string>{R"({"pro":"get_media_parms","cmd":128,)" + kEnvelope +
                                       R"(,"audio_input_enbale":0,"audio_output_enbale":1,)"
                                       R"("main_code":"H264","main_resolution":"","sub_code":"H265",)"
                                       R"("sub_resolution":"640x360"})"});
}

// ---- SD card --------------------------------------------------------------------------------

TEST_F(RemoteConfigTest, SdCardShowsStateAndSizesAndOnlyANormalCardMayBeFormatted) {
    Open();
    CTFManagePane& pane = dlg_->m_tfPane;
    // Sizes are divided by 1024: 30436 gives 29.72GB. A missing size reads as -1, and -1 / 1024
    // rounds to "-0.00GB". Status 1 is the one that allows formatting, 0 means no card, and 2 and
    // 7 both show as unformatted. The case with result 5 expects the texts of the case before it,
    // so the order of the rows matters.
    const struct {
        const char* reply;
        const wchar_t* state;
        const wchar_t* capacity;
        const wchar_t* free;
        bool format;
    } cases[] = {
        {R"({"result":0,"status":1,"total_size":30436,"free_size":0})", L"正常", L"29.72GB", L"0.00GB", true},
        {R"({"result":0,"status":2,"total_size":1024})", L"未格式化", L"1.00GB", L"-0.00GB", false},
        {R"({"result":0,"status":7,"total_size":2048,"free_size":512})", L"未格式化", L"2.00GB", L"0.50GB",
         false},
        {R"({"result":0,"status":1,"total_size":30436,"free_size":0})", L"正常", L"29.72GB", L"0.00GB", true},
        {R"({"result":5,"status":0})", L"正常", L"29.72GB", L"0.00GB", true},
        {R"({"result":0,"status":0})", L"不存在", L"-0.00GB", L"-0.00GB", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        ShowPage(kTfTab, 109, c.reply);
        EXPECT_EQ(Page(pane).Text(IDC_TF_STATE), c.state);
        EXPECT_EQ(Page(pane).Text(IDC_TF_CAPACITY), c.capacity);
        EXPECT_EQ(Page(pane).Text(IDC_TF_FREE_SPACE), c.free);
        EXPECT_EQ(Page(pane).IsEnabled(IDC_TF_FORMAT), c.format);
    }
}

TEST_F(RemoteConfigTest, SdCardFormatsOnlyWhenConfirmedAndOkSendsNothing) {
    Open();
    CTFManagePane& pane = dlg_->m_tfPane;
    ShowPage(kTfTab, 109, R"({"result":0,"status":1,"total_size":100,"free_size":50})");
    px::ui_testing::MessageBoxScript boxes;
    // The answers are used in order: the first click is cancelled and sends nothing, the second is
    // confirmed.
    boxes.AnswerString(IDS_FORMAT_ASK, IDCANCEL).AnswerString(IDS_FORMAT_ASK, IDOK);
    Page(pane).Click(IDC_TF_FORMAT);
    Settle();
    EXPECT_TRUE(fake_.TakeRequests().empty());
    Page(pane).Click(IDC_TF_FORMAT);
    Settle();
    EXPECT_EQ(fake_.TakeRequests(),
              std::vector<std::string>{R"({"pro":"set_sd","cmd":110,)" + kEnvelope + R"(,"format":1})"});
    // The button is disabled once the format was sent, so it cannot be started twice in a row.
    EXPECT_FALSE(Page(pane).IsEnabled(IDC_TF_FORMAT));
}

// ---- time zone ------------------------------------------------------------------------------

TEST_F(RemoteConfigTest, TimeZoneSelectsTheCamerasZoneAndKeepsTheSelectionForAnUnknownOne) {
    Open();
    CTimeZoneConfigPane& pane = dlg_->m_timeZonePane;
    EXPECT_EQ(pane.m_zones.GetCount(), 30);
    CString entry;
    // Entry 4 is labelled GMT-8:00, yet below an offset of -480 selects entry 25. The sign of
    // "tz_offset_min" must therefore not be taken for the sign of the label.
    pane.m_zones.GetLBText(4, entry);
    EXPECT_EQ(entry, CString(L"GMT-8:00(Pacific Standard Time )"));
    // The cases build on each other. 45 belongs to no zone and leaves entry 0, a missing offset
    // leaves entry 9, and a missing "date_time" leaves the text shown before. The time is shown as
    // received, even when it is only "x". A failed reply changes neither.
    const struct {
        const char* reply;
        int selected;
        const wchar_t* deviceTime;
    } cases[] = {
        {R"({"result":0,"tz_offset_min":45,"date_time":"2024-01-01 08:00:00"})", 0, L"2024-01-01 08:00:00"},
        {R"({"result":0,"tz_offset_min":-480})", 25, L"2024-01-01 08:00:00"},
        {R"({"result":0,"tz_offset_min":210,"date_time":"x"})", 9, L"x"},
        {R"({"result":0})", 9, L"x"},
        {R"({"result":1,"tz_offset_min":0,"date_time":"y"})", 9, L"x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        ShowPage(kTimeTab, 125, c.reply);
        EXPECT_EQ(pane.m_zones.GetCurSel(), c.selected);
        EXPECT_EQ(Page(pane).Text(IDC_TIME_ZONE_DEVICE_TIME), c.deviceTime);
    }
}

TEST_F(RemoteConfigTest, TimeZoneSaveSendsTheZoneAndTheComputersTimeAsStandardTime) {
    // The clock takes milliseconds, while the request carries seconds: 1704103200000 becomes
    // 1704103200.
    px::VirtualClock clock(0, 1704103200000);  // 2024-01-01 10:00:00 UTC
    px::ScopedClock useClock(clock);
    // The zone of the computer is fixed as well, since the time sent is derived from its local
    // time and would differ from one machine to another.
    px::test::ScopedTimeZone zone("UTC");
    ShowPage(kTimeTab, 125, R"({"result":0,"tz_offset_min":0})");
    Page(dlg_->m_timeZonePane).SelectComboItem(IDC_TIME_ZONE_LIST, 25);
    // Entry 25 is sent as -480, the reverse of the read. The time itself is not moved by the
    // chosen zone.
    EXPECT_EQ(PressOk(), std::vector<std::string>{R"({"pro":"set_time_parms","cmd":126,)" + kEnvelope +
                                                  R"(,"tz_offset_min":-480,"utc_date_time":1704103200})"});
    EXPECT_FALSE(Host().IsEnabled(IDOK));
}

// ---- night vision ---------------------------------------------------------------------------

TEST_F(RemoteConfigTest, VideoModeSelectsTheCamerasModeAndSendsTheStrongestSelected) {
    Open();
    CVideoModeConfigPane& pane = dlg_->m_videoModePane;
    // 1 and 2 have their own buttons; any other value tried here, and a missing one, selects the
    // normal mode.
    const struct {
        const char* reply;
        int button;
    } cases[] = {{R"({"result":0,"video_mode":7})", IDC_VIDEO_MODE_NORMAL},
                 {R"({"result":0})", IDC_VIDEO_MODE_NORMAL},
                 {R"({"result":0,"video_mode":1})", IDC_VIDEO_MODE_FULL_COLOUR},
                 {R"({"result":0,"video_mode":2})", IDC_VIDEO_MODE_SMART}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // A read checks one button and leaves the others, so without this a button of the case
        // before could satisfy the check.
        for (int id : {IDC_VIDEO_MODE_NORMAL, IDC_VIDEO_MODE_FULL_COLOUR, IDC_VIDEO_MODE_SMART})
            pane.CheckDlgButton(id, BST_UNCHECKED);
        ShowPage(kVideoModeTab, 135, c.reply);
        EXPECT_TRUE(Page(pane).IsChecked(c.button));
    }
    // Both 1393 and 1074 selected (a read sets one without clearing the others): 2 wins.
    pane.CheckDlgButton(IDC_VIDEO_MODE_FULL_COLOUR, BST_CHECKED);
    // Setting a check by code sends no click to the page, so a real click is used to mark the page
    // as changed. The click may clear the other buttons of the group, which is why both are set
    // again after it.
    Page(pane).Click(IDC_VIDEO_MODE_NORMAL);
    pane.CheckDlgButton(IDC_VIDEO_MODE_SMART, BST_CHECKED);
    pane.CheckDlgButton(IDC_VIDEO_MODE_FULL_COLOUR, BST_CHECKED);
    EXPECT_EQ(PressOk(), std::vector<std::string>{R"({"pro":"set_video_mode","cmd":136,)" + kEnvelope +
                                                  R"(,"video_mode":2})"});
}

// ---- Wi-Fi ----------------------------------------------------------------------------------

TEST_F(RemoteConfigTest, WifiListsTheScannedNetworksWithinTheirLimits) {
    Open();
    CWifiConfigPane& pane = dlg_->m_wifiPane;
    // The scan's reply must be in place before the page is shown, because showing it reads the
    // current network with 112 and then scans with 113.
    fake_.Reply(113, R"({"result":0,"count":4,"ssid[0]":"camsim-lab","encryption[0]":10,"signal[0]":55,)"
                     R"("ssid[1]":"","ssid[2]":"开放网络","encryption[2]":1,"signal[2]":101,)"
                     R"("ssid[3]":"odd","encryption[3]":11,"signal[3]":-1})");
    ShowPage(kWifiTab, 112, R"({"result":0,"ssid":"camsim-lab","encryption":10})");
    // The entry with an empty SSID is skipped and the numbers close up. Encryption 10 has a text,
    // while 1 and 11 show none. A signal outside the percent range, 101 or -1, leaves its cell
    // empty.
    EXPECT_EQ(ListRows(pane.m_networks, 5),
              (std::vector<std::wstring>{L"1|camsim-lab||WPA2 PSK AES|55%", L"2|开放网络|||", L"3|odd|||"}));
    EXPECT_EQ(Page(pane).Text(IDC_WIFI_SSID), L"camsim-lab");
    EXPECT_EQ(Page(pane).Text(IDC_WIFI_STATE), L"未连接") << "no \"connected\"";

    // A count of 21 is refused as a whole and not cut to a smaller list, just like 0.
    for (const char* count : {"21", "0"}) {
        SCOPED_TRACE(count);
        fake_.Reply(113, std::string(R"({"result":0,"count":)") + count + R"(,"ssid[0]":"a"})");
        ShowPage(kWifiTab, 112, R"({"result":0,"connected":0})");
        EXPECT_EQ(pane.m_networks.GetItemCount(), 0);
        // "connected" 0 is what shows as connected; the missing member above reads as -1 and does
        // not.
        EXPECT_EQ(Page(pane).Text(IDC_WIFI_STATE), L"已连接");
    }
}

TEST_F(RemoteConfigTest, WifiChoosingANetworkSetsWhatSetWifiSends) {
    Open();
    CWifiConfigPane& pane = dlg_->m_wifiPane;
    // 31 characters are the longest SSID that is sent; the next test shows that 32 are refused.
    const std::string ssid31(31, 's');
    fake_.Reply(
        113, R"({"result":0,"count":3,"ssid[0]":"open","encryption[0]":1,"ssid[1]":"odd","encryption[1]":2,)"
             R"("ssid[2]":")" +
                 ssid31 + R"(","encryption[2]":6})");
    ShowPage(kWifiTab, 112, R"({"result":0,"ssid":"open","connected":1,"encryption":1})");

    // A choice sets both the SSID and the encryption of the request. Values 1 and 6 are sent as
    // the scan gave them, while 2 goes out as -1. The last row uses SSID and password at their
    // full 31 characters.
    const struct {
        int row;
        const char* password;
        std::string sent;
    } cases[] = {
        {0, "", R"(,"ssid":"open","passwd":"","encryption":1})"},
        {1, "pw", R"(,"ssid":"odd","passwd":"pw","encryption":-1})"},
        {2, "0123456789012345678901234567890",
         R"(,"ssid":")" + ssid31 + R"(","passwd":"0123456789012345678901234567890","encryption":6})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // A success would make the page read and scan again, which would add requests and drop the
        // chosen row, so each case is refused.
        fake_.Reply(114, R"({"result":1})");  // refused: the page stays as it is
        ClickListRow(pane, IDC_WIFI_NETWORKS, c.row);
        // Row 0 is "open", the network that the camera named as its own, so it shows as connected;
        // choosing another row changes the text.
        EXPECT_EQ(Page(pane).Text(IDC_WIFI_STATE), c.row == 0 ? L"已连接" : L"未连接");
        if (*c.password)
            Page(pane).SetText(IDC_WIFI_PASSWORD, std::wstring(c.password, c.password + strlen(c.password)));
        EXPECT_EQ(PressOk(),
                  std::vector<std::string>{R"({"pro":"set_wifi","cmd":114,)" + kEnvelope + c.sent});
        EXPECT_TRUE(Host().IsEnabled(IDOK)) << "a refused network leaves OK enabled";
    }

    // Joined: the page reads the camera again.
    fake_.Reply(114, R"({"result":0})");
    Page(pane).SetText(IDC_WIFI_PASSWORD, L"again");
    const std::vector<std::string> sent = PressOk();
    // One save gives three requests: "set_wifi", then the read and the scan that refresh the page.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_NE(sent[1].find("get_wifi"), std::string::npos);
    EXPECT_NE(sent[2].find("scan_wifi"), std::string::npos);
    EXPECT_FALSE(Host().IsEnabled(IDOK));
}

TEST_F(RemoteConfigTest, WifiRefusesWhatWouldTakeTheCameraOffItsNetwork) {
    Open();
    CWifiConfigPane& pane = dlg_->m_wifiPane;
    fake_.Reply(113,
                R"({"result":0,"count":1,"ssid[0]":")" + std::string(32, 'l') + R"(","encryption[0]":10})");
    ShowPage(kWifiTab, 112, R"({"result":0})");
    // An empty SSID is never sent.
    Page(pane).SetText(IDC_WIFI_PASSWORD, L"pw");
    // No message is scripted yet, because an empty SSID is passed over without a question.
    EXPECT_TRUE(PressOk().empty());

    px::ui_testing::MessageBoxScript boxes;
    // The SSID is checked before the password, and each attempt below breaks one of the two
    // limits.
    boxes.AnswerString(IDS_SSID_TOO_LONG, IDOK).AnswerString(IDS_PASSWORD_TOO_LONG, IDOK);
    // The SSID is put into the page's variable and UpdateData(FALSE) copies it to the control. The
    // password is typed afterwards, as a change made by the user.
    pane.m_strSsid = std::wstring(32, L'l').c_str();
    pane.UpdateData(FALSE);
    Page(pane).SetText(IDC_WIFI_PASSWORD, L"pw");
    EXPECT_TRUE(PressOk().empty());
    pane.m_strSsid = L"lab";
    pane.UpdateData(FALSE);
    Page(pane).SetText(IDC_WIFI_PASSWORD, std::wstring(32, L'p'));
    EXPECT_TRUE(PressOk().empty());
    // A refusal on this side keeps OK enabled, so the entry can be corrected.
    EXPECT_TRUE(Host().IsEnabled(IDOK));
}

// ---- device status --------------------------------------------------------------------------

TEST_F(RemoteConfigTest, StatusShowsWhatTheCameraReportsWithinItsFields) {
    // Set before the dialog opens, because opening already reads the status. The firmware "1.0"
    // expected in every case below comes from this reply.
    fake_.Reply(101, R"({"result":0,"p2pid":"PX-1","hardware":"IPC","firmware":"1.0"})");
    Open();
    CDeviceStatusPane& pane = dlg_->m_statusPane;
    // A missing member keeps its text, while one that is present but too long, with 128
    // characters, clears it. A failed reply changes nothing, so the last case expects the texts of
    // the second.
    const struct {
        std::string reply;
        const wchar_t* identifier;
        const wchar_t* model;
        const wchar_t* firmware;
    } cases[] = {
        {R"({"result":0,"p2pid":"PX-2","hardware":"IPC-2"})", L"PX-2", L"IPC-2", L"1.0"},
        {R"({"result":0,"hardware":")" + std::string(128, 'h') + R"("})", L"PX-2", L"", L"1.0"},
        {R"({"result":1,"p2pid":"PX-3"})", L"PX-2", L"", L"1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        ShowPage(kStatusTab, 101, c.reply);
        EXPECT_EQ(Page(pane).Text(IDC_STATUS_IDENTIFIER), c.identifier);
        EXPECT_EQ(Page(pane).Text(IDC_STATUS_MODEL), c.model);
        EXPECT_EQ(Page(pane).Text(IDC_STATUS_FIRMWARE), c.firmware);
    }
}

TEST_F(RemoteConfigTest, StatusResetsOnlyWhenConfirmedAndASuccessfulResetClosesTheDialog) {
    Open();
    CDeviceStatusPane& pane = dlg_->m_statusPane;
    // Drops the requests made while opening, so that the empty check after the cancelled question
    // is about the reset alone.
    fake_.TakeRequests();
    px::ui_testing::MessageBoxScript boxes;
    // One answer for each of the three clicks: cancelled, confirmed but refused by the camera,
    // confirmed and accepted.
    boxes.AnswerString(IDS_RESET_ASK, IDCANCEL)
        .AnswerString(IDS_RESET_ASK, IDOK)
        .AnswerString(IDS_RESET_ASK, IDOK);
    Page(pane).Click(IDC_STATUS_RESET_CLEAR_WIFI);
    Settle();
    EXPECT_TRUE(fake_.TakeRequests().empty());

    fake_.Reply(131, R"({"result":1})");
    Page(pane).Click(IDC_STATUS_RESET_KEEP_WIFI);
    Settle();
    EXPECT_EQ(fake_.TakeRequests(),
              std::vector<std::string>{R"({"pro":"reset","cmd":131,)" + kEnvelope + R"(,"reset_wifi":0})"});
    EXPECT_TRUE(::IsWindowVisible(dlg_->m_hWnd)) << "a refused reset leaves the dialog open";

    fake_.Reply(131, R"({"result":0})");
    Page(pane).Click(IDC_STATUS_RESET_CLEAR_WIFI);
    Settle();
    EXPECT_EQ(fake_.TakeRequests(),
              std::vector<std::string>{R"({"pro":"reset","cmd":131,)" + kEnvelope + R"(,"reset_wifi":1})"});
    // The dialog goes after an accepted reset, as there is then no configuration left on screen
    // that still holds.
    EXPECT_FALSE(::IsWindowVisible(dlg_->m_hWnd));
}

TEST_F(RemoteConfigTest, StatusFirmwarePathsUpTo64CharactersOpenTheUploadAndACompletedOneCloses) {
    Open();
    CDeviceStatusPane& pane = dlg_->m_statusPane;
    // 57 letters and ".bin" are 61 characters; with "C:\" in front the path has exactly the 64
    // that are allowed.
    const std::string name = std::string(57, 'f') + ".bin";
    folder_.Write(name, "firmware");
    const std::wstring path64 = L"C:\\" + std::wstring(name.begin(), name.end());
    ASSERT_EQ(path64.size(), 64u);
    FakeUpload upload;
    px::ui_testing::ChooserScript choosers;
    // Three clicks use these in order: a cancelled choice, a path of 65 characters and one of 64.
    choosers.Cancel().Open({path64 + L"x"}).Open({path64});
    Page(pane).Click(IDC_STATUS_UPLOAD);  // cancelled: nothing
    {
        px::ui_testing::MessageBoxScript boxes;
        boxes.AnswerString(IDS_FILE_NAME_TOO_LONG, IDOK);
        Page(pane).Click(IDC_STATUS_UPLOAD);
    }
    px::ui_testing::DialogDriver driver;
    // Must be registered before the click, because the upload dialog runs inside it. The callback
    // reports a completed upload at 100 as soon as the dialog is shown, which lets the click
    // return.
    driver.OnDialogShown(IDD_UPLOAD_FIRMWARE, [&](px::ui_testing::DialogActions&) {
        upload.Add({{true, 100}});
    });
    Page(pane).Click(IDC_STATUS_UPLOAD);
    // Handles the messages still waiting, so that the dialog has closed before it is checked.
    dlg_.Pump();
    // The upload starts once, with the camera's identifier, user, password and file. The two bars
    // together are the empty password, and the refused path of 65 characters left no start behind.
    EXPECT_EQ(upload.Starts(), std::vector<std::string>{"PXAB-000040-CDEF|admin||" + px::ToUtf8(path64)});
    EXPECT_FALSE(::IsWindowVisible(dlg_->m_hWnd)) << "a completed upload ends the configuration";
}

}  // namespace
}  // namespace config_test
