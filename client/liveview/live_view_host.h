// What the video wall and the device tree ask of the main window, in one interface: the test
// frame implements it for the tests and tools/liveview-demo, the main frame for the program.
#pragma once

#include <span>
#include <string>

#include "core/device.h"
#include "core/registry_references.h"
#include "core/settings.h"
#include "core/user_rights.h"
#include "wintypes.h"

namespace liveview {

// Play modes of the main window.
inline constexpr int kPlayFree = 1;
inline constexpr int kPlayTourGroups = 2;
inline constexpr int kPlayTourInGroup = 3;

// The ten group records of `monitor` (0 or 1) among the main window's records.
inline std::span<GroupInfo, kGroupsPerMonitor> MonitorGroups(std::span<GroupInfo, kGroupRecords> records,
                                                             int monitor) {
    const int first = (monitor == 1 ? 1 : 0) * kGroupsPerMonitor;
    return records.subspan(first).first<kGroupsPerMonitor>();
}

class ILiveViewHost {
public:
    virtual ~ILiveViewHost() = default;

    // Devices: the main window's map (ascending id) and a lookup by id (NULL when unknown).
    virtual const DeviceMap& Devices() const = 0;
    virtual CIDevice* FindDevice(int id) const = 0;

    virtual int PlayMode() const = 0;
    virtual bool TourPaused() const = 0;

    // The settings block, the current recording drive and whether there is no recording disk.
    virtual const SoftConfig& Soft() const = 0;
    virtual const LocalSettings& Local() const = 0;
    virtual wchar_t RecordDrive() const = 0;
    virtual bool NoRecordDisk() const = 0;

    // The operator's right; with `showMessage` a refusal tells the operator.
    virtual bool HasRight(UserRights right, bool showMessage) const = 0;
    // A message box with a built-in string.
    virtual void ShowMessage(UINT stringId) = 0;

    // The monitor whose pane the operator looks at.
    virtual int CurrentMonitor() const = 0;

    virtual void StopAllLiveView() = 0;
    // Starts the playback program with one argument (a device selection), or raises it.
    virtual void LaunchPlayback(const std::wstring& argument) = 0;
    virtual void BindPtz(CIDevice* device) = 0;
    // The pane of `monitor` goes into the pop-out window in full screen, or comes back.
    virtual void SetFullScreen(int monitor, bool on) = 0;
    virtual void OpenRemoteConfig(CIDevice* device) = 0;
    virtual void OpenSdDownload(CIDevice* device) = 0;
    // Opens a folder for the operator (the snapshot day folder).
    virtual void OpenFolder(const std::wstring& folder) = 0;

    // Tours. The ten group records of a monitor, owned by the main window.
    virtual std::span<GroupInfo, kGroupsPerMonitor> Groups(int monitor) = 0;
    // The group-tree item of a group record (monitor * 10 + group) takes the image.
    virtual void SetGroupImage(int record, int image) = 0;
    // A pane changed the record's members: the group tree shows them anew and the group is saved.
    virtual void GroupMembersChanged(int record) = 0;
    // Play mode 2: every pane's tour pauses or runs again, and TourPaused() follows.
    virtual void SetTourPaused(bool paused) = 0;
    // Play mode 2: the first monitor's tour steps to the previous or next group (kTourPrevious,
    // kTourNext of tour.h), with the main window's updates locked meanwhile.
    virtual void StepGroupTour(int direction) = 0;
};

}  // namespace liveview
