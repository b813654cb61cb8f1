#include "core/sqlite_helper.h"

#include <cstdlib>
#include <string>

#include "common/helpers.h"
#include "core/app_message.h"
#include "core/device.h"
#include "zu_version.h"

namespace {

constexpr int kOk = 0;  // SQLITE_OK
// The version a new database starts with; the program's own replaces it when newer.
constexpr LPCWSTR kFirstVersion = L"1.0.0.1";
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

CSQLiteHelper& Db() { return CSQLiteHelper::Database(); }

BOOL Ran(int result) { return result == kOk ? TRUE : FALSE; }

// An update or delete with "returning": TRUE when it ran and changed a row.
BOOL ChangedRow(const char* sql, std::initializer_list<ZUSqlite3Value> values) {
    ZUSqlite3Record changed;
    return Db().GetTable(sql, values, changed) == kOk && changed.GetRecordCount() > 0 ? TRUE : FALSE;
}

CString FieldText(const ZUSqlite3Record& record, const char* column) {
    return CString(record.GetField(column));
}

int FieldInt(const ZUSqlite3Record& record, const char* column) { return std::atoi(record.GetField(column)); }

// A stored text replaces the field only when it is there and fits.
void TakeText(CString& field, const ZUSqlite3Record& record, const char* column) {
    const CString text = FieldText(record, column);
    if (!text.IsEmpty() && text.GetLength() <= kSoftConfigTextLength) field = text;
}

void CreateSchema() {
    Db().Exec(kCreateDevice);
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
    static CSQLiteHelper database;
    return database;
}

CString CSQLiteHelper::DefaultPath() { return GetAppPath() + L"\\data\\system_data.db3"; }

BOOL CSQLiteHelper::InitTables() {
    // A locked, damaged or foreign file fails already here and is left alone; only a database
    // without tbVersion is new.
    ZUSqlite3Record found;
    if (Db().GetTable("select name from sqlite_master where type = 'table' and name = 'tbVersion'", found) !=
        kOk)
        return 0;
    if (found.GetRecordCount() == 0) {
        // All or nothing: a start that ends half-way leaves no schema that looks complete.
        if (Db().Exec("begin immediate") != kOk) return 0;
        if (Db().Exec(kCreateVersion) != kOk) {
            Db().Exec("rollback");
            return 0;
        }
        CreateSchema();
        if (Db().Exec("commit") != kOk) {
            Db().Exec("rollback");
            return 0;
        }
    }

    ZUSqlite3Record stored;
    if (Db().GetTable("select ID, fdFileVersion from tbVersion", stored) != kOk) return 0;
    std::wstring version = kFirstVersion;
    int versionId = 0;
    if (stored.GetRecordCount() > 0) {
        version = FieldText(stored, "fdFileVersion").Str().substr(0, kMaxVersionLength);
        versionId = FieldInt(stored, "ID");
    } else {
        ZUSqlite3Record inserted;
        if (Db().GetTable("insert into tbVersion (fdFileVersion) values (?) returning ID", {kFirstVersion},
                          inserted) != kOk)
            return 0;
        versionId = FieldInt(inserted, "ID");
    }

    const LONG program = ZUVersion::GetFileVersion(nullptr);
    if (program == 0) return 1;
    const LONG storedVersion = ZUVersion::ConverseVersion(version.c_str());
    if (program > storedVersion) {
        const std::wstring text = ZUVersion::ConverseVersion(program).substr(0, kMaxVersionLength);
        Db().Exec("update tbVersion set fdFileVersion = ? where ID = ?", {text, versionId});
    } else if (program < storedVersion) {
        ShowAppMessage(L"low version", L"low version");
    }
    return 1;
}

BOOL CSQLiteHelper::LoadSoftConfig(SoftConfig& config, LocalSettings& local) {
    ZUSqlite3Record row;
    if (Db().GetTable("select * from tbSoftConfig", row) != kOk) return FALSE;
    if (row.IsEnd()) return TRUE;
    TakeText(config.captureDir, row, "fdCaptureDir");
    TakeText(config.recordDisks, row, "fdRecordDisk");
    config.id = FieldInt(row, "ID");
    config.recordDuration = FieldInt(row, "fdRecordDuration");
    config.reservedSpaceGB = FieldInt(row, "fdDiskLeaveSpace");
    config.recordRetentionDays = FieldInt(row, "fdRecordPreservationTime");
    config.deleteVolumeLimitGB = FieldInt(row, "fdRecordDeleteSize");
    local.alarmLogRetentionDays = FieldInt(row, "fdAlarmLogPreservationTime");
    local.operLogRetentionDays = FieldInt(row, "fdOperLogPreservationTime");
    return TRUE;
}

BOOL CSQLiteHelper::SaveSoftConfig(const SoftConfig& config, const LocalSettings& local) {
    return ChangedRow(
        "update tbSoftConfig set fdCaptureDir = ?,fdRecordDisk = ?,fdRecordDuration = ?,fdDiskLeaveSpace = ?,"
        "fdRecordPreservationTime = ?,fdRecordDeleteSize = ?,fdAlarmLogPreservationTime = ?,"
        "fdOperLogPreservationTime = ? where ID = ? returning ID",
        {config.captureDir.Str(), config.recordDisks.Str(), config.recordDuration, config.reservedSpaceGB,
         config.recordRetentionDays, config.deleteVolumeLimitGB, local.alarmLogRetentionDays,
         local.operLogRetentionDays, config.id});
}

BOOL CSQLiteHelper::GetDevices(ZUSqlite3Record& record) {
    return Ran(Db().GetTable("select * from tbDevice", record));
}

BOOL CSQLiteHelper::LoadDevices(std::vector<DeviceInfo>& devices) {
    ZUSqlite3Record record;
    if (!GetDevices(record)) return FALSE;
    devices.clear();
    for (record.MoveFirst(); !record.IsEnd(); record.MoveNext()) {
        DeviceInfo& device = devices.emplace_back();
        device.id = FieldInt(record, "ID");
        device.name = FieldText(record, "fdName");
        device.user = FieldText(record, "fdUserName");
        device.password = FieldText(record, "fdPin");
        device.host = FieldText(record, "fdUID");
        device.rtspPort = FieldInt(record, "fdRtspPort");
    }
    return TRUE;
}

BOOL CSQLiteHelper::AddDevice(const CIDevice& device) {
    return Ran(
        Db().Exec("insert into tbDevice (ID,fdName ,fdUserName ,fdPin ,fdAddress ,fdRtspPort,fdUID ) values "
                  "(?,?,?,?,?,?,?)",
                  {device.GetID(), device.GetName(), device.GetUser(), device.GetPassword(), device.GetHost(),
                   device.GetRtspPort(), device.GetHost()}));
}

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

BOOL CSQLiteHelper::ChangeDeviceId(int oldId, int newId) {
    return ChangedRow("update tbDevice set ID = ? where ID = ? returning ID", {newId, oldId});
}

BOOL CSQLiteHelper::GetUsers(ZUSqlite3Record& record, LPCWSTR name) {
    if (!name) return Ran(Db().GetTable("select * from tbUser", record));
    return Ran(Db().GetTable("select * from tbUser where fdUserName = ?", {name}, record));
}

BOOL CSQLiteHelper::AddUser(LPCWSTR name, LPCWSTR password, UserRights rights) {
    if (!name || !password) return FALSE;
    return Ran(
        Db().Exec("insert into tbUser (fdUserName,fdPin,fdExpandData,fdType,fdAuth) values (?,?,?,?,?)",
                  {name, password, "", kAddedUserType, rights}));
}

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

BOOL CSQLiteHelper::GetOperLogs(ZUSqlite3Record& record, int firstDate, int lastDate) {
    return Ran(Db().GetTable("select * from tbOperLog where (fdDate >= ?) and (fdDate <= ?)",
                             {firstDate, lastDate}, record));
}

BOOL CSQLiteHelper::AddOperLog(int date, int time, LPCWSTR user, LPCWSTR type, LPCWSTR detail) {
    return Ran(
        Db().Exec("insert into tbOperLog (fdUser ,fdType ,fdExpandData ,fdDate ,fdTime ) values (?,?,?,?,?)",
                  {user ? user : L"", type ? type : L"", detail ? detail : L"", date, time}));
}
