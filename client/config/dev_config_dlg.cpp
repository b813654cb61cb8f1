/*
 * Shows the devices of one mode in a tree beside a page for the selected IP camera, and adds or
 * deletes devices through the registry. Tree items carry device pointers, so an item must go when
 * its device is deleted. Mouse clicks and keyboard moves both end in MakeItemCurrent, which sets
 * the current item, the Delete button and the page. currentItem_, currentDevice_ and pageShown_
 * hold that state, and the delete paths reset it. m_nMode and m_pPreselected are read while the
 * dialog initializes, so they must be set before it opens.
 */
#include "dev_config_dlg.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "add_dev_dlg.h"
#include "common/helpers.h"
#include "common/language.h"
#include "common/skin.h"
#include "core/app_message.h"
#include "core/device_kinds.h"
#include "core/device_registry.h"
#include "dev_batch_config_dlg.h"
#include "dialog_input.h"
#include "ostrel_resource.h"

namespace {

// Skin images of the tree's image list, images 0 to 7.
constexpr int kTreeSkinImages[] = {74, 63, 59, 61, 77, 76, 75, 75};

// The result is a position in kTreeSkinImages, not a skin number: an IP camera gives 2, which is
// skin image 59, and an RTSP server gives 7, which is 75. Reordering the table changes the icons.
int TreeImageOf(const CIDevice* device) {
    switch (device->GetType()) {
        case kDeviceDvs: return 1;
        case kDeviceChannel: return 2;
        case kDeviceIpCamera: return 2;
        case kDeviceRtspServer: return 7;
        case kDeviceNvr: return 1;
        default: return 0;
    }
}

// The device type each mode's category item stands for, and its text.
int CategoryType(int mode) {
    return mode == 2 ? kDeviceRtspServer : mode == 3 ? kDeviceNvr : kDeviceIpCamera;
}
UINT CategoryText(int mode) { return mode == 2 ? IDS_RTSP_SERVER : mode == 3 ? IDS_NVR : IDS_IP_CAMERA; }

}  // namespace

CDevConfigPane::CDevConfigPane(CDeviceRegistry& registry, const UserSession& session, CWnd* pParent)
    : CDialog(IDD_DEVICE_CONFIG, pParent),
      m_cameraPage(registry, session),
      registry_(registry),
      session_(session) {}

BEGIN_MESSAGE_MAP(CDevConfigPane, CDialog)
ON_NOTIFY(NM_CLICK, IDC_CONFIG_TREE, &CDevConfigPane::OnTreeClick)
ON_NOTIFY(TVN_SELCHANGED, IDC_CONFIG_TREE, &CDevConfigPane::OnTreeSelChanged)
ON_BN_CLICKED(IDC_CONFIG_ADD, &CDevConfigPane::OnAdd)
ON_BN_CLICKED(IDC_CONFIG_DELETE, &CDevConfigPane::OnDelete)
ON_BN_CLICKED(IDC_CONFIG_DELETE_ALL, &CDevConfigPane::OnDeleteAll)
ON_BN_CLICKED(IDC_CONFIG_BATCH, &CDevConfigPane::OnBatchConfig)
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

void CDevConfigPane::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CONFIG_TREE, m_tree);
}

BOOL CDevConfigPane::PreTranslateMessage(MSG* pMsg) {
    return IsEnterOutsideButton(*pMsg) || CDialog::PreTranslateMessage(pMsg);
}

BOOL CDevConfigPane::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_DEVICE_CONFIG);
    if (m_nMode == 2) SetWindowText(LoadLangString(IDS_SERVER_CONFIG));
    if (m_nMode == 3) {
        SetWindowText(LoadLangString(IDS_NVR_CONFIG));
        GetDlgItem(IDC_CONFIG_BATCH)->ShowWindow(SW_HIDE);
    }

    // Images are added in table order, so their positions match what TreeImageOf returns.
    images_.Create(16, 16, ILC_COLOR16 | ILC_MASK, 8, 0);
    for (int skinImage : kTreeSkinImages) images_.Add(LoadSkinIcon(skinImage));
    m_tree.SetImageList(&images_, TVSIL_NORMAL);

    // The page needs its window before it can be moved or hidden below.
    m_cameraPage.CreatePage(this);
    CRect client;
    GetClientRect(&client);
    // The tree takes the left quarter and the page the rest. With a client area 800 wide and 600
    // high, the tree starts at 1 and is 199 wide, the page starts at 206 and is 593 wide, and both
    // are 569 high from y = 30, which leaves one pixel at the right and bottom.
    const int width = client.Width(), height = client.Height();
    m_tree.MoveWindow(1, 30, width / 4 - 1, height - 31);
    const int pageX = width / 4 + 6;
    m_cameraPage.MoveWindow(pageX, 30, width - pageX - 1, height - 31);
    m_cameraPage.ShowWindow(SW_HIDE);

    FillTree();
    // FillTree selects the item, but its selection notice is not a keyboard move and is ignored,
    // so the page is opened here.
    if (m_pPreselected && BelongsToMode(m_pPreselected)) ShowDevicePage(m_pPreselected);
    return TRUE;
}

// A channel belongs to the mode of its parent, except under an IP camera: such a channel fits no
// mode.
bool CDevConfigPane::BelongsToMode(const CIDevice* device) const {
    const int type = device->GetType();
    const CIDevice* parent = type == kDeviceChannel ? device->GetParent() : nullptr;
    const int parentType = parent ? parent->GetType() : 0;
    switch (m_nMode) {
        case 2: return type == kDeviceRtspServer || parentType == kDeviceRtspServer;
        case 3: return type == kDeviceNvr || parentType == kDeviceNvr;
        default: return type == kDeviceIpCamera || type == kDeviceDvs || parentType == kDeviceDvs;
    }
}

// Null means the tree's root. In mode 1 the category stands for IP cameras alone, so a DVS is
// placed at the root beside it.
HTREEITEM CDevConfigPane::CategoryItemOf(const CIDevice* device) const {
    int type = device->GetType();
    if (type == kDeviceChannel) {
        const CIDevice* parent = device->GetParent();
        type = parent ? parent->GetType() : 0;
        if (type == kDeviceIpCamera) return nullptr;
    }
    return type == CategoryType(m_nMode) ? category_ : nullptr;
}

// A null parent inserts at the root. The device pointer becomes the item's data, which selection
// and deletion cast back.
HTREEITEM CDevConfigPane::InsertDeviceItem(HTREEITEM parent, CIDevice* device) {
    const int image = TreeImageOf(device);
    return m_tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, device->GetName(),
                             image, image, 0, 0, reinterpret_cast<LPARAM>(device), parent ? parent : TVI_ROOT,
                             TVI_LAST);
}

void CDevConfigPane::FillTree() {
    category_ = m_tree.InsertItem(LoadLangString(CategoryText(m_nMode)));
    HTREEITEM preselected = nullptr;
    for (const auto& [id, device] : registry_.GetDeviceMap()) {
        const int type = device->GetType();
        // Channels in the registry's map fail this test; they are added below, under their own
        // device.
        const bool ofMode = m_nMode == 2   ? type == kDeviceRtspServer
                            : m_nMode == 3 ? type == kDeviceNvr
                                           : type == kDeviceIpCamera || type == kDeviceDvs;
        if (!ofMode) continue;
        const HTREEITEM item = InsertDeviceItem(CategoryItemOf(device), device);
        if (device == m_pPreselected) preselected = item;
        for (int i = 0; i < device->GetChannelCount(); ++i) {
            CIDevice* channel = device->GetChannel(i);
            // A device's channel slots can have gaps.
            if (!channel) continue;
            const HTREEITEM channelItem = InsertDeviceItem(item, channel);
            if (channel == m_pPreselected) preselected = channelItem;
        }
    }
    if (preselected) {
        m_tree.SelectItem(preselected);
        // Set by hand, since the selection made in code does not pass through MakeItemCurrent.
        currentItem_ = preselected;
    }
    if (m_nMode == 1) {
        m_tree.Expand(category_, TVE_EXPAND);
    } else if (preselected) {
        // A channel has nothing to unfold, so its parent device is expanded instead.
        const HTREEITEM device =
            m_pPreselected->GetType() == kDeviceChannel ? m_tree.GetParentItem(preselected) : preselected;
        m_tree.Expand(device, TVE_EXPAND);
    }
    if (m_nMode == 3) m_tree.Expand(category_, TVE_EXPAND);
    // Comes after the expansions, because they move items and would shift the scroll position.
    if (preselected) m_tree.SelectSetFirstVisible(preselected);
}

// Records the device even when it has no page here; null clears it and hides the page. Only an IP
// camera gets the page and has Delete enabled by this method.
void CDevConfigPane::ShowDevicePage(CIDevice* device) {
    currentDevice_ = device;
    if (!device) {
        HidePage();
        return;
    }
    if (device->GetType() != kDeviceIpCamera) return;
    GetDlgItem(IDC_CONFIG_DELETE)->EnableWindow(TRUE);
    m_cameraPage.SetDevice(device);
    m_cameraPage.ShowWindow(SW_SHOW);
    pageShown_ = TRUE;
}

void CDevConfigPane::HidePage() {
    if (pageShown_) m_cameraPage.ShowWindow(SW_HIDE);
    pageShown_ = FALSE;
}

void CDevConfigPane::OnTreeClick(NMHDR*, LRESULT* pResult) {
    *pResult = 1;
    // The tree selected the clicked item when the button went down.
    MakeItemCurrent(m_tree.GetSelectedItem());
}

void CDevConfigPane::OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    // Only the operator's keys: the tree also moves its selection when items go.
    if (reinterpret_cast<const NMTREEVIEW*>(pNMHDR)->action == TVC_BYKEYBOARD)
        MakeItemCurrent(m_tree.GetSelectedItem());
}

void CDevConfigPane::MakeItemCurrent(HTREEITEM item) {
    // One mouse click can be reported while its item is already current; leaving early avoids
    // setting the device on the page again.
    if (!item || item == currentItem_) return;
    currentItem_ = item;
    // The category has no device, so it can be neither deleted nor shown.
    if (!m_tree.GetParentItem(item) && item == category_) {
        GetDlgItem(IDC_CONFIG_DELETE)->EnableWindow(FALSE);
        ShowDevicePage(nullptr);
        return;
    }
    auto* device = reinterpret_cast<CIDevice*>(m_tree.GetItemData(item));
    // A channel cannot be deleted on its own, only together with its device.
    GetDlgItem(IDC_CONFIG_DELETE)->EnableWindow(device && device->GetType() != kDeviceChannel);
    if (device) ShowDevicePage(device);
}

// The new name goes to the current item without a lookup, so the device passed in must be the one
// that item stands for.
void CDevConfigPane::UpdateDeviceItem(CIDevice* device) {
    if ((device->changeBits & kChangeName) && currentItem_)
        m_tree.SetItemText(currentItem_, device->GetName());
    registry_.ModifyDevice(device);
    // Cleared only after the registry call, so the registry still sees which values changed.
    device->changeBits = 0;
}

void CDevConfigPane::OnAdd() {
    if (registry_.DeviceCount() >= kMaxDeviceObjects) {
        ShowAppMessage(LoadLangString(IDS_MAX_DEVICES));
        return;
    }
    CAddDev add(registry_, this);
    add.m_nMode = m_nMode;
    // Nothing is built here when the dialog is cancelled or ends with another device type.
    if (add.DoModal() != IDOK || add.m_nDeviceType != kDeviceIpCamera) return;

    // Every object takes a fresh id from the one allocator, so no camera ever takes the id
    // of another's channel; none left: nothing is made.
    const int cameraId = registry_.NewDeviceId();
    if (cameraId == 0) {
        ShowAppMessage(LoadLangString(IDS_MAX_DEVICES));
        return;
    }
    // The nothrow form returns null when memory runs out, which the test below relies on. Until
    // the registry accepts the camera, the unique_ptr frees it on each early return.
    auto camera = std::unique_ptr<CIDevice>(new (std::nothrow) CTUTKCamera);
    if (!camera) {
        AfxMessageBox(LoadLangString(IDS_NO_MEMORY));
        return;
    }
    // The fresh id also serves as the window index.
    camera->SetID(cameraId);
    camera->SetWindowIndex(cameraId);
    camera->SetRtspPort(add.m_nRtspPort);
    camera->SetHttpPort(add.m_nRtspPort);
    camera->SetWebConnectMode(add.m_nWebConnectMode);
    camera->SetUser(add.m_strUser);
    camera->SetPassword(add.m_strPassword);
    // Trim changes the string in place, so it works on a copy and the dialog's own text stays as
    // typed.
    CString name = add.m_strName;
    camera->SetName(name.Trim());
    camera->SetChannelNum(0);
    camera->SetHostType(add.m_nHostType);
    camera->SetTransSvrHostType(add.m_nRelayHostType);
    camera->SetTransType(add.m_bRelayEnabled);
    camera->SetTransSvrPort(add.m_nRelayPort);
    // A P2P camera is reached by its GUID: the address typed in the dialog is not its host.
    camera->SetHost(add.m_strGuid);

    // The channels the camera keeps go to the registry with it; one it does not keep is let go.
    const int count = std::min(add.m_nChannelCount, kMaxDeviceObjects - registry_.DeviceCount());
    // These pointers own their channels until AddDevice succeeds, so each failure path before that
    // has to delete them.
    std::vector<CIDevice*> kept;
    for (int i = 0; i < count; ++i) {
        const int channelId = registry_.NewDeviceId();
        // A null channel has two causes, no id left or no memory; channelId tells them apart when
        // the message is chosen.
        auto channel = std::unique_ptr<CIDevice>(channelId ? new (std::nothrow) CChannel : nullptr);
        if (!channel) {
            for (CIDevice* made : kept) delete made;
            if (channelId)
                AfxMessageBox(LoadLangString(IDS_NO_MEMORY));
            else
                ShowAppMessage(LoadLangString(IDS_MAX_DEVICES));
            return;
        }
        CString channelName;
        // Slots count from 0, names and channel numbers from 1: slot 0 holds "Channel 1" with
        // number 1. The camera itself has number 0.
        channelName.Format(L"%s %d", L"Channel", i + 1);
        channel->SetName(channelName);
        channel->SetID(channelId);
        channel->SetChannelNum(i + 1);
        channel->SetParent(camera.get());
        // A return of 0 means the camera kept the channel, so ownership moves to the list.
        // Otherwise the unique_ptr frees it at the end of this pass.
        if (camera->AddChannel(channel.get(), i) == 0) kept.push_back(channel.release());
    }

    CWaitCursor wait;
    if (!registry_.AddDevice(camera.get())) {
        for (CIDevice* made : kept) delete made;
        AfxMessageBox(LoadLangString(IDS_STORE_OPERATION_FAILED));
        return;
    }
    // Released only now that the registry has accepted the camera; freeing it here as well would
    // delete it twice.
    CIDevice* added = camera.release();
    const HTREEITEM item = InsertDeviceItem(CategoryItemOf(added), added);
    for (CIDevice* channel : kept) InsertDeviceItem(item, channel);
    m_tree.Expand(category_, TVE_EXPAND);
}

BOOL CDevConfigPane::DeleteThroughRegistry(CIDevice* device) {
    // The page lets go first: it must never write to a freed device.
    if (m_cameraPage.Device() == device) m_cameraPage.ClearDevice();
    if (currentDevice_ == device) currentDevice_ = nullptr;
    if (registry_.DeleteDevice(device)) return TRUE;
    AfxMessageBox(LoadLangString(IDS_STORE_OPERATION_FAILED));
    return FALSE;
}

void CDevConfigPane::OnDelete() {
    // Root items, the category among them, are not deleted from here.
    if (!currentItem_ || !m_tree.GetParentItem(currentItem_)) return;
    auto* device = reinterpret_cast<CIDevice*>(m_tree.GetItemData(currentItem_));
    if (!device) return;
    if (AfxMessageBox(LoadLangString(IDS_CONFIRM_DELETE), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
    CWaitCursor wait;
    // The parent item and the window index are read first, because the item and the device are
    // gone when they are needed.
    const HTREEITEM category = m_tree.GetParentItem(currentItem_);
    const int windowIndex = device->GetWindowIndex();
    // On a refusal the tree item stays, since its device is still in the registry.
    if (!DeleteThroughRegistry(device)) return;
    registry_.ReassignWindowIndexes(windowIndex);
    // Removing the item can move the tree's selection, but that notice is not a keyboard move, so
    // no other device becomes current.
    m_tree.DeleteItem(currentItem_);
    m_tree.Expand(category, TVE_EXPAND);
    currentItem_ = nullptr;
    ShowDevicePage(nullptr);
    GetDlgItem(IDC_CONFIG_DELETE)->EnableWindow(FALSE);
}

void CDevConfigPane::OnDeleteAll() {
    if (AfxMessageBox(LoadLangString(IDS_CONFIRM_DELETE_ALL), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    CWaitCursor wait;
    // Takes the first child again on each pass; every pass deletes it or leaves the loop, so the
    // loop ends. Only the category's items go: in mode 1 a DVS at the root stays.
    while (const HTREEITEM child = m_tree.GetChildItem(category_)) {
        auto* device = reinterpret_cast<CIDevice*>(m_tree.GetItemData(child));
        // The first refusal stops it: that device and the ones after it stay.
        if (device && !DeleteThroughRegistry(device)) break;
        if (child == currentItem_) currentItem_ = nullptr;
        m_tree.DeleteItem(child);
    }
    ShowDevicePage(nullptr);
    GetDlgItem(IDC_CONFIG_DELETE)->EnableWindow(FALSE);
}

void CDevConfigPane::OnBatchConfig() {
    // Batch saves change the registry's devices directly, so the page is hidden first and does not
    // stay up with older values.
    HidePage();
    currentDevice_ = nullptr;
    CDevBatchConfig batch(registry_, session_, this);
    batch.m_nMode = m_nMode;
    batch.DoModal();
}

void CDevConfigPane::OnClose() {
    // The page window may not exist yet or may be gone already, so its handle is tested first.
    if (m_cameraPage.GetSafeHwnd()) m_cameraPage.DestroyWindow();
    CDialog::OnClose();
}

void CDevConfigPane::OnDestroy() {
    CDialog::OnDestroy();
    // A tree control does not free its normal image list, so the list is deleted here, when the
    // dialog's window goes.
    images_.DeleteImageList();
}
