// The settings block at the main window's creation, on a program folder whose volume table has
// C: (the program) and D: (recordings), and a store.
#include "core/settings_init.h"

#include <gtest/gtest.h>

#include "common/helpers.h"
#include "core/device_events.h"
#include "core/sqlite_helper.h"
#include "fileapi.h"
#include "store_fixture.h"

namespace {

using client::test::StoreTest;

class SettingsInitTest : public StoreTest {
protected:
    void TearDown() override {
        // The flag outlives the fixture's own objects. Without this, a case that ended with FALSE
        // would carry over into the tests that run after it.
        SetClientResendFlag(TRUE);
        StoreTest::TearDown();
    }
    // Stores the settings with these folders, then starts as the main window does.
    void StartWith(LPCWSTR recordDisks, LPCWSTR captureDir) {
        // The stored row is loaded first so that the save has its id and the fields not set here;
        // a save with an id that has no row fails.
        SoftConfig stored;
        LocalSettings storedLocal;
        ASSERT_TRUE(CSQLiteHelper::LoadSoftConfig(stored, storedLocal));
        stored.recordDisks = recordDisks;
        stored.captureDir = captureDir;
        stored.recordDuration = 12;
        storedLocal.lockMinutes = 5;
        ASSERT_TRUE(CSQLiteHelper::SaveSoftConfig(stored, storedLocal));
        InitLocalSettings(config_, local_, GetAppPath() + L"Data\\config.ini");
    }
    SoftConfig config_;
    LocalSettings local_;
};

TEST_F(SettingsInitTest, MissingDrivesLeaveTheListsAndTheStoredValuesCome) {
    const wchar_t drive = DefaultSettingsDrive();
    ASSERT_NE(drive, 0);
    // Bit 0 of the mask is A, so Q is bit 16. On a machine that has a Q: drive, the expectations
    // below would not hold.
    ASSERT_FALSE(GetLogicalDrives() >> (L'Q' - L'A') & 1) << "Q: must be absent for this test";
    // Missing letters drop out and the others keep their order and case: "DQC" becomes "DC" and
    // "dc" stays. A capture folder on a missing drive keeps its path and changes only the letter
    // to the default drive.
    const struct {
        LPCWSTR disks, capture;
        CString wantDisks, wantCapture;
    } cases[] = {
        {L"DQC", L"D:\\Shots\\", L"DC", L"D:\\Shots\\"},
        {L"Q", L"Q:\\Shots\\", L"", CString(drive) + L":\\Shots\\"},
        {L"dc", L"c:\\Shots\\", L"dc", L"c:\\Shots\\"},
    };
    for (const auto& c : cases) {
        StartWith(c.disks, c.capture);
        EXPECT_EQ(config_.recordDisks, c.wantDisks) << c.disks;
        EXPECT_EQ(config_.captureDir, c.wantCapture) << c.capture;
        EXPECT_EQ(config_.recordDuration, 12);
        EXPECT_EQ(local_.lockMinutes, 5);
        EXPECT_EQ(local_.startWithSystem, 0) << "no autostart value";
    }
}

TEST_F(SettingsInitTest, TheResendFlagComesFromTheProgramSettings) {
    // A missing value counts as on. Otherwise only 1 switches it on: 2 gives FALSE, so this is no
    // test for non-zero.
    const struct {
        const char* ini;
        BOOL resend;
    } cases[] = {{"", TRUE},
                 {"[client]\nResend=1\n", TRUE},
                 {"[client]\nResend=0\n", FALSE},
                 {"[client]\nResend=2\n", FALSE}};
    for (const auto& c : cases) {
        // The file must be in place before StartWith(), which reads it during the start.
        Write("Data/config.ini", c.ini);
        StartWith(L"D", L"D:\\Snapshot\\");
        EXPECT_EQ(GetClientResendFlag(), c.resend) << c.ini;
    }
}

}  // namespace
