// The local store: data\system_data.db3 below the program folder, with the devices' identity
// and login, the software settings, the user accounts and the operation log (tbVersion and
// tbDeviceGroup complete the schema; Brindle reads tbDevice of the same file).
//
// One CSQLiteHelper per process (Database()), opened at start-up and closed at exit; the
// operations are static and use it. Every value goes into its statement as a bound parameter,
// so quotes and any other characters are stored as they are and no text can change what a
// statement does; texts are stored whole as UTF-8 whatever their length. A statement's result
// is TRUE when it ran; an update or delete is TRUE only when it found its row.
#pragma once

#include <vector>

#include "common/device_info.h"
#include "core/settings.h"
#include "core/user_rights.h"
#include "cstring.h"
#include "zu_sqlite3.h"

class CIDevice;

// Why the store cannot be used.
enum class StoreProblem { kNone, kNotOpen, kLocked, kDamaged, kForeign };

class CSQLiteHelper : public ZUSqlite3 {
public:
    static CSQLiteHelper& Database();
    // The program folder followed by "\data\system_data.db3".
    static CString DefaultPath();

    // Creates the schema and its default rows when the database is new, and records the
    // program's version when it is newer than the stored one ("low version" is shown when it is
    // older; start-up goes on). 0 when the store is unusable, and `problem` says why: not open,
    // locked by another program, damaged, or a file that is not a store of ours (not a
    // database, or a database of tables none of which is ours); such a file is left as it is.
    static BOOL InitTables(StoreProblem* problem = nullptr);

    // The settings row into `config` and `local` (the log retention days). A stored text that
    // is empty or longer than kSoftConfigTextLength keeps the field's value, and an empty table
    // keeps every field. FALSE only when the query fails.
    static BOOL LoadSoftConfig(SoftConfig& config, LocalSettings& local);
    static BOOL SaveSoftConfig(const SoftConfig& config, const LocalSettings& local);

    // tbDevice: one row per device (not per channel) with its id, name, login, host (stored as
    // both the address and the UID; for the P2P cameras the host is the UID) and RTSP port.
    static BOOL GetDevices(ZUSqlite3Record& record);
    // Every row as a settings record: id, name, user, password, host and RTSP port, the other
    // fields at their defaults.
    static BOOL LoadDevices(std::vector<DeviceInfo>& devices);
    static BOOL AddDevice(const CIDevice& device);
    static BOOL UpdateDevice(const CIDevice& device);
    static BOOL DeleteDevice(int id);
    // Gives the row `oldId` the id `newId` (a stored id that cannot be a device id).
    static BOOL ChangeDeviceId(int oldId, int newId);

    // Every account, or the account of that name (names compare with case).
    static BOOL GetUsers(ZUSqlite3Record& record, LPCWSTR name);
    // A new account of type 0.
    static BOOL AddUser(LPCWSTR name, LPCWSTR password, UserRights rights);
    static BOOL UpdateUser(LPCWSTR newName, LPCWSTR password, UserRights rights, LPCWSTR oldName);
    static BOOL DeleteUser(LPCWSTR name);

    // Records from `firstDate` `firstTime` to `lastDate` `lastTime` (yyyymmdd, hhmmss), both
    // included, in stored order.
    static BOOL GetOperLogs(ZUSqlite3Record& record, int firstDate, int firstTime, int lastDate,
                            int lastTime);
    static BOOL AddOperLog(int date, int time, LPCWSTR user, LPCWSTR type, LPCWSTR detail);
    // Deletes the records before `date` `time`; records stored without a date (0) stay.
    static BOOL DeleteOperLogsBefore(int date, int time);
};
