// The main window's device registry as the device-management windows get it: on a store in a
// temporary program folder, with windows that write down what the registry shows, and the
// library's real connection pool (emptied at the end).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Pallox.h"
#include "afx_sync.h"
#include "core/app_message.h"
#include "core/device_registry.h"
#include "core/sqlite_helper.h"
#include "suite_common_testing/program_folder.h"

namespace devmgmt::test {

class ShownDevices : public IDeviceWindows {
public:
    void SetDeviceTreeRedraw(BOOL) override {}
    void ShowAddedDevice(CIDevice* device) override { added.push_back(device->GetID()); }
    void ShowSyncedChannel(CIDevice*) override {}
    void ShowDeviceName(CIDevice* device) override { renamed.push_back(device->GetID()); }
    void ShowDeviceHost(CIDevice*) override {}
    void ShowDeviceState(CIDevice* device, int image) override { states.push_back({device->GetID(), image}); }
    void RestartView(CIDevice* device, BOOL, BOOL) override { restarted.push_back(device->GetID()); }
    void StopRecording(CIDevice*) override {}
    void ReleaseDevice(CIDevice* device) override { released.push_back(device->GetID()); }
    BOOL HasCurrentPane() override { return FALSE; }
    void StartViewAt(CIDevice*, int) override {}
    BOOL IsTouring() override { return FALSE; }
    void AddLogListItem(const OperLogRecord&) override {}
    void ShowErrorBox(LPCWSTR text) override { errors.emplace_back(text); }

    std::vector<int> added, renamed, released, restarted;
    std::vector<std::pair<int, int>> states;  // id, tree image
    std::vector<std::wstring> errors;
};

class MessageTexts : public AppMessageSink {
public:
    void ShowMessage(LPCWSTR text, LPCWSTR) override { texts.emplace_back(text); }
    std::vector<std::wstring> texts;
};

class RegistrySetup {
public:
    RegistrySetup() {
        SetAppMessageSink(&messages);
        opened_ = CSQLiteHelper::Database().Open(CSQLiteHelper::DefaultPath()) && CSQLiteHelper::InitTables();
        session_.LogIn(L"admin", L"vorlk", kSuperAdministrator);
        registry = std::make_unique<CDeviceRegistry>(lock_, session_);
        registry->SetWindows(&windows);
    }
    ~RegistrySetup() {
        registry.reset();
        NET_TUTKCleanUp();
        CSQLiteHelper::Database().Close();
        SetAppMessageSink(nullptr);
    }
    bool Opened() const { return opened_; }

    // The devices of the map, in id order: "id name host".
    std::vector<std::wstring> Devices() const {
        std::vector<std::wstring> devices;
        for (const auto& [id, device] : registry->GetDeviceMap())
            devices.push_back(std::to_wstring(id) + L" " + device->GetName() + L" " + device->GetHost());
        return devices;
    }

    // Column "r" of every row of a query of the store, in order.
    static std::vector<std::string> Stored(const char* sql) {
        ZUSqlite3Record record;
        std::vector<std::string> rows;
        if (CSQLiteHelper::Database().GetTable(sql, record) != 0) return {"query failed"};
        for (record.MoveFirst(); !record.IsEnd(); record.MoveNext()) rows.emplace_back(record.GetField("r"));
        return rows;
    }

    client::test::ProgramFolder folder;
    ShownDevices windows;
    MessageTexts messages;
    std::unique_ptr<CDeviceRegistry> registry;

private:
    CCriticalSection lock_;
    UserSession session_;
    bool opened_ = false;
};

}  // namespace devmgmt::test
