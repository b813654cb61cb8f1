/*
 * Translates between Windows paths and native ones through a table of 26 drive letters. The table
 * is built on first use from the program folder, with defaults for C, D and H that
 * Data/volumes.ini can change, and is then shared as a read-only snapshot until SetProgramFolder
 * swaps in another. NativePath goes from Windows to native and matches names without regard to
 * case; WindowsPath resolves a native path and looks for the volume that holds it. When NativePath
 * finds no volume for a path, it returns an empty string and sets the last error.
 */
#include "volumes.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "codepage.h"
#include "ini_document.h"
#include "name_match.h"
#include "native_file.h"
#include "volume_internal.h"

namespace px {

std::string UserHome() {
    const char* home = std::getenv("HOME");
    // A HOME that is not absolute is passed over, since paths built on it would change with the
    // current directory. The user database comes next, then /tmp.
    if (!home || home[0] != '/') {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw && pw->pw_dir ? pw->pw_dir : "/tmp";
    }
    return home;
}

std::string UserConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative value counts as unset, as the XDG rules ask.
    return xdg && xdg[0] == '/' ? std::string(xdg) : UserHome() + "/.config";
}

std::string UserDataHome() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return xdg;
    return UserHome() + "/.local/share";
}

namespace {

constexpr const char* kSuiteFolder = "surveillance-suite";

// A table is not changed once g_table points to it, so whoever holds the shared pointer can read
// it without the lock.
struct VolumeTable {
    std::string programFolder;
    std::array<std::string, 26> directories;  // A to Z; empty: no volume
};

// Guards the pointer g_table, not the table behind it.
std::mutex g_mutex;
std::shared_ptr<const VolumeTable> g_table;

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The canonical form when the folder exists, so that reverse look-ups match getcwd() and
// /proc/self/exe; as given otherwise (a disk that is not mounted yet).
std::string Canonical(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : WithoutTrailingSlash(path);
}

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string("./unknown");
}

}  // namespace

void SeedProgramFolder(const std::string& from, const std::string& to) {
    DIR* dir = ::opendir(from.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string source = px::JoinPath(from, name);
        const std::string target = px::JoinPath(to, name);
        struct stat st {};
        // lstat does not follow links, so a symbolic link is neither folder nor regular file here.
        // Links are left out and cannot lead the recursion in a circle.
        if (::lstat(source.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            // A folder that cannot be made is skipped with all it holds, while the loop goes on
            // with its neighbours.
            if (MakeDirectories(target) == 0) SeedProgramFolder(source, target);
        } else if (S_ISREG(st.st_mode) && (st.st_mode & 0111) == 0) {
            CopyRegularFile(source, target, true);
        }
    }
    ::closedir(dir);
}

namespace {

std::string ChooseProgramFolder() {
    const std::string install = px::ParentFolder(ExecutablePath());
    // An install folder that can be written to is used in place. Otherwise a folder in the user's
    // data home takes its part, and it is seeded each time this path is taken, so files added to
    // the install later turn up there too.
    if (::access(install.c_str(), W_OK) == 0) return install;
    const std::string folder = UserDataHome() + "/" + kSuiteFolder + "/program";
    MakeDirectories(folder);
    SeedProgramFolder(install, folder);
    return folder;
}

// Gives 0 to 25 for an ASCII letter of either case and -1 for anything else, so a letter from
// outside must be tested before it is used as an index.
int LetterIndex(wchar_t letter) {
    if (letter >= L'a' && letter <= L'z') return letter - L'a';
    if (letter >= L'A' && letter <= L'Z') return letter - L'A';
    return -1;
}

// Appends one Windows path component to a native path: the existing entry whose name matches
// without case, or the component as written once something along the way is missing.
void AppendComponent(std::string& base, std::wstring_view component, bool& missing) {
    const std::string written = ToUtf8(component);
    // `missing` carries over from one component to the next: below a name that was not found
    // nothing can exist, so the later directory searches are saved.
    if (!missing) {
        const std::string exact = px::JoinPath(base, written);
        struct stat st {};
        // The exact spelling wins without a search of the folder. lstat also accepts a link whose
        // target is gone.
        if (::lstat(exact.c_str(), &st) == 0) {
            base = exact;
            return;
        }
        std::string found;
        if (DIR* dir = ::opendir(base.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                // Of several spellings (possible on Linux) the smallest, so the choice is stable.
                if (EqualNoCase(FromUtf8(name), component) && (found.empty() || name < found)) found = name;
            }
            ::closedir(dir);
        }
        if (!found.empty()) {
            base = px::JoinPath(base, found);
            return;
        }
        missing = true;
    }
    base = px::JoinPath(base, written);
}

std::vector<std::wstring> SplitComponents(std::wstring_view path) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring_view::npos) end = path.size();
        // Empty components are dropped, so leading, trailing and doubled backslashes do no harm:
        // "\a\\b\" gives a and b.
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

VolumeTable LoadTable(const std::string& programFolder) {
    VolumeTable table;
    table.programFolder = Canonical(programFolder);
    table.directories[LetterIndex(L'C')] = table.programFolder;
    const std::string recordings = px::JoinPath(px::ParentFolder(table.programFolder), "recordings");
    table.directories[LetterIndex(L'D')] = recordings;
    // The user's home, where the documents folder lies; a home that is the whole file system
    // ("/", in some containers) is no volume.
    if (const std::string home = Canonical(UserHome()); home != "/")
        table.directories[LetterIndex(L'H')] = home;

    std::string iniPath = table.programFolder;
    bool missing = false;
    // Going through AppendComponent finds the file in other spellings too, such as
    // data/Volumes.INI.
    AppendComponent(iniPath, L"Data", missing);
    AppendComponent(iniPath, L"volumes.ini", missing);
    if (const auto bytes = ReadFile(iniPath)) {
        const IniDocument ini = IniDocument::Parse(*bytes);
        for (const std::wstring& key : ini.KeyNames(L"Volumes")) {
            // Both "E" and "E:" name a volume. An empty key is looked up as '?', which has no
            // index, and is dropped on the next test.
            const bool letterKey = key.size() == 1 || (key.size() == 2 && key[1] == L':');
            const int index = LetterIndex(key.empty() ? L'?' : key[0]);
            if (!letterKey || index < 0) continue;
            // An empty value removes the volume, even a default one. A relative value counts from
            // the program folder: with /srv/app/program, "../archive" becomes /srv/app/archive if
            // that is an existing folder and not a link.
            const std::string value = ToUtf8(*ini.Value(L"Volumes", key));
            if (value.empty())
                table.directories[index].clear();
            else
                table.directories[index] =
                    Canonical(value[0] == '/' ? value : px::JoinPath(table.programFolder, value));
        }
    }
    // Only the default folder is created, and only while D still points to it; folders named in
    // the file are not. The result is not checked, as the folder usually exists already.
    if (table.directories[LetterIndex(L'D')] == recordings) ::mkdir(recordings.c_str(), 0777);

    // The program must be reachable by a Windows path: when no volume holds its folder, it gets
    // the first free letter from C on.
    bool reachable = false;
    // rfind at position 0 is a test for a prefix. The added slash keeps /srv/app from counting as
    // the parent of /srv/app2; "/" already ends in one.
    for (const std::string& dir : table.directories)
        if (!dir.empty() &&
            (table.programFolder == dir || table.programFolder.rfind(dir == "/" ? dir : dir + "/", 0) == 0))
            reachable = true;
    for (int i = LetterIndex(L'C'); !reachable && i < 26; ++i)
        if (table.directories[i].empty()) {
            table.directories[i] = table.programFolder;
            reachable = true;
        }
    return table;
}

std::shared_ptr<const VolumeTable> CurrentTable() {
    std::lock_guard lock(g_mutex);
    // The table is loaded with g_mutex held, and this mutex is not recursive, so nothing reached
    // from LoadTable may call CurrentTable.
    if (!g_table) g_table = std::make_shared<const VolumeTable>(LoadTable(ChooseProgramFolder()));
    return g_table;
}

std::string CurrentDirectory() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
}

}  // namespace

std::string ProgramFolder() { return CurrentTable()->programFolder; }

void SetProgramFolder(const std::string& folder) {
    // Loading before the lock is taken lets other threads go on with the old table meanwhile.
    // Snapshots they hold stay alive through their shared pointers.
    auto table = std::make_shared<const VolumeTable>(LoadTable(folder));
    std::lock_guard lock(g_mutex);
    g_table = std::move(table);
}

std::string VolumeDirectory(wchar_t letter) {
    const int index = LetterIndex(letter);
    // A character that is no letter gives the same empty string as a letter without a volume.
    return index < 0 ? std::string() : CurrentTable()->directories[index];
}

std::string InstallFolder() { return px::ParentFolder(ExecutablePath()); }

std::string ExecutableName() {
    const std::string path = ExecutablePath();
    return path.substr(path.rfind('/') + 1);
}

std::optional<std::wstring> WindowsPathOf(const std::string& native) {
    const auto table = CurrentTable();
    int best = -1;
    for (int i = 0; i < 26; ++i) {
        const std::string& dir = table->directories[i];
        if (dir.empty()) continue;
        const bool inside = native == dir || native.rfind(dir == "/" ? dir : dir + "/", 0) == 0;
        // The longest directory wins, and the earlier letter on a tie. With H on /srv and C on
        // /srv/app, the path /srv/app/x becomes C:\x and not H:\app\x.
        if (inside && (best < 0 || dir.size() > table->directories[best].size())) best = i;
    }
    if (best < 0) return std::nullopt;
    std::wstring path{static_cast<wchar_t>(L'A' + best), L':'};
    const std::string& dir = table->directories[best];
    std::string rest = native.substr(dir.size());
    for (char& ch : rest)
        if (ch == '/') ch = '\\';
    // When the volume is "/", cutting off its one character takes the leading slash along: "/etc"
    // leaves "etc", which becomes "\etc" here. For the volume's own directory the rest is empty
    // and the result is a bare "C:".
    if (!rest.empty() && rest[0] != '\\') rest.insert(rest.begin(), '\\');
    return path + FromUtf8(rest);
}

std::wstring WindowsPath(std::string_view native) {
    if (native.empty() || native[0] != '/') return {};
    // The longest part that exists is resolved by the file system (links, "."); the missing
    // rest is taken by its names, ".." stepping back.
    std::string existing(native);
    std::vector<std::string> missing;
    char resolved[PATH_MAX];
    // The loop ends at "/" at the latest. Names are gathered from the end, so with only /srv
    // present, /srv/a/b leaves b, a in `missing`, and the loop below runs backwards.
    while (!::realpath(existing.c_str(), resolved)) {
        const size_t slash = existing.rfind('/');
        const std::string name = existing.substr(slash + 1);
        if (!name.empty()) missing.push_back(name);
        existing = slash == 0 ? "/" : existing.substr(0, slash);
    }
    std::string path = resolved;
    for (auto name = missing.rbegin(); name != missing.rend(); ++name) {
        if (*name == "..")
            path = px::ParentFolder(path);
        else if (*name != ".")
            path = px::JoinPath(path, *name);
    }
    std::optional<std::wstring> windows = WindowsPathOf(path);
    if (!windows) return {};
    // A bare "C:" would mean the current directory on that drive to Windows; the backslash makes
    // it the root.
    if (windows->size() == 2) *windows += L'\\';
    return *windows;
}

std::string NativePath(std::wstring_view windowsPath) {
    if (windowsPath.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return {};
    }
    // A leading forward slash marks a path that is native already, and it comes back without a
    // look at the disk. The test must come before slashes are turned into backslashes.
    if (windowsPath[0] == L'/') return ToUtf8(windowsPath);
    std::wstring path(windowsPath);
    for (wchar_t& ch : path)
        if (ch == L'/') ch = L'\\';
    // Two leading backslashes name a network share, for which the table has no entry.
    if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\') {
        SetLastError(ERROR_BAD_PATHNAME);
        return {};
    }

    int drive = -1;
    std::wstring_view rest = path;
    if (path.size() >= 2 && path[1] == L':' && LetterIndex(path[0]) >= 0) {
        drive = LetterIndex(path[0]);
        // What follows the drive always counts from the volume's root, so "D:x" and "D:\x" give
        // the same result.
        rest.remove_prefix(2);
    } else {
        const std::string cwd = CurrentDirectory();
        const std::optional<std::wstring> cwdWindows = WindowsPathOf(cwd);
        if (path[0] == L'\\') {
            // A path rooted with a backslash belongs to the volume of the current directory, or to
            // that of the program folder when the current directory lies in no volume.
            drive = LetterIndex(cwdWindows ? (*cwdWindows)[0] : (*WindowsPathOf(ProgramFolder()))[0]);
        } else if (cwdWindows) {
            // This recurses only once, as the joined path starts with a drive letter.
            return NativePath(*cwdWindows + L"\\" + path);
        } else {
            // The current directory lies outside every volume: resolve natively from it.
            std::string base = cwd;
            bool missing = false;
            for (const std::wstring& part : SplitComponents(path)) {
                if (part == L"..")
                    base = px::ParentFolder(base);
                else if (part != L".")
                    AppendComponent(base, part, missing);
            }
            return base;
        }
    }

    std::string base = CurrentTable()->directories[drive];
    if (base.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return {};
    }
    std::vector<std::wstring> parts;
    for (std::wstring& part : SplitComponents(rest)) {
        if (part == L"..") {
            // ".." is settled on the names before the disk is searched, and it stops at the root
            // of the volume: "D:\..\a" is the same as "D:\a".
            if (!parts.empty()) parts.pop_back();
        } else if (part != L".") {
            parts.push_back(std::move(part));
        }
    }
    bool missing = false;
    for (const std::wstring& part : parts) AppendComponent(base, part, missing);
    return base;
}

std::string NativePath(std::string_view windowsPath) {
    // The temporary wide string lives until the call has returned, so the view stays valid.
    return NativePath(std::wstring_view(FromUtf8(windowsPath)));
}

DWORD Win32Error(int err, const std::string& native) {
    switch (err) {
        case 0: return ERROR_SUCCESS;
        case ENOENT: {
            struct stat st {};
            // Without a path the folder cannot be checked, and the answer is the missing folder.
            const bool folderThere =
                !native.empty() && ::stat(px::ParentFolder(native).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            return folderThere ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
        }
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EEXIST: return ERROR_ALREADY_EXISTS;
        case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
        case ENOSPC:
        case EDQUOT: return ERROR_DISK_FULL;
        case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
        case EINVAL: return ERROR_INVALID_PARAMETER;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case EBUSY:
        case ETXTBSY: return ERROR_SHARING_VIOLATION;
        // Whatever is not listed ends here, EACCES and EPERM among it.
        default: return ERROR_ACCESS_DENIED;
    }
}

}  // namespace px
