#include "desktop_bridges.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>

#include "codepage.h"
#include "desktop_entry.h"
#include "name_match.h"
#include "native_file.h"
#include "process_internal.h"
#include "registry.h"
#include "volumes.h"

namespace px {

namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// The user's value first, as a login runs both.
struct RunRoot {
    HKEY root;
    const wchar_t* name;
};
constexpr RunRoot kRunRoots[] = {{HKEY_CURRENT_USER, L"HKEY_CURRENT_USER"},
                                 {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE"}};
constexpr std::wstring_view kClassesRoot = L"HKEY_CLASSES_ROOT\\";

// The association the programs write, and the name its files share.
constexpr wchar_t kExtensionKey[] = L".h265";
constexpr char kMimeType[] = "application/x-surveillance-suite-h265";
constexpr char kAssociationName[] = "surveillance-suite-h265";

// How long an updater of the desktop's caches may hold the program.
constexpr DWORD kUpdaterWaitMs = 5000;

// A REG_SZ value's text (the default value for a NULL name).
std::optional<std::wstring> ReadText(HKEY root, const std::wstring& subKey, LPCWSTR valueName) {
    HKEY key = 0;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
    std::optional<std::wstring> text;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
        std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size) ==
            ERROR_SUCCESS)
            text = data.c_str();
    }
    RegCloseKey(key);
    return text;
}

std::string NameOfPath(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A value name as part of a file name: ASCII letters, digits and '-' as they are, every other
// byte as "_xx"; case is folded first, since value names compare without it.
std::string FileNamePart(std::wstring_view valueName) {
    std::wstring folded;
    for (wchar_t ch : valueName) folded += FoldCase(ch);
    std::string part;
    for (const char ch : ToUtf8(folded)) {
        const auto byte = static_cast<unsigned char>(ch);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            byte == '-') {
            part += ch;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "_%02x", byte);
            part += escaped;
        }
    }
    return part;
}

// Makes the file hold `content`, writing it only when it differs; true when it holds it. A link
// (a user's dotfiles kept elsewhere) is written through, never replaced by a file.
bool Put(const std::string& path, const std::string& content, bool* changed = nullptr) {
    if (const auto current = ReadFile(path); current && *current == content) return true;
    char resolved[PATH_MAX];
    const std::string target = ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
    const bool written =
        MakeDirectories(ParentFolder(target)) == 0 && WriteFileAtomically(target, content) == 0;
    if (changed) *changed = *changed || written;
    return written;
}

void Remove(const std::string& path, bool* changed = nullptr) {
    const bool removed = ::unlink(path.c_str()) == 0;
    if (changed) *changed = *changed || removed;
}

// Runs a cache updater of the desktop, when the system has it.
void Update(const char* tool, const std::string& folder) {
    if (const auto program = FindOnPath(tool)) RunWithin(*program, {tool, folder}, kUpdaterWaitMs, true);
}

// A command line as an Exec value: its program's native path and its arguments. With `file`,
// the arguments "%1" and "%L" stand for the file opened, which comes last when the command
// does not place it.
std::optional<std::string> ExecOf(const std::wstring& command, bool file, std::string& program) {
    std::vector<std::wstring> args;
    if (ParseCommandLine(command, program, args) != ERROR_SUCCESS) return std::nullopt;
    std::vector<desktop::ExecWord> words;
    bool placed = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const bool code = file && (args[i] == L"%1" || EqualNoCase(args[i], L"%L"));
        placed = placed || code;
        words.push_back({code ? std::string() : ToUtf8(args[i]), code});
    }
    if (file && !placed) words.push_back({"", true});
    return desktop::ExecValue(program, words);
}

// ---- autostart ----

std::string AutostartPath(std::wstring_view valueName) {
    return UserConfigHome() + "/autostart/surveillance-suite-" + FileNamePart(valueName) + ".desktop";
}

std::optional<std::string> AutostartEntry(const std::wstring& valueName, const std::wstring& command) {
    std::string program;
    const auto exec = ExecOf(command, false, program);
    if (!exec) return std::nullopt;
    const auto name = desktop::EntryString(valueName.empty() ? NameOfPath(program) : ToUtf8(valueName));
    if (!name) return std::nullopt;
    return "[Desktop Entry]\nType=Application\nName=" + *name + "\nExec=" + *exec + "\n";
}

void SyncAutostart(const std::wstring& valueName) {
    std::optional<std::wstring> command;
    for (const RunRoot& run : kRunRoots)
        if (!command) command = ReadText(run.root, kRunKey, valueName.c_str());
    const std::string path = AutostartPath(valueName);
    const auto entry = command ? AutostartEntry(valueName, *command) : std::nullopt;
    if (entry)
        Put(path, *entry);
    else
        Remove(path);
}

// ---- the file association ----

struct AssociationFiles {
    std::string entry = UserDataHome() + "/applications/" + kAssociationName + ".desktop";
    std::string package = UserDataHome() + "/mime/packages/" + kAssociationName + ".xml";
    std::string icon = UserDataHome() + "/icons/" + kAssociationName + ".png";
    std::string defaults = UserConfigHome() + "/mimeapps.list";
};

std::string MimePackage(const std::optional<std::wstring>& description) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    text += "  <mime-type type=\"" + std::string(kMimeType) + "\">\n";
    const auto comment = description ? desktop::XmlText(ToUtf8(*description)) : std::nullopt;
    if (comment && !comment->empty()) text += "    <comment>" + *comment + "</comment>\n";
    // Above the default weight (50): the type wins over another that claims the same glob.
    text += "    <glob pattern=\"*.h265\" weight=\"60\"/>\n  </mime-type>\n</mime-info>\n";
    return text;
}

bool IsRunningProgram(const std::string& native) {
    char self[PATH_MAX], program[PATH_MAX];
    return ::realpath("/proc/self/exe", self) && ::realpath(native.c_str(), program) &&
           std::strcmp(self, program) == 0;
}

// The PNG of an icon value "<program>,<index>" that names the running program: only its own
// resources can be read.
std::vector<uint8_t> IconOf(const std::wstring& value, const ProgramIconPng& iconPng) {
    const size_t comma = value.rfind(L',');
    int index = 0;
    if (comma != std::wstring::npos) {
        wchar_t* end = nullptr;
        const long number = std::wcstol(value.c_str() + comma + 1, &end, 10);
        if (end == value.c_str() + comma + 1 || *end || number < INT_MIN || number > INT_MAX) return {};
        index = static_cast<int>(number);
    }
    std::wstring program = value.substr(0, comma);
    if (program.size() >= 2 && program.front() == L'"' && program.back() == L'"')
        program = program.substr(1, program.size() - 2);
    const auto native = FindProgramFile(program);
    if (!iconPng || !native || !IsRunningProgram(*native)) return {};
    return iconPng(index);
}

void SyncAssociation(const ProgramIconPng& iconPng) {
    const AssociationFiles files;
    const auto progId = ReadText(HKEY_CLASSES_ROOT, kExtensionKey, nullptr);
    std::optional<std::wstring> command, description, icon;
    if (progId && !progId->empty()) {
        command = ReadText(HKEY_CLASSES_ROOT, *progId + L"\\shell\\open\\command", nullptr);
        description = ReadText(HKEY_CLASSES_ROOT, *progId, nullptr);
        icon = ReadText(HKEY_CLASSES_ROOT, *progId + L"\\DefaultIcon", nullptr);
    }
    if (!command)
        command =
            ReadText(HKEY_CLASSES_ROOT, std::wstring(kExtensionKey) + L"\\shell\\open\\command", nullptr);

    std::string program;
    const auto exec = command ? ExecOf(*command, true, program) : std::nullopt;
    const auto name = exec ? desktop::EntryString(NameOfPath(program)) : std::nullopt;
    const auto defaults = ReadFile(files.defaults);
    const std::string desktopId = std::string(kAssociationName) + ".desktop";
    bool entryChanged = false, packageChanged = false;
    if (!exec || !name) {
        Remove(files.entry, &entryChanged);
        Remove(files.package, &packageChanged);
        Remove(files.icon);
        if (defaults) Put(files.defaults, desktop::RemoveDefaultApplication(*defaults, kMimeType, desktopId));
    } else {
        std::string entry = "[Desktop Entry]\nType=Application\nName=" + *name + "\nExec=" + *exec +
                            "\nMimeType=" + kMimeType + ";\nNoDisplay=true\n";
        const std::vector<uint8_t> png = icon ? IconOf(*icon, iconPng) : std::vector<uint8_t>();
        const auto iconPath = desktop::EntryString(files.icon);
        if (!png.empty() && iconPath && Put(files.icon, std::string(png.begin(), png.end())))
            entry += "Icon=" + *iconPath + "\n";
        else
            Remove(files.icon);
        Put(files.package, MimePackage(description), &packageChanged);
        Put(files.entry, entry, &entryChanged);
        Put(files.defaults, desktop::SetDefaultApplication(defaults.value_or(""), kMimeType, desktopId));
    }
    if (packageChanged) Update("update-mime-database", UserDataHome() + "/mime");
    if (entryChanged) Update("update-desktop-database", UserDataHome() + "/applications");
}

}  // namespace

void InstallDesktopBridges(ProgramIconPng iconPng) {
    SetRegistryObserver([iconPng](const std::wstring& keyPath, const std::wstring& valueName) {
        for (const RunRoot& run : kRunRoots)
            if (EqualNoCase(keyPath, std::wstring(run.name) + L"\\" + kRunKey))
                return SyncAutostart(valueName);
        if (keyPath.size() > kClassesRoot.size() &&
            EqualNoCase(std::wstring_view(keyPath).substr(0, kClassesRoot.size()), kClassesRoot))
            SyncAssociation(iconPng);
    });
}

}  // namespace px
