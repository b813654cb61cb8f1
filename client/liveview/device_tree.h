// The device tree: the registered devices under their kind roots (only the IP camera root is
// made; devices of the other kinds stand at the top level), channels under their device, each
// item carrying its device. The tree finds a device's item through an index by device id, so no
// lookup walks the tree (one recursion per sibling would take a stack frame per device).
#pragma once

#include <unordered_map>

#include "afxwin.h"
#include "core/device.h"
#include "core/registry_references.h"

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

protected:
    // Sets the image list of the skin's icons (see KindImage and tree_images.h for their uses).
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    DECLARE_MESSAGE_MAP()

private:
    HTREEITEM InsertDeviceItem(CIDevice* device, HTREEITEM parent, HTREEITEM after);
    void InsertChannels(CIDevice* device, HTREEITEM item, bool withState);
    void SetImage(HTREEITEM item, int image) { SetItemImage(item, image, image); }
    void ForgetSubtree(HTREEITEM item);

    HTREEITEM m_hDvsRoot = nullptr;
    HTREEITEM m_hCameraRoot = nullptr;
    HTREEITEM m_hRtspRoot = nullptr;
    HTREEITEM m_hNvrRoot = nullptr;
    std::unordered_map<int, HTREEITEM> items_;  // device id -> item
    CImageList images_;
};
