#include "about_dlg.h"

#include "common/helpers.h"
#include "common/language.h"
#include "fileapi.h"
#include "ostrel_resource.h"

namespace {

CString ProgramVersionText() {
    wchar_t program[MAX_PATH] = {};
    ::GetModuleFileName(0, program, MAX_PATH);
    DWORD high = 0, low = 0;
    if (!GetFileVersionNumbers(program, high, low)) high = low = 0;
    CString text;
    text.Format(L"V%d.%0d.%0d.%d", HIWORD(high), LOWORD(high), HIWORD(low), LOWORD(low));
    return text;
}

}  // namespace

CAboutDlg::CAboutDlg(CWnd* pParent) : CDialog(IDD_ABOUTBOX, pParent) {}

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ABOUT_VERSION, m_strVersion);
}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_ABOUTBOX);

    // A "Soft.ico" beside the program brands the box; else the program's own icon.
    fileIcon_ = static_cast<HICON>(
        ::LoadImage(0, GetAppPath() + L"Soft.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
    SetIcon(fileIcon_ ? fileIcon_ : ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME)), TRUE);

    // After the translation: a language file's text for 1144 never stands for the version.
    m_strVersion = ProgramVersionText();
    UpdateData(FALSE);
    return TRUE;
}

void CAboutDlg::OnDestroy() {
    CDialog::OnDestroy();
    if (fileIcon_) ::DestroyIcon(fileIcon_);
    fileIcon_ = 0;
}
