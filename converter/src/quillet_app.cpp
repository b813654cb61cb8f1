/*
 * Brings up the controls, the language and the library in that order, runs the dialog, and shuts
 * the library down after it.
 */
#include "quillet_app.h"

#include "Pallox.h"
#include "clip_jobs.h"
#include "commctrl.h"
#include "common/language.h"
#include "quillet_dlg.h"

LANGID InitQuilletLanguage() {
    UseProgramLanguageIni(L"Data\\Quillet.ini");
    return InitLanguage();
}

BOOL CQuilletApp::InitInstance() {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    SetRegistryKey(L"应用程序向导生成的本地应用程序");
    InitQuilletLanguage();
    NET_Startup(0, 0, nullptr, 0);
    NET_SetClipCallback(&OnClipCallback);

    CQuilletDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    // The dialog is a local object, so the pointer must not outlive it. Its destructor stops the
    // remaining jobs before ExitInstance cleans up the library.
    m_pMainWnd = nullptr;
    // The dialog was the program: no message loop follows.
    return FALSE;
}

int CQuilletApp::ExitInstance() {
    NET_SetClipCallback(nullptr);
    NET_Cleanup();
    return CWinApp::ExitInstance();
}
