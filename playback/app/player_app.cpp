/*
 * Starts and ends the program. InitInstance brings up the libraries, the language and the cameras
 * before it creates the main frame, because the frame's panels use all of them while they are
 * being created. What was started is remembered in gdiplusToken_, libraryStarted_ and prompt_, and
 * ExitInstance undoes just that, also after a start that failed halfway. In between, messages pass
 * through PreTranslateMessage, which offers Escape to the frame first.
 */
#include "player_app.h"

#include "Pallox.h"
#include "brindle_resource.h"
#include "camera_store.h"
#include "commctrl.h"
#include "common/helpers.h"
#include "common/menu_translation.h"
#include "common/window_menu_text.h"
#include "fileapi.h"
#include "gdiplus.h"
#include "library_events.h"
#include "main_frame.h"
#include "playback_state.h"
#include "profile.h"
#include "record_days.h"
#include "registry.h"
#include "search_worker.h"

namespace {

constexpr LPCWSTR kExtension = L"h265";
// The value of the extension's key and at the same time the name of the key that holds the
// description, icon and open command; both uses must agree.
constexpr LPCWSTR kProgId = L"**";
constexpr LPCWSTR kProgIdDescription = L"h264";
constexpr DWORD kAllCommonControls = 0xFF;

// Handed on by address in InitInstance, so it must live as long as the program.
WindowMenuTextAccess g_menuTexts;

// Creates `subKey` under `root` and sets its default value; FALSE, last error E_INVALIDARG,
// when the key or the text is missing.
BOOL SetRegDefaultValue(HKEY root, const CString& subKey, LPCWSTR text) {
    if (subKey.IsEmpty() || !text) {
        SetLastError(static_cast<DWORD>(E_INVALIDARG));
        return FALSE;
    }
    HKEY key = 0;
    if (RegCreateKeyExW(root, subKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    // The size is in bytes and includes the terminating zero: "h264" takes (4 + 1) * 2 = 10.
    const auto bytes = static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t));
    const LONG set = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes);
    RegCloseKey(key);
    return set == ERROR_SUCCESS;
}

class CAboutDlg : public CDialog {
public:
    CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        TranslateDialog(m_hWnd, IDD_ABOUTBOX);
        // Comes after the translation, which could otherwise replace the version text.
        SetDlgItemText(IDC_ABOUT_TEXT, CPlayerApp::AboutText());
        return TRUE;
    }
};

}  // namespace

BEGIN_MESSAGE_MAP(CPlayerApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, &CPlayerApp::OnAppAbout)
END_MESSAGE_MAP()

CPlayerApp::CPlayerApp() = default;

// Covers an application that ends without ExitInstance. That method sets the pointer to null, so
// nothing is deleted twice.
CPlayerApp::~CPlayerApp() { delete prompt_; }

CPlayerApp* GetPlayerApp() { return dynamic_cast<CPlayerApp*>(AfxGetApp()); }

CString GetExeDirectory() {
    CString folder = GetAppPath();
    // Callers append paths that begin with a backslash. "C:\Play\" becomes "C:\Play"; a folder
    // without the backslash stays as it is.
    if (folder.Right(1) == L"\\") folder = folder.Left(folder.GetLength() - 1);
    return folder;
}

LANGID InitBrindleLanguage() {
    // Names the ini file before InitLanguage looks for the choice in it.
    UseProgramLanguageIni(L"Data\\Brindle.ini");
    return InitLanguage();
}

CString ReadWindowTitle() {
    wchar_t title[256] = {};
    GetPrivateProfileStringW(L"REPLAY", L"Window Text", L"", title, 256, GetAppPath() + L"Data\\config.ini");
    return title[0] ? CString(title) : CString(L"Brindle");
}

// FALSE ends the program without a message loop, but MFC still calls ExitInstance, which therefore
// has to cope with each partial start.
BOOL CPlayerApp::InitInstance() {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = kAllCommonControls;
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    if (!AfxOleInit()) {
        AfxMessageBox(LoadLangString(IDS_OLE_INIT_FAILED), MB_OK);
        return FALSE;
    }
    AfxEnableControlContainer();
    SetRegistryKey(L"应用程序向导生成的本地应用程序");
    LoadStdProfileSettings(4);
    Gdiplus::GdiplusStartupInput gdiplus;
    if (Gdiplus::GdiplusStartup(&gdiplusToken_, &gdiplus, nullptr) != Gdiplus::Ok) {
        // A zero token tells ExitInstance that there is no GDI+ to shut down.
        gdiplusToken_ = 0;
        AfxMessageBox(L"GDI+ Initialize Failed", MB_OK);
        return FALSE;
    }
    RegisterFileTypes();
    // The whole line, the program's quoted path first, as the process was started with it.
    wchar_t program[520] = {};
    GetModuleFileNameW(0, program, 520);
    CString commandLine;
    commandLine.Format(L"\"%s\" %s", program, m_lpCmdLine ? m_lpCmdLine : L"");
    SetProgramCommandLine(commandLine);
    SetMenuTextAccess(&g_menuTexts);
    // The language precedes the camera store because the store's warning is a translated text. The
    // cameras and the device library precede the frame because the query panel registers each
    // camera with the library while the frame is created.
    InitBrindleLanguage();
    ReadCameraStore();
    NET_Startup(0, 0, &OnLibraryMessage, 0);
    NET_SetClipCallback(&OnClipProgress);
    libraryStarted_ = true;

    auto* frame = new CMainFrame;
    m_pMainWnd = frame;
    frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE);
    if (!frame->m_hWnd) {
        m_pMainWnd = nullptr;
        return FALSE;
    }
    frame->SetWindowText(ReadWindowTitle());
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    frame->UpdateWindow();
    // Only the object is made here; its window is created by the first prompt.
    prompt_ = new CMsgWnd;
    return TRUE;
}

// A store that cannot be read costs the camera list, not the program: a record file named on
// the command line still plays. The operator is told once, here.
void CPlayerApp::ReadCameraStore() {
    // The table is read only if the store opened, and either failure leads to the same warning.
    storeReadable_ = camera_store::Open(store_) && camera_store::ReadCameras(store_, cameras_);
    if (storeReadable_) return;
    cameras_.clear();
    CString text;
    text.Format(LoadLangString(IDS_STORE_UNREADABLE), camera_store::StorePath().GetString());
    AfxMessageBox(text, MB_OK | MB_ICONWARNING);
}

// The order matters: the windows go first, so no panel can start another query, then the workers
// are waited for, and only then is the library they call closed. GDI+ outlasts the windows that
// may draw with it.
int CPlayerApp::ExitInstance() {
    if (prompt_) {
        if (prompt_->m_hWnd) prompt_->DestroyWindow();
        delete prompt_;
        prompt_ = nullptr;
    }
    if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->DestroyWindow();
    // The workers' device commands must have returned before the library goes.
    record_search::WaitForAll();
    record_days::WaitForAll();
    if (libraryStarted_) {
        // Removed before the clean-up, so the library no longer holds a callback into a program
        // that is ending.
        NET_SetClipCallback(nullptr);
        NET_Cleanup();
        libraryStarted_ = false;
    }
    store_.Close();
    if (gdiplusToken_) {
        Gdiplus::GdiplusShutdown(gdiplusToken_);
        gdiplusToken_ = 0;
    }
    return CWinApp::ExitInstance();
}

// Returning TRUE stops the message here: it is neither translated nor dispatched. Without a frame
// window the usual handling applies.
BOOL CPlayerApp::PreTranslateMessage(MSG* pMsg) {
    auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    if (frame && frame->m_hWnd && frame->TakeEscape(pMsg)) return TRUE;
    return CWinApp::PreTranslateMessage(pMsg);
}

void CPlayerApp::RegisterFileTypes() {
    wchar_t path[520] = {};
    GetModuleFileNameW(0, path, 520);
    CString command, icon;
    // "%1" is passed as an argument because Format would take the percent sign in its pattern for
    // a field. The result looks like "C:\Play\Brindle.exe" "%1", quoted so that paths with spaces
    // stay whole.
    command.Format(L"\"%s\" %s", path, L"\"%1\"");
    icon.Format(L"%s,0", path);
    const CString extensionKey = CString(L".") + kExtension;
    // The results are not checked: a user without the right to write these keys still gets a
    // running program, just without the association.
    SetRegDefaultValue(HKEY_CLASSES_ROOT, extensionKey, kProgId);
    SetRegDefaultValue(HKEY_CLASSES_ROOT, extensionKey + L"\\shell\\open\\command", command);
    SetRegDefaultValue(HKEY_CLASSES_ROOT, kProgId, kProgIdDescription);
    SetRegDefaultValue(HKEY_CLASSES_ROOT, CString(kProgId) + L"\\DefaultIcon", icon);
    SetRegDefaultValue(HKEY_CLASSES_ROOT, CString(kProgId) + L"\\shell\\open\\command", command);
}

// Does nothing before start-up has finished or after the prompt is gone. The window is created
// once, with no size, and ShowAtCorner places it; a later call hides it while the text changes.
void CPlayerApp::ShowPromptMessage(const CString& text) {
    if (!prompt_) return;
    if (!prompt_->m_hWnd) {
        const CString cls =
            AfxRegisterWndClass(0, ::LoadCursor(0, IDC_HAND), ::GetSysColorBrush(COLOR_DESKTOP));
        prompt_->CreateEx(0, cls, L"", WS_POPUP, CRect(0, 0, 0, 0), nullptr, 0);
    } else {
        prompt_->ShowWindow(SW_HIDE);
    }
    prompt_->m_strMessage = text;
    prompt_->ShowAtCorner();
    prompt_->UpdateWindow();
}

CString CPlayerApp::AboutText() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(0, path, MAX_PATH);
    DWORD most = 0, least = 0;
    GetFileVersionNumbers(path, most, least);
    CString text;
    // Each number holds two parts of the version: 0x00020001 and 0x0003000A give V2.1.3.10.
    text.Format(L"V%d.%0d.%0d.%d\r\n\r\n", HIWORD(most), LOWORD(most), HIWORD(least), LOWORD(least));
    return text + LoadLangString(IDS_ABOUT_TEXT);
}

void CPlayerApp::OnAppAbout() {
    CAboutDlg about;
    about.DoModal();
}
