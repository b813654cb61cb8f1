/*
 * Gives the device kinds their type codes and behaviour. A channel answers most connection
 * questions from its parent, and the channel-keeping kinds hold their channels by index. SetParent
 * and AddChannel are the two halves of that tie and are called separately. Two functions pass a
 * device's identity and login to the connection pool.
 */
#include "core/device_kinds.h"

CChannel::CChannel() { info_.type = kDeviceChannel; }

// Works once: a channel that has a parent keeps it. The parent's id is copied here, so the device
// needs its id before this call.
BOOL CChannel::SetParent(CIDevice* device) {
    if (parent_ || !device) return FALSE;
    parent_ = device;
    info_.parentId = device->GetID();
    return TRUE;
}

// These settings are read from the parent at each call, so a change there reaches its channels at
// once. Without a parent the answers are 0 or an empty text, not NULL.
int CChannel::GetParentType() const { return parent_ ? parent_->GetType() : 0; }
int CChannel::GetParentID() const { return parent_ ? parent_->GetID() : 0; }
int CChannel::GetHostType() const { return parent_ ? parent_->GetHostType() : 0; }
int CChannel::GetParentRegionID() const { return parent_ ? parent_->GetParentRegionID() : 0; }
int CChannel::GetTransport() const { return parent_ ? parent_->GetTransport() : 0; }
LPCWSTR CChannel::GetUser() const { return parent_ ? parent_->GetUser() : L""; }
LPCWSTR CChannel::GetPassword() const { return parent_ ? parent_->GetPassword() : L""; }
int CChannel::GetTransType() const { return parent_ ? parent_->GetTransType() : 0; }
LPCWSTR CChannel::GetTransSvrHost() const { return parent_ ? parent_->GetTransSvrHost() : L""; }
int CChannel::GetTransSvrPort() const { return parent_ ? parent_->GetTransSvrPort() : 0; }

LPCWSTR CChannel::GetHost() const {
    if (!parent_) return L"";
    // Channels of a recorder have addresses of their own.
    const int parentType = parent_->GetType();
    return parentType == kDeviceRtspServer || parentType == kDeviceNvr ? CIDevice::GetHost()
                                                                       : parent_->GetHost();
}

int CChannel::GetRtspPort() const {
    if (!parent_) return 0;
    // A recorder's channels share its port although they have their own addresses; only those of
    // an RTSP server have both.
    return parent_->GetType() == kDeviceRtspServer ? CIDevice::GetRtspPort() : parent_->GetRtspPort();
}

int CChannel::GetHttpPort() const {
    if (!parent_) return 0;
    return parent_->GetType() == kDeviceRtspServer ? CIDevice::GetHttpPort() : parent_->GetHttpPort();
}

CIPCamera::CIPCamera() { info_.type = kDeviceIpCamera; }

CDVS::CDVS() { info_.type = kDeviceDvs; }

// An index out of range gives NULL like an empty place, so the registry can walk
// kNvrChannelEntries places whatever the device's own limit.
template <class Device>
CIDevice* KeepsChannels<Device>::GetChannel(int index) const {
    return index >= 0 && index < kMaxChannels ? channels_[index] : nullptr;
}

// Index -1 takes the first free place; a full table leaves the index at kMaxChannels, which the
// range test refuses with -1. An explicit index replaces what the place held.
template <class Device>
int KeepsChannels<Device>::AddChannel(CIDevice* channel, int index) {
    if (!channel) return -1;
    if (index == -1) {
        index = 0;
        while (index < kMaxChannels && channels_[index]) ++index;
    }
    if (index < 0 || index >= kMaxChannels) return -1;
    channels_[index] = channel;
    // The count is raised but not lowered: a configured 4 stays 4 while two channels are held, and
    // a fifth makes it 5.
    int held = 0;
    for (const CIDevice* place : channels_) held += place ? 1 : 0;
    if (this->info_.channelCount < held) this->info_.channelCount = held;
    return 0;
}

// Only empties the place: the channel object lives on, and the channel count stays.
template <class Device>
int KeepsChannels<Device>::RemoveChannel(int index) {
    if (index < 0 || index >= kMaxChannels || !channels_[index]) return 0;
    channels_[index] = nullptr;
    return 1;
}

// The templates are defined in this source file, so other files can link only against the
// instantiations named here.
template class KeepsChannels<CIDevice>;
template class KeepsChannels<CIPCamera>;

namespace {

struct PoolLogin {
    char uid[kUidBytes + 1];
    char user[kUserBytes + 1];
    char password[kPasswordBytes + 1];
};

PoolLogin LoginOf(const CIDevice& device) {
    PoolLogin login;
    // The limits leave out the terminating zero, for which each buffer has one byte more.
    DeviceTextToAnsi(login.uid, device.GetHost(), kUidBytes);
    DeviceTextToAnsi(login.user, device.GetUser(), kUserBytes);
    DeviceTextToAnsi(login.password, device.GetPassword(), kPasswordBytes);
    return login;
}

}  // namespace

BOOL AddDeviceConnect(const CIDevice& device) {
    const PoolLogin login = LoginOf(device);
    return NET_TUTKAddDeviceConnect(device.GetID(), login.uid, login.user, login.password) ? TRUE : FALSE;
}

BOOL ModifyDeviceConnect(const CIDevice& device) {
    const PoolLogin login = LoginOf(device);
    return NET_TUTKModifyDeviceConnect(device.GetID(), login.uid, login.user, login.password) ? TRUE : FALSE;
}
