#include "device_tree.h"

#include <vector>

#include "common/language.h"
#include "common/skin.h"
#include "ostrel_resource.h"
#include "tree_images.h"

namespace {

constexpr UINT kTextDvs = 151;
// Skin icons of images 0 to 10.
constexpr int kSkinIcons[] = {64, 63, 59, 61, 77, 76, 75, 75, 97, 98, 104};

bool IsPlaying(const CIDevice* device) { return device->HasViewStream() != 0; }

}  // namespace

BEGIN_MESSAGE_MAP(CDragTreeCtrl, CTreeCtrl)
ON_WM_CREATE()
END_MESSAGE_MAP()

int CDragTreeCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    const int result = CTreeCtrl::OnCreate(lpCreateStruct);
    if (result != 0) return result;
    images_.Create(16, 16, ILC_COLOR16 | ILC_MASK, 10, 1);
    for (const int icon : kSkinIcons) images_.Add(LoadSkinIcon(icon));
    SetImageList(&images_, TVSIL_NORMAL);
    return result;
}

int CDragTreeCtrl::KindImage(int type) {
    switch (type) {
        case kDeviceDvs:
        case kDeviceNvr: return 1;
        case kDeviceChannel:
        case kDeviceIpCamera: return 2;
        case kDeviceRtspServer: return 7;
        default: return 0;
    }
}

HTREEITEM CDragTreeCtrl::GetKindRoot(const CIDevice* device) const {
    if (!device) return nullptr;
    int type = device->GetType();
    if (type == kDeviceChannel) {
        const CIDevice* parent = device->GetParent();
        type = parent ? parent->GetType() : 0;
        if (type == kDeviceIpCamera) return nullptr;
    }
    switch (type) {
        case kDeviceDvs: return m_hDvsRoot;
        case kDeviceIpCamera: return m_hCameraRoot;
        case kDeviceRtspServer: return m_hRtspRoot;
        case kDeviceNvr: return m_hNvrRoot;
        default: return nullptr;
    }
}

HTREEITEM CDragTreeCtrl::InsertDeviceItem(CIDevice* device, HTREEITEM parent, HTREEITEM after) {
    const int image = KindImage(device->GetType());
    const HTREEITEM item = InsertItem(device->GetName(), image, image, parent ? parent : TVI_ROOT, after);
    if (!item) return nullptr;
    SetItemData(item, reinterpret_cast<DWORD_PTR>(device));
    items_[device->GetID()] = item;
    return item;
}

void CDragTreeCtrl::InsertChannels(CIDevice* device, HTREEITEM item, bool withState) {
    for (int index = 0; index < device->GetChannelCount(); ++index) {
        CIDevice* channel = device->GetChannel(index);
        if (!channel) continue;
        const HTREEITEM channelItem = InsertDeviceItem(channel, item, TVI_LAST);
        if (!channelItem || !withState) continue;
        const ConnectState state = channel->GetConnectState();
        if (state == kOnline)
            SetImage(channelItem,
                     IsPlaying(channel) ? liveview::kItemImagePlaying : liveview::kItemImageOnline);
        else if (state == kConnecting)
            SetImage(channelItem,
                     IsPlaying(channel) ? liveview::kItemImagePlaying : liveview::kItemImageConnecting);
    }
}

void CDragTreeCtrl::LoadDevices(const DeviceMap& devices) {
    m_hCameraRoot = InsertItem(LoadLangString(IDS_IP_CAMERA), kRootImage, kRootImage, TVI_ROOT, TVI_LAST);
    int windowIndex = 0;
    for (const auto& [id, device] : devices) {
        if (!device) continue;
        const int type = device->GetType();
        if (type != kDeviceDvs && type != kDeviceIpCamera && type != kDeviceRtspServer && type != kDeviceNvr)
            continue;
        const HTREEITEM item = InsertDeviceItem(device, GetKindRoot(device), TVI_LAST);
        if (!item) continue;
        device->SetWindowIndex(windowIndex++);
        InsertChannels(device, item, false);
        Expand(item, TVE_EXPAND);
    }
    Expand(m_hCameraRoot, TVE_EXPAND);
}

HTREEITEM CDragTreeCtrl::AddDevice(CIDevice* device) {
    if (!device) return nullptr;
    const HTREEITEM root = GetKindRoot(device);
    const HTREEITEM item = InsertDeviceItem(device, root, TVI_LAST);
    if (!item) return nullptr;
    InsertChannels(device, item, true);
    if (root) Expand(root, TVE_EXPAND);
    return item;
}

HTREEITEM CDragTreeCtrl::InsertDevice(CIDevice* channel) {
    if (!channel) return nullptr;
    const HTREEITEM parentItem = FindDeviceItem(channel->GetParent());
    if (!parentItem) return nullptr;
    HTREEITEM after = TVI_FIRST;
    for (HTREEITEM child = GetChildItem(parentItem); child; child = GetNextSiblingItem(child)) {
        const auto* device = reinterpret_cast<const CIDevice*>(GetItemData(child));
        if (device && device->GetChannelNum() > channel->GetChannelNum()) break;
        after = child;
    }
    const HTREEITEM item = InsertDeviceItem(channel, parentItem, after);
    if (!item) return nullptr;
    if (channel->GetConnectState() == kOnline)
        SetImage(item, IsPlaying(channel) ? liveview::kItemImagePlaying : liveview::kItemImageOnline);
    else if (channel->GetConnectState() == kConnecting)
        SetDeviceState(channel, 8);
    return item;
}

HTREEITEM CDragTreeCtrl::FindDeviceItem(const CIDevice* device) const {
    if (!device) return nullptr;
    const auto found = items_.find(device->GetID());
    if (found == items_.end() || GetItemData(found->second) != reinterpret_cast<DWORD_PTR>(device))
        return nullptr;
    return found->second;
}

void CDragTreeCtrl::ForgetSubtree(HTREEITEM item) {
    std::vector<HTREEITEM> pending{item};
    while (!pending.empty()) {
        const HTREEITEM next = pending.back();
        pending.pop_back();
        if (const auto* device = reinterpret_cast<const CIDevice*>(GetItemData(next)))
            items_.erase(device->GetID());
        for (HTREEITEM child = GetChildItem(next); child; child = GetNextSiblingItem(child))
            pending.push_back(child);
    }
}

BOOL CDragTreeCtrl::DeleteDevice(const CIDevice* device) {
    const HTREEITEM item = FindDeviceItem(device);
    if (!item) return FALSE;
    ForgetSubtree(item);
    return DeleteItem(item);
}

HTREEITEM CDragTreeCtrl::UpdateDeviceName(const CIDevice* device) {
    const HTREEITEM item = FindDeviceItem(device);
    if (item) SetItemText(item, device->GetName());
    return item;
}

void CDragTreeCtrl::SetDeviceState(const CIDevice* device, int code) {
    if (const HTREEITEM item = FindDeviceItem(device))
        SetImage(item, liveview::TreeStateImage(IsPlaying(device), code, device->GetConnectState()));
}

void CDragTreeCtrl::UpdateRootTexts() {
    if (m_hCameraRoot) SetItemText(m_hCameraRoot, LoadLangString(IDS_IP_CAMERA));
    if (m_hDvsRoot) SetItemText(m_hDvsRoot, LoadLangString(kTextDvs));
    if (m_hRtspRoot) SetItemText(m_hRtspRoot, LoadLangString(IDS_RTSP_SERVER));
}
