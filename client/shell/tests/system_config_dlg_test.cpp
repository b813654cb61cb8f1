// The local settings: the boxes select stored values by their leading text, OK writes both
// pages into the copy and only then the resend flag, Cancel leaves everything, and the record
// page refuses a setting without a disk or with a retention out of range.
#include "system_config_dlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "commctrl.h"
#include "core/device_events.h"
#include "fileapi.h"
#include "ostrel_resource.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/message_boxes.h"
#include "shell_fixture.h"

namespace {

using px::ui_testing::DialogActions;

// A volume table of two fixed disks and a CD drive that is no record disk.
DriveProbeResult TestVolumes(wchar_t letter) {
    // The ull suffix makes the products 64-bit; 2000 * kGB would not fit in 32 bits.
    constexpr uint64_t kGB = 1024ull * 1024 * 1024;
    switch (letter) {
        case L'C': return {DRIVE_FIXED, true, 100 * kGB, 40 * kGB};
        case L'D': return {DRIVE_FIXED, true, 2000 * kGB, 1500 * kGB};
        case L'E': return {DRIVE_CDROM, true, 0, 0};
        // Every other letter answers as no drive, so the table holds exactly two fixed disks.
        default: return {DRIVE_NO_ROOT_DIR, false, 0, 0};
    }
}

class SystemConfigTest : public shell::test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The resend flag lives outside the fixture. It is set here and again in TearDown, so a
        // test that clears it does not change the start of the next one.
        SetClientResendFlag(TRUE);
        // The record page refuses a setting without a disk, so the tests that press OK without
        // touching the disk list need one chosen beforehand.
        record_.recordDisks = L"D";
    }
    void TearDown() override {
        SetClientResendFlag(TRUE);
        ShellTest::TearDown();
    }

    // Shows the dialog on the copies; `act` gets its pages' dialogs.
    INT_PTR Show(
        const std::function<void(DialogActions& dialog, DialogActions& local, DialogActions& record)>& act) {
        CSystemConfig dialog(record_, local_, nullptr, TestVolumes);
        px::ui_testing::DialogDriver driver;
        // DoModal returns only when the dialog ends, so the callback is registered first and `act`
        // runs inside the modal loop. Each `act` here finishes with a click on OK or Cancel.
        driver.OnDialogShown(IDD_SYSTEM_CONFIG, [&](DialogActions& d) {
            // The pages' handles are read inside the callback because their windows do not exist
            // before the dialog is created.
            DialogActions local(dialog.m_localPage.m_hWnd), record(dialog.m_recordPage.m_hWnd);
            act(d, local, record);
        });
        return dialog.DoModal();
    }
    static std::wstring Selected(DialogActions& page, int box) {
        const HWND combo = page.Item(box);
        const LRESULT index = ::SendMessage(combo, CB_GETCURSEL, 0, 0);
        // CB_GETCURSEL gives -1 when nothing is selected; "(none)" keeps that apart from the text
        // of a real entry.
        if (index < 0) return L"(none)";
        // CB_GETLBTEXT takes no buffer length, so an entry read here may have at most 31
        // characters.
        wchar_t text[32] = {};
        ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
        return text;
    }
    // Whether the page shows the control once the page itself shows.
    static bool Shown(DialogActions& page, int id) {
        // IsWindowVisible would also ask the parents and answer false for every control of a page
        // that is not in front; the style bit tells the control's own state.
        return (::GetWindowLong(page.Item(id), GWL_STYLE) & WS_VISIBLE) != 0;
    }
    std::string ResendKey() {
        const std::string ini = folder_.Read("Data/config.ini");
        const size_t at = ini.find("Resend=");
        // "Resend=" is 7 characters, so 8 take in the one digit after it, as in "Resend=0". An
        // empty result means the key was not written.
        return at == std::string::npos ? "" : ini.substr(at, 8);
    }

    SoftConfig record_;
    LocalSettings local_;
};

// Only the lock minutes and the resend box are changed in the dialog; the other values must come
// through the boxes and OK as they were.
TEST_F(SystemConfigTest, BoxesSelectStoredValuesAndOkWritesThemBack) {
    local_.videoReconnectCount = -1;
    local_.lockMinutes = 30;
    local_.defaultWindowCount = 16;
    local_.alarmLogRetentionDays = 45;  // no entry: kept as it is
    EXPECT_EQ(Show([&](DialogActions& d, DialogActions& local, DialogActions& record) {
                  EXPECT_EQ(local.Text(IDC_RECONNECT_COUNT), L"0") << "the first entry stands for -1";
                  EXPECT_EQ(::SendMessage(local.Item(IDC_RECONNECT_COUNT), CB_GETCURSEL, 0, 0), 0);
                  EXPECT_EQ(Selected(local, IDC_LOCK_MINUTES), L"30");
                  EXPECT_EQ(Selected(local, IDC_WINDOW_COUNT), L"16");
                  EXPECT_EQ(Selected(local, IDC_ALARM_LOG_DAYS), L"(none)");
                  // This test sets no duration, so 30 is what a fresh SoftConfig holds.
                  EXPECT_EQ(Selected(record, IDC_RECORD_DURATION), L"30");
                  local.SelectComboItem(IDC_LOCK_MINUTES, L"5");
                  local.SetCheck(IDC_RESEND, false);
                  // These two checks must stand before the click on OK: the box is already
                  // cleared, but neither the flag nor the ini file may have followed.
                  EXPECT_TRUE(GetClientResendFlag()) << "nothing applies before OK";
                  EXPECT_EQ(ResendKey(), "");
                  d.Click(IDOK);
              }),
              IDOK);
    // The box showed "0", yet -1 comes back, so the entry's text is not simply stored as a number.
    EXPECT_EQ(local_.videoReconnectCount, -1);
    EXPECT_EQ(local_.lockMinutes, 5);
    EXPECT_EQ(local_.defaultWindowCount, 16);
    // With no entry selected, OK must leave the old 45 rather than store an empty choice.
    EXPECT_EQ(local_.alarmLogRetentionDays, 45);
    EXPECT_FALSE(GetClientResendFlag());
    EXPECT_EQ(ResendKey(), "Resend=0");
}

TEST_F(SystemConfigTest, CancelLeavesTheCopyAndTheResendFlag) {
    const LocalSettings before = local_;
    Show([&](DialogActions& d, DialogActions& local, DialogActions&) {
        local.SelectComboItem(IDC_LOCK_MINUTES, L"60");
        local.SetCheck(IDC_RESEND, false);
        d.Click(IDCANCEL);
    });
    // The comparison tells something only while the default lock time differs from the 60 selected
    // above.
    EXPECT_EQ(local_.lockMinutes, before.lockMinutes);
    EXPECT_TRUE(GetClientResendFlag());
    EXPECT_EQ(ResendKey(), "");
}

// The delete controls vanish when recording is to stop on a full disk, but their values must
// survive OK, so that switching back finds them again.
TEST_F(SystemConfigTest, StoppingRecordingKeepsTheDeleteModeAndVolume) {
    record_.deleteMode = kDeleteByFile;
    record_.deleteVolumeLimitGB = 50;
    Show([&](DialogActions& d, DialogActions&, DialogActions& record) {
        EXPECT_TRUE(Shown(record, IDC_DELETE_VOLUME));
        record.Click(IDC_STOP_RECORDING);
        EXPECT_FALSE(Shown(record, IDC_DELETE_BY_FILE));
        d.Click(IDOK);
    });
    EXPECT_EQ(record_.diskFullAction, kDiskFullStopRecording);
    EXPECT_EQ(record_.deleteMode, kDeleteByFile);
    EXPECT_EQ(record_.deleteVolumeLimitGB, 50);
}

TEST_F(SystemConfigTest, TheRecordPageListsTheTestVolumesAndRefusesWhatCannotBeKept) {
    px::ui_testing::MessageBoxScript boxes;
    // The two expected boxes in order: the missing disk by its text, then the retention range with
    // whatever text it has.
    boxes.AnswerString(IDS_NO_RECORD_DISK, IDOK).AnswerAny(IDOK);
    const INT_PTR result = Show([&](DialogActions& d, DialogActions&, DialogActions& record) {
        const HWND disks = record.Item(IDC_DISK_LIST);
        // The steps below address C: as row 0 and D: as row 1, so a wrong count ends the callback
        // here.
        ASSERT_EQ(::SendMessage(disks, LVM_GETITEMCOUNT, 0, 0), 2) << "C: and D:, not the CD drive";
        // No disk chosen: 203, and the dialog stays.
        record.CheckListItem(IDC_DISK_LIST, 1, false);
        d.Click(IDOK);
        EXPECT_TRUE(::IsWindowVisible(d.Dialog()));
        // With C: ticked the disk check passes, so the next OK gets as far as the retention.
        record.CheckListItem(IDC_DISK_LIST, 0, true);
        // A retention beyond 600 days: the range message, and the dialog stays.
        record.SetText(IDC_RECORD_RETENTION, L"601");
        d.Click(IDOK);
        EXPECT_TRUE(::IsWindowVisible(d.Dialog()));
        // 600 is the last value allowed, so the final OK also tests the upper bound.
        record.SetText(IDC_RECORD_RETENTION, L"600");
        // The reserved space takes only numbers of 1 to 500.
        for (const wchar_t* wrong : {L"x", L"0", L"501", L"-1"}) {
            // The text is read back without pressing OK: the edit itself replaces a wrong value by
            // 1 as soon as it changes.
            record.SetText(IDC_RESERVED_SPACE, wrong);
            EXPECT_EQ(record.Text(IDC_RESERVED_SPACE), L"1") << wrong;
        }
        record.SetText(IDC_RESERVED_SPACE, L"12");
        d.Click(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // Two boxes in all, for the disk and the retention; the four wrong reserved sizes were
    // corrected without a message.
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(record_.recordDisks, CString(L"C"));
    EXPECT_EQ(record_.recordRetentionDays, 600);
    EXPECT_EQ(record_.reservedSpaceGB, 12);
}

}  // namespace
