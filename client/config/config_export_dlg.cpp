/*
 * Lets the user pick what to export or which file to import, and runs the archive functions
 * directly on the UI thread. Each button handler obtains a path from ChooseFile, shows the
 * progress bar for the duration of the work, and announces success; the method doing the work
 * shows a failure itself and returns 0, so the handler then stays silent.
 */
#include "config_export_dlg.h"

#include "common/language.h"
#include "config_archive.h"
#include "ostrel_resource.h"

namespace {

constexpr int kMaxFileNameChars = 64;
constexpr wchar_t kFilter[] = L"(*.cfg)|*.cfg|All Files (*.*)|*.*||";
constexpr int kBoxes[] = {IDC_EXPORT_ALARMS, IDC_EXPORT_DEVICES,   IDC_EXPORT_MAPS,
                          IDC_EXPORT_SOUNDS, IDC_EXPORT_SCHEDULES, IDC_EXPORT_LINKAGE,
                          IDC_EXPORT_LOCAL,  IDC_EXPORT_USERS,     IDC_EXPORT_LOGS};

}  // namespace

CConfigExport::CConfigExport(CWnd* pParent) : CDialog(IDD_CONFIG_EXPORT, pParent) {}

BEGIN_MESSAGE_MAP(CConfigExport, CDialog)
ON_BN_CLICKED(IDC_EXPORT, &CConfigExport::OnExport)
ON_BN_CLICKED(IDC_IMPORT, &CConfigExport::OnImport)
END_MESSAGE_MAP()

void CConfigExport::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EXPORT_PROGRESS, m_progress);
}

BOOL CConfigExport::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_CONFIG_EXPORT);
    for (const int box : kBoxes) CheckDlgButton(box, BST_CHECKED);
    // The archive functions report percentages, so this range lets their values go to SetPos
    // unchanged.
    m_progress.SetRange(0, 100);
    m_progress.ShowWindow(SW_HIDE);
    return TRUE;
}

CString CConfigExport::ChooseFile(BOOL open) {
    // The flags keep the program's current folder as it was after browsing. Opening demands an
    // existing file, while saving asks before replacing one.
    CFileDialog chooser(
        open, nullptr, open ? nullptr : L"Ostrel Config.cfg",
        OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER | (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT),
        kFilter, this);
    if (chooser.DoModal() != IDOK) return L"";
    // The limit applies to the file name with its extension, without the folders before it.
    if (chooser.GetFileName().GetLength() > kMaxFileNameChars) {
        AfxMessageBox(LoadLangString(IDS_FILE_NAME_TOO_LONG));
        return L"";
    }
    return chooser.GetPathName();
}

void CConfigExport::Warn(const std::string& warning) {
    ::MessageBox(m_hWnd, CString(warning.c_str()), L"Warning", MB_OK | MB_ICONEXCLAMATION);
}

void CConfigExport::OnExport() {
    bool any = false;
    for (const int box : kBoxes) any = any || IsDlgButtonChecked(box) == BST_CHECKED;
    // With no box ticked, the user is told so before being asked for a path.
    if (!any) {
        AfxMessageBox(LoadLangString(IDS_CHOOSE_CONFIG_FILES));
        return;
    }
    const CString path = ChooseFile(FALSE);
    if (path.IsEmpty()) return;
    m_progress.ShowWindow(SW_SHOW);
    if (ExportConfig(config_archive::WithCfgExtension(path.GetString()).c_str()))
        AfxMessageBox(LoadLangString(IDS_EXPORT_DONE));
    m_progress.ShowWindow(SW_HIDE);
}

int CConfigExport::ExportConfig(const CString& path) {
    config_archive::ExportChoice choice;
    choice.alarms = IsDlgButtonChecked(IDC_EXPORT_ALARMS) == BST_CHECKED;
    choice.devices = IsDlgButtonChecked(IDC_EXPORT_DEVICES) == BST_CHECKED;
    choice.maps = IsDlgButtonChecked(IDC_EXPORT_MAPS) == BST_CHECKED;
    choice.sounds = IsDlgButtonChecked(IDC_EXPORT_SOUNDS) == BST_CHECKED;
    // The callback runs only inside this call, so capturing the dialog by pointer is sound. The
    // encoder is a member and is reused by later exports.
    const std::string warning = config_archive::ExportConfig(
        encoder_, path.GetString(), choice, [this](int percent) { m_progress.SetPos(percent); });
    if (warning.empty()) return 1;
    Warn(warning);
    return 0;
}

void CConfigExport::OnImport() {
    const CString path = ChooseFile(TRUE);
    // An empty path means that ChooseFile was cancelled or has already shown its message, so
    // nothing more is said here.
    if (path.IsEmpty()) return;
    m_progress.ShowWindow(SW_SHOW);
    if (ImportConfig(path)) AfxMessageBox(LoadLangString(IDS_IMPORT_DONE));
    m_progress.ShowWindow(SW_HIDE);
}

int CConfigExport::ImportConfig(const CString& path) {
    // The archive function gives its outcome as text: an empty string becomes 1, and any other
    // text is shown as the warning before 0 is returned.
    const std::string warning =
        config_archive::ImportConfig(path.GetString(), [this](int percent) { m_progress.SetPos(percent); });
    if (warning.empty()) return 1;
    Warn(warning);
    return 0;
}
