// The device tree: the registered devices under their kind roots (only the IP camera root is
// made; devices of the other kinds stand at the top level), channels under their device, each
// item carrying its device. The tree finds a device's item through an index by device id, so no
// lookup walks the tree (one recursion per sibling would take a stack frame per device).
//
// The operator starts from here: a click selects, a double click on an online camera or
// channel asks the main window to open it, a drag offers the device's drag block to the video
// tiles and the group tree, and the context menu asks the main window for the device's dialogs.
// What the tree tells the main window goes as the messages below, wParam the device's id (0 for
// a root), never its address: a posted message may arrive after the device is gone.
#pragma once

#include <unordered_map>

#include "afxwin.h"
#include "core/device.h"
#include "core/registry_references.h"
#include "live_view_host.h"

class CMenuEx;

namespace liveview {

// Sent: open the online camera or channel in the current pane; the answer is 1 when a tile of
// the pane shows it already.
inline constexpr UINT WM_DEVICE_OPEN_VIDEO = 0x464;
// Posted from the context menu: the device configuration, the remote configuration, the NVR
// configuration, the SD-card download and the channel resynchronisation (lParam 1) of an NVR
// or RTSP server.
inline constexpr UINT WM_DEVICE_CONFIG = 0x465;
// Sent on a single click on a device or channel item.
inline constexpr UINT WM_DEVICE_SELECTED = 0x467;
inline constexpr UINT WM_DEVICE_REMOTE_CONFIG = 0x468;
inline constexpr UINT WM_NVR_CHANNELS_RESYNC = 0x469;
inline constexpr UINT WM_DEVICE_NVR_CONFIG = 0x46A;
inline constexpr UINT WM_DEVICE_DOWNLOAD = 0x46B;

// Pop-up 4 of the context menu resource is the tree's.
inline constexpr int kTreeMenuPopup = 4;

}  // namespace liveview

class CDragTreeCtrl : public CTreeCtrl {
public:
    // Images of the kinds and of the IP camera root.
    static int KindImage(int type);
    static constexpr int kRootImage = 3;

    // Builds the tree from the map (ascending id): the IP camera root, then every DVS, camera,
    // RTSP server and NVR with its channels; cameras and servers get their window index in
    // insertion order.
    void LoadDevices(const DeviceMap& devices);
    // A new device with its channels; its item, or null.
    HTREEITEM AddDevice(CIDevice* device);
    // A channel the synchronisation made, under its device in channel-number order; null when
    // the device is not in the tree.
    HTREEITEM InsertDevice(CIDevice* channel);
    // Removes the device's item with its channels' items; FALSE when it has none.
    BOOL DeleteDevice(const CIDevice* device);
    HTREEITEM UpdateDeviceName(const CIDevice* device);
    // The state image by view, event code and connection state.
    void SetDeviceState(const CIDevice* device, int code);
    // The device's item, or null.
    HTREEITEM FindDeviceItem(const CIDevice* device) const;
    // The root a device is inserted under; null for the top level.
    HTREEITEM GetKindRoot(const CIDevice* device) const;
    void UpdateRootTexts();

    // What the menu's commands and the rights check reach; set before the first click.
    void SetHost(liveview::ILiveViewHost* host) { m_pHost = host; }
    // The item of the last click or right click; null when it hit none.
    HTREEITEM GetCurrentItem() const { return m_hCurrentItem; }
    // The item's device, null for a root.
    CIDevice* ItemDevice(HTREEITEM item) const;

protected:
    // Sets the image list of the skin's icons (see KindImage and tree_images.h for their uses).
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnClick(NMHDR* header, LRESULT* result);
    afx_msg void OnDoubleClick(NMHDR* header, LRESULT* result);
    afx_msg void OnBeginDrag(NMHDR* header, LRESULT* result);
    afx_msg void OnRightClick(NMHDR* header, LRESULT* result);
    // The keyboard's ways to the same: Enter opens the selected item as a double click does,
    // Shift+F10 shows its context menu.
    afx_msg void OnKeyDownNotify(NMHDR* header, LRESULT* result);
    afx_msg LRESULT OnGetDlgCode(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSysKeyDown(WPARAM wParam, LPARAM lParam);
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    // Letters typed in the shown context menu pick its items.
    afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
    afx_msg void OnDeviceConfig();
    afx_msg void OnRemoteConfig();
    afx_msg void OnNvrConfig();
    afx_msg void OnDownload();
    afx_msg void OnRefreshChannels();
    afx_msg void OnWebPage();
    afx_msg void OnPlayback();
    afx_msg void OnSortByAddress();
    afx_msg void OnSortByName();
    DECLARE_MESSAGE_MAP()

private:
    HTREEITEM InsertDeviceItem(CIDevice* device, HTREEITEM parent, HTREEITEM after);
    void InsertChannels(CIDevice* device, HTREEITEM item, bool withState);
    void SetImage(HTREEITEM item, int image) { SetItemImage(item, image, image); }
    void ForgetSubtree(HTREEITEM item);
    // The item under the point of the message being handled (client coordinates), null for none.
    HTREEITEM ItemAtMessagePoint(CPoint* client = nullptr) const;
    // The camera root's children before the item (their count when it is not one of them).
    int CameraPosition(HTREEITEM item) const;
    // Asks the main window to open the item's device when it is an online camera or channel.
    void OpenItem(HTREEITEM item);
    // Makes the item current and shows its menu at the point (screen coordinates).
    void ShowContextMenu(HTREEITEM item, CPoint screen);
    // Posts a message about the current item's device to the main window; nothing without a
    // current item.
    void PostAboutCurrent(UINT message, LPARAM lParam = 0) const;
    void SortCurrentLevel(PFNTVCOMPARE compare);

    HTREEITEM m_hDvsRoot = nullptr;
    HTREEITEM m_hCameraRoot = nullptr;
    HTREEITEM m_hRtspRoot = nullptr;
    HTREEITEM m_hNvrRoot = nullptr;
    std::unordered_map<int, HTREEITEM> items_;  // device id -> item
    CImageList images_;
    HTREEITEM m_hCurrentItem = nullptr;
    liveview::ILiveViewHost* m_pHost = nullptr;
    CMenuEx* m_pShownMenu = nullptr;  // while the context menu is up, for its item sizes
};
