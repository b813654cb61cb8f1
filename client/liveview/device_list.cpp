/*
 * Fills and searches the device list, tying rows to devices by the pointer kept in each row's
 * record. Adding writes that pointer, finding compares it, and deleting repeats the find until
 * nothing matches.
 */
#include "device_list.h"

#include "common/language.h"
#include "core/device.h"
#include "ostrel_resource.h"

namespace liveview {

namespace {

// Takes the parent, not the listed device; without a parent, or with one of another kind, the
// column stays empty.
CString ParentKindText(const CIDevice* parent) {
    if (!parent) return CString();
    switch (parent->GetType()) {
        case kDeviceNvr: return LoadLangString(IDS_NVR);
        case kDeviceRtspServer: return LoadLangString(IDS_RTSP_SERVER);
        default: return CString();
    }
}

}  // namespace

int AddDeviceListRow(CListViewEx* list, CIDevice* device) {
    if (!list || !list->m_hWnd || !device) return -1;
    const int row = list->InsertSortItem(list->GetItemCount());
    if (row < 0) return -1;
    const CIDevice* parent = device->GetParent();
    list->SetItemText(row, 0, ParentKindText(parent));
    list->SetItemText(row, 1, CString(parent ? parent->GetName() : L"") + L" " + device->GetName());
    list->SetItemText(row, 2, device->GetHost());
    CString channel;
    channel.Format(L"%d", device->GetChannelNum());
    list->SetItemText(row, 3, channel);
    // Searching and deleting see the row only once this pointer is set.
    list->GetSortItem(row)->m_pDevice = device;
    return list->GetItemCount();
}

int FindDeviceListRow(CListViewEx* list, const CIDevice* device) {
    if (!list || !list->m_hWnd || !device) return -1;
    for (int row = 0; row < list->GetItemCount(); ++row) {
        const CListViewEx::CSortItem* record = list->GetSortItem(row);
        if (record && record->m_pDevice == device) return row;
    }
    return -1;
}

void DeleteDeviceListRows(CListViewEx* list, const CIDevice* device) {
    // The search starts again after each deletion, because the rows behind the deleted one move up
    // by one.
    for (int row = FindDeviceListRow(list, device); row >= 0; row = FindDeviceListRow(list, device))
        list->DeleteItem(row);
}

}  // namespace liveview
