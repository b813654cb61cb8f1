/*
 * Checks how a command line is split into arguments, and that quoting arguments and splitting them
 * again gives the same words. ArgvOf does the splitting for all the tests and releases what the
 * call returned. A table pins the splitting rules, a round trip ties px::QuoteArgument to them,
 * and the process's own command line is compared with what the kernel reports.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codepage.h"
#include "fileapi.h"

namespace {

using Words = std::vector<std::wstring>;

Words ArgvOf(const wchar_t* commandLine) {
    int count = -1;
    LPWSTR* argv = CommandLineToArgvW(commandLine, &count);
    EXPECT_NE(argv, nullptr);
    if (!argv) return {};
    Words words(argv, argv + count);
    EXPECT_EQ(argv[count], nullptr);
    // One LocalFree releases the result and returns null on success. The words were copied above,
    // so they outlive it.
    EXPECT_EQ(LocalFree(argv), nullptr);
    return words;
}

// The expected words start with the program name, which is split by rules of its own.
struct SplitCase {
    const wchar_t* commandLine;
    Words words;
};

class Splitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Splitting, FollowsTheCRuntimeRules) { EXPECT_EQ(ArgvOf(GetParam().commandLine), GetParam().words); }

// A doubled quote inside a group stands for one quote character. Two quotes alone are therefore an
// empty argument, and four in a row are a group that holds a single quote.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, Splitting,
    ::testing::Values(
        // The program name takes no escapes and ends at its closing quote or the first blank.
        SplitCase{L"\"C:\\Program Files\\Brindle.exe\" \"D:\\Rec\\a b.h265\"",
                  {L"C:\\Program Files\\Brindle.exe", L"D:\\Rec\\a b.h265"}},
        SplitCase{L"C:\\dir\\\"x.exe\" a", {L"C:\\dir\\\"x.exe\"", L"a"}},
        SplitCase{L"\"C:\\dir\\\" a", {L"C:\\dir\\", L"a"}},
        SplitCase{L"  prog   -Soft-ID=12&CHANNEL=3\t", {L"prog", L"-Soft-ID=12&CHANNEL=3"}},
        // Arguments: quotes group, backslashes escape only before a quote.
        SplitCase{L"p a\\b \\\\server\\share", {L"p", L"a\\b", L"\\\\server\\share"}},
        SplitCase{L"p a\\\"b", {L"p", L"a\"b"}},          // 1 backslash: literal quote
        SplitCase{L"p a\\\\\"b c\"", {L"p", L"a\\b c"}},  // 2: one backslash, the quote groups
        SplitCase{L"p a\\\\\\\"b", {L"p", L"a\\\"b"}},    // 3: one backslash and a quote
        SplitCase{L"p \"a \"\"quoted\"\" word\"", {L"p", L"a \"quoted\" word"}},
        SplitCase{L"p \"\" \"\"\"\"", {L"p", L"", L"\""}},
        SplitCase{L"p \"unterminated group", {L"p", L"unterminated group"}},
        SplitCase{L"p \"C:\\folder\\\\\" next", {L"p", L"C:\\folder\\", L"next"}},
        SplitCase{L"p x\"y z\"w", {L"p", L"xy zw"}}));

TEST(CommandLine, QuotedArgumentsSplitBackUnchanged) {
    // Words that plain joining would spoil: empty ones, blanks and tabs, quotes, and backslashes
    // at the end, where a closing quote may follow.
    const std::vector<Words> vectors{
        {L"plain", L"-Soft-ID=12&CHANNEL=3"},
        {L"", L"a b", L"tab\there"},
        {L"say \"hi\"", L"\"", L"\\\""},
        {L"C:\\folder\\", L"C:\\folder with blank\\", L"\\\\", L"end\\\\"},
        {L"/home/user/Видео/a b.h265", L"a\\\\\"b"},
    };
    for (const Words& args : vectors) {
        // The program name is quoted by hand because backslashes escape nothing in it, unlike in
        // the arguments.
        std::wstring line = L"\"C:\\Brindle.exe\"";
        for (const std::wstring& arg : args) line += L" " + px::QuoteArgument(arg);
        Words expected{L"C:\\Brindle.exe"};
        expected.insert(expected.end(), args.begin(), args.end());
        EXPECT_EQ(ArgvOf(line.c_str()), expected) << px::ToUtf8(line);
    }
    // Only what needs quotes is quoted: a plain argument reads as written.
    EXPECT_EQ(px::QuoteArgument(L"C:\\a\\b.h265"), L"C:\\a\\b.h265");
    // The last backslash is doubled, since a single one would escape the closing quote.
    EXPECT_EQ(px::QuoteArgument(L"a b\\"), L"\"a b\\\\\"");
}

TEST(CommandLine, TheProcessCommandLineQuotesTheProgramAndKeepsTheArguments) {
    // The kernel ends each argument with a zero byte. The first is passed over below, because the
    // command line names the module path in its place.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    wchar_t module[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(0, module, MAX_PATH), 0u);

    Words expected{module};
    // Each step goes one past the next zero byte, so an empty argument is kept, and the loop ends
    // when that lands on the size of the text.
    for (size_t start = raw.find('\0') + 1; start < raw.size(); start = raw.find('\0', start) + 1)
        expected.push_back(px::FromUtf8(raw.substr(start, raw.find('\0', start) - start)));

    const std::wstring line = GetCommandLineW();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(line.rfind(L"\"" + std::wstring(module) + L"\"", 0), 0u) << px::ToUtf8(line);
    EXPECT_EQ(ArgvOf(line.c_str()), expected);
    // This compares the pointers, not the characters.
    EXPECT_EQ(GetCommandLineW(), GetCommandLineW());  // one text for the process
}

TEST(CommandLine, EmptyTextGivesTheProgramAndMissingCountFails) {
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(0, module, MAX_PATH);
    EXPECT_EQ(ArgvOf(L""), Words{module});
    EXPECT_EQ(CommandLineToArgvW(L"a b", nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
