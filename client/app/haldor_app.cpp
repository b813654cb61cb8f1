/*
 * Brings the client up step by step and takes it down again. InitInstance stops with FALSE at the
 * first step it cannot do without: sockets, the single-instance check, OLE, store, GDI+, login or
 * main window. The login's result is copied into the operator fields and m_session; HasRight later
 * asks the session, and CreateMainWindow writes the operator's name into the login record.
 * Handles, a token and flags note what was acquired, and ExitInstance tests them before releasing,
 * so it also copes with a start-up that ended half way.
 */
#include "haldor_app.h"

#include <cwchar>
#include "Pallox.h"
#include "about_dlg.h"

#include "commctrl.h"
#include "common/helpers.h"
#include "common/language.h"
#include "common/skin.h"
#include "common/window_menu_text.h"
#include "core/device_events.h"
#include "core/login_rules.h"
#include "core/oper_log.h"
#include "core/sqlite_helper.h"
#include "error_msg_box_dlg.h"
#include "fileapi.h"
#include "gdiplus.h"
#include "haldor_doc.h"
#include "log.h"
#include "login_dlg.h"
#include "main_frame.h"
#include "named_mutex.h"
#include "ostrel_resource.h"
#include "profile.h"
#include "volumes.h"
#include "winsock.h"

namespace {

constexpr LPCWSTR kDefaultName = L"ostrel";
constexpr LPCWSTR kClassName = L"TUTK_OSTREL_APP";
constexpr DWORD kAllControlClasses = 0xFF;
constexpr WORD kWinsockVersion = 0x0202;
constexpr int kMaxRecentFiles = 4;
// The library's connect wait in seconds, its retries (-1: without end) and reconnect interval.
constexpr int kConnectWait = 5, kRetries = -1, kReconnectSeconds = 10;

// An unhandled exception ends the process without a dialog.
LONG EndSilently(EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }

// The text is read straight into the string's own buffer, and ReleaseBuffer then sets the length
// from the terminator. `chars` counts that terminator, so 128 leaves room for 127 characters;
// longer values are cut. `fallback` is used when the key is missing.
CString ConfigText(LPCWSTR section, LPCWSTR key, LPCWSTR fallback, DWORD chars) {
    CString value;
    GetPrivateProfileString(section, key, fallback, value.GetBuffer(static_cast<int>(chars)), chars,
                            ProgramConfigIni());
    value.ReleaseBuffer();
    return value;
}

UINT StoreProblemText(StoreProblem problem) {
    switch (problem) {
        case StoreProblem::kLocked: return IDS_STORE_LOCKED;
        case StoreProblem::kDamaged: return IDS_STORE_DAMAGED;
        case StoreProblem::kForeign: return IDS_STORE_FOREIGN;
        default: return IDS_STORE_NOT_OPEN;
    }
}

// Lives as long as the program because SetMenuTextAccess is given its address, which stays in use
// until ExitInstance passes nullptr.
WindowMenuTextAccess g_menuTexts;

}  // namespace

BEGIN_MESSAGE_MAP(C_HaldorApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, &C_HaldorApp::OnAppAbout)
END_MESSAGE_MAP()

C_HaldorApp::C_HaldorApp() = default;

// The mutex is let go here and not in ExitInstance, so a second start still finds it while this
// one is shutting down.
C_HaldorApp::~C_HaldorApp() {
    if (instanceMutex_) CloseHandle(instanceMutex_);
}

BOOL C_HaldorApp::InitInstance() {
    // Copies the system's dialog class under kClassName, so windows of that class behave as
    // dialogs. It has to be registered before the first such window is made.
    WNDCLASS dialogClass{};
    if (GetClassInfo(0, L"#32770", &dialogClass)) {
        dialogClass.lpszClassName = kClassName;
        RegisterClass(&dialogClass);
    }
    previousFilter_ = SetUnhandledExceptionFilter(&EndSilently);
    WSADATA winsock{};
    if (WSAStartup(kWinsockVersion, &winsock) != 0) return FALSE;
    // Set before AfxSocketInit is tried, so that WSACleanup still balances WSAStartup when that
    // call fails.
    socketsStarted_ = true;
    if (!AfxSocketInit()) return FALSE;

    const CString name = ConfigText(L"STRING", L"Client", L"", 128);
    // The framework's name is a heap string, so it is freed and replaced by another heap copy. The
    // name must be final before the instance check, which names its mutex by it: starts configured
    // with different names do not exclude each other.
    free(const_cast<LPTSTR>(m_pszAppName));
    m_pszAppName = wcsdup(name.IsEmpty() ? kDefaultName : name.GetString());
    if (IsAnotherInstanceRunning()) return FALSE;
    m_strLogo = ConfigText(L"LOGOLIST", L"CurrentLogo", L"", 256);

    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = kAllControlClasses;
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    SetAppMessageSink(this);
    SetMenuTextAccess(&g_menuTexts);
    StartLog();
    m_pErrorBox = new CErrorMsgBox;
    m_pErrorBox->Create(IDD_ERROR_BOX, nullptr);

    // The language comes first, since the messages of the steps below are fetched with
    // LoadLangString.
    SetSkinID(InitLanguage());
    if (!AfxOleInit()) {
        AfxMessageBox(LoadLangString(IDS_OLE_INIT_FAILED), MB_OK);
        return FALSE;
    }
    AfxEnableControlContainer();
    if (!OpenDatabase()) return FALSE;
    Gdiplus::GdiplusStartupInput gdiplus;
    if (Gdiplus::GdiplusStartup(&m_gdiplusToken, &gdiplus, nullptr) != Gdiplus::Ok) {
        // A zero token tells ExitInstance that there is no GDI+ to shut down.
        m_gdiplusToken = 0;
        AfxMessageBox(L"GDI+ Initialize Failed", MB_OK);
        return FALSE;
    }
    StartDeviceLibrary();
    // Both gates start unsignalled. Being manual reset, a gate once set stays open to every waiter
    // until it is reset.
    m_hConfigGate = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    m_hEditGate = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    if (!LogIn()) return FALSE;

    SetRegistryKey(L"OSTREL");
    LoadStdProfileSettings(kMaxRecentFiles);
    if (!CreateMainWindow()) return FALSE;
    Log("System Login");
    return TRUE;
}

// A second start only brings the first one's window forward: the window titled as [Client]
// "window text" says, when there is one.
bool C_HaldorApp::IsAnotherInstanceRunning() {
    instanceMutex_ = CreateMutex(nullptr, TRUE, m_pszAppName);
    // Must follow CreateMutex directly, as another call could overwrite the last error. A handle
    // comes back even when the mutex already existed.
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    const CString title = ConfigText(L"Client", L"window text", kDefaultName, 128);
    if (const HWND running = FindWindow(nullptr, title)) {
        ShowWindow(running, SW_SHOW);
        SetForegroundWindow(running);
    }
    return true;
}

BOOL C_HaldorApp::StartLog() {
    const CString folder = GetAppPath() + L"Log";
    CreateDirectory(folder, nullptr);
    char path[255] = {};
    return WideToAnsi(path, sizeof path, folder) && StartUpLog(path);
}

BOOL C_HaldorApp::OpenDatabase() {
    const CString path = CSQLiteHelper::DefaultPath();
    CreateDirectoryTree(path);
    StoreProblem problem = StoreProblem::kNotOpen;
    // InitTables runs only on a store that opened. If Open fails, `problem` keeps kNotOpen, which
    // StoreProblemText answers with its default text.
    if (CSQLiteHelper::Database().Open(path) && CSQLiteHelper::InitTables(&problem)) return TRUE;
    CString text;
    text.Format(LoadLangString(StoreProblemText(problem)), CString(px::NativePath(path).c_str()).GetString());
    Log("Store not usable: %S", text.GetString());
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    return FALSE;
}

// A library that does not start leaves every device unreachable: the operator is told.
void C_HaldorApp::StartDeviceLibrary() {
    const int started = NET_Startup(kDeviceNotifyBase, 0, &OnClientMessage, 0);
    NET_SetWaitTime(kConnectWait, kRetries, kReconnectSeconds);
    m_bLibraryStarted = TRUE;
    // A failed start does not end the program: after the message InitInstance goes on to the
    // login.
    if (started) return;
    Log("NET_Startup failed");
    ShowErrorBox(LoadLangString(IDS_LIBRARY_START_FAILED));
}

bool C_HaldorApp::LogIn() {
    CLogin login(nullptr, kLoginStartUp, m_session);
    login.m_strLogo = m_strLogo;
    const INT_PTR result = login.DoModal();
    // Taken over even when the login is cancelled; the operator fields change only on IDOK.
    m_bAutoLogout = login.m_bAutoLogout;
    if (result != IDOK) return false;
    m_strUser = login.m_strUser;
    m_strPassword = login.m_strPassword;
    m_nUserAuth = login.m_nUserAuth;
    // The session gets the stored mask, because m_nUserAuth is 0 for the super administrator and
    // cannot serve as one.
    m_session.LogIn(m_strUser, m_strPassword, login.m_nStoredRights);
    return true;
}

// The document template makes the main window; then it shows maximised with the monitors'
// pages and the page layout of the last run, and the login record is written.
bool C_HaldorApp::CreateMainWindow() {
    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(C_HaldorDoc),
                                          RUNTIME_CLASS(CMainFrame), nullptr));
    CCommandLineInfo commandLine;
    ParseCommandLine(commandLine);
    // Needs the template added above: with no file named it opens a new document, which creates
    // the frame and sets m_pMainWnd for the lines below.
    if (!ProcessShellCommand(commandLine)) return false;
    m_pMainWnd->SetWindowText(m_pszAppName);
    m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
    m_pMainWnd->UpdateWindow();
    auto* frame = static_cast<CMainFrame*>(m_pMainWnd);
    frame->RestoreLayout();

    const CString type = LoadLangString(IDS_LOG_LOGIN);
    // User "anna" and type "Login" give the text "anna Login". The list and the stored log share
    // this one record, so their times agree.
    const OperLogRecord record{CTime::GetCurrentTime().GetTime(), m_strUser, type, m_strUser + L" " + type};
    frame->AddLogListItem(record);
    frame->SaveOperLog(record);
    return true;
}

int C_HaldorApp::ExitInstance() {
    if (m_gdiplusToken) Gdiplus::GdiplusShutdown(m_gdiplusToken);
    m_gdiplusToken = 0;
    if (m_bLibraryStarted) NET_Cleanup();
    m_bLibraryStarted = FALSE;
    // Goes through pointers so that the members themselves are zeroed, not copies.
    for (HANDLE* gate : {&m_hConfigGate, &m_hEditGate}) {
        if (*gate) CloseHandle(*gate);
        *gate = 0;
    }
    if (socketsStarted_) WSACleanup();
    socketsStarted_ = false;
    CleanUpLog();
    if (m_pErrorBox) {
        if (m_pErrorBox->m_hWnd) m_pErrorBox->DestroyWindow();
        delete m_pErrorBox;
        m_pErrorBox = nullptr;
    }
    CSQLiteHelper::Database().Close();
    // The sink is this object, so the core must drop it before the object goes away.
    SetAppMessageSink(nullptr);
    SetMenuTextAccess(nullptr);
    SetUnhandledExceptionFilter(previousFilter_);
    return CWinApp::ExitInstance();
}

void C_HaldorApp::ShowErrorBox(LPCTSTR text) {
    if (!m_pErrorBox) m_pErrorBox = new CErrorMsgBox;
    m_pErrorBox->ShowMessage(text);
}

BOOL C_HaldorApp::HasRight(UserRights mask, BOOL showMessage) {
    return m_session.HasRight(mask, showMessage);
}

void C_HaldorApp::OnAppAbout() {
    CAboutDlg about;
    about.DoModal();
}

void C_HaldorApp::ShowMessage(LPCWSTR text, LPCWSTR caption) {
    // Before the main window exists, as during the login, the box has no owner.
    if (caption)
        ::MessageBox(m_pMainWnd ? m_pMainWnd->m_hWnd : 0, text, caption, MB_OK);
    else
        AfxMessageBox(text, MB_OK);
}
