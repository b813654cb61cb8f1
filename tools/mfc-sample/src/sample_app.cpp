/*
 * InitInstance does the whole run: it reads the command line and the stored format, hands them to
 * a modal dialog, and turns the dialog's counts into the exit code that ExitInstance returns.
 */
#include "sample_app.h"

#include "sample_dialog.h"

namespace {

class CSampleCommandLine : public CCommandLineInfo {
public:
    bool autoRun = false;
    CString picturePath;

    // The flag save only arms picturePending_; the next parameter without a flag becomes the path.
    // Anything else goes to the base class.
    void ParseParam(LPCTSTR lpszParam, BOOL bFlag, BOOL bLast) override {
        if (bFlag && CString(lpszParam).CompareNoCase(L"auto") == 0) {
            autoRun = true;
        } else if (bFlag && CString(lpszParam).CompareNoCase(L"save") == 0) {
            picturePending_ = true;
        } else if (!bFlag && picturePending_) {
            picturePath = lpszParam;
            picturePending_ = false;
        } else {
            CCommandLineInfo::ParseParam(lpszParam, bFlag, bLast);
        }
    }

private:
    bool picturePending_ = false;
};

}  // namespace

BOOL CSampleApp::InitInstance() {
    CWinApp::InitInstance();
    AfxSocketInit();
    AfxOleInit();
    SetRegistryKey(L"Framework Sample");
    CSampleCommandLine commandLine;
    ParseCommandLine(commandLine);

    CSampleDlg dlg;
    dlg.autoRun = commandLine.autoRun;
    dlg.picturePath = commandLine.picturePath;
    dlg.m_format = static_cast<int>(GetProfileInt(L"Settings", L"Format", 1));
    m_pMainWnd = &dlg;
    const INT_PTR result = dlg.DoModal();
    // A cancelled dialog leaves the stored format as it was.
    if (result == IDOK) WriteProfileInt(L"Settings", L"Format", dlg.m_format);
    // Three files found and three done give 0; a cancelled run or an empty scan gives 1.
    if (dlg.autoRun && (result != IDOK || dlg.filesDone != dlg.filesFound || dlg.filesFound == 0))
        exitCode_ = 1;
    // The dialog was the program: no message loop follows.
    return FALSE;
}

int CSampleApp::ExitInstance() {
    CWinApp::ExitInstance();
    return exitCode_;
}
