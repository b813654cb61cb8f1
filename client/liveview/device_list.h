// The device list's rows: one per channel, columns kind of the parent, "<parent> <name>", host and
// channel number, each row's record holding its device. The main window may have no list: then
// every operation finds nothing and does nothing.
#pragma once

#include "list_ctrl_ex.h"

class CIDevice;

namespace liveview {

// Appends the device's row; the row count afterwards, -1 when no row could be inserted (or there
// is no list or device).
int AddDeviceListRow(CListViewEx* list, CIDevice* device);
// The first row holding the device, -1 when none.
int FindDeviceListRow(CListViewEx* list, const CIDevice* device);
// Deletes every row holding the device, so none is left pointing at it.
void DeleteDeviceListRows(CListViewEx* list, const CIDevice* device);

}  // namespace liveview
