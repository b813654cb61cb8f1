/*
 * Shows the system's open or save dialog and turns the answer left in the object's own buffer into
 * paths, names and folders. The constructor fills m_ofn, DoModal hands it to the system call, and
 * the getters read the result from the same buffer afterwards. IsMultiple tells them which of two
 * layouts to parse: one full path, or a folder followed by NUL-separated names.
 */
#include "afx_file_dialog.h"

#include <cstdint>
#include <cwchar>

#include "afx_app.h"
#include "afx_wnd.h"
#include "winuser.h"

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : openFileDialog_(bOpenFileDialog), parent_(pParentWnd) {
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
    m_ofn.lpstrFile = fileName_;
    m_ofn.nMaxFile = MAX_PATH;
    if (lpszFileName) wcsncpy(fileName_, lpszFileName, MAX_PATH - 1);
    if (lpszDefExt) {
        defExt_ = lpszDefExt;
        m_ofn.lpstrDefExt = defExt_.c_str();
    }
    if (lpszFilter) {
        // m_ofn keeps only a pointer, so the text is copied into a member that lives as long as
        // the dialog object. Each bar becomes a NUL: "Text|*.txt||" turns into "Text", "*.txt" and
        // an empty string that ends the list.
        filter_ = lpszFilter;
        for (wchar_t& c : filter_)
            if (c == L'|') c = 0;
        m_ofn.lpstrFilter = filter_.c_str();
    }
}

INT_PTR CFileDialog::DoModal() {
    if (!m_ofn.hwndOwner) {
        CWnd* top = parent_ ? parent_->GetTopLevelParent() : nullptr;
        if (!top) top = parent_ ? parent_ : AfxGetMainWnd();
        if (top && ::IsWindow(top->m_hWnd)) m_ofn.hwndOwner = top->m_hWnd;
    }
    const BOOL chosen = openFileDialog_ ? GetOpenFileNameW(&m_ofn) : GetSaveFileNameW(&m_ofn);
    // A dialog that failed to open gives IDCANCEL too, just like one the user cancelled.
    return chosen ? IDOK : IDCANCEL;
}

bool CFileDialog::IsMultiple() const {
    // The first name starts inside a single path but after the folder of several; what lies
    // after a single path's NUL may be left over from an earlier answer in the same buffer.
    if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT) || !m_ofn.lpstrFile) return false;
    // For "C:\dir\a.txt" the offset 7 is below the length 12, so it is single. For "C:\dir", NUL,
    // "a.txt" the offset is again 7 but the length is 6, so it is multiple.
    return m_ofn.nFileOffset > wcslen(m_ofn.lpstrFile);
}

CString CFileDialog::GetPathName() const {
    if (!m_ofn.lpstrFile) return CString();
    if (IsMultiple()) {
        POSITION pos = GetStartPosition();
        return GetNextPathName(pos);
    }
    return CString(m_ofn.lpstrFile);
}

CString CFileDialog::GetFileName() const {
    const CString path = GetPathName();
    // Without a backslash ReverseFind gives -1, and Mid(0) keeps the whole text.
    return path.Mid(path.ReverseFind(L'\\') + 1);
}

CString CFileDialog::GetFileExt() const {
    const CString name = GetFileName();
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
    const CString name = GetFileName();
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const {
    if (!m_ofn.lpstrFile) return CString();
    if (IsMultiple()) return CString(m_ofn.lpstrFile);
    const CString path(m_ofn.lpstrFile);
    const int slash = path.ReverseFind(L'\\');
    if (slash < 0) return CString();
    // A drive's root keeps its backslash ("D:\").
    return path.Left(slash == 2 ? slash + 1 : slash);
}

// A position is the offset of the next name in the buffer, plus one so that null ends the walk.
POSITION CFileDialog::GetStartPosition() const {
    if (!m_ofn.lpstrFile || !m_ofn.lpstrFile[0]) return nullptr;
    const size_t start = IsMultiple() ? wcslen(m_ofn.lpstrFile) + 1 : 0;
    return reinterpret_cast<POSITION>(static_cast<uintptr_t>(start + 1));
}

CString CFileDialog::GetNextPathName(POSITION& pos) const {
    if (!pos || !m_ofn.lpstrFile) return CString();
    const size_t at = reinterpret_cast<uintptr_t>(pos) - 1;
    const wchar_t* name = m_ofn.lpstrFile + at;
    const size_t length = wcslen(name);
    if (!IsMultiple()) {
        pos = nullptr;
        return CString(name);
    }
    // With "C:\dir", "a.txt" and "b.txt", the walk starts at offset 7; 7 + 5 + 1 = 13 is the next
    // name, stored as 14. After "b.txt" offset 19 holds the list's closing NUL, so pos becomes
    // null.
    const size_t next = at + length + 1;
    pos = next < m_ofn.nMaxFile && m_ofn.lpstrFile[next]
              ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(next + 1))
              : nullptr;
    CString folder(m_ofn.lpstrFile);
    if (folder.Right(1) != L"\\") folder += L"\\";
    return folder + name;
}
