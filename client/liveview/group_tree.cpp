/*
 * Shows the group records as a tree of monitors, groups and members, and turns drags, menu
 * commands and double clicks into changes or playback requests. A group item's data is its record
 * number and a member item's data its position in that record, so items and records must change
 * together. An edit changes the record first, then the affected items, then saves. A device from
 * outside arrives through CGroupTreeDrop as a message; a member dragged within the tree uses mouse
 * capture and ends in EndDrag. currentItem_ carries the clicked item to the menu handlers.
 */
#include "group_tree.h"

#include "common/language.h"
#include "common/skin.h"
#include "drag_block.h"
#include "global_memory.h"
#include "group_emap_menu.h"
#include "group_model.h"
#include "group_property_dlg.h"
#include "live_view_host.h"
#include "ostrel_resource.h"

namespace liveview {

namespace {

// Skin icons of the tree's images: monitor and group, member, (spare).
constexpr int kSkinIcons[] = {65, 59, 66};
constexpr int kMemberImage = 1;
constexpr int kMemberPopup = 1;
constexpr int kGroupPopup = 2;

// Gives an empty name for an id that is unknown or has no device, so the member still gets an item
// and tree positions keep matching the record's.
CString DeviceName(const DeviceMap& devices, int id) {
    const auto found = devices.find(id);
    return found != devices.end() && found->second ? CString(found->second->GetName()) : CString();
}

int Confirm(CWnd* owner, UINT question) {
    const CString text = LoadLangString(question);
    const CString caption = LoadLangString(IDS_WARNING);
    return ::MessageBox(owner->m_hWnd, text, caption, MB_OKCANCEL | MB_ICONWARNING);
}

}  // namespace

DROPEFFECT CGroupTreeDrop::OnDragEnter(CWnd* /*pWnd*/, COleDataObject* /*pDataObject*/, DWORD dwKeyState,
                                       CPoint /*point*/) {
    return (dwKeyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

DROPEFFECT CGroupTreeDrop::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState,
                                      CPoint point) {
    return OnDragEnter(pWnd, pDataObject, dwKeyState, point);
}

// Frees the block itself, since GetGlobalData leaves the handle to the caller. SendMessage waits
// until OnAddDevice has run, which matters because that handler finds the drop target from the
// cursor.
BOOL CGroupTreeDrop::OnDrop(CWnd* /*pWnd*/, COleDataObject* pDataObject, DROPEFFECT /*dropEffect*/,
                            CPoint /*point*/) {
    const HGLOBAL data = pDataObject ? pDataObject->GetGlobalData(CF_TEXT) : 0;
    if (!data) return FALSE;
    const auto* bytes = static_cast<const uint8_t*>(::GlobalLock(data));
    const CIDevice* device = AcceptDragBlock(bytes, ::GlobalSize(data), tree_->Host().Devices());
    ::GlobalUnlock(data);
    ::GlobalFree(data);
    if (device) tree_->SendMessage(WM_GROUPTREE_ADD_DEVICE, static_cast<WPARAM>(device->GetID()), 0);
    return TRUE;
}

BEGIN_MESSAGE_MAP(CGroupTree, CTreeCtrl)
ON_WM_CREATE()
ON_MESSAGE(WM_GROUPTREE_ADD_DEVICE, &ThisClass::OnAddDevice)
ON_NOTIFY_REFLECT(TVN_BEGINDRAG, &ThisClass::OnBeginDrag)
ON_NOTIFY_REFLECT(NM_RCLICK, &ThisClass::OnRightClick)
ON_NOTIFY_REFLECT(NM_DBLCLK, &ThisClass::OnDoubleClick)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
ON_WM_KEYDOWN()
ON_WM_MEASUREITEM()
ON_WM_MENUCHAR()
ON_COMMAND(ID_GROUP_REMOVE_MEMBER, &ThisClass::OnRemoveMember)
ON_COMMAND(ID_GROUP_OPEN, &ThisClass::OnOpenGroup)
ON_COMMAND(ID_GROUP_REMOVE_ALL, &ThisClass::OnRemoveAll)
ON_COMMAND(ID_GROUP_PROPERTIES, &ThisClass::OnProperties)
ON_COMMAND(ID_GROUP_TOUR_TO, &ThisClass::OnTourToGroup)
END_MESSAGE_MAP()

CGroupTree::CGroupTree(IGroupHost* host) : host_(host), drop_(std::make_unique<CGroupTreeDrop>(this)) {}

CGroupTree::~CGroupTree() = default;

int CGroupTree::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    const int result = CTreeCtrl::OnCreate(lpCreateStruct);
    if (result != 0) return result;
    images_.Create(16, 16, ILC_COLOR16 | ILC_MASK, 3, 1);
    for (const int skinIcon : kSkinIcons) {
        const HICON icon = LoadSkinIcon(skinIcon);
        // Add copies the icon into the list, so the handle can be destroyed at once.
        images_.Add(icon);
        if (icon) ::DestroyIcon(icon);
    }
    SetImageList(&images_, TVSIL_NORMAL);
    drop_->Register(this);
    return result;
}

bool CGroupTree::InTour() const {
    const int mode = host_->PlayMode();
    return mode == kPlayTourGroups || mode == kPlayTourInGroup;
}

void CGroupTree::Save(int record, BOOL headerOnly) { host_->References().SaveGroupInfo(record, headerOnly); }

// Builds the tree anew from the records. A running drag is ended first and the three remembered
// handles are cleared, because deleting the items makes them invalid.
void CGroupTree::Rebuild() {
    EndDrag(false);
    DeleteAllItems();
    dropItem_ = currentItem_ = openedGroup_ = nullptr;
    for (const GroupTreeItem& monitor : host_->References().BuildGroupTree(host_->MonitorCount())) {
        const HTREEITEM monitorItem = InsertItem(monitor.text, monitor.image, monitor.image);
        SetItemData(monitorItem, monitor.data);
        for (const GroupTreeItem& group : monitor.children) {
            const HTREEITEM groupItem = InsertItem(group.text, group.image, group.image, monitorItem);
            SetItemData(groupItem, group.data);
            InsertMembers(groupItem, static_cast<int>(group.data));
        }
        Expand(monitorItem, TVE_EXPAND);
    }
}

// The kind follows from the depth alone: no parent is a monitor, one is a group, two is a member.
CGroupTree::ItemKind CGroupTree::KindOf(HTREEITEM item) const {
    if (!item) return ItemKind::kNone;
    const HTREEITEM parent = GetParentItem(item);
    if (!parent) return ItemKind::kMonitor;
    return GetParentItem(parent) ? ItemKind::kMember : ItemKind::kGroup;
}

// A member answers with its parent's record; a monitor or no item gives -1, which callers must
// exclude before indexing.
int CGroupTree::RecordOf(HTREEITEM item) const {
    switch (KindOf(item)) {
        case ItemKind::kGroup: return static_cast<int>(GetItemData(item));
        case ItemKind::kMember: return static_cast<int>(GetItemData(GetParentItem(item)));
        default: return -1;
    }
}

HTREEITEM CGroupTree::MonitorItem(int monitor) const {
    if (monitor < 0) return nullptr;
    HTREEITEM item = GetRootItem();
    for (int i = 0; item && i < monitor; ++i) item = GetNextSiblingItem(item);
    return item;
}

HTREEITEM CGroupTree::GetGroupItem(int monitor, int group) const {
    if (group < 0) return nullptr;
    const HTREEITEM monitorItem = MonitorItem(monitor);
    HTREEITEM item = monitorItem ? GetChildItem(monitorItem) : nullptr;
    for (int i = 0; item && i < group; ++i) item = GetNextSiblingItem(item);
    return item;
}

// The quotient by kGroupsPerMonitor is the monitor, the remainder the group below it. Items are
// then counted by position, so they must stand in record order.
HTREEITEM CGroupTree::FindMemberItem(int record, int position) const {
    if (record < 0 || position < 0) return nullptr;
    const HTREEITEM groupItem = GetGroupItem(record / kGroupsPerMonitor, record % kGroupsPerMonitor);
    HTREEITEM item = groupItem ? GetChildItem(groupItem) : nullptr;
    for (int i = 0; item && i < position; ++i) item = GetNextSiblingItem(item);
    return item;
}

// Sets no item data. The caller must number the item, as InsertMembers does directly and
// OnAddDevice does through UpdateGroupItem.
HTREEITEM CGroupTree::InsertMemberItem(int deviceId, HTREEITEM group, HTREEITEM after) {
    const CString name = DeviceName(host_->Devices(), deviceId);
    return InsertItem(name, kMemberImage, kMemberImage, group, after);
}

void CGroupTree::InsertMembers(HTREEITEM groupItem, int record) {
    const std::vector<int>& members = host_->References().m_groups[record].members;
    for (size_t position = 0; position < members.size(); ++position)
        SetItemData(InsertMemberItem(members[position], groupItem, TVI_LAST), position);
}

// Rebuilds the members of one group and its caption. Remembered handles to deleted children are
// cleared on the way; handles that a caller holds to them are invalid afterwards.
void CGroupTree::ReloadGroupMembers(int monitor, int group) {
    const HTREEITEM groupItem = GetGroupItem(monitor, group);
    if (!groupItem) return;
    while (const HTREEITEM child = GetChildItem(groupItem)) {
        if (child == dropItem_) dropItem_ = nullptr;
        if (child == currentItem_) currentItem_ = nullptr;
        DeleteItem(child);
    }
    const int record = monitor * kGroupsPerMonitor + group;
    InsertMembers(groupItem, record);
    SetItemText(groupItem, GroupCaption(host_->References().m_groups[record]));
}

// The first argument is a record number. Highlight and insert mark are taken off before the item
// goes. Later members keep their old positions until UpdateGroupItem runs, so that call has to
// follow.
void CGroupTree::DeleteMemberItem(int group, int position) {
    const HTREEITEM item = FindMemberItem(group, position);
    if (!item) return;
    if (item == dropItem_) {
        SelectDropTarget(nullptr);
        SetInsertMark(nullptr);
        dropItem_ = nullptr;
    }
    if (item == currentItem_) currentItem_ = nullptr;
    DeleteItem(item);
}

void CGroupTree::UpdateGroupItem(int group) {
    if (group < 0 || group >= kGroupRecords) return;
    const HTREEITEM groupItem = GetGroupItem(group / kGroupsPerMonitor, group % kGroupsPerMonitor);
    if (!groupItem) return;
    int position = 0;
    // Numbers the members from 0 again. After position 1 of 0, 1, 2 is deleted the data reads 0, 2
    // and becomes 0, 1.
    for (HTREEITEM child = GetChildItem(groupItem); child; child = GetNextSiblingItem(child))
        SetItemData(child, position++);
    SetItemText(groupItem, GroupCaption(host_->References().m_groups[group]));
}

void CGroupTree::SetMemberText(int group, int position, LPCWSTR text) {
    if (const HTREEITEM item = FindMemberItem(group, position)) SetItemText(item, text);
}

HTREEITEM CGroupTree::ItemAtCursor() const {
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    return HitTest(point);
}

void CGroupTree::ShowFull() { AfxMessageBox(LoadLangString(IDS_GROUP_FULL), MB_OK); }

void CGroupTree::ExpandGroupOf(int record) {
    if (const HTREEITEM item = GetGroupItem(record / kGroupsPerMonitor, record % kGroupsPerMonitor))
        Expand(item, TVE_EXPAND);
}

// Adds a device dropped from outside and returns 1 only if it became a member. A tour, a drop off
// the items or an unknown id ends it early. A device already in a group of a shown monitor stays
// there, and the user is told where.
LRESULT CGroupTree::OnAddDevice(WPARAM wParam, LPARAM /*lParam*/) {
    if (InTour()) return 0;
    const HTREEITEM hit = ItemAtCursor();
    if (!hit) return 0;
    const int deviceId = static_cast<int>(wParam);
    CRegistryReferences& references = host_->References();
    if (!host_->Devices().count(deviceId)) return 0;
    if (const int found = references.FindDeviceGroup(deviceId); found != kNoGroup) {
        const int record = found >> 8;
        const int monitor = record / kGroupsPerMonitor;
        if (monitor < host_->MonitorCount()) {
            CString where = references.m_groups[record].GroupName;
            if (const HTREEITEM monitorItem = MonitorItem(monitor))
                where = GetItemText(monitorItem) + L":" + where;
            CString text;
            text.Format(LoadLangString(IDS_DEVICE_IN_GROUP), where.GetString());
            AfxMessageBox(text, MB_OK);
            return 0;
        }
        // A group of a monitor that is not shown lets the device go.
        RemoveMemberAt(references.m_groups[record], found & 0xFF);
        Save(record);
    }
    const ItemKind kind = KindOf(hit);
    if (kind == ItemKind::kMonitor) return 0;
    const int record = RecordOf(hit);
    GroupInfo& group = references.m_groups[record];
    // On a group the device goes last; on a member it goes right behind it. An empty group gives 0
    // - 1 = -1, which is kFront.
    const int after = kind == ItemKind::kGroup ? static_cast<int>(group.members.size()) - 1
                                               : static_cast<int>(GetItemData(hit));
    const GroupChange change = InsertMember(group, after, deviceId);
    if (change == GroupChange::kFull) ShowFull();
    if (change != GroupChange::kChanged) return 0;
    const HTREEITEM groupItem = kind == ItemKind::kGroup ? hit : GetParentItem(hit);
    InsertMemberItem(deviceId, groupItem, kind == ItemKind::kGroup ? TVI_LAST : hit);
    UpdateGroupItem(record);
    Expand(groupItem, TVE_EXPAND);
    Save(record);
    return 1;
}

void CGroupTree::OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    const auto* view = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    const HTREEITEM item = view->itemNew.hItem;
    if (InTour() || dragging_ || KindOf(item) != ItemKind::kMember) return;
    const std::vector<int>& members = host_->References().m_groups[RecordOf(item)].members;
    const auto position = static_cast<size_t>(GetItemData(item));
    if (position >= members.size()) return;
    // The device id is kept instead of the position, since DropMember looks up the current place
    // when the drag ends.
    draggedDevice_ = members[position];
    // CreateDragImage hands over a new image list that the caller must delete, so dragImage_ takes
    // it; without an image the drag still goes on.
    dragImage_.reset(CreateDragImage(item));
    SelectItem(item);
    if (dragImage_) {
        dragImage_->BeginDrag(0, CPoint(-5, -5));
        CImageList::DragEnter(this, view->ptDrag);
    }
    // Capture keeps mouse messages coming while the cursor is outside the tree. dragging_ is set
    // after it, so that a capture notice raised by this call makes EndDrag return at once.
    SetCapture();
    dragging_ = true;
    ModifyStyle(0, TVS_NOTOOLTIPS);
}

void CGroupTree::OnMouseMove(UINT nFlags, CPoint point) {
    if (dragging_) {
        CImageList::DragMove(point);
        const HTREEITEM hit = HitTest(point);
        if (hit != dropItem_) {
            // The drag image is hidden while the highlight is redrawn, otherwise parts of it could
            // stay on the screen.
            CImageList::DragShowNolock(FALSE);
            SelectDropTarget(hit);
            CImageList::DragShowNolock(TRUE);
        }
        // Off the items the last one is no longer the drop item.
        dropItem_ = hit;
        if (hit) {
            SetInsertMarkColor(RGB(0, 0, 255));
            // The mark stands below the item, as a drop on a member inserts behind it. Expanding
            // lets the user reach the members of a collapsed group.
            SetInsertMark(hit, TRUE);
            if (ItemHasChildren(hit)) Expand(hit, TVE_EXPAND);
        } else {
            SetInsertMark(nullptr);
        }
    }
    CTreeCtrl::OnMouseMove(nFlags, point);
}

void CGroupTree::OnLButtonUp(UINT nFlags, CPoint point) {
    EndDrag(true);
    CTreeCtrl::OnLButtonUp(nFlags, point);
}

void CGroupTree::OnCaptureChanged(CWnd* pWnd) {
    EndDrag(false);
    CTreeCtrl::OnCaptureChanged(pWnd);
}

void CGroupTree::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (dragging_ && nChar == VK_ESCAPE) {
        EndDrag(false);
        return;
    }
    CTreeCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
}

// Finishes the drag, dropped or cancelled. dragging_ is cleared first because ReleaseCapture sends
// WM_CAPTURECHANGED, and the nested EndDrag(false) must then find nothing to do. The move comes
// last, when highlight, mark and capture are gone, since DropMember can show a message box and
// delete items.
void CGroupTree::EndDrag(bool drop) {
    if (!dragging_) return;
    dragging_ = false;
    if (dragImage_) {
        CImageList::DragLeave(this);
        CImageList::EndDrag();
        dragImage_.reset();
    }
    const HTREEITEM target = drop ? dropItem_ : nullptr;
    dropItem_ = nullptr;
    SelectDropTarget(nullptr);
    SetInsertMark(nullptr);
    if (GetCapture() == this) ReleaseCapture();
    ModifyStyle(TVS_NOTOOLTIPS, 0);
    if (target) DropMember(draggedDevice_, target);
}

// Moves the dragged device behind the target member, or to the front when dropped on a group,
// unlike OnAddDevice, which appends there.
void CGroupTree::DropMember(int deviceId, HTREEITEM target) {
    CRegistryReferences& references = host_->References();
    const int found = references.FindDeviceGroup(deviceId);
    if (found == kNoGroup) return;  // the device went during the drag
    const int from = found >> 8;
    const ItemKind kind = KindOf(target);
    if (kind != ItemKind::kGroup && kind != ItemKind::kMember) return;
    const int to = RecordOf(target);
    const int after = kind == ItemKind::kMember ? static_cast<int>(GetItemData(target)) : kFront;
    const GroupChange change = MoveMember(references.m_groups, from, found & 0xFF, to, after);
    if (change == GroupChange::kFull) ShowFull();
    if (change != GroupChange::kChanged) return;
    // Reloading can invalidate the target handle, so the moved item is found again through the
    // device's new place. Within one group a single reload and a single save are enough.
    ReloadGroupMembers(from / kGroupsPerMonitor, from % kGroupsPerMonitor);
    if (to != from) ReloadGroupMembers(to / kGroupsPerMonitor, to % kGroupsPerMonitor);
    ExpandGroupOf(to);
    if (const int now = references.FindDeviceGroup(deviceId); now != kNoGroup)
        if (const HTREEITEM moved = FindMemberItem(now >> 8, now & 0xFF)) SelectItem(moved);
    Save(from);
    if (to != from) Save(to);
}

void CGroupTree::OnRightClick(NMHDR* /*pNMHDR*/, LRESULT* pResult) {
    *pResult = 0;
    // Kept for the command handlers, which act on the item that was clicked and not on the
    // cursor's place at the time of the command.
    currentItem_ = ItemAtCursor();
    if (!currentItem_) return;
    SelectItem(currentItem_);
    const ItemKind kind = KindOf(currentItem_);
    if (kind == ItemKind::kMonitor || (kind == ItemKind::kMember && InTour())) return;
    const bool inTour = InTour();
    ShowTreeNodeMenu(*this, kind == ItemKind::kGroup ? kGroupPopup : kMemberPopup, menu_,
                     [kind, inTour](CMenu& popup) {
                         // A tour greys opening, removing and properties; outside a tour
                         // ID_GROUP_TOUR_TO is greyed instead. The member pop-up needs no states,
                         // since it is not shown during a tour.
                         if (kind != ItemKind::kGroup) return;
                         const UINT grey = MF_BYCOMMAND | MF_GRAYED | MF_DISABLED;
                         if (inTour) {
                             for (const UINT id : {ID_GROUP_OPEN, ID_GROUP_REMOVE_ALL, ID_GROUP_PROPERTIES})
                                 popup.EnableMenuItem(id, grey);
                         } else {
                             popup.EnableMenuItem(ID_GROUP_TOUR_TO, grey);
                         }
                     });
}

void CGroupTree::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    MeasureTreeNodeMenuItem(menu_, lpMeasureItemStruct);
    CTreeCtrl::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
}

// During a group tour the double click sends the tour to the group, otherwise it opens the group.
// A group without members is ignored. The result 1 keeps the tree from also expanding or
// collapsing the item.
void CGroupTree::OnDoubleClick(NMHDR* /*pNMHDR*/, LRESULT* pResult) {
    *pResult = 0;
    currentItem_ = ItemAtCursor();
    // A monitor's double click only expands or collapses it.
    if (!currentItem_ || !ItemHasChildren(currentItem_) || KindOf(currentItem_) != ItemKind::kGroup) return;
    const int record = RecordOf(currentItem_);
    if (host_->PlayMode() == kPlayTourGroups)
        host_->TourToGroup(record);
    else
        host_->OpenGroup(record);
    openedGroup_ = currentItem_;
    *pResult = 1;
}

void CGroupTree::OnRemoveMember() {
    const HTREEITEM item = currentItem_;
    if (KindOf(item) != ItemKind::kMember || Confirm(this, IDS_CONFIRM_REMOVE_MEMBER) != IDOK) return;
    const int record = RecordOf(item);
    const int position = static_cast<int>(GetItemData(item));
    // If the record does not hold the position, the tree stays as it is. Otherwise the item must
    // go before UpdateGroupItem, which numbers what is left.
    if (!RemoveMemberAt(host_->References().m_groups[record], position)) return;
    DeleteMemberItem(record, position);
    UpdateGroupItem(record);
    Save(record);
}

void CGroupTree::OnOpenGroup() {
    if (KindOf(currentItem_) != ItemKind::kGroup) return;
    host_->OpenGroup(RecordOf(currentItem_));
    openedGroup_ = currentItem_;
}

void CGroupTree::OnRemoveAll() {
    const HTREEITEM item = currentItem_;
    if (KindOf(item) != ItemKind::kGroup || Confirm(this, IDS_CONFIRM_REMOVE_ALL_MEMBERS) != IDOK) return;
    const int record = RecordOf(item);
    RemoveAllMembers(host_->References().m_groups[record]);
    ReloadGroupMembers(record / kGroupsPerMonitor, record % kGroupsPerMonitor);
    Save(record);
}

void CGroupTree::OnProperties() {
    const HTREEITEM item = currentItem_;
    if (KindOf(item) != ItemKind::kGroup) return;
    const int record = RecordOf(item);
    GroupInfo& group = host_->References().m_groups[record];
    CGroupProperty dialog(group, this);
    if (dialog.DoModal() != IDOK) return;
    // ApplyTo leaves the members alone, so the items need no reload, just a new caption, and the
    // save passes TRUE for headerOnly.
    dialog.ApplyTo(group);
    SetItemText(item, GroupCaption(group));
    Save(record, TRUE);
    const CString type = LoadLangString(IDS_LOG_MODIFY);
    CString detail = type + L" " + LoadLangString(IDS_GROUP);
    detail += L" \"" + CString(group.GroupName) + L"\"";
    host_->LogOperation(type, detail);
}

// The mode is checked here too, because the menu also enables this command in the other tour mode,
// where it does nothing.
void CGroupTree::OnTourToGroup() {
    if (KindOf(currentItem_) == ItemKind::kGroup && host_->PlayMode() == kPlayTourGroups)
        host_->TourToGroup(RecordOf(currentItem_));
}

LRESULT CGroupTree::OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu) {
    // A zero answer passes the key on to the default handling.
    if (const LRESULT answer = CMenuEx::AnswerMenuChar(menu_, pMenu, nChar)) return answer;
    return CTreeCtrl::OnMenuChar(nChar, nFlags, pMenu);
}

}  // namespace liveview
