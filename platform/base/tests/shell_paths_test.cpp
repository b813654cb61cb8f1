// Windows paths of native folders (px::WindowsPath) and the documents folder
// (SHGetFolderPathW), over a temporary tree whose "home" is the user's home.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage.h"
#include "px_base_testing/temp_tree.h"
#include "shlobj.h"
#include "volumes.h"

namespace fs = std::filesystem;

namespace {

class ShellPaths : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(tree_ / "home");
        program_ = tree_.UseAsProgramFolder();
    }

    std::wstring Documents(int csidl = CSIDL_PERSONAL) {
        wchar_t path[MAX_PATH] = L"untouched";
        const HRESULT result = SHGetFolderPathW(0, csidl, 0, SHGFP_TYPE_CURRENT, path);
        return result == S_OK ? std::wstring(path) : L"error " + std::to_wstring(result);
    }

    px::test::TempTree tree_;
    // Set before the volume table is read.
    px::test::ScopedEnv home_{"HOME", (tree_ / "home").string()};
    px::test::ScopedEnv config_{"XDG_CONFIG_HOME", (tree_ / "config").string()};
    px::test::ScopedEnv noDocuments_{"XDG_DOCUMENTS_DIR", nullptr};
    fs::path program_;
};

TEST_F(ShellPaths, WindowsPathIsTheInverseOfNativePath) {
    tree_.Write("program/Data/config.ini", "x");
    fs::create_directories(tree_ / "recordings/Record/Auto");
    EXPECT_EQ(px::VolumeDirectory(L'H'), (tree_ / "home").string());
    const std::vector<std::wstring> paths{
        L"C:\\",
        L"C:\\Data\\config.ini",
        L"D:\\Record\\Auto",
        L"D:\\Record\\Auto\\2024-01-05\\cam(UID)_12_00_00.h265",  // not there yet
        L"H:\\",
    };
    for (const std::wstring& path : paths) {
        const std::string native = px::NativePath(path);
        ASSERT_FALSE(native.empty()) << px::ToUtf8(path);
        EXPECT_EQ(px::WindowsPath(native), path) << native;
        EXPECT_EQ(px::NativePath(px::WindowsPath(native)), native);
    }
    // Names come back as the disk spells them.
    EXPECT_EQ(px::WindowsPath(px::NativePath(L"c:\\DATA\\Config.INI")), L"C:\\Data\\config.ini");
}

TEST_F(ShellPaths, WindowsPathResolvesWhatExistsAndRefusesTheRest) {
    fs::create_directories(tree_ / "recordings/Record");
    fs::create_directories(program_ / "Data");
    fs::create_symlink(tree_ / "recordings/Record", program_ / "Data/records");
    fs::create_directories(tree_ / "outside");
    // A link leads to the drive where its target lies.
    EXPECT_EQ(px::WindowsPath((program_ / "Data/records/day/x.h265").string()), L"D:\\Record\\day\\x.h265");
    // "." and ".." in the part that does not exist yet.
    EXPECT_EQ(px::WindowsPath((program_ / "new/./a/../b").string()), L"C:\\new\\b");
    EXPECT_EQ(px::WindowsPath((program_ / "Data/../Data/.").string()), L"C:\\Data");

    EXPECT_EQ(px::WindowsPath((tree_ / "outside/file").string()), L"");
    EXPECT_EQ(px::WindowsPath((program_ / "../outside").string()), L"");
    EXPECT_EQ(px::WindowsPath("Data/config.ini"), L"");
    EXPECT_EQ(px::WindowsPath(""), L"");

    // A volume inside another: the closer one names the path.
    tree_.Write("program/Data/volumes.ini", "[Volumes]\nE=" + (program_ / "Data").string() + "\n");
    px::SetProgramFolder(program_.string());
    EXPECT_EQ(px::WindowsPath((program_ / "Data/config.ini").string()), L"E:\\config.ini");
    EXPECT_EQ(px::WindowsPath(program_.string()), L"C:\\");
}

TEST_F(ShellPaths, DocumentsFolderLiesOnTheHomeDrive) {
    // Nothing names a documents folder: the home itself.
    EXPECT_EQ(Documents(), L"H:\\");

    // The desktop's user-dirs.dirs, "$HOME" expanded; a folder that is missing does not count
    // unless the caller asks for it to be made.
    tree_.Write("config/user-dirs.dirs",
                "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(Documents(), L"H:\\");
    EXPECT_EQ(Documents(CSIDL_PERSONAL | CSIDL_FLAG_CREATE), L"H:\\Dokumente");
    EXPECT_TRUE(fs::is_directory(tree_ / "home/Dokumente"));
    EXPECT_EQ(Documents(), L"H:\\Dokumente");

    {
        // The environment wins over the file.
        fs::create_directories(tree_ / "home/Papers");
        px::test::ScopedEnv documentsDir("XDG_DOCUMENTS_DIR", (tree_ / "home/Papers").string());
        EXPECT_EQ(Documents(), L"H:\\Papers");
    }
    EXPECT_EQ(Documents(0x0010 /* CSIDL_DESKTOPDIRECTORY */), L"error " + std::to_wstring(E_INVALIDARG));

    // Without a home drive nothing can be named.
    tree_.Write("program/Data/volumes.ini", "[Volumes]\nH=\n");
    px::SetProgramFolder(program_.string());
    EXPECT_EQ(Documents(), L"error " + std::to_wstring(E_FAIL));
}

}  // namespace
