// CIDevice: Ostrel's object for one device or one channel. It holds the settings (DeviceInfo),
// the bits of the settings changed since a caller last cleared them, a few run-time states, and
// the two library clients of the device (main and sub stream) through which it shows, records,
// snapshots, plays sound and talks. The registry owns every device object; panes, trees and
// dialogs use them through these operations, on the UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Pallox.h"
#include "common/device_info.h"
#include "core/channel_tables.h"
#include "cstring.h"
#include "wintypes.h"

// Which settings changed (set by the setters when a value really changes). The configuration
// dialogs clear the bits, write through the setters and hand the device to ModifyDevice, which
// acts on them.
using DeviceChangeBits = uint32_t;
enum : DeviceChangeBits {
    kChangeIdentity = 0x1,  // type, id, channel count, region, schedule, manual record, comment
    kChangeHost = 0x2,      // host type, host, second host
    kChangeName = 0x4,
    kChangeHttpPort = 0x8,
    kChangeRtspPort = 0x10,
    kChangeDescription = 0x20,
    kChangeUser = 0x40,
    kChangePassword = 0x80,
    kChangePlayStream = 0x100,
    kChangeRecordStream = 0x200,
    kChangeTransport = 0x400,
    kChangeChannelNum = 0x800,
    kChangeMotionLinkage = 0x1000,
    kChangeAlarmInLinkage = 0x2000,
    kChangeRelayHost = 0x4000,  // relay host and its type
    kChangeRelayPort = 0x8000,
    kChangeRelayOn = 0x10000,
    kChangeSpare1 = 0x20000,
    kChangeSpare2 = 0x40000,
    kChangeSpare3 = 0x80000,
    kChangePerformance = 0x100000,
};

// The tiles of a pane are 0..35; kNoTile marks a device without a preferred tile.
constexpr int kTileCount = 36;
constexpr int kNoTile = -1;
inline bool IsValidTile(int index) { return index >= 0 && index < kTileCount; }

// Streams: the main stream's slot is 0, the sub stream's 1.
constexpr int kMainStream = 0;
constexpr int kSubStream = 1;
inline bool IsValidStream(int stream) { return stream == kMainStream || stream == kSubStream; }

// The state of a stream as the panes show it (from the library's client state).
enum StreamState : int {
    kStreamNone = 0,  // no client, or a state the library does not name
    kStreamStreaming = 1,
    kStreamConnecting = 2,
    kStreamLost = 3,  // not sent, lost or stopped, waiting to retry
    kStreamRefused = 4,
    kStreamGaveUp = 5,
};

// Texts longer than these (in bytes of the system code page, without the terminator) are not
// sent to the library: such a field goes empty. One set of limits for the pool registration, the
// client start record and the search results.
constexpr int kUidBytes = 127;
constexpr int kUserBytes = 31;
constexpr int kPasswordBytes = 63;
// Record and snapshot paths: at most 1022 bytes of the system code page.
constexpr int kPathBytes = 1022;

// The text in the system code page into `destination` (zero-filled first) when it has at most
// `maxBytes` bytes there and fits; FALSE, the destination left empty, otherwise (NULL included).
BOOL DeviceTextToAnsi(char* destination, size_t size, LPCWSTR text, int maxBytes);
template <size_t N>
BOOL DeviceTextToAnsi(char (&destination)[N], LPCWSTR text, int maxBytes) {
    return DeviceTextToAnsi(destination, N, text, maxBytes);
}

struct VideoFormat {
    uint16_t width = 0;
    uint16_t height = 0;
};

// One library client of a device.
struct StreamSlot {
    explicit StreamSlot(int index) : streamIndex(index) {}
    void Reset() {
        client = nullptr;
        viewing = recording = audio = talk = 0;
    }

    const int streamIndex;
    NET_CLIENT client = nullptr;  // NULL while not connected
    BOOL viewing = 0;             // the client draws into a window
    BOOL recording = 0;
    BOOL audio = 0;
    BOOL talk = 0;
};

class CIDevice {
public:
    CIDevice();
    // Stops the device's clients (and with them its live views and recordings).
    virtual ~CIDevice();
    CIDevice(const CIDevice&) = delete;
    CIDevice& operator=(const CIDevice&) = delete;

    // Identity. SetType takes 1, 2 or 3 and SetID any value but 0; both set kChangeIdentity
    // even when the value is the same.
    virtual DeviceType GetType() const { return info_.type; }
    virtual void SetType(int type);
    // The kind's name from the language strings; empty for an unknown type.
    virtual CString GetTypeName() const;
    virtual int GetID() const { return info_.id; }
    virtual void SetID(int id);
    virtual int GetParentID() const { return info_.parentId; }
    virtual LPCWSTR GetName() const { return info_.name; }
    virtual void SetName(LPCWSTR name);
    virtual int GetParentRegionID() const { return info_.parentRegionId; }
    virtual void SetParentRegionID(int id);
    virtual LPCWSTR GetDescription() const { return info_.description; }
    virtual void SetDescription(LPCWSTR text);
    virtual LPCWSTR GetComment() const { return GetDescription(); }
    // The description with kChangeIdentity instead of kChangeDescription.
    virtual void SetComment(LPCWSTR text);
    virtual void GetInfo(DeviceInfo& info) const { info = info_; }

    // Placement: the preferred tile (kNoTile when none) and the monitor whose pane shows it.
    virtual int GetWindowIndex() const { return windowIndex_; }
    virtual void SetWindowIndex(int index) { windowIndex_ = index; }
    virtual int GetMonitorIndex() const { return monitorIndex_; }
    virtual void SetMonitorIndex(int index) { monitorIndex_ = index; }

    // Address. SetHostType and SetTransSvrHostType take 1 or 2.
    virtual int GetHostType() const { return info_.hostType; }
    virtual void SetHostType(int type);
    virtual LPCWSTR GetHost() const { return info_.host; }
    virtual void SetHost(LPCWSTR host);
    virtual LPCWSTR GetAltHost() const { return info_.altHost; }
    virtual void SetAltHost(LPCWSTR host);
    virtual int GetRtspPort() const { return info_.rtspPort; }
    virtual void SetRtspPort(int port);
    virtual int GetHttpPort() const { return info_.httpPort; }
    // Takes the RTSP port just given to SetRtspPort and derives the HTTP port from it: an NVR
    // keeps the value, 554 gives 80, any other port the one 2000 below it.
    virtual void SetHttpPort(int rtspPort);
    virtual int GetTransport() const { return info_.transport; }
    virtual void SetTransport(int transport);
    virtual int GetWebConnectMode() const { return info_.webConnectMode; }
    virtual void SetWebConnectMode(int mode) { info_.webConnectMode = mode; }

    // Login.
    virtual LPCWSTR GetUser() const { return info_.user; }
    virtual void SetUser(LPCWSTR user);
    virtual LPCWSTR GetPassword() const { return info_.password; }
    virtual void SetPassword(LPCWSTR password);

    // Channels. A device that keeps channel objects (a video server) stores up to four; the
    // others refuse them. SetParent gives a channel its device once.
    virtual int GetChannelCount() const { return info_.channelCount; }
    virtual void SetChannelCount(int count);
    virtual int GetChannelNum() const { return info_.channelNum; }
    virtual void SetChannelNum(int number);
    virtual CIDevice* GetChannel(int /*index*/) const { return nullptr; }
    // index -1: the first free place. 0 on success, -1 when refused.
    virtual int AddChannel(CIDevice* /*channel*/, int /*index*/) { return -1; }
    // Lets go of the channel at the index (the object itself belongs to the registry).
    virtual int RemoveChannel(int /*index*/) { return 0; }
    virtual CIDevice* GetParent() const { return nullptr; }
    virtual BOOL SetParent(CIDevice* /*device*/) { return FALSE; }
    virtual int GetParentType() const { return 0; }

    // Rules: the alarm-linkage rule of each alarm source (slots 0..7: [0] motion, [1] alarm
    // input) and the recording schedule, 0 for none.
    virtual int GetAlarmLinkage(int index) const;
    // 0 for a slot outside 0..7, else 1 (also when the id was already set).
    virtual int SetAlarmLinkage(int index, int ruleId);
    virtual int GetRecordScheduleID() const { return info_.recordScheduleId; }
    virtual void SetRecordScheduleID(int id);

    // Stream relay.
    virtual int GetTransType() const { return info_.relayOn; }
    virtual void SetTransType(int on);
    virtual LPCWSTR GetTransSvrHost() const { return info_.relayHost; }
    virtual void SetTransSvrHost(LPCWSTR host);
    virtual int GetTransSvrPort() const { return info_.relayPort; }
    virtual void SetTransSvrPort(int port);
    virtual int GetTransSvrHostType() const { return info_.relayHostType; }
    virtual void SetTransSvrHostType(int type);

    virtual int GetSpare1() const { return info_.spare1; }
    virtual void SetSpare1(int value);
    virtual int GetSpare2() const { return info_.spare2; }
    virtual void SetSpare2(int value);
    virtual int GetSpare3() const { return info_.spare3; }
    virtual void SetSpare3(int value);

    // Run-time state.
    virtual ConnectState GetConnectState() const { return info_.connectState; }
    virtual void SetConnectState(ConnectState state) { info_.connectState = state; }
    virtual int GetManualRecord() const { return info_.manualRecord; }
    virtual void SetManualRecord(int on);
    virtual BOOL IsScheduleRecording() const { return scheduleRecording_; }
    virtual void SetScheduleRecording(BOOL on) { scheduleRecording_ = on; }

    // NVR links and recorder-side tables: no class of this program talks to such a device, so
    // these report success without doing anything (the tables: an empty report).
    virtual CString GetNvrSession() const { return CString(); }
    virtual void SetNvrSession(const CString& /*session*/) {}
    virtual int GetNvrLinkFlag() const { return info_.nvrLinkFlag; }
    virtual void SetNvrLinkFlag(int flag) { info_.nvrLinkFlag = flag; }
    virtual BOOL OpenNvrLink() { return 1; }
    virtual BOOL CloseNvrLink() { return 1; }
    virtual BOOL CanTalkOnChannel(int /*channelNum*/) { return 1; }
    virtual BOOL SelectTalkChannel(int /*channelNum*/, BOOL /*on*/) { return 1; }
    // 0 or more on success; -1 login refused, -2, -3 or another negative value on failure.
    virtual int GetNvrChannelTable(NvrChannelTable& /*table*/, int /*reserved*/) { return 0; }
    virtual int GetServerChannelTable(const ServerChannelList& /*list*/, ServerChannelTable& /*table*/) {
        return 0;
    }
    virtual BOOL GetNvrPresets(int /*channelNum*/, NvrPresetTable& /*table*/, int /*reserved*/) { return 1; }
    // `preset`: 0 adds a preset and receives its number; another number renames that one.
    virtual BOOL SetNvrPreset(int /*channelNum*/, int& /*preset*/, LPCWSTR /*name*/, int /*reserved*/) {
        return 1;
    }
    virtual BOOL DeleteNvrPreset(int /*channelNum*/, int /*preset*/, int /*reserved*/) { return 1; }
    virtual BOOL GotoNvrPreset(int /*channelNum*/, int /*preset*/, int /*reserved*/) { return 1; }

    // PTZ: the values of the preset tour; the moves are answered by the panel's own commands.
    virtual int GetPTZSpeed() const { return info_.ptzSpeed; }
    virtual void SetPTZSpeed(int speed) { info_.ptzSpeed = speed; }
    virtual int GetPTZPollInterval() const { return info_.ptzPollInterval; }
    virtual void SetPTZPollInterval(int seconds) { info_.ptzPollInterval = seconds; }
    virtual const std::vector<int>* GetPTZPresets() const { return &info_.ptzPresets; }
    // Appends every preset to `presets`.
    virtual void CopyPTZPresets(std::vector<int>& presets) const;
    // Replaces the presets (NULL: none).
    virtual void SetPTZPresets(const std::vector<int>* presets);
    virtual int GetPTZEnableAutoPoll() const { return info_.ptzEnableAutoPoll; }
    virtual void SetPTZEnableAutoPoll(int on) { info_.ptzEnableAutoPoll = on; }
    virtual int GetPollMark() const { return pollMark_; }
    virtual void SetPollMark(int mark) { pollMark_ = mark; }
    // The tour's next preset after the last one returned (the first when that one is gone),
    // wrapping; -1 without presets.
    virtual int NextPollPreset();
    // direction: 0 stop, 1 up, 2 down, 3 left, 4 right.
    virtual int PtzDragMove(int /*direction*/, int /*speed*/) { return 0; }
    virtual int PtzMove(int /*code*/, int /*step*/, LPCWSTR /*session*/, int /*webMode*/) { return 0; }

    // Picture and alarm-output hooks of devices that have them.
    virtual BOOL GetVideoFormat(VideoFormat& /*format*/, int /*flag*/) { return 1; }
    virtual BOOL SetImageParams(int /*brightness*/, int /*contrast*/, int /*saturation*/, int /*defaults*/) {
        return 1;
    }
    virtual BOOL GetImageParams(int& /*brightness*/, int& /*contrast*/, int& /*saturation*/) { return 1; }
    virtual BOOL StartAlarmOutput() { return 1; }
    virtual BOOL StopAlarmOutput() { return 1; }

    // Streams (device_streams.cpp). The view stream is the slot whose picture is shown, the
    // record stream the slot that recording uses; live view on the main flag takes the stream the
    // record stream mode names, so that live view and recording share one client.
    virtual int GetPlayStreamMode() const { return info_.playStreamMode; }
    virtual void SetPlayStreamMode(int mode);
    virtual int GetRecordStreamMode() const { return info_.recordStreamMode; }
    virtual void SetRecordStreamMode(int mode);
    virtual int GetPerformance() const { return info_.performance; }
    // Also applies a changed value to a running live view.
    virtual void SetPerformance(int milliseconds);
    // Index of the view stream, 1 when there is none.
    virtual int GetViewStreamIndex() const;
    // Index of the stream that recording uses, -1 when there is none.
    virtual int GetRecordStreamIndex() const { return recordStream_ ? recordStream_->streamIndex : -1; }
    // Set: StopRecord stops only the recording, never the client.
    virtual void SetKeepStreamOnStopRecord(BOOL keep) { keepStream_ = keep; }

    virtual BOOL Connect(int stream);
    // The client start record of `stream` as Connect builds it, events tagged with the device
    // and stream; FALSE when the UID does not fit.
    BOOL MakeClientStart(int stream, ClientStartParams& params) const;
    // Stops the stream's client; 0 only for a stream index that is not 0 or 1.
    virtual BOOL Disconnect(int stream);
    virtual BOOL ConnectRecordStream();
    // The view stream's client, NULL on failure.
    virtual NET_CLIENT StartLiveView(HWND window, BOOL main);
    virtual BOOL StopLiveView();
    // NULL stops the drawing, any other window takes the picture.
    virtual BOOL SetViewWindow(HWND window);
    // Records the view stream into `path`, a new file every `seconds`.
    virtual BOOL StartRecord(LPCWSTR path, int seconds);
    virtual BOOL StopRecord();
    virtual BOOL StartAlarmRecord(LPCWSTR path, int seconds);
    virtual BOOL Snapshot(LPCWSTR path, int flag);
    virtual BOOL EnableAudio(BOOL on);
    virtual BOOL EnableTalk(BOOL on);
    virtual BOOL RefreshView();
    virtual void SetLocalRect(int x, int y, int width, int height);
    virtual void ShowLocalRect(BOOL on);
    virtual StreamState GetStreamState(int stream) const;
    virtual BOOL IsViewing() const { return viewStream_ ? viewStream_->viewing : 0; }
    virtual BOOL HasViewStream() const { return viewStream_ != nullptr; }
    virtual BOOL IsRecording() const { return recordStream_ ? recordStream_->recording : 0; }
    virtual BOOL IsAudioOn() const { return viewStream_ ? viewStream_->audio : 0; }
    virtual BOOL IsTalking() const { return viewStream_ ? viewStream_->talk : 0; }
    // The library client of the view stream (for its connection figures), NULL without one.
    virtual NET_CLIENT GetViewClient() const { return viewStream_ ? viewStream_->client : nullptr; }

    // Read and cleared directly by the configuration dialogs and ModifyDevice.
    DeviceChangeBits changeBits = 0;

protected:
    DeviceInfo info_;

private:
    StreamSlot* Slot(int stream);
    const StreamSlot* Slot(int stream) const;
    void SendStateToMainWindow(LPARAM state);
    // Makes the slot the view stream, drawing into the window. A previous view stream on the
    // other slot stops drawing, and its client goes unless it records.
    void ShowStream(StreamSlot& slot, HWND window);
    // Sound or talk of the view stream on or off; `flag` follows the library's answer.
    BOOL SwitchSound(BOOL StreamSlot::*flag, int (*start)(NET_CLIENT), int (*stop)(NET_CLIENT), BOOL on);

    // Setters that store a changed value and set its bit.
    void SetText(CString& field, LPCWSTR text, DeviceChangeBits bit);
    void SetInt(int& field, int value, DeviceChangeBits bit);

    StreamSlot streams_[2] = {StreamSlot(kMainStream), StreamSlot(kSubStream)};
    StreamSlot* viewStream_ = nullptr;
    StreamSlot* recordStream_ = nullptr;
    BOOL scheduleRecording_ = 0;
    BOOL keepStream_ = 0;
    int monitorIndex_ = 0;
    int windowIndex_ = kNoTile;
    int pollMark_ = 0;
    int lastPollPreset_ = -1;
};
