// CFileDialog: the framework's face of the layer's file choosers (commdlg.h).
//
// The filter is given in the framework's form, "Text (*.txt)|*.txt|All|*.*||", and handed to
// the chooser with each '|' turned into a NUL. m_ofn may be changed between construction and
// DoModal (a title, an initial folder, a larger buffer of its own for a multi-select chooser).
// After IDOK the results are read from m_ofn's buffer: GetPathName and its parts for one file,
// GetStartPosition/GetNextPathName for each chosen file in order.
//
// The folder chooser has no class: programs call SHBrowseForFolderW directly.
#pragma once

#include <string>

#include "afx_collections.h"
#include "commdlg.h"
#include "cstring.h"

class CWnd;

class CFileDialog {
public:
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;
    virtual ~CFileDialog() = default;

    OPENFILENAME m_ofn{};

    // IDOK when a file was chosen, IDCANCEL when cancelled or the chooser failed.
    virtual INT_PTR DoModal();

    // The chosen file's full path, name, extension (without the dot) and name without it.
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    // The folder of the chosen file(s).
    CString GetFolderPath() const;

    // The first chosen file, null when none; GetNextPathName gives it and moves on.
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

private:
    // True when the buffer holds a folder and several names rather than one path.
    bool IsMultiple() const;

    BOOL openFileDialog_;
    CWnd* parent_;
    std::wstring filter_;
    std::wstring defExt_;
    wchar_t fileName_[MAX_PATH] = {};
};
