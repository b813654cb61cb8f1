// What an accepted local settings dialog sets off, on a store and a recording main window.
#include "core/settings_accept.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage.h"
#include "core/sqlite_helper.h"
#include "store_fixture.h"

namespace {

using client::test::StoreTest;

// Turns each call on the main window into one line of text, so a test can compare what was called
// and in which order with a single vector.
class RecordingFrame : public IAcceptedSettings {
public:
    void AddLogListItem(const OperLogRecord& record) override {
        calls.push_back("log " + px::ToUtf8(record.detail.GetString()));
    }
    void SetLockMinutes(int minutes) override { calls.push_back("lock " + std::to_string(minutes)); }
    void StartGuardian() override { calls.push_back("start guardian"); }
    void StopGuardian() override { calls.push_back("stop guardian"); }
    void UpdateStreams() override { calls.push_back("streams"); }
    void RetentionChanged() override { calls.push_back("retention"); }
    void MoveRecordDrive(wchar_t drive) override {
        // The narrowing cast is enough for drive letters, which are plain ASCII.
        calls.push_back("drive " + std::string(1, static_cast<char>(drive)));
    }

    // The calls that depend on what changed (the lock, the log and the watchdog always come).
    std::vector<std::string> Changes() const {
        std::vector<std::string> changes;
        // Calls are copied in the order they came. The drive call carries a letter, so it is
        // matched by its beginning; the other two must match in full.
        for (const std::string& call : calls)
            if (call == "streams" || call == "retention" || call.rfind("drive", 0) == 0)
                changes.push_back(call);
        return changes;
    }
    std::vector<std::string> calls;
};

class AcceptTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The log text is put together from these entries. This one ends in a space and the join
        // adds another, which is why the expected detail has two spaces between its words.
        builtIns_[kLogTypeModify] = L"修改 ";
        builtIns_[kTextLocalConfig] = L"本地配置";
        // The text that a refused store shows; a test below expects it in the message recorder.
        builtIns_[235] = L"store failed";
        ASSERT_TRUE(CSQLiteHelper::LoadSoftConfig(soft_, local_));
        // Matches the default drive of Accept(), so a test that leaves the disks alone causes no
        // drive call.
        soft_.recordDisks = L"D";
    }
    // soft_ and local_ are the settings in force and are changed by the call; the parameters are
    // what the dialog returned. User and time are fixed so that runs are alike.
    BOOL Accept(const SoftConfig& soft, const LocalSettings& local, wchar_t drive = L'D') {
        return AcceptLocalSettings(soft_, local_, soft, local, drive, L"admin", 1709629503, frame_);
    }
    SoftConfig soft_;
    LocalSettings local_;
    RecordingFrame frame_;
};

TEST_F(AcceptTest, TheBlockIsStoredLoggedAndTheLockTakesItsTime) {
    SoftConfig soft = soft_;
    LocalSettings local = local_;
    local.lockMinutes = 5;
    soft.recordDuration = 15;
    EXPECT_TRUE(Accept(soft, local));
    EXPECT_EQ(local_.lockMinutes, 5);
    // The lock comes first, then the log, then the watchdog. The watchdog setting was left alone
    // and is off, hence the stop. The changed recording duration adds no call.
    EXPECT_EQ(frame_.calls, (std::vector<std::string>{"lock 5", "log 修改  本地配置", "stop guardian"}));
    // Reading into fresh objects shows that the values reached the database and not just the
    // settings in memory.
    SoftConfig reloaded;
    LocalSettings reloadedLocal;
    ASSERT_TRUE(CSQLiteHelper::LoadSoftConfig(reloaded, reloadedLocal));
    EXPECT_EQ(reloaded.recordDuration, 15);
    EXPECT_EQ(reloadedLocal.lockMinutes, 5);
    EXPECT_EQ(Rows("select fdType || '|' || fdExpandData as r from tbOperLog"),
              std::vector<std::string>{"修改 |修改  本地配置"});
    EXPECT_TRUE(messages_.texts.empty());
}

TEST_F(AcceptTest, ARefusedStoreIsShownAndTheSettingsStillApply) {
    SoftConfig soft = soft_;
    LocalSettings local = local_;
    // The store then finds no row to change and the save fails, while the new lock time and
    // watchdog setting must still take effect.
    soft.id = 99;  // no such row
    local.lockMinutes = 30;
    local.watchdogOn = 1;
    EXPECT_FALSE(Accept(soft, local));
    EXPECT_EQ(messages_.texts, std::vector<std::wstring>{L"store failed"});
    EXPECT_EQ(local_.lockMinutes, 30);
    EXPECT_EQ(frame_.calls.front(), "lock 30");
    EXPECT_EQ(frame_.calls.back(), "start guardian");
}

TEST_F(AcceptTest, StreamsRetentionAndDriveFollowWhatChanged) {
    // Streams are left alone only if both streams were on together before and after with the same
    // limit. Being off, being switched on or a limit going from 4 to 9 each brings the call. A
    // drive missing from the list is replaced by the first one listed, so D with "EF" gives E, and
    // letters compare without case.
    const struct {
        const char* name;
        int oldTogether, together, oldLimit, limit, retention;
        LPCWSTR disks;
        wchar_t drive;
        std::vector<std::string> changes;
    } cases[] = {
        {"nothing", 1, 1, 4, 4, 0, L"D", L'D', {}},
        {"tile limit", 1, 1, 4, 9, 0, L"D", L'D', {"streams"}},
        {"together switched on", 0, 1, 4, 4, 0, L"D", L'D', {"streams"}},
        {"together off", 0, 0, 4, 4, 0, L"D", L'D', {"streams"}},
        {"retention", 1, 1, 4, 4, 7, L"D", L'D', {"retention"}},
        {"drive gone from the list", 1, 1, 4, 4, 0, L"EF", L'D', {"drive E"}},
        {"drive still listed", 1, 1, 4, 4, 0, L"ed", L'D', {}},
        {"no disk listed", 1, 1, 4, 4, 0, L"", L'D', {}},
    };
    for (const auto& c : cases) {
        // The previous case's Accept() has overwritten the settings in force, so the old values
        // are set again before the copies are made. The copies then differ just in what the table
        // names.
        local_.mainAndSubStream = c.oldTogether;
        local_.mainStreamLayout = c.oldLimit;
        soft_.recordRetentionDays = 0;
        SoftConfig soft = soft_;
        LocalSettings local = local_;
        local.mainAndSubStream = c.together;
        local.mainStreamLayout = c.limit;
        soft.recordRetentionDays = c.retention;
        soft.recordDisks = c.disks;
        frame_.calls.clear();
        // The result is not checked, because only the calls matter here.
        Accept(soft, local, c.drive);
        EXPECT_EQ(frame_.Changes(), c.changes) << c.name;
    }
}

}  // namespace
