// The application and its threads.
//
// A program defines one object of a CWinApp subclass (`CMyApp theApp;`) and links px_mfc_main,
// whose main() runs AfxWinMain: the application's members are set up (instance, command line,
// names), InitInstance runs (a dialog program shows its main dialog there and returns FALSE),
// then Run pumps messages until WM_QUIT and ExitInstance gives the exit code.
//
// The loop (CWinThread::Run): each message goes through PreTranslateMessage - the walk from the
// message's window up through its parents (owners of pop-ups) to the main window, each object on
// the way allowed to take it (a dialog's IsDialogMessage), then the main window itself when the
// walk did not pass it - and is dispatched. When the queue runs empty, OnIdle(0), OnIdle(1), ...
// run until one returns FALSE; OnIdle(0) sends WM_IDLEUPDATECMDUI to the main window and its
// descendants and to the thread's other visible frames and theirs (a frame runs its delayed
// layout then), OnIdle(1) frees the thread's temporary objects. Idle work starts again after a
// message other than WM_PAINT, WM_TIMER and a mouse move to the point of the last one. Nested
// loops (modal dialogs, message boxes, menus, drags) never run it.
//
// The objects of one thread are used on that thread only: AfxGetMainWnd gives the calling
// thread's main window (null on a worker thread); workers keep the main window's HWND and post
// to it.
#pragma once

#include <string>
#include <vector>

#include "afx_msgmap.h"
#include "cstring.h"
#include "winuser.h"

class CDocTemplate;
class CWnd;
class CWinApp;
class CWinThread;

using AFX_THREADPROC = UINT (*)(LPVOID);

constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr DWORD CREATE_SUSPENDED = 0x00000004;

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)

public:
    CWinThread();
    ~CWinThread() override;

    // The thread's main window (a frame, or a dialog program's dialog). Cleared when its window
    // is destroyed.
    CWnd* m_pMainWnd = nullptr;
    // Delete this object when the thread ends (worker threads of AfxBeginThread).
    BOOL m_bAutoDelete = TRUE;
    // Signalled when the thread has ended (worker threads; 0 for the application's thread).
    HANDLE m_hThread = 0;
    DWORD m_nThreadID = 0;

    virtual BOOL InitInstance();
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // One message: FALSE for WM_QUIT.
    virtual BOOL PumpMessage();
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL IsIdleMessage(MSG* pMsg);
    // The exit code: wParam of WM_QUIT.
    virtual int ExitInstance();
    virtual CWnd* GetMainWnd();

    // Worker threads started with CREATE_SUSPENDED.
    DWORD ResumeThread();

protected:
    // The message being pumped.
    MSG m_msgCur;

private:
    friend CWinThread* AfxBeginThread(AFX_THREADPROC, LPVOID, int, UINT, DWORD, LPSECURITY_ATTRIBUTES);
    class Worker;
    Worker* worker_ = nullptr;
    POINT lastMousePoint_{-1, -1};
    UINT lastMouseMessage_ = 0;
};

// What ParseCommandLine found: a file name (the first plain argument) and a few flags.
class CCommandLineInfo : public CObject {
public:
    // NOLINTNEXTLINE(readability-identifier-naming): the framework's names
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };

    CCommandLineInfo() = default;

    // One argument; bFlag when it started with '-' or '/' (lpszParam is then without it).
    virtual void ParseParam(LPCTSTR lpszParam, BOOL bFlag, BOOL bLast);

    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    int m_nShellCommand = FileNew;
    CString m_strFileName;
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)

public:
    // The process's one application object; lpszAppName NULL takes the string resource
    // AFX_IDS_APP_TITLE, else the program's name.
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    HINSTANCE m_hInstance = 0;
    // The command line after the program's name.
    LPTSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    // Allocated with malloc and freed by the application (a program may free and replace them).
    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszExeName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    LPCTSTR m_pszProfileName = nullptr;

    // With no main window the loop ends at once (nothing could ever end it).
    int Run() override;

    // Profile values under HKEY_CURRENT_USER\Software\<registry key>\<profile name>\<section>
    // once SetRegistryKey was called, else in the INI file m_pszProfileName.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);

    // Keeps the number of recently used files to track (0: none). No recent-file list is read,
    // kept or shown, and nothing else of the profile is read.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    UINT MaxRecentFiles() const { return maxRecentFiles_; }

    // Each argument after the program's name to rCmdInfo.ParseParam.
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    // Runs what the command line asked for: File New (OnFileNew) makes the main frame, its
    // document and view; FileNothing does nothing. FALSE when that failed or the command is not
    // supported (opening, printing, registering).
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    // The application owns its templates and deletes them when it goes.
    void AddDocTemplate(CDocTemplate* pTemplate);
    // A new document of the first template (a single-document program's only one).
    void OnFileNew();

    // The program's icons and cursors by resource id or name; the stock ones by IDI_/IDC_ name.
    HICON LoadIcon(UINT nIDResource) const;
    HICON LoadIcon(LPCTSTR lpszResourceName) const;
    HICON LoadStandardIcon(LPCTSTR lpszIconName) const;
    HCURSOR LoadCursor(UINT nIDResource) const;
    HCURSOR LoadCursor(LPCTSTR lpszResourceName) const;
    HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const;

    // The message box of AfxMessageBox: owned by the main window, captioned with the
    // application's name; MB_OK and MB_OKCANCEL boxes without an icon get the exclamation mark.
    virtual int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);
    // +1 shows the wait cursor (counting), -1 takes one back (the arrow again at 0), 0 shows it
    // again while the count is above 0.
    virtual void DoWaitCursor(int nCode);

    // Set up by AfxWinMain before InitInstance.
    void SetCurrentHandles(HINSTANCE hInstance, LPTSTR lpCmdLine, int nCmdShow);

    // The wait cursor's count (above 0: windows of the framework keep showing it).
    int WaitCursorCount() const { return waitCursorCount_; }

private:
    std::vector<CDocTemplate*> templates_;
    int waitCursorCount_ = 0;
    HCURSOR cursorBeforeWait_ = 0;
    UINT maxRecentFiles_ = 0;
    std::wstring commandLine_;
};

// Shows the wait cursor from construction to destruction (or Restore after a box took it).
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();
};

// The string resource the application's default name comes from.
constexpr UINT AFX_IDS_APP_TITLE = 0xE000;

CWinApp* AfxGetApp();
// The calling thread's CWinThread (the application on its thread), or null.
CWinThread* AfxGetThread();
// The calling thread's main window (its CWinThread's m_pMainWnd); null on threads without one.
CWnd* AfxGetMainWnd();
LPCTSTR AfxGetAppName();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);

// A message box with the application's name as caption (CWinApp::DoMessageBox). The id form
// shows the string resource nIDPrompt.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = 0, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = 0, UINT nIDHelp = static_cast<UINT>(-1));

// A worker thread (JThread) running pfnThreadProc(pParam); its exit code is the result. The
// object deletes itself when the thread has ended unless m_bAutoDelete was cleared (start it
// with CREATE_SUSPENDED to clear it safely, then ResumeThread). Priority and stack size are
// accepted and ignored. Null when the thread cannot start.
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                           int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// A window class with these attributes, registered once (with DefWindowProc as procedure; the
// framework subclasses its windows) and named "Afx:..."; the name lives as long as the process.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = 0, HBRUSH hbrBackground = 0, HICON hIcon = 0);

// Start-up calls of the replaced platform that have nothing to do here: they succeed.
BOOL AfxSocketInit(void* lpwsaData = nullptr);
BOOL AfxOleInit();
void AfxEnableControlContainer();

// The framework's main: sets up the application and runs InitInstance, Run and ExitInstance.
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
