/*
 * Answers SHGetFolderPathW for the documents folder. The environment's XDG_DOCUMENTS_DIR is asked
 * first, then user-dirs.dirs, and the home folder stands in when neither leads to an existing
 * folder; the result goes out as a Windows path.
 */
#include "shlobj.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "native_file.h"
#include "volumes.h"

namespace {

bool IsFolder(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "$HOME/Documents" and "${HOME}/Documents" become the home's folder; only absolute results
// count.
std::string ExpandHome(std::string value) {
    for (const char* variable : {"${HOME}", "$HOME"}) {
        const std::string name = variable;
        // Only a prefix is replaced, and just once: "$HOME/Documents" with the home /home/user
        // gives /home/user/Documents, while a relative "Documents" ends as empty.
        if (value.rfind(name, 0) == 0) {
            value = px::UserHome() + value.substr(name.size());
            break;
        }
    }
    return !value.empty() && value[0] == '/' ? value : std::string();
}

// The value of XDG_DOCUMENTS_DIR in user-dirs.dirs: lines of the form NAME="value".
std::string DocumentsFromUserDirs() {
    const auto text = px::ReadFile(px::UserConfigHome() + "/user-dirs.dirs");
    if (!text) return {};
    const std::string key = "XDG_DOCUMENTS_DIR=";
    size_t start = 0;
    while (start < text->size()) {
        size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        std::string line = text->substr(start, end - start);
        start = end + 1;
        // On a line of blanks the search gives npos, which erases the whole line.
        line.erase(0, line.find_first_not_of(" \t"));
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // The first matching line decides, even if it expands to nothing.
        return ExpandHome(value);
    }
    return {};
}

// The documents folder as configured, native; empty when nothing names one.
std::string ConfiguredDocumentsFolder() {
    // A variable that is set wins outright: if its value isn't absolute, the file isn't asked.
    if (const char* value = std::getenv("XDG_DOCUMENTS_DIR"); value && *value) return ExpandHome(value);
    return DocumentsFromUserDirs();
}

}  // namespace

HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR pszPath) {
    if (!pszPath || (csidl & ~CSIDL_FLAG_CREATE) != CSIDL_PERSONAL) return E_INVALIDARG;
    const std::string documents = ConfiguredDocumentsFolder();
    // The result of the creation isn't tested here: the IsFolder below finds out, and a failure
    // ends at the home folder.
    if (!documents.empty() && !IsFolder(documents) && (csidl & CSIDL_FLAG_CREATE))
        px::MakeDirectories(documents);
    std::wstring path = IsFolder(documents) ? px::WindowsPath(documents) : std::wstring();
    if (path.empty()) path = px::WindowsPath(px::UserHome());
    // MAX_PATH counts the terminator, so at most 259 characters fit.
    if (path.empty() || path.size() >= MAX_PATH) return E_FAIL;
    std::copy(path.begin(), path.end(), pszPath);
    pszPath[path.size()] = 0;
    return S_OK;
}
