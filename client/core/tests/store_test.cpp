/*
 * Exercises the SQLite store from the first start in an empty folder to the devices, users, log
 * entries and settings read back later. Most tests run on a fixture that has already opened the
 * database and made its tables, so a test that needs a damaged, foreign or locked file closes the
 * connection, puts the file in place and opens it again. Opening succeeds even on such a file; it
 * is InitTables that examines it and names the problem. Results are checked through the store's
 * own loaders and through plain queries whose column is called r, so an error shared by writing
 * and reading still shows.
 */
#include "core/sqlite_helper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codepage.h"
#include "common/helpers.h"
#include "core/oper_log.h"
#include "profile.h"
#include "store_fixture.h"

#include <sys/stat.h>

namespace {

using client::test::Camera;
using client::test::ProgramFolderTest;
using client::test::StoreTest;
using Lines = std::vector<std::string>;

// Texts that broke or changed the statements when values were pasted between quotes, and
// names longer in bytes than the old fixed fields.
std::vector<std::wstring> HostileTexts() {
    std::wstring longName;
    // Five characters a hundred times make 500 characters, or 1500 bytes in UTF-8.
    for (int i = 0; i < 100; ++i) longName += L"前门摄像机";
    return {
        L"O'Brien",
        L"',fdAuth=-1 where rowid=2--",
        L"x'); drop table tbUser; --",
        L"前门东侧停车场摄像机一号",  // 12 characters, 36 bytes
        longName,
        L"100%s%n\\\"",
        L"",
    };
}

TEST_F(StoreTest, AFirstStartCreatesTheTablesAndTheirDefaultRows) {
    EXPECT_EQ(
        Rows("select name as r from sqlite_master where type = 'table' and name like 'tb%' order by name"),
        (Lines{"tbDevice", "tbDeviceGroup", "tbOperLog", "tbSoftConfig", "tbUser", "tbVersion"}));
    // Joining with || gives NULL as soon as one part is NULL, so this one comparison also proves
    // that each column was filled. The two leading bars are the empty capture folder and disk
    // list.
    EXPECT_EQ(Rows("select fdCaptureDir || '|' || fdRecordDisk || '|' || fdRecordDuration || '|' || "
                   "fdDiskLeaveSpace "
                   "|| '|' || fdRecordPreservationTime || '|' || fdRecordDeleteSize || '|' || "
                   "fdAlarmLogPreservationTime || '|' || fdOperLogPreservationTime as r from tbSoftConfig"),
              (Lines{"||30|1|30|10|30|30"}));
    Lines groups;
    // A new group stores a single semicolon as its device list, not an empty text.
    for (int i = 1; i <= 10; ++i) groups.push_back("Group " + std::to_string(i) + "|;|10|9");
    EXPECT_EQ(
        Rows("select fdName || '|' || fdDeviceArray || '|' || fdPlayDuration || '|' || fdPlayLayout as r "
             "from tbDeviceGroup order by ID"),
        groups);
    EXPECT_EQ(Rows("select fdUserName || '|' || fdPin || '|' || fdType || '|' || fdAuth as r from tbUser"),
              (Lines{"admin|vorlk|1|-1"}));
    EXPECT_EQ(Rows("select fdFileVersion as r from tbVersion"), (Lines{"1.0.0.1"}));
    EXPECT_TRUE(messages_.texts.empty());
}

mode_t ModeOf(const std::filesystem::path& path) {
    struct stat st {};
    // The mask leaves out the file type bits. A file that is not there gives 0, so a comparison
    // with 0600 fails for it instead of passing unnoticed.
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Started with a permissive umask, the first start still keeps the logins to their owner: the
// store, its journal and the INI file that takes a remembered login are created 0600.
using FirstStart = ProgramFolderTest;

TEST_F(FirstStart, FilesHoldingLoginsAreTheOwnersAloneUnderAPermissiveUmask) {
    // With a mask of 0 the system takes no permission bits away, so 0600 can only come from the
    // code that creates the files.
    const mode_t saved = ::umask(0);
    CSQLiteHelper& db = CSQLiteHelper::Database();
    ASSERT_TRUE(db.Open(CSQLiteHelper::DefaultPath()));
    ASSERT_TRUE(CSQLiteHelper::InitTables());
    const std::filesystem::path store = program_ / "Data" / "system_data.db3";
    EXPECT_EQ(ModeOf(store), 0600u);
    // The journal exists on disk only while a transaction is open. The explicit begin keeps it
    // there after AddUser() so that its mode can be read.
    ASSERT_EQ(db.Exec("begin immediate"), 0);
    ASSERT_TRUE(CSQLiteHelper::AddUser(L"operator", L"secret", 0x3400));
    EXPECT_EQ(ModeOf(store.string() + "-journal"), 0600u) << "the journal holds the new login";
    // Ends the transaction without keeping the new user; only the journal's mode was of interest.
    db.Exec("rollback");
    db.Close();
    const CString ini = GetAppPath() + L"Data\\config.ini";
    ASSERT_TRUE(WritePrivateProfileStringW(L"REMEMBERME", L"password", L"c2VjcmV0", ini));
    EXPECT_EQ(ModeOf(program_ / "Data" / "config.ini"), 0600u);
    ::umask(saved);
}

TEST_F(StoreTest, LaterStartsAddNoDefaultRowsAgain) {
    ASSERT_TRUE(CSQLiteHelper::AddUser(L"operator", L"pw", 0x3400));
    // With one table gone, the next start has to make it again and fill it, without taking the
    // other tables for new ones. The added user brings the user count to 2, so repeated default
    // rows would show.
    ASSERT_TRUE(Db().Exec("drop table tbVersion") == 0);
    // The first round repairs the missing table; the second is an ordinary start with everything
    // present.
    for (int start = 0; start < 2; ++start) {
        EXPECT_TRUE(CSQLiteHelper::InitTables());
        EXPECT_EQ(Rows("select count(*) as r from tbUser"), (Lines{"2"}));
        EXPECT_EQ(Rows("select count(*) as r from tbDeviceGroup"), (Lines{"10"}));
        EXPECT_EQ(Rows("select count(*) as r from tbSoftConfig"), (Lines{"1"}));
        EXPECT_EQ(Rows("select fdFileVersion as r from tbVersion"), (Lines{"1.0.0.1"}));
    }
}

TEST_F(StoreTest, TheStoredVersionIsRaisedToTheProgramsButNeverLowered) {
    struct Case {
        const char* stored;
        const char* after;
        bool lowVersion;
    };
    // An older version is raised, an equal one stays, and a newer one is kept and brings a
    // message. InitTables succeeds in all three cases, so a newer store does not stop the start.
    const Case cases[] = {
        {"0.9.0.0", "1.0.0.1", false}, {"1.0.0.1", "1.0.0.1", false}, {"2.0.0.0", "2.0.0.0", true}};
    for (const Case& c : cases) {
        messages_.texts.clear();
        ASSERT_EQ(Db().Exec("update tbVersion set fdFileVersion = ?", {c.stored}), 0);
        EXPECT_TRUE(CSQLiteHelper::InitTables()) << c.stored;
        EXPECT_EQ(Rows("select fdFileVersion as r from tbVersion"), (Lines{c.after})) << c.stored;
        EXPECT_EQ(messages_.texts,
                  c.lowVersion ? std::vector<std::wstring>{L"low version"} : std::vector<std::wstring>{})
            << c.stored;
    }
    // The captions, unlike the texts, are not cleared between cases, so this single entry proves
    // that one message was shown in the whole test.
    EXPECT_EQ(messages_.captions, (std::vector<std::wstring>{L"low version"}));
}

TEST_F(StoreTest, ADamagedFileIsNeitherTakenForANewDatabaseNorChanged) {
    Db().Close();
    const std::string damaged = "this is not a database" + std::string(4096, '\x5A');
    Write("Data/system_data.db3", damaged);
    // SQLite does not read the file's content on opening, so this succeeds and the failure only
    // comes with the first statements in InitTables.
    ASSERT_TRUE(Db().Open(CSQLiteHelper::DefaultPath()));
    EXPECT_FALSE(CSQLiteHelper::InitTables());
    EXPECT_EQ(Read("Data/system_data.db3"), damaged);
}

TEST_F(StoreTest, AStoreThatCannotBeUsedSaysWhyAndIsLeftAsItIs) {
    Db().Close();
    // A valid database header over pages that are not: damaged.
    ZUSqlite3 scratch;
    ASSERT_TRUE(scratch.Open(L"C:\\scratch.db3"));
    // The blob is larger than a default page of 4096 bytes, so the file gets several pages to
    // damage.
    ASSERT_EQ(scratch.Exec("create table t(x); insert into t values (randomblob(9000))"), 0);
    // Closed before the file is read, so that its bytes are complete and no connection holds it.
    scratch.Close();
    std::string damaged = Read("scratch.db3");
    // The first 100 bytes are SQLite's file header and stay valid; everything after them becomes a
    // pattern. Byte 100, which should give the type of the first page, becomes 700 mod 256 = 188,
    // which is no page type. The file is thus recognised as a database, but a broken one.
    for (size_t at = 100; at < damaged.size(); ++at) damaged[at] = static_cast<char>(at * 7);
    const struct {
        const char* name;
        std::string file;
        StoreProblem problem;
    } cases[] = {
        {"no database", "this is not a database" + std::string(4096, '\x5A'), StoreProblem::kForeign},
        {"damaged", damaged, StoreProblem::kDamaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("Data/system_data.db3", c.file);
        ASSERT_TRUE(Db().Open(CSQLiteHelper::DefaultPath()));
        // Starts as kNone, so the comparison after the call proves that InitTables set it.
        StoreProblem problem = StoreProblem::kNone;
        EXPECT_FALSE(CSQLiteHelper::InitTables(&problem));
        EXPECT_EQ(problem, c.problem);
        // The connection is closed before the comparison, so anything it might still write would
        // show, and the next case can replace the file.
        Db().Close();
        EXPECT_EQ(Read("Data/system_data.db3"), c.file);
    }

    // Another program's database: its tables stay as they are, and ours are not added.
    std::filesystem::remove(program_ / "Data" / "system_data.db3");
    ZUSqlite3 other;
    ASSERT_TRUE(other.Open(CSQLiteHelper::DefaultPath()));
    // A sound database that has tables but none of the store's own. It must be told apart from an
    // empty one, which would be filled.
    ASSERT_EQ(other.Exec("create table contacts(name text)"), 0);
    other.Close();
    ASSERT_TRUE(Db().Open(CSQLiteHelper::DefaultPath()));
    StoreProblem problem = StoreProblem::kNone;
    EXPECT_FALSE(CSQLiteHelper::InitTables(&problem));
    EXPECT_EQ(problem, StoreProblem::kForeign);
    EXPECT_EQ(Rows("select name as r from sqlite_master where type = 'table'"), (Lines{"contacts"}));
}

TEST_F(StoreTest, ADatabaseLockedByAnotherProgramIsNotTakenForANewOne) {
    Db().Close();
    std::filesystem::remove(program_ / "Data" / "system_data.db3");
    ZUSqlite3 other;
    ASSERT_TRUE(other.Open(CSQLiteHelper::DefaultPath()));
    // The file is new and empty, but the exclusive lock keeps other connections from even reading
    // it. Failing to see tables must therefore not be taken for having none.
    ASSERT_EQ(other.Exec("begin exclusive"), 0);
    ASSERT_TRUE(Db().Open(CSQLiteHelper::DefaultPath()));
    StoreProblem problem = StoreProblem::kNone;
    EXPECT_FALSE(CSQLiteHelper::InitTables(&problem));  // after the store's wait for the lock
    EXPECT_EQ(problem, StoreProblem::kLocked);
    ASSERT_EQ(other.Exec("commit"), 0);
    // Once the lock is gone, the same connection works without being opened again and finds a
    // database it may fill.
    EXPECT_TRUE(CSQLiteHelper::InitTables());
    EXPECT_EQ(Rows("select count(*) as r from tbUser"), (Lines{"1"}));
}

TEST_F(StoreTest, EveryTextIsStoredAsItIs) {
    const std::vector<std::wstring> texts = HostileTexts();
    // Ids rise with the position in the list, which lets the loop below expect text i in the
    // device with id 10 + i.
    int id = 10;
    for (const std::wstring& text : texts) {
        ASSERT_TRUE(CSQLiteHelper::AddDevice(*Camera(id++, text, text, text + L"pw", L"UID-" + text, 554)))
            << px::ToUtf8(text);
        // The empty text is left out for users, as it would be an empty login name; devices and
        // log entries do take it.
        if (!text.empty()) {
            ASSERT_TRUE(CSQLiteHelper::AddUser(text.c_str(), (text + L"pw").c_str(), 0x3400));
        }
        // The date is written as year, month and day in one number and the time as hour, minute
        // and second: 90503 is 09:05:03, inside the day queried below.
        ASSERT_TRUE(CSQLiteHelper::AddOperLog(20240305, 90503, text.c_str(), text.c_str(), text.c_str()));
    }
    std::vector<DeviceInfo> devices;
    ASSERT_TRUE(CSQLiteHelper::LoadDevices(devices));
    ASSERT_EQ(devices.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(devices[i].id, static_cast<int>(10 + i));
        EXPECT_EQ(devices[i].name.Str(), texts[i]);
        EXPECT_EQ(devices[i].user.Str(), texts[i]);
        EXPECT_EQ(devices[i].password.Str(), texts[i] + L"pw");
        EXPECT_EQ(devices[i].host.Str(), L"UID-" + texts[i]);
        EXPECT_EQ(devices[i].rtspPort, 554);
    }
    for (const std::wstring& text : texts) {
        if (text.empty()) continue;
        ZUSqlite3Record user;
        ASSERT_TRUE(CSQLiteHelper::GetUsers(user, text.c_str()));
        ASSERT_EQ(user.GetRecordCount(), 1) << px::ToUtf8(text);
        EXPECT_EQ(px::FromUtf8(user.GetField("fdPin")), text + L"pw");
        // 0x3400 is 13312 in decimal, the form in which the column comes back.
        EXPECT_EQ(std::string(user.GetField("fdAuth")), "13312");
    }
    // One of the texts tries to set fdAuth to -1 in a row. Only the default user may have that
    // value, so a count of 2 would mean that a text had been run as SQL.
    EXPECT_EQ(Rows("select count(*) as r from tbUser where fdAuth = -1"), (Lines{"1"}));
    std::vector<OperLogEntry> entries;
    SYSTEMTIME day{};
    day.wYear = 2024;
    day.wMonth = 3;
    day.wDay = 5;
    SYSTEMTIME midnight{}, lastSecond{};
    // The query takes both ends as day and time, so midnight to 23:59:59 on the same date covers
    // the whole day.
    lastSecond.wHour = 23;
    lastSecond.wMinute = lastSecond.wSecond = 59;
    ASSERT_TRUE(QueryOperLogs(day, midnight, day, lastSecond, entries));
    ASSERT_EQ(entries.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(entries[i].user.Str(), texts[i]);
        EXPECT_EQ(entries[i].type.Str(), texts[i]);
        EXPECT_EQ(entries[i].detail.Str(), texts[i]);
    }
}

TEST_F(StoreTest, ADeviceRowIsChangedRenumberedAndDeletedByItsId) {
    ASSERT_TRUE(CSQLiteHelper::AddDevice(*Camera(20, L"door", L"admin", L"1", L"UID-1", 554)));
    // The second device has the same id but another name and host, so the refusal can only come
    // from the id.
    EXPECT_FALSE(CSQLiteHelper::AddDevice(*Camera(20, L"again", L"admin", L"1", L"UID-2", 554)))
        << "ids are unique";
    EXPECT_TRUE(CSQLiteHelper::UpdateDevice(*Camera(20, L"前门摄像机", L"user", L"it's", L"UID-9", 10554)));
    std::vector<DeviceInfo> devices;
    ASSERT_TRUE(CSQLiteHelper::LoadDevices(devices));
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].name, CString(L"前门摄像机"));
    EXPECT_EQ(devices[0].password, CString(L"it's"));
    EXPECT_EQ(devices[0].host, CString(L"UID-9"));
    EXPECT_EQ(devices[0].rtspPort, 10554);
    // The host is stored in two columns, and an update has to change both.
    EXPECT_EQ(Rows("select fdAddress || '|' || fdUID as r from tbDevice"), (Lines{"UID-9|UID-9"}));
    EXPECT_TRUE(CSQLiteHelper::ChangeDeviceId(20, 30));
    EXPECT_EQ(Rows("select ID || '|' || fdName as r from tbDevice"), (Lines{"30|前门摄像机"}));
    // After the renumbering no row has the id 20, which also proves that the row was moved and not
    // copied.
    EXPECT_FALSE(CSQLiteHelper::DeleteDevice(20));
    EXPECT_TRUE(CSQLiteHelper::DeleteDevice(30));
    // The vector still holds the device from the earlier load. That it is empty afterwards shows
    // that loading replaces the content and does not append.
    ASSERT_TRUE(CSQLiteHelper::LoadDevices(devices));
    EXPECT_TRUE(devices.empty());
}

TEST_F(StoreTest, ChangingOrDeletingARowThatIsNotThereFails) {
    // An UPDATE or DELETE that matches no row is no error in SQL, so these calls have to look at
    // the number of changed rows to be able to fail.
    EXPECT_FALSE(CSQLiteHelper::UpdateDevice(*Camera(30, L"cam", L"u", L"p", L"UID", 554)));
    EXPECT_FALSE(CSQLiteHelper::ChangeDeviceId(30, 40));
    EXPECT_FALSE(CSQLiteHelper::DeleteDevice(30));
    EXPECT_FALSE(CSQLiteHelper::UpdateUser(L"x", L"y", 1, L"nobody"));
    EXPECT_FALSE(CSQLiteHelper::DeleteUser(L"nobody"));
    EXPECT_FALSE(CSQLiteHelper::DeleteUser(L"ADMIN")) << "names compare with case";
    SoftConfig config;
    LocalSettings local;
    config.id = 99;
    EXPECT_FALSE(CSQLiteHelper::SaveSoftConfig(config, local));
}

TEST_F(StoreTest, EmptyStoredFoldersKeepTheDefaultsAndStoredNumbersAreTaken) {
    SoftConfig config;
    // Stands for a default set before loading. The stored folder is empty and must not replace it.
    config.captureDir = L"D:\\Snapshot\\";
    config.recordDisks = L"D";
    LocalSettings local;
    // Differs from the stored 30, so the check below shows that a stored number does replace what
    // was there.
    local.alarmLogRetentionDays = 7;
    ASSERT_TRUE(CSQLiteHelper::LoadSoftConfig(config, local));
    EXPECT_EQ(config.captureDir, CString(L"D:\\Snapshot\\"));
    EXPECT_EQ(config.recordDisks, CString(L"D"));
    EXPECT_EQ(config.id, 1);
    EXPECT_EQ(config.recordDuration, 30);
    EXPECT_EQ(config.reservedSpaceGB, 1);
    EXPECT_EQ(config.recordRetentionDays, 30);
    EXPECT_EQ(config.deleteVolumeLimitGB, 10);
    EXPECT_EQ(config.diskFullAction, kDiskFullDeleteOldest);
    EXPECT_EQ(config.deleteMode, kDeleteByFile);
    EXPECT_EQ(local.lockMinutes, 0);
    EXPECT_EQ(local.alarmLogRetentionDays, 30);
    EXPECT_EQ(local.operLogRetentionDays, 30);
}

TEST_F(StoreTest, SavedSettingsComeBackAtTheNextStart) {
    SoftConfig config;
    LocalSettings local;
    // Loading first gives the settings the id of the existing row, which the save needs to find
    // it.
    ASSERT_TRUE(CSQLiteHelper::LoadSoftConfig(config, local));
    // The path has quotes and characters beyond ASCII, so it comes back unchanged only if neither
    // quoting nor encoding touches it.
    config.captureDir = L"E:\\抓拍 'today'\\";
    config.recordDisks = L"DEF";
    config.recordDuration = 10;
    config.reservedSpaceGB = 5;
    config.recordRetentionDays = 600;
    config.deleteVolumeLimitGB = 50;
    config.diskFullAction = kDiskFullStopRecording;
    config.deleteMode = kDeleteByDay;
    local.alarmLogRetentionDays = 3;
    local.operLogRetentionDays = 360;
    local.lockMinutes = 5;
    ASSERT_TRUE(CSQLiteHelper::SaveSoftConfig(config, local));

    // Fresh objects hold none of the values set above, so whatever matches must have come from the
    // row.
    SoftConfig loaded;
    LocalSettings loadedLocal;
    ASSERT_TRUE(CSQLiteHelper::LoadSoftConfig(loaded, loadedLocal));
    EXPECT_EQ(loaded.captureDir, config.captureDir);
    EXPECT_EQ(loaded.recordDisks, config.recordDisks);
    EXPECT_EQ(loaded.recordDuration, 10);
    EXPECT_EQ(loaded.reservedSpaceGB, 5);
    EXPECT_EQ(loaded.recordRetentionDays, 600);
    EXPECT_EQ(loaded.deleteVolumeLimitGB, 50);
    EXPECT_EQ(loadedLocal.alarmLogRetentionDays, 3);
    EXPECT_EQ(loadedLocal.operLogRetentionDays, 360);
    EXPECT_EQ(loaded.diskFullAction, kDiskFullStopRecording);
    EXPECT_EQ(loaded.deleteMode, kDeleteByDay);
    EXPECT_EQ(loadedLocal.lockMinutes, 5);
}

TEST_F(StoreTest, ExpandedSettingsThatAreNotNumbersInTheirRangeKeepTheDefaults) {
    // The text holds one key=value pair per line, and a missing last line break does no harm. Each
    // value stands or falls alone: it must be a whole number in its range, or the default 2, 4 or
    // 0 stays. "1x" is not read as 1, 99999999999 does not fit 32 bits, and a key in other case is
    // not recognised.
    const struct {
        const char* expanded;
        int action, mode, lock;
    } cases[] = {
        {"DiskFullAction=1\nDeleteMode=3\nLockMinutes=45\n", 1, 3, 45},
        {"LockMinutes=30", 2, 4, 30},
        {"DiskFullAction=9\nDeleteMode=0\nLockMinutes=-5\n", 2, 4, 0},
        {"DiskFullAction=1x\nDeleteMode=\nLockMinutes=99999999999\n", 2, 4, 0},
        {"diskfullaction=1\nLockMinutes 5\n' or 1=1 --", 2, 4, 0},
        {"", 2, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expanded);
        // The text is bound as a parameter, so the quote in one of the cases reaches the column as
        // data.
        ASSERT_EQ(Db().Exec("update tbSoftConfig set fdExpandData = ?", {c.expanded}), 0);
        SoftConfig config;
        LocalSettings local;
        ASSERT_TRUE(CSQLiteHelper::LoadSoftConfig(config, local));
        EXPECT_EQ(config.diskFullAction, c.action);
        EXPECT_EQ(config.deleteMode, c.mode);
        EXPECT_EQ(local.lockMinutes, c.lock);
    }
}

TEST_F(StoreTest, AStoredFolderTooLongForTheSettingsIsNotTaken) {
    // One character more than the settings take. The folder is refused as a whole and not cut to
    // 127 characters, since a shortened path would name another folder.
    ASSERT_EQ(Db().Exec("update tbSoftConfig set fdCaptureDir = ?", {std::string(128, 'c')}), 0);
    SoftConfig config;
    config.captureDir = L"D:\\Snapshot\\";
    LocalSettings local;
    ASSERT_TRUE(CSQLiteHelper::LoadSoftConfig(config, local));
    EXPECT_EQ(config.captureDir, CString(L"D:\\Snapshot\\"));

    ASSERT_EQ(Db().Exec("update tbSoftConfig set fdCaptureDir = ?", {std::string(127, 'c')}), 0);
    ASSERT_TRUE(CSQLiteHelper::LoadSoftConfig(config, local));
    // 127 characters are the longest that is accepted, so the two values mark both sides of the
    // limit.
    EXPECT_EQ(config.captureDir.GetLength(), 127);
}

TEST_F(StoreTest, AnEmptySettingsTableKeepsEveryFieldAndAFailedQueryIsReported) {
    // Without a row the load still counts as successful and leaves the fields as the caller set
    // them, even the id.
    ASSERT_EQ(Db().Exec("delete from tbSoftConfig"), 0);
    SoftConfig config;
    config.id = 42;
    config.recordDuration = 60;
    LocalSettings local;
    EXPECT_TRUE(CSQLiteHelper::LoadSoftConfig(config, local));
    EXPECT_EQ(config.id, 42);
    EXPECT_EQ(config.recordDuration, 60);
    Db().Close();
    // With the database closed the query itself fails. That must be told apart from a table
    // without rows, which returned TRUE above.
    EXPECT_FALSE(CSQLiteHelper::LoadSoftConfig(config, local));
}

}  // namespace
