// The alarm list (C_ListCtrl): the main window's list of alarms. Its context menu (menu 177,
// pop-up 1) clears the selected rows or all of them for an operator with right 64, and stops
// the alarm sound.
//
// The menu is a plain CMenu standing in for the toolkit's owner-drawn one.
#pragma once

#include "afxwin.h"
#include "core/user_rights.h"

// The main window's alarm sound, which the list's menu stops.
class AlarmSound {
public:
    virtual ~AlarmSound() = default;
    // Set once the sound was stopped.
    virtual bool IsAlarmSoundStopped() const = 0;
    virtual void StopAlarmSound() = 0;
};

class C_ListCtrl : public CListCtrl {
public:
    static constexpr UINT kListId = 20005;

    // Makes the list under `parent` with its columns and icon.
    BOOL CreateList(CWnd* parent, const UserSession& session, AlarmSound& sound, UINT id = kListId);

protected:
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnClearSelected();
    afx_msg void OnClearAll();
    afx_msg void OnStopSound();
    DECLARE_MESSAGE_MAP()

private:
    const UserSession* session_ = nullptr;
    AlarmSound* sound_ = nullptr;
    CImageList icons_;
};
