/*
 * Stores devices, users, settings and the operation log in one SQLite database that the whole
 * program shares through Database(). InitTables has to succeed on the opened database before the
 * other methods are used: it recognises the file, creates the schema in a new one and compares
 * versions. The remaining methods each run one statement with bound values. Reads and inserts
 * report whether the statement ran, whereas updates and deletes by key go through ChangedRow and
 * also need a matching row.
 */
#include "core/sqlite_helper.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "common/helpers.h"
#include "core/app_message.h"
#include "core/device.h"
#include "zu_version.h"

namespace {

constexpr int kOk = 0;  // SQLITE_OK
// The version a new database starts with; the program's own replaces it when newer.
constexpr LPCWSTR kFirstVersion = L"1.0.0.1";
// SQLite does not enforce the length in nvarchar(32), so the code cuts version texts itself.
constexpr size_t kMaxVersionLength = 32;

// Schema in creation order: tbVersion first, since its absence is how a new database is told.
constexpr const char* kCreateVersion =
    "create table tbVersion( ID integer primary key autoincrement, fdFileVersion nvarchar(32))";
constexpr const char* kCreateDevice =
    "create table tbDevice( ID integer primary key autoincrement, fdName nvarchar(128) ,fdUserName "
    "nvarchar(32),fdPin nvarchar(64),fdAddress nvarchar(128),fdRtspPort integer,fdUID nvarchar(128),"
    "fdExpandData nvarchar(256) )";
constexpr const char* kCreateSoftConfig =
    "create table tbSoftConfig( ID integer primary key autoincrement, fdCaptureDir nvarchar(260) ,"
    "fdRecordDisk nvarchar(65),fdExpandData nvarchar(256),fdRecordDuration integer,fdDiskLeaveSpace "
    "integer,fdRecordPreservationTime integer,fdRecordDeleteSize integer,fdAlarmLogPreservationTime "
    "integer,fdOperLogPreservationTime integer)";
constexpr const char* kCreateDeviceGroup =
    "create table tbDeviceGroup( ID integer primary key autoincrement, fdName nvarchar(128) ,"
    "fdDeviceArray nvarchar(216),fdExpandData nvarchar(256),fdPlayDuration integer,fdPlayLayout integer)";
constexpr const char* kCreateUser =
    "create table tbUser(fdUserName nvarchar(32) primary key,fdPin nvarchar(64),fdExpandData "
    "nvarchar(256),fdType integer,fdAuth integer)";
constexpr const char* kCreateOperLog =
    "create table tbOperLog( ID integer primary key autoincrement, fdUser nvarchar(32) ,fdType "
    "nvarchar(128),fdExpandData nvarchar(256),fdDate integer,fdTime integer)";

// The default account: the super administrator.
constexpr LPCWSTR kDefaultUser = L"admin";
constexpr LPCWSTR kDefaultPassword = L"vorlk";
constexpr int kDefaultUserType = 1;
constexpr int kAddedUserType = 0;
constexpr int kDefaultGroups = 10;

// SQLite's result codes that tell why a file cannot be used.
constexpr int kBusy = 5, kLocked = 6, kCorrupt = 11, kNotADatabase = 26;
// The result code without its extended part.
constexpr int kPrimaryCode = 0xFF;

// One of these names is enough to recognise a database as the program's own.
constexpr const char* kOurTables[] = {"tbVersion",     "tbDevice", "tbSoftConfig",
                                      "tbDeviceGroup", "tbUser",   "tbOperLog"};

CSQLiteHelper& Db() { return CSQLiteHelper::Database(); }

StoreProblem ProblemOf(int result) {
    // Extended codes carry the primary code in their low byte: 517 & 255 = 5, so that form of busy
    // is reported as locked too.
    switch (result & kPrimaryCode) {
        case kBusy:
        case kLocked: return StoreProblem::kLocked;
        case kNotADatabase: return StoreProblem::kForeign;
        case kCorrupt: return StoreProblem::kDamaged;
        default: return StoreProblem::kNotOpen;
    }
}

BOOL Ran(int result) { return result == kOk ? TRUE : FALSE; }

// An update or delete with "returning": TRUE when it ran and changed a row.
BOOL ChangedRow(const char* sql, std::initializer_list<ZUSqlite3Value> values) {
    ZUSqlite3Record changed;
    // A statement that matches no row still ends with kOk. The rows handed back by "returning" are
    // what shows that something changed.
    return Db().GetTable(sql, values, changed) == kOk && changed.GetRecordCount() > 0 ? TRUE : FALSE;
}

CString FieldText(const ZUSqlite3Record& record, const char* column) {
    return CString(record.GetField(column));
}

// Text that does not begin with a number gives 0.
int FieldInt(const ZUSqlite3Record& record, const char* column) { return std::atoi(record.GetField(column)); }

// A stored text replaces the field only when it is there and fits.
void TakeText(CString& field, const ZUSqlite3Record& record, const char* column) {
    const CString text = FieldText(record, column);
    if (!text.IsEmpty() && text.GetLength() <= kSoftConfigTextLength) field = text;
}

// The settings tbSoftConfig has no column for, kept as "key=value" lines in its fdExpandData.
struct ExpandedSetting {
    // Both limits are inclusive.
    const char* key;
    int minimum, maximum;
};
constexpr ExpandedSetting kDiskFullActionKey{"DiskFullAction", kDiskFullStopRecording, kDiskFullDeleteOldest};
constexpr ExpandedSetting kDeleteModeKey{"DeleteMode", kDeleteByDay, kDeleteByFile};
constexpr ExpandedSetting kLockMinutesKey{"LockMinutes", 0, kMaxLockMinutes};

// The value of `setting` in the lines, when it is there as a number in its range.
void TakeExpanded(const std::string& lines, const ExpandedSetting& setting, int& field) {
    // The "=" belongs to the prefix, so a longer key that starts with the same letters does not
    // match.
    const std::string prefix = std::string(setting.key) + "=";
    size_t start = 0;
    // The scan does not stop at a match: if a key is repeated, its last valid line wins.
    while (start < lines.size()) {
        size_t end = lines.find('\n', start);
        // The last line may lack its line break.
        if (end == std::string::npos) end = lines.size();
        const std::string_view line(lines.data() + start, end - start);
        if (line.substr(0, prefix.size()) == prefix) {
            const std::string_view number = line.substr(prefix.size());
            int value = 0;
            const auto [parsed, error] = std::from_chars(number.data(), number.data() + number.size(), value);
            // The whole rest of the line must be the number. "12x", an empty value and one too
            // large for an int are refused, and the field keeps what it had.
            if (error == std::errc() && parsed == number.data() + number.size() && value >= setting.minimum &&
                value <= setting.maximum)
                field = value;
        }
        // For the last line this goes past the end of the text, which ends the loop.
        start = end + 1;
    }
}

// Builds the complete content of fdExpandData, so a save replaces whatever lines were there. A new
// setting needs an entry here and a TakeExpanded call in LoadSoftConfig. Five lock minutes are
// written as "LockMinutes=5".
std::string ExpandedLines(const SoftConfig& config, const LocalSettings& local) {
    std::string lines;
    for (const auto& [setting, value] :
         {std::pair{kDiskFullActionKey, config.diskFullAction}, std::pair{kDeleteModeKey, config.deleteMode},
          std::pair{kLockMinutesKey, local.lockMinutes}})
        lines += std::string(setting.key) + "=" + std::to_string(value) + "\n";
    return lines;
}

// Expects the transaction that InitTables has opened, with tbVersion already created in it.
void CreateSchema() {
    Db().Exec(kCreateDevice);
    // The first row is added only if the table was created just now, so a table that already
    // exists is not filled twice. SaveSoftConfig updates but never inserts, so it depends on this
    // row.
    if (Db().Exec(kCreateSoftConfig) == kOk)
        Db().Exec(
            "insert into tbSoftConfig (fdCaptureDir,fdRecordDisk,fdExpandData,fdRecordDuration,"
            "fdDiskLeaveSpace,fdRecordPreservationTime,fdRecordDeleteSize,fdAlarmLogPreservationTime,"
            "fdOperLogPreservationTime) values (?,?,?,?,?,?,?,?,?)",
            {"", "", "", 30, 1, 30, 10, 30, 30});
    if (Db().Exec(kCreateDeviceGroup) == kOk)
        for (int group = 1; group <= kDefaultGroups; ++group)
            Db().Exec(
                "insert into tbDeviceGroup (fdName,fdDeviceArray,fdExpandData,fdPlayDuration,fdPlayLayout) "
                "values (?,?,?,?,?)",
                {"Group " + std::to_string(group), ";", "", 10, 9});
    if (Db().Exec(kCreateUser) == kOk)
        Db().Exec("insert into tbUser (fdUserName,fdPin,fdExpandData,fdType,fdAuth) values (?,?,?,?,?)",
                  {kDefaultUser, kDefaultPassword, "", kDefaultUserType, kSuperAdministrator});
    Db().Exec(kCreateOperLog);
}

}  // namespace

CSQLiteHelper& CSQLiteHelper::Database() {
    // Created on the first call; C++ makes that initialisation happen once even if several threads
    // arrive together.
    static CSQLiteHelper database;
    return database;
}

CString CSQLiteHelper::DefaultPath() { return GetAppPath() + L"\\data\\system_data.db3"; }

// Returns 1 when the database can be used and 0 otherwise, with the reason in *problem if the
// caller passed one. A database from a newer program still counts as usable.
BOOL CSQLiteHelper::InitTables(StoreProblem* problem) {
    StoreProblem ignored;
    StoreProblem& why = problem ? *problem : ignored;
    why = StoreProblem::kNone;
    const auto failed = [&why](int result) {
        why = ProblemOf(result);
        return 0;
    };
    // A locked, damaged or foreign file fails already here and is left alone; only a database
    // without tbVersion is new.
    ZUSqlite3Record tables;
    // SQLite's internal tables are left out. The autoincrement columns bring in sqlite_sequence,
    // for example, which says nothing about whose file this is.
    if (const int result = Db().GetTable(
            "select name from sqlite_master where type = 'table' and name not like 'sqlite%'", tables);
        result != kOk)
        return failed(result);
    bool hasVersion = false, hasOurs = false;
    for (tables.MoveFirst(); !tables.IsEnd(); tables.MoveNext()) {
        const std::string name = tables.GetField("name");
        hasVersion |= name == "tbVersion";
        for (const char* ours : kOurTables) hasOurs |= name == ours;
    }
    // A file without tables is new and goes on to creation. One that has tables, none of them with
    // a name from kOurTables, belongs to something else and is not written to.
    if (tables.GetRecordCount() > 0 && !hasOurs) {
        why = StoreProblem::kForeign;
        return 0;
    }
    // "begin immediate" asks for the write lock at once, so another writer shows up as a locked
    // database before the first table is made.
    if (!hasVersion) {
        // All or nothing: a start that ends half-way leaves no schema that looks complete.
        if (const int result = Db().Exec("begin immediate"); result != kOk) return failed(result);
        if (const int result = Db().Exec(kCreateVersion); result != kOk) {
            Db().Exec("rollback");
            return failed(result);
        }
        CreateSchema();
        if (const int result = Db().Exec("commit"); result != kOk) {
            // A commit that fails as busy leaves the transaction open, so it has to be ended here.
            Db().Exec("rollback");
            return failed(result);
        }
    }

    ZUSqlite3Record stored;
    if (const int result = Db().GetTable("select ID, fdFileVersion from tbVersion", stored); result != kOk)
        return failed(result);
    std::wstring version = kFirstVersion;
    int versionId = 0;
    // A database created above has an empty tbVersion and takes the insert branch. Both branches
    // leave the row's ID for the update further down.
    if (stored.GetRecordCount() > 0) {
        version = FieldText(stored, "fdFileVersion").Str().substr(0, kMaxVersionLength);
        versionId = FieldInt(stored, "ID");
    } else {
        ZUSqlite3Record inserted;
        if (const int result = Db().GetTable("insert into tbVersion (fdFileVersion) values (?) returning ID",
                                             {kFirstVersion}, inserted);
            result != kOk)
            return failed(result);
        versionId = FieldInt(inserted, "ID");
    }

    const LONG program = ZUVersion::GetFileVersion(nullptr);
    // Without a version of its own the program has nothing to compare, and the stored one stays.
    if (program == 0) return 1;
    const LONG storedVersion = ZUVersion::ConverseVersion(version.c_str());
    // The stored version only ever rises. An older program shows a message and leaves the number
    // as it is.
    if (program > storedVersion) {
        const std::wstring text = ZUVersion::ConverseVersion(program).substr(0, kMaxVersionLength);
        Db().Exec("update tbVersion set fdFileVersion = ? where ID = ?", {text, versionId});
    } else if (program < storedVersion) {
        ShowAppMessage(L"low version", L"low version");
    }
    return 1;
}

// Overwrites the fields it finds values for, so the caller fills in defaults beforehand. FALSE
// means the query failed and nothing was touched.
BOOL CSQLiteHelper::LoadSoftConfig(SoftConfig& config, LocalSettings& local) {
    ZUSqlite3Record row;
    if (Db().GetTable("select * from tbSoftConfig", row) != kOk) return FALSE;
    // A table without a row is no error: the caller's defaults stay.
    if (row.IsEnd()) return TRUE;
    TakeText(config.captureDir, row, "fdCaptureDir");
    TakeText(config.recordDisks, row, "fdRecordDisk");
    // SaveSoftConfig finds its row by this ID, so settings must be loaded before they are saved.
    config.id = FieldInt(row, "ID");
    config.recordDuration = FieldInt(row, "fdRecordDuration");
    config.reservedSpaceGB = FieldInt(row, "fdDiskLeaveSpace");
    config.recordRetentionDays = FieldInt(row, "fdRecordPreservationTime");
    config.deleteVolumeLimitGB = FieldInt(row, "fdRecordDeleteSize");
    local.alarmLogRetentionDays = FieldInt(row, "fdAlarmLogPreservationTime");
    local.operLogRetentionDays = FieldInt(row, "fdOperLogPreservationTime");
    const std::string expanded = row.GetField("fdExpandData");
    TakeExpanded(expanded, kDiskFullActionKey, config.diskFullAction);
    TakeExpanded(expanded, kDeleteModeKey, config.deleteMode);
    TakeExpanded(expanded, kLockMinutesKey, local.lockMinutes);
    return TRUE;
}

BOOL CSQLiteHelper::SaveSoftConfig(const SoftConfig& config, const LocalSettings& local) {
    // If config.id matches no row, nothing is written and the result is FALSE.
    return ChangedRow(
        "update tbSoftConfig set fdCaptureDir = ?,fdRecordDisk = ?,fdExpandData = ?,fdRecordDuration = ?,"
        "fdDiskLeaveSpace = ?,fdRecordPreservationTime = ?,fdRecordDeleteSize = ?,fdAlarmLogPreservationTime "
        "= ?,"
        "fdOperLogPreservationTime = ? where ID = ? returning ID",
        {config.captureDir.Str(), config.recordDisks.Str(), ExpandedLines(config, local),
         config.recordDuration, config.reservedSpaceGB, config.recordRetentionDays,
         config.deleteVolumeLimitGB, local.alarmLogRetentionDays, local.operLogRetentionDays, config.id});
}

BOOL CSQLiteHelper::GetDevices(ZUSqlite3Record& record) {
    return Ran(Db().GetTable("select * from tbDevice", record));
}

BOOL CSQLiteHelper::LoadDevices(std::vector<DeviceInfo>& devices) {
    ZUSqlite3Record record;
    if (!GetDevices(record)) return FALSE;
    // The list is cleared after the query has succeeded, so a failed read leaves the caller's
    // devices alone.
    devices.clear();
    for (record.MoveFirst(); !record.IsEnd(); record.MoveNext()) {
        DeviceInfo& device = devices.emplace_back();
        device.id = FieldInt(record, "ID");
        device.name = FieldText(record, "fdName");
        device.user = FieldText(record, "fdUserName");
        device.password = FieldText(record, "fdPin");
        // The host is read from fdUID. AddDevice and UpdateDevice write it to both fdAddress and
        // fdUID, and they have to keep doing so for this to work.
        device.host = FieldText(record, "fdUID");
        device.rtspPort = FieldInt(record, "fdRtspPort");
    }
    return TRUE;
}

// The device brings its own ID instead of taking an automatic one. An ID already in the table
// breaks the primary key and gives FALSE.
BOOL CSQLiteHelper::AddDevice(const CIDevice& device) {
    return Ran(
        Db().Exec("insert into tbDevice (ID,fdName ,fdUserName ,fdPin ,fdAddress ,fdRtspPort,fdUID ) values "
                  "(?,?,?,?,?,?,?)",
                  {device.GetID(), device.GetName(), device.GetUser(), device.GetPassword(), device.GetHost(),
                   device.GetRtspPort(), device.GetHost()}));
}

// The row is found by the device's current ID, so an ID change has to go through ChangeDeviceId
// first.
BOOL CSQLiteHelper::UpdateDevice(const CIDevice& device) {
    return ChangedRow(
        "update tbDevice set fdName = ?,fdUserName = ?,fdPin = ?,fdAddress = ?,fdRtspPort = ?,fdUID = ? "
        "where ID = ? returning ID",
        {device.GetName(), device.GetUser(), device.GetPassword(), device.GetHost(), device.GetRtspPort(),
         device.GetHost(), device.GetID()});
}

BOOL CSQLiteHelper::DeleteDevice(int id) {
    return ChangedRow("delete from tbDevice where ID = ? returning ID", {id});
}

// Fails when newId already belongs to another device, since ID is the primary key. This statement
// changes tbDevice alone.
BOOL CSQLiteHelper::ChangeDeviceId(int oldId, int newId) {
    return ChangedRow("update tbDevice set ID = ? where ID = ? returning ID", {newId, oldId});
}

// A null name asks for all users. An unknown name also gives TRUE, with an empty record, so the
// caller has to look at the rows.
BOOL CSQLiteHelper::GetUsers(ZUSqlite3Record& record, LPCWSTR name) {
    if (!name) return Ran(Db().GetTable("select * from tbUser", record));
    return Ran(Db().GetTable("select * from tbUser where fdUserName = ?", {name}, record));
}

// Names are the primary key, so adding one that exists returns FALSE and leaves the existing
// account unchanged.
BOOL CSQLiteHelper::AddUser(LPCWSTR name, LPCWSTR password, UserRights rights) {
    if (!name || !password) return FALSE;
    return Ran(
        Db().Exec("insert into tbUser (fdUserName,fdPin,fdExpandData,fdType,fdAuth) values (?,?,?,?,?)",
                  {name, password, "", kAddedUserType, rights}));
}

// Passing the same name twice changes just the password and rights. Renaming to a name another
// user has fails on the primary key.
BOOL CSQLiteHelper::UpdateUser(LPCWSTR newName, LPCWSTR password, UserRights rights, LPCWSTR oldName) {
    if (!newName || !password || !oldName) return FALSE;
    return ChangedRow(
        "update tbUser set fdUserName = ?,fdPin = ?,fdAuth = ? where fdUserName = ? returning fdUserName",
        {newName, password, rights, oldName});
}

BOOL CSQLiteHelper::DeleteUser(LPCWSTR name) {
    if (!name) return FALSE;
    return ChangedRow("delete from tbUser where fdUserName = ? returning fdUserName", {name});
}

// Both ends are included. Date and time are compared as a pair, the time counting only when the
// dates are equal: from (5, 100) to (6, 50), the entries (5, 200) and (6, 10) are found and (6,
// 60) is not. Separate tests on each column would lose (5, 200).
BOOL CSQLiteHelper::GetOperLogs(ZUSqlite3Record& record, int firstDate, int firstTime, int lastDate,
                                int lastTime) {
    return Ran(Db().GetTable(
        "select * from tbOperLog where (fdDate, fdTime) >= (?, ?) and (fdDate, fdTime) <= (?, ?) order by ID",
        {firstDate, firstTime, lastDate, lastTime}, record));
}

// An entry at exactly the given date and time stays, and so does any whose date is 0 or less. TRUE
// means the statement ran, even if it deleted nothing.
BOOL CSQLiteHelper::DeleteOperLogsBefore(int date, int time) {
    return Ran(
        Db().Exec("delete from tbOperLog where fdDate > 0 and (fdDate, fdTime) < (?, ?)", {date, time}));
}

// Null texts are stored as empty ones, so an entry can be logged without a user or detail.
BOOL CSQLiteHelper::AddOperLog(int date, int time, LPCWSTR user, LPCWSTR type, LPCWSTR detail) {
    return Ran(
        Db().Exec("insert into tbOperLog (fdUser ,fdType ,fdExpandData ,fdDate ,fdTime ) values (?,?,?,?,?)",
                  {user ? user : L"", type ? type : L"", detail ? detail : L"", date, time}));
}
