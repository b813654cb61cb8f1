/*
 * Checks reading and writing of INI profiles through the Win32-style calls, against real files in
 * a temporary program folder. Tests place raw bytes in the tree, go through the API with Windows
 * paths, and compare both the returned values and the exact bytes left on disk. Reads are
 * forgiving and fall back to a default, while writes touch only the entry they name and refuse
 * what would break the format. The last test runs writers and a reader at once on one file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "codepage.h"
#include "profile.h"
#include "px_base_testing/temp_tree.h"

namespace {

class Profile : public ::testing::Test {
protected:
    void SetUp() override { tree_.UseAsProgramFolder(); }
    std::string File() const { return tree_.Read("program/Data/config.ini"); }

    px::test::TempTree tree_;
    // The case differs from the names on disk on purpose: the tests write Config.ini or
    // config.ini, and both must be found through this path.
    const wchar_t* ini_ = L"C:\\data\\CONFIG.INI";
};

// Mixes both line endings, blanks around names and values, both kinds of quotes and a repeated
// section. The reading test relies on each of these.
constexpr const char* kSample =
    "; comment=not a key\r\n"
    "[STRING]\r\n"
    "Client = My App  \r\n"
    "\r\n"
    "[client]\r\n"
    "Resend=0\r\n"
    "[Replay]\r\n"
    "window text=\"  quoted  \"\r\n"
    "app name='Brindle.exe'\r\n"
    "[Numbers]\r\n"
    "a=12abc\n"
    "b=-5\n"
    "c=abc\n"
    "d=\n"
    "e=  +42 \n"
    "[client]\r\n"
    "Resend=9\r\n";

TEST_F(Profile, ReadsValuesAsWindowsDoes) {
    tree_.Write("program/Data/Config.ini", kSample);
    // Blanks around a stored value go, and so does one enclosing pair of quotes, but blanks inside
    // the quotes stay. A fallback loses its trailing blanks only: "   _Replay" is kept whole,
    // while "default  \t" becomes "default". A null fallback reads as empty.
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* fallback;
        DWORD size;
        std::wstring text;
    } cases[] = {
        {L"string", L"CLIENT", L"x", 128, L"My App"},
        {L"Client", L"resend", L"1", 128, L"0"},  // the first of two equal sections
        {L"Replay", L"window text", L"", 128, L"  quoted  "},
        {L"Replay", L"APP NAME", L"", 128, L"Brindle.exe"},
        {L"Replay", L"missing", L"   _Replay", 128, L"   _Replay"},
        {L"Replay", L"missing", L"default  \t", 128, L"default"},
        {L"Nope", L"x", nullptr, 128, L""},
        {L"", L"; comment", L"-", 128, L"-"},
        {L"STRING", L"Client", L"", 4, L"My "},  // cut to nSize - 1
        {L"STRING", L"Client", L"", 1, L""},
    };
    for (const Case& c : cases) {
        wchar_t buffer[128];
        const DWORD n = GetPrivateProfileStringW(c.section, c.key, c.fallback, buffer, c.size, ini_);
        EXPECT_EQ(std::wstring(buffer), c.text) << px::ToUtf8(c.section) << "/" << px::ToUtf8(c.key);
        // The count leaves out the terminator: with a size of 4, "My App" is cut to "My " and 3 is
        // returned; with a size of 1, nothing fits and 0 is returned.
        EXPECT_EQ(n, c.text.size());
    }

    // Leading digits count and the rest is ignored, so 12abc is 12 and abc is 0. An empty value
    // gives the fallback, like a missing key. Negative numbers come back wrapped into the unsigned
    // result.
    struct IntCase {
        const wchar_t* key;
        INT fallback;
        UINT value;
    } ints[] = {
        {L"a", 7, 12}, {L"b", 7, static_cast<UINT>(-5)},        {L"c", 7, 0}, {L"d", 7, 7},
        {L"e", 7, 42}, {L"missing", -1, static_cast<UINT>(-1)},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(GetPrivateProfileIntW(L"numbers", c.key, c.fallback, ini_), c.value) << px::ToUtf8(c.key);
}

TEST_F(Profile, MissingFileReadsAsEmpty) {
    wchar_t buffer[16];
    EXPECT_EQ(GetPrivateProfileStringW(L"STRING", L"Client", L"ostrel", buffer, 16, L"C:\\Data\\none.ini"),
              6u);
    EXPECT_EQ(std::wstring(buffer), L"ostrel");
    // A volume that does not exist is no different from a missing file: the fallback is returned.
    EXPECT_EQ(GetPrivateProfileIntW(L"client", L"Resend", 1, L"Q:\\no\\volume.ini"), 1u);
}

TEST_F(Profile, ReadsUtf16WithByteOrderMarkAndWritesUtf8) {
    std::string bytes = "\xFF\xFE";
    // Lays out UTF-16 with the low byte first, so 宋 (U+5B8B) becomes 8B 5B. One unit per character
    // is enough because all of these lie below U+10000.
    for (wchar_t ch : std::wstring(L"[Language Info]\r\nFont Name=宋体\r\nLanguage ID=2052\r\n")) {
        bytes += static_cast<char>(ch & 0xFF);
        bytes += static_cast<char>(ch >> 8);
    }
    tree_.Write("program/Data/config.ini", bytes);
    wchar_t buffer[32];
    GetPrivateProfileStringW(L"Language Info", L"Font Name", L"", buffer, 32, ini_);
    EXPECT_EQ(std::wstring(buffer), L"宋体");
    EXPECT_EQ(GetPrivateProfileIntW(L"Language Info", L"Language ID", 0, ini_), 2052u);

    // One write turns the whole file into UTF-8, including the lines it does not touch, and the
    // byte-order mark is gone afterwards.
    ASSERT_TRUE(WritePrivateProfileStringW(L"Language Info", L"Font Size", L"9", ini_));
    EXPECT_EQ(File(), "[Language Info]\r\nFont Name=宋体\r\nLanguage ID=2052\r\nFont Size=9\r\n");
}

// Only the first byte-order mark is the file's; a second one is text of its first line, which
// therefore is no section. A write elsewhere must not turn it into one.
TEST_F(Profile, SecondByteOrderMarkStaysTextThroughAWrite) {
    std::string utf16 = "\xFF\xFE";
    for (wchar_t ch : std::wstring(L"\uFEFF[s]\r\nk=v\r\n")) {
        utf16 += static_cast<char>(ch & 0xFF);
        utf16 += static_cast<char>(ch >> 8);
    }
    for (const std::string& bytes : {std::string("\xEF\xBB\xBF\xEF\xBB\xBF[s]\r\nk=v\r\n"), utf16}) {
        tree_.Write("program/Data/config.ini", bytes);
        wchar_t buffer[16];
        // The second round reads the file that the first one wrote. Its own write sets x to 1
        // again, so no second entry appears.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "as read" : "after a write");
            EXPECT_EQ(GetPrivateProfileStringW(L"s", L"k", L"none", buffer, 16, ini_), 4u);
            EXPECT_EQ(std::wstring(buffer), L"none");
            ASSERT_TRUE(WritePrivateProfileStringW(L"other", L"x", L"1", ini_));
        }
        // Both inputs end as the same bytes, with two marks. If only one were written, the next
        // read would take it for the file's own and [s] would become a section.
        EXPECT_EQ(File(), "\xEF\xBB\xBF\xEF\xBB\xBF[s]\r\nk=v\r\n[other]\r\nx=1\r\n");
    }
}

TEST_F(Profile, WritesKeepEverythingElseAsItStands) {
    tree_.Write("program/Data/config.ini", "; top\r\n[A]\r\nx = 1 ; note\r\n\r\n[B]\r\ny=2\r\n");
    // The steps build on each other's result. A changed entry keeps its name and the blank before
    // the equals sign, but the old value goes together with the note behind it: "x = 1 ; note"
    // becomes "x =5". A new key goes before the blank line that closes its section. A null value
    // erases the key and a null key the whole section; erasing what is not there succeeds.
    struct Step {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
        std::string after;
    } steps[] = {
        {L"a", L"X", L"5", "; top\r\n[A]\r\nx =5\r\n\r\n[B]\r\ny=2\r\n"},
        {L"A", L"new", L"v", "; top\r\n[A]\r\nx =5\r\nnew=v\r\n\r\n[B]\r\ny=2\r\n"},
        {L"C", L"z", L"3", "; top\r\n[A]\r\nx =5\r\nnew=v\r\n\r\n[B]\r\ny=2\r\n[C]\r\nz=3\r\n"},
        {L"A", L"x", nullptr, "; top\r\n[A]\r\nnew=v\r\n\r\n[B]\r\ny=2\r\n[C]\r\nz=3\r\n"},
        {L"b", nullptr, nullptr, "; top\r\n[A]\r\nnew=v\r\n\r\n[C]\r\nz=3\r\n"},
        {L"missing", L"k", nullptr, "; top\r\n[A]\r\nnew=v\r\n\r\n[C]\r\nz=3\r\n"},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(WritePrivateProfileStringW(s.section, s.key, s.value, ini_));
        EXPECT_EQ(File(), s.after);
    }
    // Values that would break the file's lines are refused and change nothing.
    const std::string before = File();
    // Each of these would read back as something else: a line break in the value, a closing
    // bracket in the section name, an equals sign in the key, or a key that starts like a section
    // header.
    for (auto [section, key, value] : {std::tuple{L"A", L"k", L"two\nlines"},
                                       {L"A]", L"k", L"v"},
                                       {L"A", L"k=j", L"v"},
                                       {L"A", L"[k", L"v"}}) {
        EXPECT_FALSE(WritePrivateProfileStringW(section, key, value, ini_));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_EQ(File(), before);
}

TEST_F(Profile, WritingCreatesTheFileButNotItsFolder) {
    EXPECT_TRUE(WritePrivateProfileStringW(L"Download", L"Path", L"C:\\DownLoad", L"C:\\Data\\Brindle.ini"));
    EXPECT_EQ(tree_.Read("program/Data/Brindle.ini"), "[Download]\r\nPath=C:\\DownLoad\r\n");
    EXPECT_FALSE(WritePrivateProfileStringW(L"S", L"k", L"v", L"C:\\Missing\\x.ini"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(std::filesystem::exists(tree_ / "program/Missing"));
    // Deleting from a file that does not exist creates nothing.
    EXPECT_TRUE(WritePrivateProfileStringW(L"S", L"k", nullptr, L"C:\\Data\\other.ini"));
    EXPECT_FALSE(std::filesystem::exists(tree_ / "program/Data/other.ini"));
}

// A profile may hold a login (a remembered password): one the writes create is the owner's alone
// whatever the umask; one that exists keeps the mode it was given.
TEST_F(Profile, NewFilesAreTheOwnersAloneAndOthersKeepTheirMode) {
    // Keeps the permission bits only, without the file type. A failed stat gives 0, which matches
    // none of the expected modes.
    auto mode = [&](const char* relative) {
        struct stat st {};
        return ::stat((tree_ / relative).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    };
    // With a umask of 0 nothing is masked out, so 0600 can come only from the write itself. The
    // umask belongs to the whole process and is put back at the end.
    const mode_t saved = ::umask(0);
    EXPECT_TRUE(WritePrivateProfileStringW(L"REMEMBERME", L"password", L"x", L"C:\\Data\\config.ini"));
    EXPECT_EQ(mode("program/Data/config.ini"), 0600u);
    tree_.Write("program/Data/Brindle.ini", "[Download]\r\nPath=C:\\\r\n");
    ::chmod((tree_ / "program/Data/Brindle.ini").c_str(), 0640);
    EXPECT_TRUE(WritePrivateProfileStringW(L"Download", L"Path", L"D:\\", L"C:\\Data\\Brindle.ini"));
    EXPECT_EQ(mode("program/Data/Brindle.ini"), 0640u);
    ::umask(saved);
}

TEST_F(Profile, ConcurrentWritersLoseNothingAndReadersSeeWholeFiles) {
    // The entry must be there before the reader starts, otherwise an early read would count as
    // torn.
    ASSERT_TRUE(WritePrivateProfileStringW(L"Fixed", L"always", L"here", ini_));
    constexpr int kWriters = 4, kKeys = 40;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        wchar_t buffer[16];
        while (!done) {
            // The fallback is empty, so a read that meets a missing or half-written file returns 0
            // instead of the 4 characters of "here".
            if (GetPrivateProfileStringW(L"Fixed", L"always", L"", buffer, 16, ini_) != 4) ++torn;
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            // All writers add to one section of one file. A write that started from an older copy
            // of the file would drop another thread's key, and the final loop over all 160 would
            // miss it.
            for (int k = 0; k < kKeys; ++k) {
                const std::wstring key = L"w" + std::to_wstring(w) + L"k" + std::to_wstring(k);
                EXPECT_TRUE(WritePrivateProfileStringW(L"Device 1", key.c_str(), key.c_str(), ini_));
            }
        });
    for (auto& t : writers) t.join();
    // Set only after the writers are joined, so the reader keeps reading for as long as they
    // write.
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
    for (int w = 0; w < kWriters; ++w)
        for (int k = 0; k < kKeys; ++k) {
            const std::wstring key = L"w" + std::to_wstring(w) + L"k" + std::to_wstring(k);
            wchar_t buffer[16];
            GetPrivateProfileStringW(L"device 1", key.c_str(), L"", buffer, 16, ini_);
            EXPECT_EQ(std::wstring(buffer), key);
        }
}

}  // namespace
