/*
 * Shows devices and their channels as a tree and turns mouse, keyboard and menu actions into
 * messages to the main window. Each device's item holds its pointer, and items_ leads back from
 * the device id to the item; insertion fills both and deletion must clear the map before the items
 * go. Status changes find their item that way and swap its image. Clicks and the context menu
 * record their target in m_hCurrentItem, which the menu commands read later.
 */
#include "device_tree.h"

#include <cstring>
#include <vector>

#include "afx_ole.h"
#include "common/helpers.h"
#include "common/language.h"
#include "common/menu_translation.h"
#include "common/skin.h"
#include "drag_block.h"
#include "global_memory.h"
#include "live_names.h"
#include "menu_ex.h"
#include "ostrel_resource.h"
#include "process.h"
#include "tree_images.h"

namespace {

constexpr UINT kTextDvs = 151;
// Skin icons of images 0 to 10.
constexpr int kSkinIcons[] = {64, 63, 59, 61, 77, 76, 75, 75, 97, 98, 104};

bool IsPlaying(const CIDevice* device) { return device->HasViewStream() != 0; }

// Video servers and recorders are opened through their channels.
bool IsServer(const CIDevice* device) {
    const DeviceType type = device->GetType();
    return type == kDeviceDvs || type == kDeviceRtspServer || type == kDeviceNvr;
}

// The kind whose menu entries a channel shares: its parent's.
DeviceType ParentKind(const CIDevice* channel) {
    const CIDevice* parent = channel->GetParent();
    return parent ? parent->GetType() : DeviceType{};
}

// Entries of the context menu each kind of item goes without.
std::vector<UINT> EntriesToRemove(const CIDevice* device, bool isRoot) {
    // isRoot describes the position, not the lack of a device: a device whose kind has no root
    // item stands at the top level and gets both lists. A command may then be listed twice, which
    // is harmless because removing it again finds nothing.
    std::vector<UINT> remove;
    if (isRoot) remove = {ID_TREE_WEB_PAGE, ID_TREE_PLAYBACK, ID_TREE_REFRESH_CHANNELS};
    if (!device) {
        remove.insert(remove.end(), {ID_TREE_NVR_CONFIG, ID_TREE_REMOTE_CONFIG, ID_TREE_SD_DOWNLOAD});
        return remove;
    }
    DeviceType kind = device->GetType();
    if (kind == kDeviceChannel) kind = ParentKind(device);
    switch (kind) {
        case kDeviceDvs:
            remove.insert(remove.end(),
                          {ID_TREE_REFRESH_CHANNELS, ID_TREE_REMOTE_CONFIG, ID_TREE_NVR_CONFIG});
            break;
        case kDeviceRtspServer:
            remove.insert(remove.end(), {ID_TREE_WEB_PAGE, ID_TREE_DEVICE_CONFIG, ID_TREE_NVR_CONFIG});
            break;
        case kDeviceNvr:
            remove.insert(remove.end(), {ID_TREE_WEB_PAGE, ID_TREE_DEVICE_CONFIG, ID_TREE_REMOTE_CONFIG});
            break;
        case kDeviceIpCamera:
            // A camera's channel also arrives here, since it took its parent's kind above, but it
            // keeps these entries.
            if (device->GetType() == kDeviceIpCamera)
                remove.insert(remove.end(), {ID_TREE_REFRESH_CHANNELS, ID_TREE_NVR_CONFIG, ID_TREE_WEB_PAGE});
            break;
        default: break;
    }
    return remove;
}

// Root items hold no device and are reported as 0.
int WParamOf(const CIDevice* device) { return device ? device->GetID() : 0; }

// Sort orders of the (hidden) sort entries: each a three-way comparison, so equal keys keep
// their order and the sort is consistent.
int CompareByAddress(LPARAM first, LPARAM second, LPARAM) {
    const auto* a = reinterpret_cast<const CIDevice*>(first);
    const auto* b = reinterpret_cast<const CIDevice*>(second);
    if (!a || !b) return a ? 1 : (b ? -1 : 0);
    // Compared rather than subtracted: 0 minus 3000000000 wraps to 1294967296, which as an int is
    // positive and would put the smaller address last.
    const UINT ipA = StringToIp(a->GetHost());
    const UINT ipB = StringToIp(b->GetHost());
    return ipA < ipB ? -1 : (ipA > ipB ? 1 : 0);
}

int CompareByName(LPARAM first, LPARAM second, LPARAM) {
    const auto* a = reinterpret_cast<const CIDevice*>(first);
    const auto* b = reinterpret_cast<const CIDevice*>(second);
    if (!a || !b) return a ? 1 : (b ? -1 : 0);
    // The order is by character code, so capitals come before small letters and "Cam10" before
    // "Cam2".
    const int order = std::wcscmp(a->GetName(), b->GetName());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

// The reflected notifications are the tree's own, handed back by its parent. The menu commands
// arrive here because the context menu is opened with this window as its owner.
BEGIN_MESSAGE_MAP(CDragTreeCtrl, CTreeCtrl)
ON_WM_CREATE()
ON_WM_MEASUREITEM()
ON_WM_MENUCHAR()
ON_NOTIFY_REFLECT(NM_CLICK, &CDragTreeCtrl::OnClick)
ON_NOTIFY_REFLECT(NM_DBLCLK, &CDragTreeCtrl::OnDoubleClick)
ON_NOTIFY_REFLECT(TVN_BEGINDRAG, &CDragTreeCtrl::OnBeginDrag)
ON_NOTIFY_REFLECT(NM_RCLICK, &CDragTreeCtrl::OnRightClick)
ON_NOTIFY_REFLECT(TVN_KEYDOWN, &CDragTreeCtrl::OnKeyDownNotify)
ON_MESSAGE(WM_GETDLGCODE, &CDragTreeCtrl::OnGetDlgCode)
ON_MESSAGE(WM_SYSKEYDOWN, &CDragTreeCtrl::OnSysKeyDown)
ON_COMMAND(ID_TREE_DEVICE_CONFIG, &CDragTreeCtrl::OnDeviceConfig)
ON_COMMAND(ID_TREE_REMOTE_CONFIG, &CDragTreeCtrl::OnRemoteConfig)
ON_COMMAND(ID_TREE_NVR_CONFIG, &CDragTreeCtrl::OnNvrConfig)
ON_COMMAND(ID_TREE_SD_DOWNLOAD, &CDragTreeCtrl::OnDownload)
ON_COMMAND(ID_TREE_REFRESH_CHANNELS, &CDragTreeCtrl::OnRefreshChannels)
ON_COMMAND(ID_TREE_WEB_PAGE, &CDragTreeCtrl::OnWebPage)
ON_COMMAND(ID_TREE_PLAYBACK, &CDragTreeCtrl::OnPlayback)
ON_COMMAND(ID_TREE_SORT_BY_ADDRESS, &CDragTreeCtrl::OnSortByAddress)
ON_COMMAND(ID_TREE_SORT_BY_NAME, &CDragTreeCtrl::OnSortByName)
END_MESSAGE_MAP()

int CDragTreeCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    const int result = CTreeCtrl::OnCreate(lpCreateStruct);
    if (result != 0) return result;
    images_.Create(16, 16, ILC_COLOR16 | ILC_MASK, 10, 1);
    // The order of adding fixes the image numbers used everywhere else: image 1 is icon 63, image
    // 2 is icon 59.
    for (const int icon : kSkinIcons) images_.Add(LoadSkinIcon(icon));
    // The control only borrows the list, so images_ has to live as long as the tree uses it.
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

// A channel is placed by its parent's kind, except that a camera's channel has no root. A null
// result makes InsertDeviceItem use the top level.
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
    // Both links are needed: the item data leads from item to device, the map from id to item, and
    // FindDeviceItem accepts an item only when the two agree. Ids must therefore be unique among
    // the devices shown.
    SetItemData(item, reinterpret_cast<DWORD_PTR>(device));
    items_[device->GetID()] = item;
    return item;
}

void CDragTreeCtrl::InsertChannels(CIDevice* device, HTREEITEM item, bool withState) {
    for (int index = 0; index < device->GetChannelCount(); ++index) {
        CIDevice* channel = device->GetChannel(index);
        if (!channel) continue;
        const HTREEITEM channelItem = InsertDeviceItem(channel, item, TVI_LAST);
        // Without withState the channel keeps the plain image of its kind; so it does in states
        // other than online and connecting. A running stream takes precedence over both.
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
    // This root must exist before the loop, because GetKindRoot hands it out as the parent of each
    // camera.
    m_hCameraRoot = InsertItem(LoadLangString(IDS_IP_CAMERA), kRootImage, kRootImage, TVI_ROOT, TVI_LAST);
    int windowIndex = 0;
    for (const auto& [id, device] : devices) {
        if (!device) continue;
        const int type = device->GetType();
        // Channels in the map are passed over here; InsertChannels puts them below their own
        // device.
        if (type != kDeviceDvs && type != kDeviceIpCamera && type != kDeviceRtspServer && type != kDeviceNvr)
            continue;
        const HTREEITEM item = InsertDeviceItem(device, GetKindRoot(device), TVI_LAST);
        if (!item) continue;
        // Only devices that got an item are counted, so the indexes have no gaps.
        device->SetWindowIndex(windowIndex++);
        InsertChannels(device, item, false);
        // Expanding comes after the channels, since an item without children has nothing to
        // unfold.
        Expand(item, TVE_EXPAND);
    }
    Expand(m_hCameraRoot, TVE_EXPAND);
}

HTREEITEM CDragTreeCtrl::AddDevice(CIDevice* device) {
    if (!device) return nullptr;
    const HTREEITEM root = GetKindRoot(device);
    const HTREEITEM item = InsertDeviceItem(device, root, TVI_LAST);
    if (!item) return nullptr;
    // Unlike the first loading, a device added later may already be connected, so its channels
    // show their state at once.
    InsertChannels(device, item, true);
    if (root) Expand(root, TVE_EXPAND);
    return item;
}

HTREEITEM CDragTreeCtrl::InsertDevice(CIDevice* channel) {
    if (!channel) return nullptr;
    const HTREEITEM parentItem = FindDeviceItem(channel->GetParent());
    if (!parentItem) return nullptr;
    // Keeps siblings ordered by channel number. With 1, 2 and 5 present, channel 3 stops at 5 and
    // goes behind 2; if there are no siblings or all are higher, it becomes the first. An equal
    // number goes behind the existing one.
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
    // The id alone is not enough: another device object with the same id must not be taken for the
    // one shown.
    if (found == items_.end() || GetItemData(found->second) != reinterpret_cast<DWORD_PTR>(device))
        return nullptr;
    return found->second;
}

void CDragTreeCtrl::ForgetSubtree(HTREEITEM item) {
    // Walks the subtree with its own stack while the items still exist, as their children and data
    // cannot be read after deletion. The devices must still be alive too, because their ids are
    // read.
    std::vector<HTREEITEM> pending{item};
    while (!pending.empty()) {
        const HTREEITEM next = pending.back();
        pending.pop_back();
        // A menu command may still be about to use this handle, and null makes it do nothing
        // instead of touching a deleted item.
        if (next == m_hCurrentItem) m_hCurrentItem = nullptr;
        if (const auto* device = reinterpret_cast<const CIDevice*>(GetItemData(next)))
            items_.erase(device->GetID());
        for (HTREEITEM child = GetChildItem(next); child; child = GetNextSiblingItem(child))
            pending.push_back(child);
    }
}

BOOL CDragTreeCtrl::DeleteDevice(const CIDevice* device) {
    const HTREEITEM item = FindDeviceItem(device);
    if (!item) return FALSE;
    // Must come before DeleteItem, which removes the children as well and would leave their
    // handles in the map.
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

CIDevice* CDragTreeCtrl::ItemDevice(HTREEITEM item) const {
    return item ? reinterpret_cast<CIDevice*>(GetItemData(item)) : nullptr;
}

HTREEITEM CDragTreeCtrl::ItemAtMessagePoint(CPoint* client) const {
    const DWORD position = ::GetMessagePos();
    // The message position is in screen coordinates, and the signed casts keep it right on a
    // monitor left of or above the main one: 0xFFF6 is -10, not 65526.
    CPoint point(static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position)));
    ScreenToClient(&point);
    if (client) *client = point;
    UINT flags = 0;
    const HTREEITEM item = HitTest(point, &flags);
    // Hits on the fold button, the indent or the blank space beside the label count as no item.
    return (flags & TVHT_ONITEM) ? item : nullptr;
}

void CDragTreeCtrl::OnClick(NMHDR*, LRESULT* result) {
    *result = 0;
    m_hCurrentItem = ItemAtMessagePoint();
    if (!m_hCurrentItem) return;
    SelectItem(m_hCurrentItem);
    // Items at the top level are selected but not reported to the main window.
    if (!GetParentItem(m_hCurrentItem)) return;
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(liveview::WM_DEVICE_SELECTED, WParamOf(ItemDevice(m_hCurrentItem)), 0);
}

int CDragTreeCtrl::CameraPosition(HTREEITEM item) const {
    // Counts the cameras before the item, so the second camera gives 1. An item that is not
    // directly below the camera root gives the number of all cameras there, and 0 when that root
    // is missing.
    int position = 0;
    for (HTREEITEM child = m_hCameraRoot ? GetChildItem(m_hCameraRoot) : nullptr; child && child != item;
         child = GetNextSiblingItem(child))
        ++position;
    return position;
}

void CDragTreeCtrl::OpenItem(HTREEITEM item) {
    CIDevice* device = ItemDevice(item);
    if (!device || !GetParentItem(item) || device->GetConnectState() != kOnline || IsServer(device)) return;
    // Set before the message, because SendMessage runs the handler at once and returns only when
    // it is done.
    device->SetWindowIndex(CameraPosition(item));
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(liveview::WM_DEVICE_OPEN_VIDEO, device->GetID(), 0);
}

void CDragTreeCtrl::OnDoubleClick(NMHDR*, LRESULT* result) {
    *result = 0;
    const HTREEITEM item = ItemAtMessagePoint();
    const CIDevice* device = ItemDevice(item);
    // A root item leaves here with result 0, so the tree still folds and unfolds it.
    if (!device) return;
    OpenItem(item);
    // Opening is the double click's meaning; only a server's item still folds and unfolds.
    if (device->GetType() != kDeviceRtspServer) *result = 1;
}

void CDragTreeCtrl::OnKeyDownNotify(NMHDR* header, LRESULT* result) {
    *result = 0;
    if (reinterpret_cast<const NMTVKEYDOWN*>(header)->wVKey == VK_RETURN) OpenItem(GetSelectedItem());
}

LRESULT CDragTreeCtrl::OnGetDlgCode(WPARAM, LPARAM lParam) {
    // In a dialog, Enter would otherwise go to the default button and never reach OnKeyDownNotify.
    // The answer is added to the control's own so that it keeps its other keys; the message
    // pointer may be null when the question is a general one.
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    const bool enter = msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN;
    return Default() | (enter ? DLGC_WANTMESSAGE : 0);
}

LRESULT CDragTreeCtrl::OnSysKeyDown(WPARAM wParam, LPARAM) {
    const HTREEITEM item = GetSelectedItem();
    // GetKeyState returns a negative value while the key is held, so everything but Shift+F10 on a
    // selected item goes to the default handling.
    if (wParam != VK_F10 || ::GetKeyState(VK_SHIFT) >= 0 || !item) return Default();
    CRect label;
    GetItemRect(item, &label, TRUE);
    // There is no mouse position to use, so the menu opens at the lower left corner of the label.
    CPoint at(label.left, label.bottom);
    ClientToScreen(&at);
    ShowContextMenu(item, at);
    return 0;
}

void CDragTreeCtrl::OnBeginDrag(NMHDR* header, LRESULT* result) {
    *result = 0;
    const HTREEITEM item = reinterpret_cast<const NMTREEVIEW*>(header)->itemNew.hItem;
    SelectItem(item);
    const CIDevice* device = ItemDevice(item);
    // Only what can be opened in a window can be dragged, under the same conditions as OpenItem.
    if (!GetParentItem(item) || !device || IsServer(device) || device->GetConnectState() != kOnline) return;
    const auto block = liveview::EncodeDragBlock(device->GetID());
    const HGLOBAL memory = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, block.size());
    if (!memory) return;
    std::memcpy(GlobalLock(memory), block.data(), block.size());
    GlobalUnlock(memory);
    auto* source = new COleDataSource;
    // The data source owns the memory from here on, so it is not freed in this function.
    source->CacheGlobalData(CF_TEXT, memory);
    source->DoDragDrop(DROPEFFECT_COPY);
    // The object counts its references, so this gives up the creator's share instead of deleting
    // it, as a drop target may still hold one.
    source->InternalRelease();
}

void CDragTreeCtrl::OnRightClick(NMHDR*, LRESULT* result) {
    *result = 0;
    const HTREEITEM item = ItemAtMessagePoint();
    // Cleared before the check, so a right click on blank space leaves no earlier target behind.
    m_hCurrentItem = nullptr;
    if (!item) return;
    const DWORD position = ::GetMessagePos();
    ShowContextMenu(item, CPoint(static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))));
}

void CDragTreeCtrl::ShowContextMenu(HTREEITEM item, CPoint screen) {
    // Stays set after the menu closes, because the handler of the chosen command needs it.
    m_hCurrentItem = item;
    SelectItem(item);
    CMenuEx menu;
    menu.m_bPopupMenu = 1;
    if (!menu.LoadMenu(IDR_CONTEXT_MENU)) return;
    TranslateMenu(menu.m_hMenu, IDR_CONTEXT_MENU);
    CMenu* popup = menu.GetSubMenu(liveview::kTreeMenuPopup);
    if (!popup) return;
    const CIDevice* device = ItemDevice(item);
    // Entries are removed by command before anything is removed by position, as each removal
    // shifts the positions behind it.
    for (const UINT command : EntriesToRemove(device, !GetParentItem(item)))
        popup->RemoveMenu(command, MF_BYCOMMAND);
    // A channel loses its sort entries here, so that the removal below takes its first entry.
    if (device && device->GetType() == kDeviceChannel) popup->RemoveMenu(0, MF_BYPOSITION);
    if (device && device->GetType() == kDeviceIpCamera && device->GetConnectState() != kOnline) {
        popup->EnableMenuItem(ID_TREE_REMOTE_CONFIG, MF_BYCOMMAND | MF_GRAYED);
        popup->RemoveMenu(ID_TREE_SD_DOWNLOAD, MF_BYCOMMAND);
    }
    popup->RemoveMenu(0, MF_BYPOSITION);
    // Without a host nobody can confirm the right, so the entry is greyed too.
    if (!m_pHost || !m_pHost->HasRight(kRightDeviceConfig, false))
        popup->EnableMenuItem(ID_TREE_DEVICE_CONFIG, MF_BYCOMMAND | MF_GRAYED);
    // Comes after the removals, so only the entries that remain are prepared.
    CMenuEx::PrepareOwnerDraw(popup);
    // Points at a local menu, so it is valid only while TrackPopupMenu runs. OnMeasureItem and
    // OnMenuChar use it during that time, and it must be null again before the menu is destroyed.
    m_pShownMenu = &menu;
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
    m_pShownMenu = nullptr;
}

void CDragTreeCtrl::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    CTreeCtrl::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
    if (m_pShownMenu) m_pShownMenu->MeasureMenuItem(lpMeasureItemStruct);
}

void CDragTreeCtrl::PostAboutCurrent(UINT message, LPARAM lParam) const {
    if (!m_hCurrentItem) return;
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(message, WParamOf(ItemDevice(m_hCurrentItem)), lParam);
}

void CDragTreeCtrl::OnDeviceConfig() { PostAboutCurrent(liveview::WM_DEVICE_CONFIG); }
void CDragTreeCtrl::OnRemoteConfig() { PostAboutCurrent(liveview::WM_DEVICE_REMOTE_CONFIG); }
void CDragTreeCtrl::OnNvrConfig() { PostAboutCurrent(liveview::WM_DEVICE_NVR_CONFIG); }
void CDragTreeCtrl::OnDownload() { PostAboutCurrent(liveview::WM_DEVICE_DOWNLOAD); }

void CDragTreeCtrl::OnRefreshChannels() {
    CIDevice* device = ItemDevice(m_hCurrentItem);
    if (!device) return;
    // A refresh concerns the whole server, so a channel passes the request on to its parent.
    if (device->GetType() == kDeviceChannel) device = device->GetParent();
    if (!device || (device->GetType() != kDeviceRtspServer && device->GetType() != kDeviceNvr)) return;
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(liveview::WM_NVR_CHANNELS_RESYNC, device->GetID(), 1);
}

void CDragTreeCtrl::OnWebPage() {
    const CIDevice* device = ItemDevice(m_hCurrentItem);
    if (!device) return;
    CString address;
    address.Format(L"http://%s:%d", device->GetHost(), device->GetHttpPort());
    ::ShellExecuteW(0, nullptr, address, nullptr, nullptr, SW_SHOWNORMAL);
}

void CDragTreeCtrl::OnPlayback() {
    if (m_hCurrentItem && m_pHost)
        m_pHost->LaunchPlayback(liveview::PlaybackArgument(ItemDevice(m_hCurrentItem)));
}

void CDragTreeCtrl::SortCurrentLevel(PFNTVCOMPARE compare) {
    if (!m_hCurrentItem) return;
    const HTREEITEM parent = GetParentItem(m_hCurrentItem);
    TVSORTCB sort;
    // Sorts the siblings of the current item, or its children when it stands at the top level;
    // deeper levels keep their order. The comparison receives the item data, which is why it casts
    // its arguments to devices.
    sort.hParent = parent ? parent : m_hCurrentItem;
    sort.lpfnCompare = compare;
    SortChildrenCB(&sort);
}

void CDragTreeCtrl::OnSortByAddress() { SortCurrentLevel(CompareByAddress); }
void CDragTreeCtrl::OnSortByName() { SortCurrentLevel(CompareByName); }

LRESULT CDragTreeCtrl::OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu) {
    // Zero means that the shown menu had no answer for this key, or that none is open, and the
    // base class decides.
    if (const LRESULT answer = CMenuEx::AnswerMenuChar(m_pShownMenu, pMenu, nChar)) return answer;
    return CTreeCtrl::OnMenuChar(nChar, nFlags, pMenu);
}
