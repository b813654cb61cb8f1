// CDeviceRegistry: every device and channel object of Ostrel in one map (DeviceMap), loaded
// from the store at start-up and registered with the library's connection pool; devices added,
// modified and deleted for the configuration dialogs with the store row, the pool, the windows,
// the groups and the operation log kept in step; devices built from LAN-search results and the
// two add-device messages; and the channel synchronisation of recorder-side devices. The main
// window owns one and answers the dialogs' CMainFrame::AddDevice & co. with it.
//
// All operations run on the UI thread. DeviceMapLock (the application's lock) is held while the
// map changes, so a configuration dialog running on another thread never sees it half-changed;
// readers take no lock.
#pragma once

#include <cstdint>
#include <vector>

#include "afx_sync.h"
#include "core/device.h"
#include "core/device_ids.h"
#include "core/oper_log.h"
#include "core/registry_references.h"
#include "core/user_rights.h"
#include "cstring.h"

// Texts of the registry (string ids).
constexpr UINT kTextMaxDevices = 329;  // "The max num of channel! "
constexpr UINT kTextStoreOperationFailed = 235;
constexpr UINT kTextLoginRefused = 325;   // "invalid user/password!"
constexpr UINT kTextConnectFailed = 324;  // "Fail to connect the server!"
constexpr UINT kTextNvrError2 = 363;
constexpr UINT kTextNvrError3 = 364;

// Devices and channels the registry takes at most.
constexpr int kMaxDeviceObjects = 100000;

// Device-tree images of connection states.
constexpr int kTreeImageOnline = 7;
constexpr int kTreeImageConnecting = 8;

// A camera the LAN search found, as the search dialog hands it over. The texts are 8-bit and
// need not be terminated within their fields.
struct SearchedDeviceRecord {
    uint32_t address = 0;  // IPv4, first part in the top byte
    uint32_t videoPort = 0;
    uint32_t webPort = 0;
    uint8_t deviceType = 0;  // 3 camera
    uint8_t webConnectMode = 0;
    uint8_t reserved = 0;
    char name[128] = {};
    char uid[255] = {};
    uint8_t addressInName = 0;  // 1: "<dotted address>_" in front of the name
    char user[32] = {};
    char password[64] = {};
};

// What the windows do for the registry. The main window implements it over its device tree,
// device list, video panes, pop-up players, PTZ panel, e-maps, log list and error box.
class IDeviceWindows {
public:
    virtual ~IDeviceWindows() = default;

    // The device tree's redrawing, off while the devices load.
    virtual void SetDeviceTreeRedraw(BOOL on) = 0;
    // A device just added, with its channels: into the device tree.
    virtual void ShowAddedDevice(CIDevice* device) = 0;
    // A channel the synchronisation made: under its device in the tree, and a device-list row.
    virtual void ShowSyncedChannel(CIDevice* channel) = 0;
    // A new name: the tree item, the pop-up players showing the device, the tiles playing it.
    virtual void ShowDeviceName(CIDevice* device) = 0;
    // A channel's new host: its device-list row.
    virtual void ShowDeviceHost(CIDevice* channel) = 0;
    // The tree image of a connection state (kTreeImageOnline, kTreeImageConnecting).
    virtual void ShowDeviceState(CIDevice* device, int image) = 0;
    // After its connection settings changed: the device's live view and/or recording again
    // (the first pane), each only when it ran.
    virtual void RestartView(CIDevice* device, BOOL view, BOOL record) = 0;
    // Stops the device's recording on every pane, as the program's own act: no rights check.
    virtual void StopRecording(CIDevice* device) = 0;
    // The object is about to be deleted: before returning, every window lets go of it, without
    // rights checks and without posted messages: its live view and recording stop on every
    // monitor, the pop-up players showing it close, the PTZ panel's binding to it is cleared,
    // and it leaves the e-maps, the device tree and the device list.
    virtual void ReleaseDevice(CIDevice* device) = 0;
    // Whether the main window has a current video pane on an existing monitor, and opening a
    // device in a tile of it.
    virtual BOOL HasCurrentPane() = 0;
    virtual void StartViewAt(CIDevice* device, int tile) = 0;
    // A tour runs (play mode 2 or 3).
    virtual BOOL IsTouring() = 0;
    virtual void AddLogListItem(const OperLogRecord& record) = 0;
    virtual void ShowErrorBox(LPCWSTR text) = 0;
};

class CDeviceRegistry {
public:
    // deviceMapLock: the application's lock of the map; session: the logged-in operator, named
    // in the operation log.
    CDeviceRegistry(CCriticalSection& deviceMapLock, const UserSession& session);
    // Deletes every device object.
    ~CDeviceRegistry();
    CDeviceRegistry(const CDeviceRegistry&) = delete;
    CDeviceRegistry& operator=(const CDeviceRegistry&) = delete;

    // NULL: no windows (nothing is shown, nothing holds devices).
    void SetWindows(IDeviceWindows* windows);

    const DeviceMap& GetDeviceMap() const { return devices_; }
    CRegistryReferences& References() { return references_; }
    // The largest device id known, and a new one for a device or channel about to be made (0
    // when the ids are used up).
    int LastDeviceId() const { return ids_.Last(); }
    int NewDeviceId() { return ids_.Next(); }
    // Camera and channel objects held.
    int DeviceCount() const { return deviceCount_; }

    // Builds a P2P camera from every tbDevice row and registers it with the pool. A row whose id
    // cannot be a device id gets a new one (the row follows). FALSE when the rows cannot be read.
    BOOL LoadDevices();
    void DeleteAllDevices();

    // Takes a new device with the channels it holds: writes its store row first (nothing else
    // happens when the store refuses it, nor for an id that is invalid or in use), then the map,
    // the pool, the tree and the log. The registry owns the objects from then on; on FALSE the
    // caller still does.
    BOOL AddDevice(CIDevice* device);
    // Applies what the device's change bits name (titles, pool registration, restarts of live
    // view and recording) and rewrites its store row. FALSE (and a message) when the store
    // refused the row; the rest is done already.
    BOOL ModifyDevice(CIDevice* device);
    // Deletes the device's store row first, changing nothing when that fails; then the device
    // and its channels leave every window, group and the pool, and are deleted. FALSE when the
    // device is not in the registry or the store failed.
    BOOL DeleteDevice(CIDevice* device);

    CIDevice* FindDevice(int id) const;
    CString GetDeviceName(int id) const;
    // 0 when a device that is not a channel has exactly this name.
    BOOL IsDeviceNameUnique(LPCWSTR name) const;
    // After the device with the tile `deletedIndex` went: the devices with later tiles take
    // their position in the map as tile and, when playing, reopen there.
    void ReassignWindowIndexes(int deletedIndex);
    void StopAllRecording();

    void AddSearchedDevice(const SearchedDeviceRecord& result);
    // WM_ADD_DEVICE: a camera at `address` streaming through the relay at `relayAddress`.
    void AddDeviceFromMessage(UINT address, UINT relayAddress);
    // WM_ADD_DEVICES: packed = port << 8 | kind << 4 | channel count; kind 1 a video server
    // with its channels, 3 a camera.
    void AddDevicesFromMessage(UINT address, UINT packed);

    // Brings a recorder-side device's channel objects in line with what it reports (an NVR or
    // RTSP server; other devices report nothing). showErrors: a failed report is told in a
    // message box.
    void SyncNvrChannels(CIDevice* device, BOOL showErrors);
    // Removes a channel the synchronisation found gone: everywhere, then deletes it.
    void DeleteSyncedChannel(CIDevice* parent, CIDevice* channel);
    // Takes a channel the synchronisation made; FALSE (the caller keeps it) for an id that is
    // invalid or in use.
    BOOL InsertSyncedChannel(CIDevice* channel);

private:
    // The channel objects of a device in the map, in id order.
    std::vector<CIDevice*> ChannelsOf(const CIDevice* device) const;
    // Checks the ids of a device and its channels before anything is stored.
    bool CanTake(CIDevice* device, const std::vector<CIDevice*>& channels) const;
    void Insert(CIDevice* device);
    void Erase(CIDevice* device);
    void Release(CIDevice* device);
    void ShowNewName(CIDevice* device);
    void WriteOperLog(UINT typeText, const CString& detail);
    void SyncNvr(CIDevice* device, BOOL showErrors);
    void SyncServer(CIDevice* device, BOOL showErrors);
    CIDevice* FindChannel(const CIDevice* device, int channelNum) const;
    void AddBuiltDevice(CIDevice* device, const std::vector<CIDevice*>& channels);

    CCriticalSection& deviceMapLock_;
    const UserSession& session_;
    IDeviceWindows* windows_;
    DeviceMap devices_;
    DeviceIdAllocator ids_;
    int deviceCount_ = 0;
    CRegistryReferences references_{devices_};
};
