// The desktop bridges on temporary XDG_CONFIG_HOME and XDG_DATA_HOME folders (the registry store
// lives in the first): what the programs write into the registry appears as autostart entries,
// a desktop entry, a MIME type and a default opener, each accepted by desktop-file-validate,
// and goes again with the values.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "codepage.h"
#include "desktop_bridges.h"
#include "fileapi.h"
#include "px_base_testing/temp_tree.h"
#include "registry.h"
#include "winclock.h"

namespace {

namespace fs = std::filesystem;
using px::test::ScopedEnv;

// Windows starts the programs listed under this key at logon. The tests write it under both the
// user's and the machine's root.
constexpr const wchar_t* kRun = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::vector<uint8_t> kIconPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3};

// The arguments an Exec value stands for, undone as a launcher undoes it: the string escapes
// first, then the quoting, then "%%".
std::vector<std::string> LaunchedArguments(const std::string& exec) {
    // First pass: a backslash is dropped and the character after it is kept. A path's single
    // backslash inside quotes is written as four in the file; this pass leaves two and the next
    // one leaves one.
    std::string value;
    for (size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
        value += exec[i];
    }
    std::vector<std::string> arguments;
    std::string current;
    // Whether a word has begun is kept apart from its text, so an empty pair of quotes still
    // counts as an argument.
    bool quoted = false, inWord = false;
    for (size_t i = 0; i < value.size(); ++i) {
        const char ch = value[i];
        // Only inside quotes does a backslash escape here; outside it is an ordinary character.
        if (quoted && ch == '\\' && i + 1 < value.size()) {
            current += value[++i];
        } else if (ch == '"') {
            // A quote does not end the word, so quoted and plain parts that touch form one
            // argument.
            quoted = !quoted;
            inWord = true;
        } else if (ch == ' ' && !quoted) {
            // In a run of blanks only the first one ends a word, so no empty arguments appear.
            if (inWord) arguments.push_back(current);
            current.clear();
            inWord = false;
        } else {
            current += ch;
            inWord = true;
            // The first percent sign has been added and its twin is skipped: -arg%%1 gives -arg%1.
            if (ch == '%' && i + 1 < value.size() && value[i + 1] == '%') ++i;
        }
    }
    if (inWord) arguments.push_back(current);
    return arguments;
}

// Gives each test its own config, data and program folders, so the desktop files of the user who
// runs the tests are left alone. The tests write registry values and then look at the files that
// follow from them.
class DesktopBridges : public ::testing::Test {
protected:
    void SetUp() override {
        UseProgramFolder("program");
        // The members are built before SetUp runs, so the XDG variables already point into the
        // temporary tree here. The callback supplies the icon and records which index was asked
        // for.
        px::InstallDesktopBridges([this](int index) {
            iconIndexes_.push_back(index);
            return kIconPng;
        });
    }
    // The icon callback holds a pointer to this fixture. The observer is removed while the fixture
    // still exists, so later registry writes cannot reach it.
    void TearDown() override { px::SetRegistryObserver(nullptr); }

    // A program folder with the two programs, as C:.
    fs::path UseProgramFolder(const std::string& name) {
        program_ = tree_ / name;
        fs::create_directories(program_ / "Data");
        // The registry values say C:\Ostrel.exe, while the file on disk is Ostrel, without the
        // ending. Both programs must exist, as a value that names a missing one gives no entry.
        for (const char* program : {"Ostrel", "Brindle"}) {
            tree_.Write(name + "/" + program, "#!/bin/sh\n");
            fs::permissions(program_ / program, fs::perms::owner_all);
        }
        px::SetProgramFolder(program_.string());
        return program_;
    }

    static void SetText(HKEY root, const std::wstring& subKey, const wchar_t* name,
                        const std::wstring& text) {
        HKEY key = 0;
        // A failed ASSERT returns from this helper only, and the test that called it goes on.
        ASSERT_EQ(RegCreateKeyExW(root, subKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The size is in bytes and includes the terminator: a text of 5 characters is passed as 6
        // times the size of wchar_t.
        EXPECT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static void DeleteValue(HKEY root, const std::wstring& subKey, const wchar_t* name) {
        HKEY key = 0;
        // The key is opened, not created, so deleting from a key that was never written fails the
        // test.
        ASSERT_EQ(RegOpenKeyExW(root, subKey.c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
        EXPECT_EQ(RegDeleteValueW(key, name), ERROR_SUCCESS);
        RegCloseKey(key);
    }

    // The association as the playback program writes it at every start.
    void RegisterFileTypes(const std::wstring& command) {
        // The icon is named by the running program's own path and an index after the comma. A path
        // to another program would not reach the icon callback.
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(0, self, MAX_PATH);
        // The unnamed value of the extension key gives the name of the class key, which holds the
        // description, the icon and the command. The values arrive one by one, so the association
        // is still incomplete during the first writes.
        SetText(HKEY_CLASSES_ROOT, L".h265", nullptr, L"**");
        SetText(HKEY_CLASSES_ROOT, L".h265\\shell\\open\\command", nullptr, command);
        SetText(HKEY_CLASSES_ROOT, L"**", nullptr, L"h264");
        SetText(HKEY_CLASSES_ROOT, L"**\\DefaultIcon", nullptr, std::wstring(self) + L",0");
        SetText(HKEY_CLASSES_ROOT, L"**\\shell\\open\\command", nullptr, command);
    }

    std::string Autostart(const std::string& name) const { return Read(config_ / "autostart" / name); }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        // The marker keeps a missing file apart from an empty one in the comparisons.
        return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("(missing)");
    }
    static std::string ExecOf(const std::string& entry) {
        // The line break in front keeps the search from stopping at TryExec=. Together with it the
        // key is 6 characters long, which gives the offset below.
        const size_t at = entry.find("\nExec=");
        if (at == std::string::npos) return {};
        return entry.substr(at + 6, entry.find('\n', at + 6) - at - 6);
    }
    // desktop-file-validate's verdict: empty when it accepts the file.
    static std::string Validate(const fs::path& path) {
        // Found on the system's own PATH: some tests take the updaters away from theirs.
        const std::string command =
            "PATH=/usr/local/bin:/usr/bin:/bin desktop-file-validate '" + path.string() + "' 2>&1";
        // The command passes through a shell with the path in single quotes, so the path must not
        // contain one. The entries checked here lie in the config and data folders, not in the
        // oddly named program folders.
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return "cannot run desktop-file-validate";
        std::string output;
        char buffer[512];
        while (const size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        const int status = ::pclose(pipe);
        // The shell exits with 127 when it cannot find the command. It is reported as text, so a
        // missing validator fails the test instead of passing as an accepted file.
        if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) return "desktop-file-validate is missing";
        return WEXITSTATUS(status) == 0 ? std::string() : output;
    }

    // The order of these members matters: the paths are built from the tree, and the environment
    // variables from the paths. They are destroyed in reverse, so the tree goes last of these.
    px::test::TempTree tree_;
    fs::path config_ = tree_ / "config", data_ = tree_ / "data", program_;
    ScopedEnv configHome_{"XDG_CONFIG_HOME", config_.string()};
    ScopedEnv dataHome_{"XDG_DATA_HOME", data_.string()};
    // The updaters are waited for however long they take.
    px::VirtualClock clock_;
    // No test here advances this clock, so a time limit measured on it does not run out.
    px::ScopedClock scopedClock_{clock_};
    std::vector<int> iconIndexes_;
};

TEST_F(DesktopBridges, TheRunValueIsAnAutostartEntryOfTheUsersValueFirst) {
    const std::string ostrel = (program_ / "Ostrel").string();
    SetText(HKEY_LOCAL_MACHINE, kRun, L"Surveillance", L"C:\\Ostrel.exe");
    // The file name comes from the value name in lower case, with other characters written as an
    // underscore and two hex digits. Player 2 becomes player_202 further down: _20 for the blank,
    // then the 2.
    const std::string file = "surveillance-suite-surveillance.desktop";
    EXPECT_EQ(Autostart(file), "[Desktop Entry]\nType=Application\nName=Surveillance\nExec=" + ostrel + "\n");
    EXPECT_EQ(Validate(config_ / "autostart" / file), "");

    // Value names ignore case, so this is the same entry, and the user's value goes before the
    // machine's. The quotes are not carried over because this path needs none.
    SetText(HKEY_CURRENT_USER, kRun, L"SURVEILLANCE", L"\"C:\\Ostrel.exe\" -min");
    EXPECT_EQ(ExecOf(Autostart(file)), ostrel + " -min");
    // The machine's value is still there, so the entry falls back to it instead of disappearing.
    DeleteValue(HKEY_CURRENT_USER, kRun, L"Surveillance");
    EXPECT_EQ(ExecOf(Autostart(file)), ostrel);

    // Other values have entries of their own; a program that is not there gives none.
    SetText(HKEY_LOCAL_MACHINE, kRun, L"Player 2", L"C:\\Brindle.exe -Soft");
    EXPECT_EQ(ExecOf(Autostart("surveillance-suite-player_202.desktop")),
              (program_ / "Brindle").string() + " -Soft");
    // Overwriting a good value with a missing program also has to remove the entry it had.
    SetText(HKEY_LOCAL_MACHINE, kRun, L"Player 2", L"C:\\Gone.exe");
    EXPECT_FALSE(fs::exists(config_ / "autostart" / "surveillance-suite-player_202.desktop"));

    DeleteValue(HKEY_LOCAL_MACHINE, kRun, L"Surveillance");
    EXPECT_FALSE(fs::exists(config_ / "autostart" / file));
}

// Program folders with every character the Exec rules reserve: the entry names the program
// exactly and passes the validator; a line break cannot be written and leaves no entry.
TEST_F(DesktopBridges, HostileProgramPathsAreQuotedOrRefused) {
    const std::string file = "surveillance-suite-surveillance.desktop";
    for (const char* folder :
         {"my programs", "q\"uote's", "100% $HOME `id`", "back\\slash;&|<>~*?#()", "tab\tand=equals"}) {
        SCOPED_TRACE(folder);
        UseProgramFolder(folder);
        // The percent sign in the argument is not a file placeholder of an association, so it must
        // reach the program as written; in the Exec line it has to be doubled.
        SetText(HKEY_LOCAL_MACHINE, kRun, L"Surveillance", L"C:\\Ostrel.exe -arg%1");
        const std::string entry = Autostart(file);
        // A path with a tab leaves no entry. The folders share one file name, so the entry of the
        // folder before must be gone as well.
        if (std::string(folder).find('\t') != std::string::npos) {
            EXPECT_EQ(entry, "(missing)");
            continue;
        }
        // Compares what a launcher would run, not the text of the line, so the test does not
        // depend on how the quoting is spelled.
        EXPECT_EQ(LaunchedArguments(ExecOf(entry)),
                  (std::vector<std::string>{(program_ / "Ostrel").string(), "-arg%1"}));
        EXPECT_EQ(Validate(config_ / "autostart" / file), "");
    }

    // A valid entry is replaced by nothing when the value turns into one that cannot be written.
    UseProgramFolder("fine");
    SetText(HKEY_LOCAL_MACHINE, kRun, L"Surveillance", L"C:\\Ostrel.exe");
    // If no entry existed here, its absence after the next write would prove nothing.
    ASSERT_NE(Autostart(file), "(missing)");
    UseProgramFolder("line\nbreak");
    SetText(HKEY_LOCAL_MACHINE, kRun, L"Surveillance", L"C:\\Ostrel.exe");
    EXPECT_EQ(Autostart(file), "(missing)");
    SetText(HKEY_LOCAL_MACHINE, kRun, L"two\nlines", L"C:\\Ostrel.exe");
    EXPECT_FALSE(fs::exists(config_ / "autostart" / "surveillance-suite-two_0alines.desktop"));
}

TEST_F(DesktopBridges, TheAssociationIsADefaultOpenerOfItsOwnTypeUntilItsValueGoes) {
    // Another default and another group, both of which must survive adding the association and
    // removing it again.
    const std::string others =
        "[Default Applications]\ntext/html=firefox.desktop;\n\n[Added "
        "Associations]\nimage/png=viewer.desktop;\n";
    // The user keeps the list with other dotfiles: it is written through the link.
    tree_.Write("dotfiles/mimeapps.list", others);
    fs::create_directories(config_);
    fs::create_symlink(tree_ / "dotfiles" / "mimeapps.list", config_ / "mimeapps.list");
    RegisterFileTypes(L"\"C:\\Brindle.exe\" \"%1\"");

    const fs::path entry = data_ / "applications" / "surveillance-suite-h265.desktop";
    const fs::path icon = data_ / "icons" / "surveillance-suite-h265.png";
    // The quoted %1 has become a bare %f, the launcher's code for one file, which must not stand
    // inside quotes.
    EXPECT_EQ(Read(entry),
              "[Desktop Entry]\nType=Application\nName=Brindle\nExec=" + (program_ / "Brindle").string() +
                  " %f\nMimeType=application/x-surveillance-suite-h265;\nNoDisplay=true\nIcon=" +
                  icon.string() + "\n");
    EXPECT_EQ(Validate(entry), "");
    EXPECT_EQ(Read(icon), std::string(kIconPng.begin(), kIconPng.end()));
    ASSERT_FALSE(iconIndexes_.empty());
    // This is the number after the comma in the DefaultIcon value.
    EXPECT_EQ(iconIndexes_.back(), 0);
    // The comment is the unnamed value of the class key. A glob has weight 50 unless it says
    // otherwise, so 60 puts this type ahead of another that claims the same ending at the default
    // weight.
    EXPECT_EQ(Read(data_ / "mime" / "packages" / "surveillance-suite-h265.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
              "  <mime-type type=\"application/x-surveillance-suite-h265\">\n"
              "    <comment>h264</comment>\n"
              "    <glob pattern=\"*.h265\" weight=\"60\"/>\n"
              "  </mime-type>\n</mime-info>\n");
    // The new line goes to the end of its group, before the blank line, and the rest of the list
    // stays as it was.
    EXPECT_EQ(Read(config_ / "mimeapps.list"),
              "[Default Applications]\ntext/html=firefox.desktop;\n"
              "application/x-surveillance-suite-h265=surveillance-suite-h265.desktop;\n\n"
              "[Added Associations]\nimage/png=viewer.desktop;\n");
    // The desktop's caches were brought up to date.
    EXPECT_NE(Read(data_ / "mime" / "globs2").find("application/x-surveillance-suite-h265:*.h265"),
              std::string::npos);
    // update-desktop-database writes this cache and update-mime-database writes globs2, so both
    // tools must be installed for this test.
    EXPECT_NE(Read(data_ / "applications" / "mimeinfo.cache")
                  .find("application/x-surveillance-suite-h265=surveillance-suite-h265.desktop;"),
              std::string::npos);

    // The next start writes the same keys: nothing changes, the caches are not rebuilt.
    fs::remove(data_ / "mime" / "globs2");
    // With globs2 removed, a run of the updater would show, because it would create the file
    // again.
    RegisterFileTypes(L"\"C:\\Brindle.exe\" \"%1\"");
    EXPECT_FALSE(fs::exists(data_ / "mime" / "globs2"));

    // Only the values under the extension go. The class key keeps its icon and command, yet
    // without the extension pointing to it there is no association.
    DeleteValue(HKEY_CLASSES_ROOT, L".h265", nullptr);
    DeleteValue(HKEY_CLASSES_ROOT, L".h265\\shell\\open\\command", nullptr);
    for (const fs::path& gone : {entry, icon, data_ / "mime" / "packages" / "surveillance-suite-h265.xml"})
        EXPECT_FALSE(fs::exists(gone)) << gone;
    // The list is byte for byte what it was before the programs first wrote their keys.
    EXPECT_EQ(Read(config_ / "mimeapps.list"), others);
    // Renaming a new file over the path would have replaced the link with a plain file.
    EXPECT_TRUE(fs::is_symlink(config_ / "mimeapps.list"));
    EXPECT_EQ(Read(data_ / "mime" / "globs2").find("surveillance-suite"), std::string::npos);
}

TEST_F(DesktopBridges, TheAssociationNeedsNeitherUpdaterNorAnIconOfItsOwn) {
    fs::create_directories(tree_ / "empty");
    // The only folder on PATH is empty, so neither updater can be found while this variable is in
    // place.
    const ScopedEnv path("PATH", (tree_ / "empty").string());
    // The extension has no command of its own this time, so it must be found through the class
    // key.
    SetText(HKEY_CLASSES_ROOT, L".h265", nullptr, L"**");
    SetText(HKEY_CLASSES_ROOT, L"**\\DefaultIcon", nullptr, L"C:\\Brindle.exe,0");  // not this program
    SetText(HKEY_CLASSES_ROOT, L"**\\shell\\open\\command", nullptr, L"C:\\Brindle.exe -open \"%1\" 50%");

    const fs::path entry = data_ / "applications" / "surveillance-suite-h265.desktop";
    // The two percent signs are treated differently: %1 is the file and becomes %f, while the one
    // after 50 is plain text and is doubled.
    EXPECT_EQ(ExecOf(Read(entry)), (program_ / "Brindle").string() + " -open %f 50%%");
    EXPECT_EQ(Read(entry).find("Icon="), std::string::npos);
    EXPECT_TRUE(iconIndexes_.empty());
    EXPECT_EQ(Validate(entry), "");
    // Without the updater the cache is not built, but the type's own description is still written
    // for a later update to pick up.
    EXPECT_FALSE(fs::exists(data_ / "mime" / "globs2"));
    EXPECT_TRUE(fs::exists(data_ / "mime" / "packages" / "surveillance-suite-h265.xml"));

    // A command whose program is missing is no association.
    SetText(HKEY_CLASSES_ROOT, L"**\\shell\\open\\command", nullptr, L"\"C:\\Missing.exe\" \"%1\"");
    EXPECT_FALSE(fs::exists(entry));
    // There was no list before this test, so the bridge created it. Removing the association takes
    // out its line and leaves the group heading.
    EXPECT_EQ(Read(config_ / "mimeapps.list"), "[Default Applications]\n");
}

}  // namespace
