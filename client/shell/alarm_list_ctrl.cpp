/*
 * Sets up the alarm list and answers its context menu. CreateList must come first, because the
 * menu handlers use the session and sound pointers it stores without testing them. The menu greys
 * what cannot apply at that moment, while the right to clear is tested only when a clear command
 * arrives.
 */
#include "alarm_list_ctrl.h"

#include "ostrel_resource.h"
#include "report_list.h"
#include "skin_images.h"

namespace {

constexpr int kAlarmPopup = 1;

}  // namespace

BEGIN_MESSAGE_MAP(C_ListCtrl, CListCtrl)
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_CLEAR_SELECTED_ALARMS, &C_ListCtrl::OnClearSelected)
ON_COMMAND(ID_CLEAR_ALL_ALARMS, &C_ListCtrl::OnClearAll)
ON_COMMAND(ID_STOP_ALARM_SOUND, &C_ListCtrl::OnStopSound)
END_MESSAGE_MAP()

BOOL C_ListCtrl::CreateList(CWnd* parent, const UserSession& session, AlarmSound& sound, UINT id) {
    // Only the addresses are kept, so both objects must outlive the list.
    session_ = &session;
    sound_ = &sound;
    if (!CreateReportList(*this, parent, id)) return FALSE;
    AddListColumns(*this, {{IDS_COLUMN_DATE, 150},
                           {IDS_COLUMN_TIME, 200},
                           {IDS_COLUMN_USER, 150},
                           {IDS_COLUMN_ALARM_TYPE, 200},
                           {IDS_COLUMN_ALARM_DEVICE, 300}});
    UseSkinIcon(*this, icons_, kSkinAlarmListIcon);
    return TRUE;
}

void C_ListCtrl::OnContextMenu(CWnd*, CPoint point) {
    CPoint client = point;
    ScreenToClient(&client);
    const bool onRow = HitTest(client) >= 0;
    ShowContextMenu(*this, IDR_ALARM_LIST_MENU, kAlarmPopup, point, [&](CMenu& items) {
        if (!onRow) items.EnableMenuItem(ID_CLEAR_SELECTED_ALARMS, MF_BYCOMMAND | MF_GRAYED);
        if (sound_->IsAlarmSoundStopped())
            items.EnableMenuItem(ID_STOP_ALARM_SOUND, MF_BYCOMMAND | MF_GRAYED);
    });
}

void C_ListCtrl::OnClearSelected() {
    if (!session_->HasRight(kRightClearAlarms, TRUE)) return;
    // The search restarts at -1 because each deletion moves later rows up: with rows 1 and 3
    // selected, deleting 1 makes the other row 2.
    for (int count = GetSelectedCount(); count > 0; --count) DeleteItem(GetNextItem(-1, LVNI_SELECTED));
}

void C_ListCtrl::OnClearAll() {
    if (session_->HasRight(kRightClearAlarms, TRUE)) DeleteAllItems();
}

void C_ListCtrl::OnStopSound() { sound_->StopAlarmSound(); }
