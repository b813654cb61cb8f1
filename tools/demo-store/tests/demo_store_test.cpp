// The demo's preparation on a temporary program folder with a real store.
#include "demo_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/device_info.h"
#include "core/device_kinds.h"
#include "core/login_rules.h"
#include "core/sqlite_helper.h"
#include "suite_common_testing/program_folder.h"

namespace {

using client::test::ProgramFolderTest;

// Gives each test an open store with its tables inside the temporary program folder, plus helpers
// to add a camera and to list the rows as text.
class DemoStoreTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(CSQLiteHelper::Database().Open(CSQLiteHelper::DefaultPath()));
        ASSERT_TRUE(CSQLiteHelper::InitTables());
    }
    void TearDown() override {
        // The database is closed before the base class tears down the folder that holds it.
        CSQLiteHelper::Database().Close();
        ProgramFolderTest::TearDown();
    }
    // "id name uid" of every stored device, in id order.
    static std::vector<std::wstring> Stored() {
        std::vector<DeviceInfo> devices;
        EXPECT_TRUE(CSQLiteHelper::LoadDevices(devices));
        std::vector<std::wstring> rows;
        for (const DeviceInfo& device : devices)
            rows.push_back(std::to_wstring(device.id) + L" " + device.name.GetString() + L" " +
                           device.host.GetString());
        return rows;
    }
    static void StoreCamera(int id, LPCWSTR name, LPCWSTR uid) {
        CTUTKCamera camera;
        camera.SetID(id);
        camera.SetName(name);
        camera.SetHost(uid);
        // A failed assertion here only leaves this helper; the calling test goes on.
        ASSERT_TRUE(CSQLiteHelper::AddDevice(camera));
    }
    const std::vector<DemoCamera> demo_{{L"CAMS-000001-SIMUL", L"Camera 1"},
                                        {L"CAMS-000002-SIMUL", L"Camera 2"}};
};

TEST_F(DemoStoreTest, MissingCamerasAreAddedOnceAndTheOperatorsKept) {
    StoreCamera(40, L"Camera 2", L"OWN-UID");        // the operator's, with a demo name
    StoreCamera(50, L"Door", L"CAMS-000001-SIMUL");  // a demo camera under the operator's name
    // Camera 1's UID is already stored under "Door", so only Camera 2 is added. Its UID is new but
    // its name belongs to OWN-UID, hence the suffix in the row expected below, and its id, 60,
    // comes after the highest stored one, 50.
    EXPECT_EQ(AddMissingCameras(demo_), 1);
    EXPECT_EQ(AddMissingCameras(demo_), 0) << "a second run adds none";
    EXPECT_EQ(Stored(), (std::vector<std::wstring>{L"40 Camera 2 OWN-UID", L"50 Door CAMS-000001-SIMUL",
                                                   L"60 Camera 2 (CAMS-000002-SIMUL) CAMS-000002-SIMUL"}));
}

TEST_F(DemoStoreTest, AnEmptyStoreGetsEveryCameraWithTheDemoLogin) {
    EXPECT_EQ(AddMissingCameras(demo_), 2);
    std::vector<DeviceInfo> devices;
    ASSERT_TRUE(CSQLiteHelper::LoadDevices(devices));
    // Without this check an empty list would pass the loop below unnoticed.
    ASSERT_EQ(devices.size(), 2u);
    for (const DeviceInfo& device : devices) {
        EXPECT_EQ(device.user, CString(L"admin"));
        EXPECT_EQ(device.password, CString(L"admin"));
    }
}

// Puts the user and the three flags in one string, so a single comparison covers them and a
// failure shows them all. The password is left out.
std::wstring Flags(const RememberedLogin& login) {
    return std::wstring(login.user.GetString()) + L" remember " + std::to_wstring(login.rememberMe) +
           L" auto login " + std::to_wstring(login.autoLogin) + L" auto logout " +
           std::to_wstring(login.autoLogout);
}

TEST_F(DemoStoreTest, TheDefaultAccountIsRememberedOnlyWhenNoLoginIs) {
    const CString ini = ProgramConfigIni();
    // The file starts with another section and no [REMEMBERME], which lets the test see both that
    // the login is written and that unrelated keys survive.
    Write("Data/config.ini", "[LAYOUT]\nlog list=1\n");
    EXPECT_TRUE(RememberDefaultAccount(ini));
    const RememberedLogin login = LoadRememberMe(ini, kLoginStartUp);
    EXPECT_EQ(Flags(login), L"admin remember 1 auto login 1 auto logout 0");
    ZUSqlite3Record users;
    ASSERT_TRUE(CSQLiteHelper::GetUsers(users, nullptr));
    // Error 0 means the login passed, so the password copied from the store is accepted by the
    // same check against the stored users.
    EXPECT_EQ(CheckLogin(kLoginStartUp, users, UserSession(), login.user, login.password).error, 0u)
        << "the remembered password logs in";
    EXPECT_NE(Read("Data/config.ini").find("log list=1"), std::string::npos) << "other keys stay";

    // The operator's own choice stays.
    Write("Data/config.ini", "[REMEMBERME]\nuser=guard\nauto login=0\nauto logout=1\n");
    // The user "guard" is enough to make the call return FALSE. The flags read back as the file
    // gives them, with remember 0 because the file has no such key.
    EXPECT_FALSE(RememberDefaultAccount(ini));
    EXPECT_EQ(Flags(LoadRememberMe(ini, kLoginStartUp)), L"guard remember 0 auto login 0 auto logout 1");
}

}  // namespace
