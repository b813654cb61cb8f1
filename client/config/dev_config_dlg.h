// The device configuration window (dialog 159): the devices of one kind (mode 1 cameras and
// video servers, 2 RTSP servers, 3 NVRs) in a tree with their channels, the camera page of the
// selected camera beside it, and Add, Delete, Delete all and the batch configuration. It makes
// the objects of a new camera and hands them to the registry, which stores, registers and
// shows them; every change reaches the registry at once, closing changes nothing.
#pragma once

#include "afxwin.h"
#include "ip_cam_pane.h"

class CDeviceRegistry;
class CIDevice;
class UserSession;

class CDevConfigPane : public CDialog {
public:
    // registry: the main window's, used on this thread only; session: the operator, for the
    // record right.
    CDevConfigPane(CDeviceRegistry& registry, const UserSession& session, CWnd* pParent = nullptr);

    // The device to select first (may be null) and the mode, before DoModal.
    CIDevice* m_pPreselected = nullptr;
    int m_nMode = 1;

    // After a page changed the device: the tree text of a new name, then the registry applies
    // and stores the change, and the change bits are cleared.
    void UpdateDeviceItem(CIDevice* device);
    // Makes the device current: a camera's page is loaded and shown; null hides the page.
    void ShowDevicePage(CIDevice* device);

    CTreeCtrl m_tree;
    CIPCamProperty m_cameraPage;

protected:
    BOOL OnInitDialog() override;
    // Enter outside a button does nothing here.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnTreeClick(NMHDR* pNMHDR, LRESULT* pResult);
    // The arrow keys choose an item as a click does.
    afx_msg void OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnAdd();
    afx_msg void OnDelete();
    afx_msg void OnDeleteAll();
    afx_msg void OnBatchConfig();
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    bool BelongsToMode(const CIDevice* device) const;
    // The clicked or chosen item becomes current: a category shows no page, a camera its page.
    void MakeItemCurrent(HTREEITEM item);
    HTREEITEM CategoryItemOf(const CIDevice* device) const;
    HTREEITEM InsertDeviceItem(HTREEITEM parent, CIDevice* device);
    void FillTree();
    void HidePage();
    // Deletes a device through the registry; FALSE, with string 235, when the store refused.
    BOOL DeleteThroughRegistry(CIDevice* device);

    CDeviceRegistry& registry_;
    const UserSession& session_;
    CImageList images_;
    HTREEITEM category_ = nullptr;  // the category item of the mode
    HTREEITEM currentItem_ = nullptr;
    CIDevice* currentDevice_ = nullptr;
    BOOL pageShown_ = FALSE;
};
