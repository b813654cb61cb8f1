/*
 * Checks Windows-style file calls against a real temporary folder tree on a POSIX system. The
 * tests lay out files with native calls, act on them through drive-letter paths, and then compare
 * the return value, the last error or the state of the native tree. The fixture makes one folder
 * of the tree the program folder, which is drive C: unless a volumes.ini says otherwise, and a
 * sibling folder named recordings serves as the default D:. That mapping and the current directory
 * belong to the whole process, so tests that change volumes.ini set the program folder again, and
 * the fixture restores the directory. The last error is read directly after the call it belongs
 * to, before another call can replace it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../src/volume_internal.h"
#include "codepage.h"
#include "fileapi.h"
#include "px_base_testing/temp_tree.h"
#include "volumes.h"

namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own tree. Paths
// given to tree_ as "program/..." are the same files as program_ / "...".
class Files : public ::testing::Test {
protected:
    void SetUp() override { program_ = tree_.UseAsProgramFolder(); }
    // Runs before tree_ is destroyed, so the process has left the temporary tree by then and later
    // tests do not inherit its directory. An empty savedCwd_ means that Enter was not called.
    void TearDown() override {
        if (!savedCwd_.empty()) {
            ASSERT_EQ(::chdir(savedCwd_.c_str()), 0);
        }
    }
    // Meant for one call per test: a second call would save the directory entered first and lose
    // the original. A further move uses plain chdir.
    void Enter(const fs::path& dir) {
        savedCwd_ = fs::current_path();
        ASSERT_EQ(::chdir(dir.c_str()), 0);
    }

    px::test::TempTree tree_;
    fs::path program_;
    fs::path savedCwd_;
};

// Keeps the order in which the search delivers names, so comparing the result with a vector checks
// the order too. A search that cannot start gives an empty list, whatever the error.
std::vector<std::wstring> ListNames(const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileW has already filled data with the first match, so the body runs before the
    // next one is fetched.
    do {
        names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    // Tells a normal end of the listing from a search that broke off, and must come before
    // FindClose, which may set an error of its own.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(find));
    return names;
}

// The suite's own recursive delete, written as its callers write it.
BOOL DeleteTree(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW((folder + L"\\*.*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            // Without this the recursion would enter the same folder through "." without end, or
            // climb to the parent through "..". In a do-while loop, continue still evaluates the
            // condition, so the search moves on.
            if (name == L"." || name == L"..") continue;
            // A link to a folder is listed without the directory attribute, so it goes to
            // DeleteFileW and its target is not entered.
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DeleteTree(folder + L"\\" + name);
            else
                DeleteFileW((folder + L"\\" + name).c_str());
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    // Results of the single deletions are not collected; anything left behind shows here, because
    // a folder that is not empty cannot be removed.
    return RemoveDirectoryW(folder.c_str());
}

// Components that exist take their spelling from the disk, and those that do not keep the
// caller's. "C:\record\MANUAL\New Day\..." thus gives Record/Manual followed by New Day unchanged.
// The ".." is resolved even after a folder that does not exist, as with "sub\.." here.
TEST_F(Files, TranslatesWindowsPathsMatchingComponentsWithoutCase) {
    tree_.Write("program/Data/Config.ini", "x");
    fs::create_directories(program_ / "Record" / "Manual");
    // Matching without case has to work beyond ASCII, so a folder with an umlaut is looked up in
    // lower case.
    fs::create_directories(program_ / "Ärger");
    const std::string p = program_.string();
    const std::string recordings = (tree_ / "recordings").string();
    struct Case {
        std::wstring windows;
        std::string native;
    } cases[] = {
        {L"C:\\data\\config.ini", p + "/Data/Config.ini"},
        {L"c:/DATA/CONFIG.INI", p + "/Data/Config.ini"},
        {L"C:\\\\data\\\\config.ini", p + "/Data/Config.ini"},
        {L"C:\\Data\\.\\sub\\..\\CONFIG.ini", p + "/Data/Config.ini"},
        {L"C:\\..\\..\\Data", p + "/Data"},  // never above the drive's root
        {L"C:\\record\\MANUAL\\New Day\\Cam(UID)_1.h265", p + "/Record/Manual/New Day/Cam(UID)_1.h265"},
        {L"C:\\ärger\\x", p + "/Ärger/x"},
        {L"C:\\", p},
        {L"C:", p},
        {L"d:\\Record", recordings + "/Record"},
        {L"/already/native/Path", "/already/native/Path"},
    };
    for (const Case& c : cases) EXPECT_EQ(px::NativePath(c.windows), c.native) << px::ToUtf8(c.windows);
    EXPECT_EQ(px::NativePath("C:\\DATA\\config.ini"), p + "/Data/Config.ini");  // 8-bit form

    for (const wchar_t* untranslatable : {L"Q:\\x", L"\\\\server\\share\\x", L""}) {
        // Cleared first, so that a nonzero error must come from this call. The three inputs are a
        // letter with no volume, a network share and an empty path.
        SetLastError(0);
        EXPECT_EQ(px::NativePath(untranslatable), "") << px::ToUtf8(untranslatable);
        EXPECT_NE(GetLastError(), ERROR_SUCCESS);
    }
}

// A path without a drive starts at the native current directory, while one with a leading
// backslash starts at the root of the current drive. Outside every volume there is no such drive,
// and the program's own is used.
TEST_F(Files, RelativePathsStartAtTheCurrentDirectory) {
    tree_.Write("program/Data/Config.ini", "x");
    tree_.Write("outside/Sub/file", "x");
    Enter(program_ / "Data");
    EXPECT_EQ(px::NativePath(L"config.ini"), (program_ / "Data/Config.ini").string());
    EXPECT_EQ(px::NativePath(L"..\\DATA\\config.ini"), (program_ / "Data/Config.ini").string());
    EXPECT_EQ(px::NativePath(L"\\data"), (program_ / "Data").string());  // root of the current drive
    ASSERT_EQ(::chdir((tree_ / "outside").c_str()), 0);
    // Names are matched without case here as well, although this folder lies on no drive.
    EXPECT_EQ(px::NativePath(L"sub\\FILE"), (tree_ / "outside/Sub/file").string());
    EXPECT_EQ(px::NativePath(L"\\data"), (program_ / "Data").string());  // the program's drive
}

TEST_F(Files, VolumeTableComesFromVolumesIni) {
    fs::create_directories(tree_ / "disk2");
    fs::create_directories(program_ / "local");
    // Covers the forms a line can take: a letter with or without a colon, a folder relative to the
    // program folder (F), an empty value that removes the default D:, a folder that does not exist
    // (G) and a key that is no drive letter.
    tree_.Write("program/Data/volumes.ini", "[Volumes]\r\nE=" + (tree_ / "disk2").string() +
                                                "\r\nD=\r\nH=\r\nF:=local\r\nG=" +
                                                (tree_ / "unplugged").string() + "\r\nnot a letter=/x\r\n");
    // SetUp ran before volumes.ini was written, so the program folder is set again to bring the
    // new table into effect.
    px::SetProgramFolder(program_.string());

    EXPECT_EQ(px::VolumeDirectory(L'C'), program_.string());
    EXPECT_EQ(px::VolumeDirectory(L'd'), "");
    EXPECT_EQ(px::VolumeDirectory(L'E'), (tree_ / "disk2").string());
    EXPECT_EQ(px::VolumeDirectory(L'F'), (program_ / "local").string());
    // Bit 0 stands for A:, so C:, E: and F: are bits 2, 4 and 5, which makes 4 + 16 + 32 = 52.
    EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 4) | (1u << 5));  // G: is not there

    wchar_t drives[64];
    const DWORD length = GetLogicalDriveStringsW(64, drives);
    // Each root such as "C:\" takes three characters and a null, so three drives make 12. The null
    // that closes the whole list is not counted here, but it is in the 13 asked for when the
    // buffer is too small.
    ASSERT_EQ(length, 12u);
    // The length is given explicitly on both sides, because a string built from the pointer alone
    // would end at the first null and compare only "C:\".
    EXPECT_EQ(std::wstring(drives, length), std::wstring(L"C:\\\0E:\\\0F:\\\0", 12));
    EXPECT_EQ(GetLogicalDriveStringsW(5, drives), 13u);  // too small: the size it needs

    EXPECT_EQ(GetDriveTypeW(L"E:\\"), DRIVE_FIXED);
    EXPECT_EQ(GetDriveTypeW(L"D:\\"), DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(GetDriveTypeW(L"G:\\"), DRIVE_NO_ROOT_DIR);

    ULARGE_INTEGER available, total, free;
    ASSERT_TRUE(GetDiskFreeSpaceExW(L"E:\\", &available, &total, &free));
    struct statvfs st {};
    ASSERT_EQ(::statvfs((tree_ / "disk2").c_str(), &st), 0);
    // statvfs counts f_blocks in units of f_frsize, not of f_bsize. Only the total is compared
    // exactly, since free space can change between the two calls.
    EXPECT_EQ(total.QuadPart, static_cast<ULONGLONG>(st.f_blocks) * st.f_frsize);
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_LE(available.QuadPart, free.QuadPart);
    EXPECT_FALSE(GetDiskFreeSpaceExW(L"G:\\", &available, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(GetDiskFreeSpaceExW(L"Q:\\", &available, nullptr, nullptr));
}

TEST_F(Files, DefaultVolumesAndTheProgramsOwnPath) {
    EXPECT_EQ(px::VolumeDirectory(L'C'), program_.string());
    EXPECT_EQ(px::VolumeDirectory(L'D'), (tree_ / "recordings").string());
    EXPECT_TRUE(fs::is_directory(tree_ / "recordings"));

    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(0, path, MAX_PATH);
    const std::wstring name = path;
    // The returned length leaves out the terminating null when the name fits.
    ASSERT_EQ(length, name.size());
    EXPECT_EQ(name.substr(0, 3), L"C:\\");
    EXPECT_EQ(name.substr(name.size() - 4), L".exe");
    // The search begins after "C:\", so finding no further backslash means that the program
    // appears directly in the root of its drive.
    EXPECT_EQ(name.find(L'\\', 3), std::wstring::npos);

    wchar_t small[5];
    // When the name is cut, the return value is the buffer size itself: 5 here, for four
    // characters and the null.
    EXPECT_EQ(GetModuleFileNameW(0, small, 5), 5u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::wstring(small), name.substr(0, 4));

    // A table that maps C: elsewhere still leaves the program a drive: the first free one.
    tree_.Write("program/Data/volumes.ini", "[Volumes]\nC=" + (tree_ / "elsewhere").string() + "\n");
    px::SetProgramFolder(program_.string());
    GetModuleFileNameW(0, path, MAX_PATH);
    // C: is taken by the table and D: by the recordings folder, so E: is the first free letter.
    EXPECT_EQ(path[0], L'E');
}

// The expected lists are in order: "." and ".." come first, then the names sorted without case,
// which puts B.H265 between a.h265 and c.avi. Names beginning with a dot are listed like any
// other.
TEST_F(Files, FindFirstFileMatchesPatternsWithoutCase) {
    const fs::path autoFolder = program_ / "Record" / "Auto";
    tree_.Write("program/Record/Auto/a.h265", "12345");
    tree_.Write("program/Record/Auto/B.H265", "");
    tree_.Write("program/Record/Auto/c.avi", "");
    tree_.Write("program/Record/Auto/.hidden", "");
    fs::create_directories(autoFolder / "2024-01-05");
    fs::create_symlink(autoFolder / "2024-01-05", autoFolder / "link");
    struct Case {
        std::wstring pattern;
        std::vector<std::wstring> names;
    } cases[] = {
        {L"*.*", {L".", L"..", L".hidden", L"2024-01-05", L"a.h265", L"B.H265", L"c.avi", L"link"}},
        {L"*", {L".", L"..", L".hidden", L"2024-01-05", L"a.h265", L"B.H265", L"c.avi", L"link"}},
        {L"*.h265", {L"a.h265", L"B.H265"}},
        {L"?.AVI", {L"c.avi"}},
        {L"2024-\?\?-0?", {L"2024-01-05"}},
        {L"A.H265", {L"a.h265"}},
        {L"*2*5", {L"2024-01-05", L"a.h265", L"B.H265"}},
        {L"nothing*", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListNames(L"C:\\record\\auto\\" + c.pattern), c.names) << px::ToUtf8(c.pattern);

    WIN32_FIND_DATAW data;
    EXPECT_EQ(FindFirstFileW(L"C:\\Record\\Auto\\nothing*", &data), INVALID_HANDLE_VALUE);
    // A folder that exists but holds no match gives "file not found"; a missing folder gives "path
    // not found".
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileW(L"C:\\Record\\Missing\\*.*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // A drive's root lists no "." and "..".
    const auto rootNames = ListNames(L"C:\\*.*");
    // Compared as sets, so the order does not matter here.
    EXPECT_EQ(std::set<std::wstring>(rootNames.begin(), rootNames.end()),
              (std::set<std::wstring>{L"Data", L"Record"}));
}

TEST_F(Files, FindDataCarriesAttributesSizesAndTimes) {
    const fs::path dir = program_ / "Record";
    fs::create_directories(dir / "Folder");
    tree_.Write("program/Record/.hidden", "");
    tree_.Write("program/Record/readonly.txt", "abc");
    ::chmod((dir / "readonly.txt").c_str(), 0444);
    fs::create_symlink(dir / "Folder", dir / "link");
    {
        // 5 GiB without writing them: a sparse file.
        const int fd = ::open((dir / "big.h265").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_EQ(::ftruncate(fd, 5LL << 30), 0);
        // 2024-01-05 12:00:00 UTC as the modification time.
        const struct timespec times[2] = {{1704456000, 0}, {1704456000, 500}};
        // Set after ftruncate, which would otherwise move the modification time to now. The first
        // entry is the access time and the second the modification time, whose 500 ns are five
        // units of 100 ns.
        ASSERT_EQ(::futimens(fd, times), 0);
        ::close(fd);
    }

    // A path without wildcards works as a search for a single entry, so this returns the find data
    // of just that file or folder.
    auto find = [](const wchar_t* path) {
        WIN32_FIND_DATAW data;
        const HANDLE h = FindFirstFileW(path, &data);
        EXPECT_NE(h, INVALID_HANDLE_VALUE) << px::ToUtf8(path);
        FindClose(h);
        return data;
    };
    const WIN32_FIND_DATAW big = find(L"C:\\Record\\BIG.h265");
    EXPECT_EQ(big.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    // 5 GiB is 5368709120 bytes, that is 2^32 + 2^30: one in the high half and 2^30 in the low
    // half.
    EXPECT_EQ(big.nFileSizeHigh, 1u);
    EXPECT_EQ(big.nFileSizeLow, 1u << 30);
    // (1704456000 + 11644473600) * 10^7 + 500 ns / 100
    const uint64_t expected = 133489296000000005ULL;
    EXPECT_EQ(big.ftLastWriteTime.dwHighDateTime, static_cast<DWORD>(expected >> 32));
    EXPECT_EQ(big.ftLastWriteTime.dwLowDateTime, static_cast<DWORD>(expected & 0xFFFFFFFF));
    EXPECT_NE(big.ftCreationTime.dwHighDateTime, 0u);

    EXPECT_EQ(find(L"C:\\Record\\Folder").dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(find(L"C:\\Record\\.hidden").dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(find(L"C:\\Record\\readonly.txt").dwFileAttributes,
              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(find(L"C:\\Record\\link").dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT);
    // Here the link also counts as a directory because its target is one, unlike in the find data
    // above. DeleteTree depends on the find data leaving that bit out.
    EXPECT_EQ(GetFileAttributesW(L"C:\\record\\LINK"),
              FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(L"C:\\record\\folder"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(L"C:\\record\\none"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA("C:\\none\\none"), INVALID_FILE_ATTRIBUTES);
    // The parent folder is missing as well, which changes the error from "file not found" to "path
    // not found".
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    WIN32_FIND_DATAA narrow;
    const HANDLE h = FindFirstFileA("C:\\Record\\big*", &narrow);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(narrow.cFileName, "big.h265");
    // Only big.h265 matches the pattern, so there is no second entry.
    EXPECT_FALSE(FindNextFileA(h, &narrow));
    EXPECT_TRUE(FindClose(h));
    // The handle is no longer valid after the first close, and closing it again has to fail with
    // an error instead of crashing.
    EXPECT_FALSE(FindClose(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// One link points to a folder and one to a file, both outside the tree being deleted. Following
// either would destroy keep.txt.
TEST_F(Files, DeletingATreeNeverFollowsALink) {
    tree_.Write("precious/keep.txt", "keep");
    tree_.Write("program/Record/Day/f.h265", "x");
    tree_.Write("program/Record/Day/sub/g.h265", "x");
    fs::create_directory_symlink(tree_ / "precious", program_ / "Record/Day/outside");
    fs::create_symlink(tree_ / "precious/keep.txt", program_ / "Record/Day/sub/fileLink");

    EXPECT_TRUE(DeleteTree(L"C:\\Record\\Day"));
    EXPECT_FALSE(fs::exists(program_ / "Record/Day"));
    EXPECT_EQ(tree_.Read("precious/keep.txt"), "keep");

    // RemoveDirectory on a link to a folder removes the link only.
    fs::create_directory_symlink(tree_ / "precious", program_ / "Record/link");
    EXPECT_TRUE(RemoveDirectoryW(L"C:\\Record\\LINK"));
    // Asks about the link itself, since fs::exists follows links and would also be false for one
    // left dangling.
    EXPECT_FALSE(fs::is_symlink(program_ / "Record/link"));
    EXPECT_TRUE(fs::exists(tree_ / "precious/keep.txt"));
}

TEST_F(Files, FolderAndFileCallsReportWindowsErrors) {
    EXPECT_TRUE(CreateDirectoryW(L"C:\\Record", nullptr));
    EXPECT_TRUE(fs::is_directory(program_ / "Record"));
    // A POSIX file system that tells case apart would accept RECORD beside Record, so the existing
    // folder has to be found without case first.
    EXPECT_FALSE(CreateDirectoryW(L"C:\\RECORD", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryW(L"C:\\Missing\\Child", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(CreateDirectoryA("C:\\record\\Auto", nullptr));
    EXPECT_TRUE(fs::is_directory(program_ / "Record/Auto"));

    tree_.Write("program/Record/Auto/a.h265", "data");
    EXPECT_FALSE(RemoveDirectoryW(L"C:\\Record\\Auto"));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    // Each call refuses the other's kind of object with its own error: removing a file as a folder
    // gives ERROR_DIRECTORY, deleting a folder as a file gives ERROR_ACCESS_DENIED.
    EXPECT_FALSE(RemoveDirectoryW(L"C:\\Record\\Auto\\a.h265"));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_FALSE(DeleteFileW(L"C:\\Record\\Auto"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFileW(L"C:\\Record\\Auto\\none.h265"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    ::utimensat(AT_FDCWD, (program_ / "Record/Auto/a.h265").c_str(),
                (const timespec[]){{1000, 0}, {1704456000, 0}}, 0);
    // TRUE means fail if the target exists, which is why the same copy is refused when repeated
    // below.
    EXPECT_TRUE(CopyFileW(L"C:\\Record\\Auto\\A.h265", L"C:\\Record\\copy.h265", TRUE));
    EXPECT_EQ(tree_.Read("program/Record/copy.h265"), "data");
    // The source was given a fixed time in the past, so equal times show that the copy took it
    // over and was not merely written at the same moment.
    EXPECT_EQ(fs::last_write_time(program_ / "Record/copy.h265"),
              fs::last_write_time(program_ / "Record/Auto/a.h265"));
    EXPECT_FALSE(CopyFileW(L"C:\\Record\\Auto\\a.h265", L"C:\\Record\\copy.h265", TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    // Source and target are one file spelled in two ways. With overwriting allowed, opening the
    // target for writing could empty the source before it is read.
    EXPECT_FALSE(CopyFileW(L"C:\\Record\\Auto\\a.h265", L"C:\\record\\auto\\A.H265", FALSE));
    EXPECT_EQ(tree_.Read("program/Record/Auto/a.h265"), "data");  // copying onto itself loses nothing
    EXPECT_FALSE(CopyFileW(L"C:\\Record\\none", L"C:\\Record\\x", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    EXPECT_TRUE(DeleteFileA("C:\\Record\\copy.h265"));
    EXPECT_FALSE(fs::exists(program_ / "Record/copy.h265"));

    // Creates the missing parent Out as well, which CreateDirectoryW refuses to do. The error code
    // is the return value, so GetLastError is not asked.
    EXPECT_EQ(SHCreateDirectoryExW(0, L"C:\\Out\\AV_2024-01-05", nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(fs::is_directory(program_ / "Out/AV_2024-01-05"));
    EXPECT_EQ(SHCreateDirectoryExW(0, L"C:\\out\\av_2024-01-05", nullptr), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(SHCreateDirectoryExW(0, L"C:\\Record\\Auto\\a.h265", nullptr), ERROR_FILE_EXISTS);
    // Only full paths are accepted; a relative one is refused, not resolved against the current
    // directory.
    EXPECT_EQ(SHCreateDirectoryExW(0, L"relative\\x", nullptr), ERROR_BAD_PATHNAME);
    // The converter's day folder is named with a trailing backslash.
    EXPECT_EQ(SHCreateDirectoryExW(0, L"C:\\Out\\AV_2024-01-06\\", nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(fs::is_directory(program_ / "Out/AV_2024-01-06"));
    EXPECT_EQ(SHCreateDirectoryExW(0, L"C:\\Out\\AV_2024-01-06\\", nullptr), ERROR_ALREADY_EXISTS);
}

// Files the user already has are kept, missing ones are copied with their folders, and programs
// are left out.
TEST_F(Files, AReadOnlyInstallSeedsThePerUserProgramFolder) {
    tree_.Write("install/Data/config.ini", "[STRING]\r\nClient=ostrel\r\n");
    tree_.Write("install/skin/skin.ini", "[0]\r\n");
    tree_.Write("install/Ostrel", "binary");
    // The execute bit makes this plain text file count as a program to the system.
    fs::permissions(tree_ / "install/Ostrel", fs::perms::owner_exec, fs::perm_options::add);
    tree_.Write("user/Data/config.ini", "[STRING]\r\nClient=changed by the user\r\n");

    px::SeedProgramFolder((tree_ / "install").string(), (tree_ / "user").string());
    EXPECT_EQ(tree_.Read("user/Data/config.ini"), "[STRING]\r\nClient=changed by the user\r\n");
    EXPECT_EQ(tree_.Read("user/skin/skin.ini"), "[0]\r\n");
    EXPECT_FALSE(fs::exists(tree_ / "user/Ostrel"));  // programs stay in the install
}

}  // namespace
