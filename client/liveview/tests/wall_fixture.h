// Fakes of the wall tests: a device that records what the wall asks of it, a host with settings
// and rights, and a view that records what the wall reports.
#pragma once

#include <gmock/gmock.h>

#include <array>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "live_view_host.h"
#include "tile_wall.h"

namespace liveview::test {

// Stands in for a camera and, when given a list, appends a line for a call the wall makes on it.
// Several fakes can share one list, which then shows the order of calls across devices, for
// instance a stop on one before a start on another. The list belongs to the test and must outlive
// the device; with a null list nothing is recorded.
class FakeDevice : public CIDevice {
public:
    FakeDevice(int id, const wchar_t* name, std::vector<std::string>* calls) : calls_(calls) {
        info_.id = id;
        info_.name = name;
        // The host text is built from the id, so devices with different ids never share one: id 3
        // gives "UID3".
        info_.host = (std::wstring(L"UID") + std::to_wstring(id)).c_str();
        info_.type = kDeviceIpCamera;
        info_.connectState = kOnline;
    }

    void SetParentId(int id) { info_.parentId = id; }
    // Any kind, also those SetType refuses (RTSP server, NVR).
    void SetKind(DeviceType type) { info_.type = type; }

    // The returned handle is just this object's address in disguise, good for a null check but not
    // for use as a real client. With startFails set the caller gets null, while the call, the
    // stream and the window are still recorded.
    NET_CLIENT StartLiveView(HWND window, BOOL main) override {
        Note("start " + std::string(main ? "main" : "sub"));
        view = main ? kMainStream : kSubStream;
        viewWindow = window;
        return startFails ? nullptr : reinterpret_cast<NET_CLIENT>(this);
    }
    // Succeeds and is noted even when no view runs, so a redundant stop shows up in the list.
    // viewWindow keeps the window of the last start.
    BOOL StopLiveView() override {
        Note("stop");
        view = -1;
        return 1;
    }
    BOOL HasViewStream() const override { return view >= 0; }
    // Gives 1 when no view runs, so a caller has to ask HasViewStream to tell an idle device from
    // one showing stream 1.
    int GetViewStreamIndex() const override { return view >= 0 ? view : 1; }
    // With recordFails set, the path and the call are still kept but recording ends up false, so a
    // test can check what was asked for as well as the failure.
    BOOL StartRecord(LPCWSTR path, int seconds) override {
        Note("record " + std::to_string(seconds));
        recordPath = path;
        recording = !recordFails;
        return recording;
    }
    BOOL StopRecord() override {
        Note("stop record");
        recording = false;
        return 1;
    }
    BOOL IsRecording() const override { return recording; }
    BOOL EnableAudio(BOOL on) override {
        Note(on ? "audio on" : "audio off");
        return 1;
    }
    BOOL EnableTalk(BOOL on) override {
        Note(on ? "talk on" : "talk off");
        return 1;
    }
    BOOL Snapshot(LPCWSTR path, int) override {
        Note("snapshot");
        snapshotPath = path;
        return !snapshotFails;
    }
    // Ends the view only if it runs on the stream named, whereas stream 0 also ends a recording.
    // With view at 1, disconnecting 0 stops the recording and leaves the picture on.
    BOOL Disconnect(int stream) override {
        Note("disconnect " + std::to_string(stream));
        if (stream == view) view = -1;
        if (stream == 0) recording = false;
        return 1;
    }

    // The stream of the running view, or -1 for none; HasViewStream relies on real streams being
    // zero or above.
    int view = -1;
    HWND viewWindow = 0;
    bool recording = false;
    bool recordFails = false;
    bool startFails = false;
    bool snapshotFails = false;
    std::wstring recordPath;
    std::wstring snapshotPath;

private:
    // Puts the device id in front, so device 3 switching its sound on reads "3 audio on".
    void Note(const std::string& what) {
        if (calls_) calls_->push_back(std::to_string(GetID()) + " " + what);
    }
    std::vector<std::string>* calls_;
};

// A channel of a parent device.
class FakeChannel : public FakeDevice {
public:
    // The base constructor marks the device as an IP camera first, so the channel type has to be
    // set afterwards. A null parent is allowed: the parent id is then left alone and GetParentType
    // answers 0.
    FakeChannel(int id, const wchar_t* name, CIDevice* parent, int number,
                std::vector<std::string>* calls = nullptr)
        : FakeDevice(id, name, calls), parent_(parent) {
        SetType(kDeviceChannel);
        SetChannelNum(number);
        if (parent) SetParentId(parent->GetID());
    }
    CIDevice* GetParent() const override { return parent_; }
    int GetParentType() const override { return parent_ ? parent_->GetType() : 0; }

private:
    CIDevice* parent_;
};

// A device holding channel objects (a video server, an NVR).
class FakeServer : public FakeDevice {
public:
    FakeServer(int id, const wchar_t* name, DeviceType kind) : FakeDevice(id, name, nullptr) {
        SetKind(kind);
    }
    int GetChannelCount() const override { return static_cast<int>(channels.size()); }
    // Reads the vector at call time, so a test may fill channels after construction; an index
    // outside it yields null.
    CIDevice* GetChannel(int index) const override {
        return index >= 0 && index < GetChannelCount() ? channels[index] : nullptr;
    }

    std::vector<CIDevice*> channels;
};

// Answers the wall from public fields that a test sets beforehand, and stores many of the requests
// it receives for checking afterwards. Methods with an empty body leave no trace, so a test cannot
// tell whether they were called.
class FakeHost : public ILiveViewHost {
public:
    const DeviceMap& Devices() const override { return devices; }
    CIDevice* FindDevice(int id) const override {
        const auto found = devices.find(id);
        return found == devices.end() ? nullptr : found->second;
    }
    int PlayMode() const override { return playMode; }
    bool TourPaused() const override { return tourPaused; }
    const SoftConfig& Soft() const override { return soft; }
    const LocalSettings& Local() const override { return local; }
    wchar_t RecordDrive() const override { return L'D'; }
    bool NoRecordDisk() const override { return noRecordDisk; }
    // Every bit asked for must be granted: with rights 1, a request for 3 is refused. A refusal is
    // counted only when the caller wanted a message shown, and the counter is mutable because this
    // method is const.
    bool HasRight(UserRights right, bool showMessage) const override {
        const bool granted = (rights & right) == right;
        if (!granted && showMessage) ++refusalsShown;
        return granted;
    }
    void ShowMessage(UINT stringId) override { messages.push_back(stringId); }
    int CurrentMonitor() const override { return 0; }
    void StopAllLiveView() override {}
    void LaunchPlayback(const std::wstring& argument) override { launched.push_back(argument); }
    void BindPtz(CIDevice* device) override { ptz = device; }
    void SetFullScreen(int, bool) override {}
    void OpenRemoteConfig(CIDevice*) override {}
    void OpenSdDownload(CIDevice*) override {}
    void OpenFolder(const std::wstring& folder) override { openedFolders.push_back(folder); }
    // The span does not own the groups, it refers to storage that lives elsewhere. The drag tests
    // read the new member order back from the groups field.
    std::span<GroupInfo, kGroupsPerMonitor> Groups(int monitor) override {
        return MonitorGroups(groups, monitor);
    }
    // Keeps only the latest image of a record, while changedGroups keeps each call in order,
    // repeats included.
    void SetGroupImage(int record, int image) override { groupImages[record] = image; }
    void GroupMembersChanged(int record) override { changedGroups.push_back(record); }
    void SetTourPaused(bool paused) override { tourPaused = paused; }
    void StepGroupTour(int direction) override { groupSteps.push_back(direction); }

    // Holds plain pointers; the test owns the devices and has to keep them alive while the host is
    // used.
    DeviceMap devices;
    int playMode = kPlayFree;
    bool tourPaused = false;
    SoftConfig soft;
    LocalSettings local;
    bool noRecordDisk = false;
    UserRights rights = ~UserRights{0};
    mutable int refusalsShown = 0;
    std::vector<UINT> messages;
    std::vector<std::wstring> launched;
    std::vector<std::wstring> openedFolders;
    CIDevice* ptz = nullptr;
    std::array<GroupInfo, kGroupRecords> groups{};
    std::map<int, int> groupImages;
    std::vector<int> changedGroups;
    std::vector<int> groupSteps;
};

class FakeView : public IWallView {
public:
    // Makes up a distinct handle per tile, 0x1003 for tile 3, so a test can tell which tile a
    // device was started on. No window exists behind it.
    HWND PictureWindow(int tile) override { return static_cast<HWND>(0x1000 + tile); }
    void TileChanged(int tile) override { changed.push_back(tile); }
    void TileButtonsChanged(int tile) override { buttons.push_back(tile); }
    void TilesSwapped(int a, int b) override { swapped.emplace_back(a, b); }

    std::vector<int> changed;
    std::vector<int> buttons;
    std::vector<std::pair<int, int>> swapped;
};

}  // namespace liveview::test
