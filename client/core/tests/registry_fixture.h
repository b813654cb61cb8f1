// A registry on a fresh store, with windows and a group tree that write down what they are asked
// to do, for the registry's tests. The library's connection pool is the real one; the fixture
// empties it after each test.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Pallox.h"
#include "codepage.h"
#include "core/device_registry.h"
#include "store_fixture.h"

namespace client::test {

class RecordingWindows : public IDeviceWindows {
public:
    void SetDeviceTreeRedraw(BOOL on) override { Note("redraw", on); }
    void ShowAddedDevice(CIDevice* device) override { Note("added", device->GetID()); }
    void ShowSyncedChannel(CIDevice* channel) override { Note("synced", channel->GetID()); }
    void ShowDeviceName(CIDevice* device) override { Note("name", device->GetID()); }
    void ShowDeviceHost(CIDevice* channel) override { Note("host", channel->GetID()); }
    void ShowDeviceState(CIDevice* device, int image) override {
        Note("state", device->GetID(), std::to_string(image));
    }
    void RestartView(CIDevice* device, BOOL view, BOOL record) override {
        Note("restart", device->GetID(), std::string(view ? "view" : "") + (record ? "record" : ""));
    }
    void StopRecording(CIDevice* device) override { Note("stop recording", device->GetID()); }
    void ReleaseDevice(CIDevice* device) override { Note("release", device->GetID()); }
    BOOL HasCurrentPane() override { return currentPane; }
    void StartViewAt(CIDevice* device, int tile) override {
        Note("view", device->GetID(), std::to_string(tile));
    }
    BOOL IsTouring() override { return touring; }
    void AddLogListItem(const OperLogRecord& record) override { logList.push_back(record); }
    void ShowErrorBox(LPCWSTR text) override { errors.emplace_back(text); }

    // Each call as "what id[ detail]", in order.
    std::vector<std::string> calls;
    std::vector<OperLogRecord> logList;
    std::vector<std::wstring> errors;
    BOOL currentPane = TRUE;
    BOOL touring = FALSE;

private:
    void Note(const char* what, int id, const std::string& detail = {}) {
        calls.push_back(std::string(what) + " " + std::to_string(id) + (detail.empty() ? "" : " " + detail));
    }
};

class RecordingGroupTree : public IGroupTree {
public:
    void DeleteMemberItem(int group, int position) override {
        calls.push_back("delete " + std::to_string(group) + ":" + std::to_string(position));
    }
    void UpdateGroupItem(int group) override { calls.push_back("update " + std::to_string(group)); }
    void SetMemberText(int group, int position, LPCWSTR text) override {
        calls.push_back("text " + std::to_string(group) + ":" + std::to_string(position) + " " +
                        px::ToUtf8(text));
    }
    std::vector<std::string> calls;
};

class RegistryTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        builtIns_ = {{150, L"通道 "},
                     {151, L"DVS "},
                     {153, L"视频监控"},
                     {154, L"添加 "},
                     {155, L"修改 "},
                     {156, L"删除"},
                     {239, L"IP Camera"},
                     {235, L"操作数据库失败"},
                     {324, L"Fail to connect the server!"},
                     {325, L"invalid user/password!"},
                     {329, L"The max num of channel! "}};
        session_.LogIn(L"admin", L"vorlk", kSuperAdministrator);
        Restart();
    }
    void TearDown() override {
        registry_.reset();
        NET_TUTKCleanUp();
        StoreTest::TearDown();
    }

    // A new registry, as at a start of the program, without loading.
    void Restart() {
        registry_.reset();
        registry_ = std::make_unique<CDeviceRegistry>(deviceMapLock_, session_);
        registry_->SetWindows(&windows_);
        registry_->References().SetGroupTree(&groupTree_);
        windows_.calls.clear();
    }

    // A P2P camera with a new id, added; NULL when the registry refused it.
    CIDevice* AddCamera(const std::wstring& name, const std::wstring& uid) {
        auto camera = Camera(registry_->NewDeviceId(), name, L"admin", L"pw", uid, 554);
        if (!registry_->AddDevice(camera.get())) return nullptr;
        return camera.release();
    }

    // Whether the pool holds a device under the id (asked without changing a registration).
    static bool IsRegistered(int id) {
        if (!NET_TUTKAddDeviceConnect(id, "", "", "")) return true;
        NET_TUTKRemoveDeviceConnect(id);
        return false;
    }

    std::vector<int> MapIds() const {
        std::vector<int> ids;
        for (const auto& [id, device] : registry_->GetDeviceMap()) ids.push_back(id);
        return ids;
    }

    CCriticalSection deviceMapLock_;
    UserSession session_;
    RecordingWindows windows_;
    RecordingGroupTree groupTree_;
    std::unique_ptr<CDeviceRegistry> registry_;
};

}  // namespace client::test
