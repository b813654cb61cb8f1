/*
 * Pins down how the common helpers behave at their limits: text conversion, address and name
 * checks, marker extraction, folder trees and version numbers. Many tests run a table of cases,
 * and outputs are filled with known values beforehand so that a write on failure shows. The folder
 * tests use a temporary program folder that stands for C:, checking through std::filesystem what
 * the helpers did through Windows paths.
 */
#include "common/helpers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "codepage.h"
#include "fileapi.h"
#include "suite_common_testing/program_folder.h"

namespace {

namespace fs = std::filesystem;
using client::test::ProgramFolderTest;

TEST(ConversionTest, WideToAnsiRefusesWhatDoesNotFitItsBytesAndWritesNothing) {
    struct Case {
        const wchar_t* text;
        int size;
        bool fits;
    };
    // `size` counts bytes with the terminator. The three Chinese characters take three bytes each
    // in UTF-8, so 3 * 3 + 1 = 10 fits and 9 does not.
    const Case cases[] = {
        {L"abc", 4, true},
        {L"abc", 3, false},
        {L"", 1, true},
        // Three characters, nine bytes: counting characters would overrun the field.
        {L"摄像机", 10, true},
        {L"摄像机", 9, false},
        {L"摄像机", 4, false},
        {L"a\xD800z", 16, false},  // a lone surrogate is no text
    };
    for (const Case& c : cases) {
        char buffer[16];
        // Filling the whole buffer lets the failure branch compare all 16 bytes, so even a partial
        // write or a lone terminator is noticed.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(WideToAnsi(buffer, c.size, c.text), c.fits ? TRUE : FALSE) << c.size;
        if (c.fits)
            EXPECT_EQ(std::string(buffer), px::ToUtf8(c.text));
        else
            EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'x'))
                << "written on failure";
    }
    char buffer[4] = "zz";
    EXPECT_FALSE(WideToAnsi(buffer, 4, nullptr));
    EXPECT_STREQ(buffer, "zz");
}

TEST(ConversionTest, AnsiToWideRefusesMalformedOrTooLongTextAndWritesNothing) {
    struct Case {
        const char* text;
        UINT size;
        const wchar_t* expected;  // nullptr: refused
    };
    // Here `size` counts wide characters, not bytes: two Chinese characters are six bytes of input
    // but need only 3 places with the terminator.
    const Case cases[] = {
        {"abc", 4, L"abc"},
        {"abc", 3, nullptr},
        {"\xE6\x91\x84\xE5\x83\x8F", 3, L"摄像"},
        {"\xE6\x91\x84\xE5\x83\x8F", 2, nullptr},
        {"ab\xFF", 8, nullptr},            // not UTF-8
        {"\xC0\xAF", 8, nullptr},          // overlong '/'
        {"\xED\xA0\x80", 8, nullptr},      // encoded surrogate
        {"\xE6\x91", 8, nullptr},          // cut sequence
        {"\xF4\x90\x80\x80", 8, nullptr},  // above U+10FFFF
        {"\xF0\x9F\x93\xB7", 8, L"\U0001F4F7"},
    };
    for (const Case& c : cases) {
        // Starts as the text "xx", which a refused conversion must leave as it is.
        wchar_t buffer[8] = {L'x', L'x', 0};
        EXPECT_EQ(AnsiToWide(buffer, c.size, c.text), c.expected ? TRUE : FALSE) << c.text;
        EXPECT_STREQ(buffer, c.expected ? c.expected : L"xx");
    }
}

TEST(ConversionTest, Utf8ToWideTakesThirtyOneCharactersOfANetworkName) {
    wchar_t buffer[kUtf8ToWideSize] = {};
    const std::string longest(31, 'n');
    EXPECT_TRUE(Utf8ToWide(buffer, longest.c_str()));
    EXPECT_EQ(std::wstring(buffer), std::wstring(31, L'n'));
    // One character more than fits; the buffer must still hold the 31 letters of the call before.
    EXPECT_FALSE(Utf8ToWide(buffer, std::string(32, 'm').c_str()));
    EXPECT_EQ(std::wstring(buffer), std::wstring(31, L'n'));
    // 31 Chinese characters are 93 bytes but 31 characters: they fit.
    std::string chinese;
    for (int i = 0; i < 31; ++i) chinese += "\xE7\xBD\x91";
    EXPECT_TRUE(Utf8ToWide(buffer, chinese.c_str()));
    EXPECT_EQ(std::wstring(buffer), std::wstring(31, L'网'));
}

TEST(CheckTest, IPv4TextsAreExactlyFourPartsOfAtMost255) {
    // A leading zero is accepted, while empty parts, spaces, signs, a trailing dot and trailing
    // letters are not. The part with eleven digits checks that a number too large for an int is
    // refused and does not wrap into range.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"1.2.3.4", true},   {L"255.255.255.255", true}, {L"0.0.0.0", true},
        {L"01.2.3.4", true},  {L"1.2.3.4.5", false},      {L"1.2.3.256", false},
        {L"1..2.3", false},   {L"1.2.3", false},          {L"", false},
        {L"1.2.3.4.", false}, {L".1.2.3", false},         {L"1.2.3. 4", false},
        {L"1.2.-3.4", false}, {L"1.2.3.4a", false},       {L"99999999999.1.1.1", false},
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(IsValidIPv4(text), valid ? TRUE : FALSE) << text;
    EXPECT_FALSE(IsValidIPv4(nullptr));
}

TEST(CheckTest, AddressesPackFirstPartIntoTheTopByteAndPrintBack) {
    // 192, 168, 1 and 10 are C0, A8, 01 and 0A in hexadecimal, first part on top.
    EXPECT_EQ(IpStringToUInt(L"192.168.1.10"), 0xC0A8010Au);
    EXPECT_EQ(StringToIp(L"192.168.1.10"), 0xC0A8010Au);
    // The conversion does not validate: 256 becomes 0 here, although IsValidIPv4 refuses such a
    // part.
    EXPECT_EQ(IpStringToUInt(L"256.1.2.3"), 0x00010203u);  // each part modulo 256
    // Parts that are absent count as 0.
    EXPECT_EQ(IpStringToUInt(L"10.1"), 0x0A010000u);
    EXPECT_EQ(IpToString(0xC0A8010Au), CString(L"192.168.1.10"));
}

// The two Find functions return the first offending character, or 0 when there is none. The rules
// differ: Chinese characters and a space pass in a name but not in an account.
TEST(CheckTest, NameAndAccountCharacters) {
    EXPECT_EQ(FindIllegalNameChar(L"cam#1"), L'#');
    EXPECT_EQ(FindIllegalNameChar(L"前门 camera-1"), 0);
    EXPECT_EQ(FindIllegalNameChar(L"a\"b"), L'"');
    EXPECT_EQ(FindIllegalNameChar(L""), 0);
    EXPECT_EQ(FindDisallowedAccountChar(L"Admin_1/+-"), 0);
    EXPECT_EQ(FindDisallowedAccountChar(L"my user"), L' ');
    EXPECT_EQ(FindDisallowedAccountChar(L"x'"), L'\'');
    EXPECT_EQ(FindDisallowedAccountChar(L"用户"), L'用');
    // An empty text counts as digits, so a caller that needs a number has to check for emptiness
    // itself.
    EXPECT_TRUE(IsDigitString(L""));
    EXPECT_TRUE(IsDigitString(L"0123"));
    EXPECT_FALSE(IsDigitString(L"12a"));
    EXPECT_FALSE(IsDigitString(L"-1"));
}

TEST(CheckTest, HostNamesLongerThan255AreNeverLookedUp) {
    // Relies on the machine that runs the tests resolving its own "localhost".
    EXPECT_TRUE(IsHostResolvable(L"localhost"));
    EXPECT_FALSE(IsHostResolvable(nullptr));
    EXPECT_FALSE(IsHostResolvable(std::wstring(256, L'a').c_str()));
}

TEST(ExtractBetweenTest, CopiesTheValueBetweenMarkersWithinTheCapacity) {
    const char* text = "Name=cam\nIPAddress=192.168.1.10\nPort=80\n";
    struct Case {
        const char* start;
        const char* end;
        size_t capacity;
        const char* value;  // nullptr: not found or does not fit
    };
    // The value has 12 characters, so capacity 13 is the smallest that works and 12 fails for want
    // of the terminator. A null start marker means the value begins with the text, which gives
    // "Name" up to the first '='.
    const Case cases[] = {
        {"IPAddress=", "\n", 32, "192.168.1.10"},
        {"IPAddress=", "\n", 13, "192.168.1.10"},
        {"IPAddress=", "\n", 12, nullptr},
        {nullptr, "=", 8, "Name"},
        {"Port=", "\n", 8, "80"},
        {"Mask=", "\n", 32, nullptr},
        {"Port=", ";", 32, nullptr},
        {"IPAddress=", "\n", 0, nullptr},
    };
    for (const Case& c : cases) {
        char destination[32] = "unchanged";
        const char* end = ExtractBetween(text, c.start, destination, c.capacity, c.end);
        if (c.value) {
            ASSERT_NE(end, nullptr) << c.value;
            EXPECT_STREQ(destination, c.value);
            // On success the result points at the end marker itself, not behind it, so a caller
            // can go on searching from there.
            EXPECT_EQ(std::strncmp(end, c.end, std::strlen(c.end)), 0);
        } else {
            EXPECT_EQ(end, nullptr);
            EXPECT_STREQ(destination, "unchanged");
        }
    }
    char destination[8] = "same";
    EXPECT_EQ(ExtractBetween(nullptr, "a", destination, sizeof destination, "b"), nullptr);
    EXPECT_STREQ(destination, "same");
}

// C: is the program folder in these tests, so "C:\\a" is checked as program_ / "a".
class FolderTreeTest : public ProgramFolderTest {};

TEST_F(FolderTreeTest, CreatesEveryFolderAboveTheLastSeparatorButNotTheLastComponent) {
    EXPECT_TRUE(CreateDirectoryTree(L"C:\\a\\b\\c.txt"));
    EXPECT_TRUE(fs::is_directory(program_ / "a" / "b"));
    EXPECT_FALSE(fs::exists(program_ / "a" / "b" / "c.txt"));
    EXPECT_TRUE(CreateDirectoryTree(L"C:\\a\\b\\c.txt"));  // already there
    // Forward slashes work as separators too, and a trailing one makes the last named folder part
    // of what is created.
    EXPECT_TRUE(CreateDirectoryTree(L"C:/x/y/"));
    EXPECT_TRUE(fs::is_directory(program_ / "x" / "y"));
    EXPECT_FALSE(CreateDirectoryTree(L"no-separator"));
    EXPECT_FALSE(CreateDirectoryTree(nullptr));
}

TEST_F(FolderTreeTest, AFileWhereTheFolderShouldBeIsNoSuccess) {
    Write("Record/Manual", "a file, not a folder");
    // The path exists but as a file, so its mere existence must not count as success; the next
    // call needs a folder below that file.
    EXPECT_FALSE(CreateDirectoryTree(L"C:\\Record\\Manual\\"));
    EXPECT_FALSE(CreateDirectoryTree(L"C:\\Record\\Manual\\2024-03-05\\a.h265"));
    EXPECT_TRUE(fs::is_regular_file(program_ / "Record" / "Manual"));
}

TEST_F(FolderTreeTest, DeletingATreeRemovesLinksButNeverWhatTheyPointTo) {
    Write("Record/Auto/2024-03-05/cam(UID)_10_00_00.h265", "video");
    Write("Record/Auto/2024-03-05/sub/deeper/x.h265", "video");
    Write("outside/keep.h265", "not ours");
    // One link to a folder and one to a file: following the first would delete the contents of
    // "outside", following the second its file.
    fs::create_directory_symlink(program_ / "outside",
                                 program_ / "Record" / "Auto" / "2024-03-05" / "linked");
    fs::create_symlink(program_ / "outside" / "keep.h265",
                       program_ / "Record" / "Auto" / "2024-03-05" / "file");

    EXPECT_TRUE(DeleteDirectoryTree(L"C:\\Record\\Auto\\2024-03-05"));
    // symlink_status looks at the entry itself; plain exists follows links and would report a
    // dangling one as gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(program_ / "Record" / "Auto" / "2024-03-05")));
    EXPECT_TRUE(fs::is_directory(program_ / "Record" / "Auto"));
    EXPECT_EQ(Read("outside/keep.h265"), "not ours");
}

TEST_F(FolderTreeTest, AStartingPathThatIsALinkIsRefused) {
    Write("outside/keep.h265", "not ours");
    fs::create_directories(program_ / "Record");
    fs::create_directory_symlink(program_ / "outside", program_ / "Record" / "2024-03-05");

    // The starting path gets the same care as the entries below it: a link there is neither
    // followed nor removed.
    EXPECT_FALSE(DeleteDirectoryTree(L"C:\\Record\\2024-03-05"));
    EXPECT_EQ(Read("outside/keep.h265"), "not ours");
    EXPECT_TRUE(fs::is_symlink(program_ / "Record" / "2024-03-05"));
    EXPECT_FALSE(DeleteDirectoryTree(L"C:\\Record\\missing"));
}

TEST_F(FolderTreeTest, AGuardedDeleteSparesKeptFilesWithTheirFoldersAndStopsWhenAsked) {
    Write("Record/Auto/2024-03-05/a_10_00_00.h265", "old");
    Write("Record/Auto/2024-03-05/open/b_10_30_00.h265", "being written");
    Write("Record/Auto/2024-03-05/sub/c_11_00_00.h265", "old");
    Write("outside/keep.h265", "not ours");
    const fs::path day = program_ / "Record" / "Auto" / "2024-03-05";
    fs::create_symlink(program_ / "outside" / "keep.h265", day / "link.h265");
    // Device and inode together identify the file to keep, whatever path or folder descriptor the
    // delete reaches it by.
    struct stat kept {};
    ASSERT_EQ(::stat((day / "open" / "b_10_30_00.h265").c_str(), &kept), 0);

    int asked = 0;
    TreeDeleteGuard guard;
    guard.keepFile = [&](int folder, const char* name, const struct stat& file) {
        ++asked;
        struct stat named {};  // the name is the file's, in the folder given
        // Checks that `folder` is an open descriptor of the file's own folder and `name` is
        // relative to it; AT_SYMLINK_NOFOLLOW makes the lookup describe the entry and not a link's
        // target.
        EXPECT_EQ(::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW), 0) << name;
        EXPECT_EQ(named.st_ino, file.st_ino) << name;
        return file.st_ino == kept.st_ino && file.st_dev == kept.st_dev;
    };
    // The result is false because the kept file and the folders above it remain, even though the
    // other entries are deleted.
    EXPECT_FALSE(DeleteDirectoryTree(L"C:\\Record\\Auto\\2024-03-05", guard));
    // Files a, b and c are asked about once each.
    EXPECT_EQ(asked, 3);  // the regular files only, never the link
    EXPECT_EQ(Read("Record/Auto/2024-03-05/open/b_10_30_00.h265"), "being written");
    EXPECT_FALSE(fs::exists(day / "a_10_00_00.h265"));
    EXPECT_FALSE(fs::exists(day / "sub"));
    // The link goes without a question, and its target outside stays.
    EXPECT_FALSE(fs::exists(fs::symlink_status(day / "link.h265")));
    EXPECT_EQ(Read("outside/keep.h265"), "not ours");

    // A stop asked for before the first entry leaves everything in place.
    Write("Record/Auto/2024-03-06/a.h265", "old");
    Write("Record/Auto/2024-03-06/b.h265", "old");
    TreeDeleteGuard stopped;
    // Only the stop function is set, so this guard also shows that keepFile may be left empty.
    stopped.stopRequested = [] { return true; };
    EXPECT_FALSE(DeleteDirectoryTree(L"C:\\Record\\Auto\\2024-03-06", stopped));
    EXPECT_TRUE(fs::exists(program_ / "Record" / "Auto" / "2024-03-06" / "a.h265"));
    EXPECT_TRUE(fs::exists(program_ / "Record" / "Auto" / "2024-03-06" / "b.h265"));
}

TEST_F(FolderTreeTest, ModuleDirIsTheProgramFolderWithItsBackslash) {
    const CString folder = GetModuleDir();
    // A drive letter, a colon and a backslash are the least a folder can have.
    ASSERT_GE(folder.GetLength(), 3);
    EXPECT_EQ(folder.Right(1), CString(L"\\"));
    // The backslash lets a caller append a name directly; the native path then leads into the
    // temporary tree.
    EXPECT_EQ(px::NativePath(folder + L"Data"), (program_ / "Data").string());
    EXPECT_EQ(GetAppPath(), folder);
}

TEST(VersionTest, OnlyTheRunningProgramHasFileVersionNumbers) {
    wchar_t self[MAX_PATH] = {};
    // The running program's own path is the one case that must succeed.
    ASSERT_GT(GetModuleFileName(0, self, MAX_PATH), 0u);
    const struct {
        const wchar_t* path;
        bool found;
    } cases[] = {{self, true}, {L"C:\\Windows\\other.exe", false}, {nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path ? px::ToUtf8(c.path) : "null");
        // Both start at 7, so the failing cases can show that the outputs stay untouched.
        DWORD high = 7, low = 7;
        ASSERT_EQ(GetFileVersionNumbers(c.path, high, low), c.found ? TRUE : FALSE);
        if (!c.found) {
            EXPECT_EQ(high, 7u);
            EXPECT_EQ(low, 7u);
            continue;
        }
        // Each DWORD packs two 16-bit numbers with the more significant one in its upper half, so
        // the four parts read high to low as a dotted version.
        const std::string version = std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
                                    std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
        EXPECT_EQ(version, PX_BUILD_VERSION) << "the build's version, which the test program's block carries";
    }
}

}  // namespace
