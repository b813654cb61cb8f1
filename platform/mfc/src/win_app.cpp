// CWinApp, the application-wide Afx calls, the wait cursor and the framework's main.
#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <mutex>
#include <set>
#include <string>

#include "afx_app.h"
#include "afx_frame.h"
#include "afx_wnd.h"
#include "command_line.h"
#include "fileapi.h"
#include "profile.h"
#include "registry.h"
#include "thread_state.h"
#include "wformat.h"

// Holds the application object, the global calls that reach it and the sequence that starts and
// runs a program. The constructor registers the object process-wide and as its thread's
// CWinThread, so it must exist before AfxWinMain looks it up. AfxWinMain then passes in the start
// values, calls InitInstance and enters Run. The Afx calls look up the application or thread when
// called, and several have a fallback for when there is no application. Profile values go to the
// registry once a registry key is set, and to an INI file until then.
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

using px::mfc::CurrentThreadState;

namespace {

// Atomic because any thread may ask for the application, not just the one that created it.
std::atomic<CWinApp*> g_app{nullptr};
// Zero means that no separate resource module is set, and AfxGetResourceHandle falls back to the
// program's own instance.
std::atomic<HINSTANCE> g_resourceHandle{0};

// The application's names are malloc'ed: programs may free one and put their own in its place.
LPCTSTR Duplicate(LPCTSTR text) { return text ? wcsdup(text) : nullptr; }

void Replace(LPCTSTR& name, LPCTSTR text) {
    // The old name is freed before the new one is copied, so `text` must not point into it.
    free(const_cast<LPTSTR>(name));
    name = Duplicate(text);
}

}  // namespace

CWinApp::CWinApp(LPCTSTR lpszAppName) {
    // A null name stays null here and is filled in by SetCurrentHandles.
    m_pszAppName = Duplicate(lpszAppName);
    m_nThreadID = ::GetCurrentThreadId();
    g_app = this;
    CurrentThreadState().thread = this;
}

CWinApp::~CWinApp() {
    CWinApp* self = this;
    // Clears the registration only if it still names this object, so an application registered
    // later stays in place. The exchange overwrites its first argument on failure, hence the local
    // copy.
    g_app.compare_exchange_strong(self, nullptr);
    // The application owns its document templates.
    for (CDocTemplate* docTemplate : templates_) delete docTemplate;
    for (LPCTSTR* name : {&m_pszAppName, &m_pszExeName, &m_pszRegistryKey, &m_pszProfileName})
        Replace(*name, nullptr);
}

void CWinApp::SetCurrentHandles(HINSTANCE hInstance, LPTSTR lpCmdLine, int nCmdShow) {
    m_hInstance = hInstance;
    // A copy of its own gives m_lpCmdLine writable text that lives as long as the application.
    commandLine_ = lpCmdLine ? lpCmdLine : L"";
    m_lpCmdLine = commandLine_.data();
    m_nCmdShow = nCmdShow;

    wchar_t path[1024] = {};
    ::GetModuleFileName(0, path, 1024);
    std::wstring exe = path;
    // Without a separator the search gives npos, and npos + 1 is 0, which keeps the whole text.
    exe = exe.substr(exe.find_last_of(L"\\/") + 1);
    // "Edit.exe" becomes "Edit", while a name whose only dot comes first is left whole.
    if (const auto dot = exe.rfind(L'.'); dot != std::wstring::npos && dot > 0) exe.resize(dot);
    // Only names still null are filled in, so those set earlier win. The executable name comes
    // first because it is the fallback for the application name.
    if (!m_pszExeName) m_pszExeName = Duplicate(exe.c_str());
    if (!m_pszAppName) {
        CString title;
        m_pszAppName = Duplicate(title.LoadString(AFX_IDS_APP_TITLE) ? title.GetString() : m_pszExeName);
    }
    if (!m_pszProfileName) m_pszProfileName = Duplicate((exe + L".INI").c_str());
}

int CWinApp::Run() {
    // Nothing could ever end a loop without a main window.
    if (!m_pMainWnd) ::PostQuitMessage(0);
    return CWinThread::Run();
}

// ---- profile ----------------------------------------------------------------------------------

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
    Replace(m_pszRegistryKey, lpszRegistryKey);
    // With a registry key the profile name is no longer a file name but one level of the key path,
    // hence the plain application name.
    Replace(m_pszProfileName, m_pszAppName);
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey) {
    CString key;
    key.LoadString(nIDRegistryKey);
    SetRegistryKey(key);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) { maxRecentFiles_ = nMaxMRU; }

namespace {

std::wstring SectionKey(const CWinApp& app, LPCTSTR section) {
    // Gives a path such as Software\Key\Profile\Section. m_pszRegistryKey must not be null, which
    // callers test first.
    return std::wstring(L"Software\\") + app.m_pszRegistryKey + L"\\" +
           (app.m_pszProfileName ? app.m_pszProfileName : L"") + L"\\" + section;
}

}  // namespace

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
    if (!m_pszRegistryKey) return ::GetPrivateProfileInt(lpszSection, lpszEntry, nDefault, m_pszProfileName);
    HKEY key = 0;
    // A key that cannot be opened, as before the first write, is no error; the default applies.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, SectionKey(*this, lpszSection).c_str(), 0, KEY_READ, &key) != 0)
        return static_cast<UINT>(nDefault);
    DWORD value = 0;
    DWORD type = 0;
    DWORD size = sizeof(value);
    const LONG result =
        RegQueryValueEx(key, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    // A value of another type or size counts as missing. Negative numbers keep their bits, so a
    // stored -1 comes back as 4294967295 and is -1 again once cast to int.
    return result == 0 && type == REG_DWORD && size == sizeof(value) ? value : static_cast<UINT>(nDefault);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
    if (!m_pszRegistryKey) {
        // Room enough for the longest int, "-2147483648", which takes 11 characters and the
        // terminator.
        wchar_t text[16];
        swprintf(text, 16, L"%d", nValue);
        return ::WritePrivateProfileString(lpszSection, lpszEntry, text, m_pszProfileName);
    }
    HKEY key = 0;
    // Opens the key or creates it with any levels that do not exist yet, so the first write needs
    // no preparation.
    if (RegCreateKeyEx(HKEY_CURRENT_USER, SectionKey(*this, lpszSection).c_str(), 0, nullptr,
                       REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr) != 0)
        return FALSE;
    const auto value = static_cast<DWORD>(nValue);
    const LONG result =
        RegSetValueEx(key, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
    return result == 0;
}

// ---- command line -------------------------------------------------------------------------------

void CCommandLineInfo::ParseParam(LPCTSTR lpszParam, BOOL bFlag, BOOL bLast) {
    // Flags are compared without regard to case, and unknown ones are ignored. Of the other words
    // only the first is kept, as the file name.
    if (bFlag) {
        if (wcscasecmp(lpszParam, L"nologo") == 0) m_bShowSplash = FALSE;
        if (wcscasecmp(lpszParam, L"Embedding") == 0) m_bRunEmbedded = TRUE;
        if (wcscasecmp(lpszParam, L"Automation") == 0) m_bRunAutomated = TRUE;
    } else if (m_strFileName.IsEmpty()) {
        m_strFileName = lpszParam;
    }
    // Conclusions wait for the last word because flags and the file name can come in any order. A
    // command that a derived class has already changed from FileNew is kept.
    if (bLast) {
        if (m_nShellCommand == FileNew && !m_strFileName.IsEmpty()) m_nShellCommand = FileOpen;
        if (m_bRunEmbedded || m_bRunAutomated) m_bShowSplash = FALSE;
    }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
    const auto words = px::SplitCommandLine(::GetCommandLineW());
    // Word 0 is the program itself. With no further words ParseParam is not called, and the
    // command info keeps its initial values.
    for (size_t i = 1; i < words.size(); ++i) {
        LPCTSTR param = words[i].c_str();
        const BOOL flag = param[0] == L'-' || param[0] == L'/';
        // The leading sign is dropped: "-nologo" arrives as "nologo" with the flag set.
        rCmdInfo.ParseParam(flag ? param + 1 : param, flag, i + 1 == words.size());
    }
}

// ---- resources ----------------------------------------------------------------------------------

HICON CWinApp::LoadIcon(UINT nIDResource) const {
    return ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
}
HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const {
    return ::LoadIcon(AfxGetResourceHandle(), lpszResourceName);
}
// Instance 0 selects the system's own icons instead of the program's resources.
HICON CWinApp::LoadStandardIcon(LPCTSTR lpszIconName) const { return ::LoadIcon(0, lpszIconName); }
HCURSOR CWinApp::LoadCursor(UINT nIDResource) const {
    return ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
}
HCURSOR CWinApp::LoadCursor(LPCTSTR lpszResourceName) const {
    return ::LoadCursor(AfxGetResourceHandle(), lpszResourceName);
}
HCURSOR CWinApp::LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursor(0, lpszCursorName); }

// ---- message boxes and the wait cursor ------------------------------------------------------------

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT) {
    // The box belongs to the window the user works in: the thread's active window (a modal
    // dialog on top of the main window), else the main window.
    HWND owner = ::GetActiveWindow();
    // The thread's main window may itself be a child, so its root is used; a window already
    // destroyed leaves the box without an owner.
    if (!owner) {
        CWnd* main = AfxGetMainWnd();
        owner = main && ::IsWindow(main->m_hWnd) ? ::GetAncestor(main->m_hWnd, GA_ROOT) : 0;
    }
    // MB_OK is 0, so a call with no type at all also gets the exclamation icon. Boxes with other
    // button sets, such as Yes and No, are left as they were asked for.
    if ((nType & MB_ICONMASK) == 0 &&
        ((nType & MB_TYPEMASK) == MB_OK || (nType & MB_TYPEMASK) == MB_OKCANCEL))
        nType |= MB_ICONEXCLAMATION;
    return ::MessageBox(owner, lpszPrompt, m_pszAppName, nType);
}

void CWinApp::DoWaitCursor(int nCode) {
    static const HCURSOR wait = ::LoadCursor(0, IDC_WAIT);
    // Puts the wait cursor back after something else has changed it, without altering the count.
    if (nCode == 0) {
        if (waitCursorCount_ > 0) ::SetCursor(wait);
        return;
    }
    const int before = waitCursorCount_;
    // Waits can nest. The count stops at 0, since a surplus end would otherwise cancel the next
    // begin.
    waitCursorCount_ = std::max(0, waitCursorCount_ + (nCode > 0 ? 1 : -1));
    if (waitCursorCount_ > 0) {
        const HCURSOR previous = ::SetCursor(wait);
        // Only the outermost wait saves the cursor; an inner one would save the wait cursor
        // itself. For begin, begin, end, end the count runs 1, 2, 1, 0, and the saved cursor
        // returns at the last step.
        if (before == 0) cursorBeforeWait_ = previous;
    } else if (before > 0) {
        ::SetCursor(cursorBeforeWait_ ? cursorBeforeWait_ : ::LoadCursor(0, IDC_ARROW));
    }
}

CWaitCursor::CWaitCursor() {
    // Begin and end are tied to the object's lifetime, so the count stays balanced on an early
    // return or an exception.
    if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(1);
}

CWaitCursor::~CWaitCursor() {
    if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(-1);
}

void CWaitCursor::Restore() {
    if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(0);
}

// ---- the Afx calls --------------------------------------------------------------------------------

CWinApp* AfxGetApp() { return g_app; }
// The thread object is kept per thread, while the application is one for the process.
CWinThread* AfxGetThread() { return CurrentThreadState().thread; }

CWnd* AfxGetMainWnd() {
    // Asks the calling thread's object, so a worker thread does not simply get the application's
    // window, and a thread without a CWinThread gets null.
    CWinThread* thread = AfxGetThread();
    return thread ? thread->GetMainWnd() : nullptr;
}

LPCTSTR AfxGetAppName() {
    CWinApp* app = AfxGetApp();
    return app ? app->m_pszAppName : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
    // Before AfxWinMain (and in tests without an application) the program's own instance.
    CWinApp* app = AfxGetApp();
    return app && app->m_hInstance ? app->m_hInstance : ::GetModuleHandle(nullptr);
}

HINSTANCE AfxGetResourceHandle() {
    // Read once, so that a change by another thread between the test and the return cannot yield
    // 0.
    const HINSTANCE handle = g_resourceHandle;
    return handle ? handle : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE hInstResource) { g_resourceHandle = hInstResource; }

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp) {
    if (CWinApp* app = AfxGetApp()) return app->DoMessageBox(lpszText, nType, nIDHelp);
    return ::MessageBox(::GetActiveWindow(), lpszText, nullptr, nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT) {
    CString text;
    text.LoadString(nIDPrompt);
    // The prompt's own ID is passed on as the help ID.
    if (CWinApp* app = AfxGetApp()) return app->DoMessageBox(text, nType, nIDPrompt);
    return ::MessageBox(::GetActiveWindow(), text, nullptr, nType);
}

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
    static std::mutex mutex;
    static std::set<std::wstring> names;
    const HINSTANCE instance = AfxGetInstanceHandle();
    wchar_t name[64];
    // The name is built from the arguments, so equal arguments share one window class.
    swprintf(name, 64, L"Afx:%x:%x:%x:%x:%x", instance, nClassStyle, hCursor, hbrBackground, hIcon);
    // Held through the registration as well, so that no other thread can receive a name whose
    // class does not exist yet.
    std::lock_guard lock(mutex);
    const auto [entry, added] = names.insert(name);
    if (added) {
        WNDCLASS wc;
        wc.style = nClassStyle;
        wc.lpfnWndProc = &::DefWindowProc;
        wc.hInstance = instance;
        wc.hIcon = hIcon;
        wc.hCursor = hCursor;
        wc.hbrBackground = hbrBackground;
        // A std::set never moves its elements, so this pointer and the one returned stay valid
        // while further names are added.
        wc.lpszClassName = entry->c_str();
        // A class that already exists under this name is as good as a new one. After any other
        // failure the name is removed, so that a later call tries again.
        if (!::RegisterClass(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            names.erase(entry);
            return nullptr;
        }
    }
    return entry->c_str();
}

// The start-up calls below do no work; the two with a result report success, so an InitInstance
// that checks them carries on.
BOOL AfxSocketInit(void*) { return TRUE; }
BOOL AfxOleInit() { return TRUE; }
void AfxEnableControlContainer() {}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPTSTR lpCmdLine, int nCmdShow) {
    CWinApp* app = AfxGetApp();
    CWinThread* thread = AfxGetThread();
    // Both are set by the CWinApp constructor, so the program needs an application object built
    // beforehand on this same thread.
    if (!app || !thread) return -1;
    // Must precede InitInstance, which may already use the command line, the names and the show
    // command.
    app->SetCurrentHandles(hInstance, lpCmdLine, nCmdShow);
    // FALSE means that the program is not to run its message loop. A main window made so far is
    // destroyed, and ExitInstance supplies the exit code.
    if (!thread->InitInstance()) {
        if (thread->m_pMainWnd) thread->m_pMainWnd->DestroyWindow();
        return thread->ExitInstance();
    }
    return thread->Run();
}
