// The cameras Brindle lists: the rows of tbDevice in the store Ostrel keeps beside the programs
// (data\system_data.db3). Brindle only reads the store; it never creates or changes it.
#pragma once

#include <vector>

#include "common/device_info.h"
#include "cstring.h"
#include "zu_sqlite3.h"

namespace camera_store {

// The store's path below the program folder.
CString StorePath();

// Opens the store for reading only; FALSE when it is missing or not a database.
BOOL Open(ZUSqlite3& store);

// Every row of tbDevice in the store's order: ID, host (fdAddress, the P2P UID), name, user
// (fdUserName) and password (fdPin), each text taken only when it fits its field (255, 128, 32
// and 64 characters), else left empty. FALSE, `cameras` empty, when the table cannot be read.
BOOL ReadCameras(ZUSqlite3& store, std::vector<DeviceInfo>& cameras);

}  // namespace camera_store
