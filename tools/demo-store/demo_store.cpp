/*
 * Fills the store with the demo cameras it lacks and writes a remembered login to the ini file.
 * Both functions read what is there first and leave existing devices and logins alone.
 */
#include "demo_store.h"

#include <set>

#include "common/device_info.h"
#include "core/device_ids.h"
#include "core/device_kinds.h"
#include "core/login_rules.h"
#include "core/sqlite_helper.h"
#include "profile.h"

namespace {

constexpr LPCWSTR kDefaultAccount = L"admin";
constexpr LPCWSTR kCameraLogin = L"admin";

}  // namespace

int AddMissingCameras(const std::vector<DemoCamera>& cameras) {
    std::vector<DeviceInfo> stored;
    if (!CSQLiteHelper::LoadDevices(stored)) return -1;
    DeviceIdAllocator ids;
    std::set<CString> uids, names;
    for (const DeviceInfo& device : stored) {
        // Observing every stored id before the first Next() is what keeps new ids clear of the
        // stored ones.
        ids.Observe(device.id);
        uids.insert(device.host);
        names.insert(device.name);
    }
    int added = 0;
    for (const DemoCamera& wanted : cameras) {
        if (uids.count(wanted.uid)) continue;
        CTUTKCamera camera;
        const int id = ids.Next();
        if (id == 0) return -1;
        camera.SetID(id);
        camera.SetHost(wanted.uid);
        // With "Camera 2" taken, a wanted "Camera 2" with UID X is stored as "Camera 2 (X)".
        camera.SetName(names.count(wanted.name) ? wanted.name + L" (" + wanted.uid + L")" : wanted.name);
        camera.SetUser(kCameraLogin);
        camera.SetPassword(kCameraLogin);
        if (!CSQLiteHelper::AddDevice(camera)) return -1;
        // Recording the new row makes a UID repeated in the list count as present, and a repeated
        // name get its suffix.
        uids.insert(wanted.uid);
        names.insert(camera.GetName());
        ++added;
    }
    return added;
}

BOOL RememberDefaultAccount(LPCWSTR iniFile) {
    wchar_t user[64] = {};
    GetPrivateProfileString(L"REMEMBERME", L"user", L"", user, 64, iniFile);
    // A missing key and an empty value both read as "" and count as no login.
    if (user[0]) return FALSE;
    ZUSqlite3Record account;
    if (!CSQLiteHelper::GetUsers(account, kDefaultAccount)) return FALSE;
    account.MoveFirst();
    if (account.IsEnd()) return FALSE;
    RememberedLogin login;
    login.user = kDefaultAccount;
    login.password = CString(account.GetField("fdPin"));
    login.rememberMe = TRUE;
    login.autoLogin = TRUE;
    login.autoLogout = FALSE;
    return SaveRememberMe(iniFile, login);
}
