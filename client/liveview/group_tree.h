// The group tree: the monitors, their ten groups each and the groups' members. Members are
// dragged within and between groups, devices dropped from the device tree join a group, and the
// context menu opens a group, removes members, edits the group and jumps a tour to it. Every
// change goes to the group records at once and is handed to the group save.
#pragma once

#include <memory>

#include "afxwin.h"
#include "core/registry_references.h"
#include "menu_ex.h"

namespace liveview {

// Sent by the drop target to its tree: wParam the dropped device's id, lParam 0.
inline constexpr UINT WM_GROUPTREE_ADD_DEVICE = WM_USER + 8;

// What the group tree asks of the main window.
class IGroupHost {
public:
    virtual ~IGroupHost() = default;
    // The group records, the group of a device and the group save.
    virtual CRegistryReferences& References() = 0;
    virtual const DeviceMap& Devices() const = 0;
    virtual int PlayMode() const = 0;
    // Monitors with a video pane (1 or 2).
    virtual int MonitorCount() const = 0;
    // WM_GROUP_OPEN: opens the group on its monitor.
    virtual void OpenGroup(int record) = 0;
    // A running tour between groups jumps to the group.
    virtual void TourToGroup(int record) = 0;
    // An operation-log record of the logged-in user at the current time.
    virtual void LogOperation(const CString& type, const CString& detail) = 0;
};

class CGroupTree;

// Takes the device drag block of the device tree (copy with Ctrl, move without; the device tree
// turns move into copy).
class CGroupTreeDrop : public COleDropTarget {
public:
    explicit CGroupTreeDrop(CGroupTree* tree) : tree_(tree) {}
    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;

private:
    CGroupTree* tree_;
};

class CGroupTree : public CTreeCtrl, public IGroupTree {
public:
    explicit CGroupTree(IGroupHost* host);
    ~CGroupTree() override;

    // Builds the items from the records for the monitors shown.
    void Rebuild();

    // Kept in step by the registry (positions are member positions).
    void DeleteMemberItem(int group, int position) override;
    void UpdateGroupItem(int group) override;
    void SetMemberText(int group, int position, LPCWSTR text) override;

    HTREEITEM GetGroupItem(int monitor, int group) const;
    HTREEITEM FindMemberItem(int record, int position) const;
    // The group's member items anew from its record (after the pane rewrote it).
    void ReloadGroupMembers(int monitor, int group);

    // Where a drop or a drag lands.
    enum class ItemKind { kNone, kMonitor, kGroup, kMember };
    ItemKind KindOf(HTREEITEM item) const;
    // The record index of a group item or of a member item's group; -1 for others.
    int RecordOf(HTREEITEM item) const;

    IGroupHost& Host() const { return *host_; }
    bool IsDragging() const { return dragging_; }
    HTREEITEM DropItem() const { return dropItem_; }
    HTREEITEM OpenedGroup() const { return openedGroup_; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg LRESULT OnAddDevice(WPARAM wParam, LPARAM lParam);
    afx_msg void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnRightClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    // Letters typed in the shown context menu pick its items.
    afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
    afx_msg void OnRemoveMember();
    afx_msg void OnOpenGroup();
    afx_msg void OnRemoveAll();
    afx_msg void OnProperties();
    afx_msg void OnTourToGroup();
    DECLARE_MESSAGE_MAP()

private:
    HTREEITEM ItemAtCursor() const;
    HTREEITEM MonitorItem(int monitor) const;
    HTREEITEM InsertMemberItem(int deviceId, HTREEITEM group, HTREEITEM after);
    void InsertMembers(HTREEITEM groupItem, int record);
    void ShowFull();
    void Save(int record, BOOL headerOnly = FALSE);
    // Ends the member drag: the image, highlight, insertion mark and capture go. With `drop`
    // the member moves to the drop item.
    void EndDrag(bool drop);
    void DropMember(int deviceId, HTREEITEM target);
    void ExpandGroupOf(int record);
    bool InTour() const;

    IGroupHost* host_;
    std::unique_ptr<CGroupTreeDrop> drop_;
    CImageList images_;
    std::unique_ptr<CImageList> dragImage_;
    bool dragging_ = false;
    int draggedDevice_ = 0;  // the dragged member's device: found anew at the drop
    HTREEITEM dropItem_ = nullptr;
    HTREEITEM currentItem_ = nullptr;
    HTREEITEM openedGroup_ = nullptr;
    CMenuEx* menu_ = nullptr;  // while a context menu is up
};

}  // namespace liveview
