// The main window's exit sequence and the page layout it leaves in Data\config.ini for the next
// start. The main window implements IExitSteps; RunExitSequence keeps the order: every worker
// is told to stop before the devices disconnect and is joined before anything it uses is freed.
#pragma once

#include "core/oper_log.h"
#include "cstring.h"
#include "wintypes.h"

// Which docking pages show, as section "LAYOUT" keeps them ("1" or "0").
struct PageLayout {
    BOOL deviceTree = TRUE;
    BOOL groupTree = TRUE;
    BOOL ptzBar = TRUE;
    BOOL mapTree = TRUE;  // read, never written
    BOOL alarmList = TRUE;
    BOOL logList = TRUE;
    BOOL toolBar = TRUE;
};

// The pages that section "LAYOUT" of `iniFile` hides: only a key holding the number 0 (digits
// only, blanks around them allowed) hides its page; a missing key, "1", an empty value or text
// that is no number leaves the page as created.
PageLayout ReadPageLayout(LPCWSTR iniFile);
// Writes every key but "map tree"; FALSE when a key could not be written.
BOOL WritePageLayout(LPCWSTR iniFile, const PageLayout& layout);

// The operation-log record of the exit: type string 158 ("退出"), detail the user, a blank and
// the same string.
OperLogRecord MakeExitRecord(const CString& user, int64_t now);

class IExitSteps {
public:
    virtual ~IExitSteps() = default;
    // The periodic jobs end first: the watchdog's stop runs the window's messages while it
    // waits, and no disk check or lock may start in the middle of the exit.
    virtual void StopTimers() = 0;
    virtual void RemoveInputHooks() = 0;
    virtual void SaveDisplay() = 0;
    // Tells every worker thread to stop (disk clean-up, alarm consumers) without waiting.
    virtual void RequestWorkersStop() = 0;
    // Stream 0 and then stream 1 of every device: all live views and recordings end.
    virtual void DisconnectAll() = 0;
    // Waits until every worker thread has ended.
    virtual void JoinWorkers() = 0;
    // Frees what is left in the alarm-event queue.
    virtual void FreeAlarmEvents() = 0;
    virtual PageLayout CurrentPageLayout() = 0;
    virtual void StopGuardian() = 0;
};

// Timers and hooks off, the exit record stored, the display saved, workers told to stop, devices
// disconnected, workers joined, the alarm queue freed, the layout written to `iniFile`, the
// watchdog stopped, "System Exit" logged.
void RunExitSequence(IExitSteps& steps, const CString& user, int64_t now, LPCWSTR iniFile);
