// Ostrel's application object (C_HaldorApp, one global instance theApp): the start-up of the
// whole program - single instance, log, error box, language and skin, store, GDI+, the device
// library, the login, then the main window with its document - and the shut-down in reverse.
// It holds the logged-in operator and answers the rights check of every gated command.
#pragma once

#include "afx_sync.h"
#include "afxwin.h"
#include "core/app_message.h"
#include "core/sys_process.h"
#include "core/user_rights.h"
#include "crash_handler.h"

class CErrorMsgBox;

class C_HaldorApp : public CWinApp, private AppMessageSink {
public:
    C_HaldorApp();
    ~C_HaldorApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // The modeless error box: shows `text` at once, making the box anew when it is gone.
    void ShowErrorBox(LPCTSTR text);
    // The rights check of a gated command: reads the operator's mask from the store.
    BOOL HasRight(UserRights mask, BOOL showMessage);
    // Starts the Log library in the "Log" folder beside the program.
    BOOL StartLog();
    // Opens data\system_data.db3 and makes or upgrades its tables; a store that cannot be used
    // is named in a message box and in the log, and left as it is.
    BOOL OpenDatabase();

    // The logged-in operator, set by the login.
    CString m_strUser;
    CString m_strPassword;
    // The login's rights value: 0 for the super administrator, else the stored mask. Decisions
    // go by the session's stored mask (m_session).
    UserRights m_nUserAuth = 0;
    UserSession m_session;
    // [LOGOLIST] "CurrentLogo", shown by the login.
    CString m_strLogo;
    ULONG_PTR m_gdiplusToken = 0;
    BOOL m_bLibraryStarted = FALSE;
    // The main window's device map, schedules and linkage rules.
    CCriticalSection DeviceMapLock;
    CCriticalSection m_csSchedules;
    CCriticalSection m_csLinkage;
    CSysProcess m_sysProcess;
    int m_nNextLinkageId = 1;
    // The device-configuration and editing gates (manual reset, made at start-up).
    HANDLE m_hConfigGate = 0;
    HANDLE m_hEditGate = 0;
    BOOL m_bConfigDialogOpen = FALSE;
    int m_nDevConfigMode = 0;
    BOOL m_bDeviceEditing = FALSE;
    // On: closing the program asks for a fresh login instead of a confirmation.
    BOOL m_bAutoLogout = TRUE;
    CErrorMsgBox* m_pErrorBox = nullptr;

protected:
    afx_msg void OnAppAbout();
    DECLARE_MESSAGE_MAP()

private:
    // Messages of the core: application message boxes.
    void ShowMessage(LPCWSTR text, LPCWSTR caption) override;
    // Ends start-up when another instance runs, after bringing its window forward.
    bool IsAnotherInstanceRunning();
    void StartDeviceLibrary();
    bool LogIn();
    bool CreateMainWindow();

    HANDLE instanceMutex_ = 0;
    LPTOP_LEVEL_EXCEPTION_FILTER previousFilter_ = nullptr;
    bool socketsStarted_ = false;
};

// The running application object (theApp of the program, or a test's own).
inline C_HaldorApp& HaldorApp() { return *static_cast<C_HaldorApp*>(AfxGetApp()); }
