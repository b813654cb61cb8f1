/*
 * Pins what CString, a wide string with the MFC interface, does at its edges: positions out of
 * range, null and empty text, and formatting by the Windows rules. Several tests are tables whose
 * actual values are computed while the table is built and compared in a loop afterwards. The
 * formatting table goes through Formatted, while the other tests call the string directly and
 * check the returned count or length along with the text.
 */
#include "cstring.h"

#include <gtest/gtest.h>

#include <cwchar>

namespace {

// Lets a table row format in a single expression. The arguments pass unchecked, so each must have
// the type its specifier reads; that is why the null string in the table is cast.
CString Formatted(LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    CString text;
    text.FormatV(format, args);
    va_end(args);
    return text;
}

// In a wide format %s takes wide text, and %hs and %S take narrow text, which is read as UTF-8
// here. The C library's own wprintf on Linux reads narrow text for %s, so formats cannot be handed
// to it unchanged.
TEST(CStringFormat, UnicodeBuildConventions) {
    struct Case {
        CString actual;
        const wchar_t* expected;
    };
    const LONG negative = -5;
    // Above the signed 32-bit range, so %lu shows whether the value is read as unsigned:
    // 3735928559, not a negative number.
    const DWORD big = 0xDEADBEEF;
    // Two results need a second look: 2.25 lies exactly between two values and %.1f rounds it to
    // the even digit, 2.2, and %hd keeps only 16 bits, so 70000 - 65536 = 4464.
    const Case cases[] = {
        {Formatted(L"%s-%d", L"视频监控", 2), L"视频监控-2"},
        {Formatted(L"%08X", 0xBEEFu), L"0000BEEF"},
        {Formatted(L"%08x|%X", big, big), L"deadbeef|DEADBEEF"},
        {Formatted(L"%.2f", 3.14159), L"3.14"},
        {Formatted(L"%5.1f|%-6d|", 2.25, 42), L"  2.2|42    |"},
        {Formatted(L"%c:\\Record\\%s", L'D', L"Manual"), L"D:\\Record\\Manual"},
        {Formatted(L"V%d.%0d.%0d.%d", 1, 2, 3, 4), L"V1.2.3.4"},
        {Formatted(L"%02d_%02d", 7, 5), L"07_05"},
        {Formatted(L"%hs|%S", "中文", "ok"), L"中文|ok"},
        {Formatted(L"%ls|%ws", L"wide", L"too"), L"wide|too"},
        {Formatted(L"%ld|%lu", negative, big), L"-5|3735928559"},
        {Formatted(L"%I64d|%lld", -(1LL << 40), 1LL << 40), L"-1099511627776|1099511627776"},
        {Formatted(L"%u", 0xFFFFFFFFu), L"4294967295"},
        {Formatted(L"%x-%x%s", 0x1a2bu, 0x7fffu, L".jpg"), L"1a2b-7fff.jpg"},
        {Formatted(L"[%5s][%-5s][%.2s]", L"ab", L"ab", L"abcdef"), L"[   ab][ab   ][ab]"},
        {Formatted(L"[%*d][%.*s]", 4, 7, 3, L"abcdef"), L"[   7][abc]"},
        {Formatted(L"%s", static_cast<const wchar_t*>(nullptr)), L"(null)"},
        {Formatted(L"100%%"), L"100%"},
        {Formatted(L"%hd|%hu", 70000, 70000), L"4464|4464"},
    };
    for (const auto& c : cases) EXPECT_STREQ(c.actual, c.expected);
}

TEST(CStringFormat, AppendFormatKeepsTheText) {
    CString text(L"a");
    text.AppendFormat(L"%d", 1);
    text.AppendFormat(L"%s", L"b");
    EXPECT_STREQ(text, L"a1b");
    text.Format(L"%d", 9);
    EXPECT_STREQ(text, L"9");
}

TEST(CStringFormat, TakesCStringArgumentsAsTheirText) {
    const CString name(L"Camera 1");
    CString text;
    // The objects themselves are passed, not pointers to their text. The last field pads the 8
    // characters of the name to 10.
    text.Format(L"%s-%d|%-10s|", name, 3, name);
    EXPECT_STREQ(text, L"Camera 1-3|Camera 1  |");
    text.AppendFormat(L"%s", text);  // its own text, read before it changes
    EXPECT_STREQ(text, L"Camera 1-3|Camera 1  |Camera 1-3|Camera 1  |");
}

TEST(CStringSlicing, ClampsPositionsAndCounts) {
    const CString s(L"abcdef");
    struct Case {
        CString actual;
        const wchar_t* expected;
    };
    // A negative start becomes 0 without using up the count, so Mid(-3, 2) is ab. A count past the
    // end stops there, as Mid(4, 10) gives ef, and a negative count gives nothing.
    const Case cases[] = {
        {s.Mid(2), L"cdef"},     {s.Mid(2, 2), L"cd"}, {s.Mid(-3, 2), L"ab"}, {s.Mid(4, 10), L"ef"},
        {s.Mid(6), L""},         {s.Mid(99, 1), L""},  {s.Mid(1, -1), L""},   {s.Left(3), L"abc"},
        {s.Left(99), L"abcdef"}, {s.Left(-1), L""},    {s.Right(2), L"ef"},   {s.Right(99), L"abcdef"},
        {s.Right(0), L""},
    };
    for (const auto& c : cases) EXPECT_STREQ(c.actual, c.expected);
}

TEST(CStringSearch, FindAndReverseFind) {
    const CString s(L"a.b.c");
    struct Case {
        int actual;
        int expected;
    };
    // An empty search text is found at the start position itself, up to and including the length,
    // 5; from 6 on it is not found. A negative start finds nothing.
    const Case cases[] = {
        {s.Find(L'.'), 1},         {s.Find(L'.', 2), 3},       {s.Find(L'.', 4), -1},
        {s.Find(L'.', 5), -1},     {s.Find(L'.', -1), -1},     {s.Find(L"b.c"), 2},
        {s.Find(L"b.c", 3), -1},   {s.Find(L""), 0},           {s.Find(L"", 5), 5},
        {s.Find(L"", 6), -1},      {s.Find(L"zz"), -1},        {s.ReverseFind(L'.'), 3},
        {s.ReverseFind(L'z'), -1}, {CString().Find(L'a'), -1},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
}

TEST(CStringEditing, TrimCaseReplaceDeleteInsert) {
    CString s(L" \t name \r\n");
    EXPECT_STREQ(s.Trim(), L"name");
    EXPECT_STREQ(CString(L"xxaxx").Trim(L'x'), L"a");
    // Each trim returns the string, so the calls chain: the first leaves a=-, the second takes off
    // the last dash.
    EXPECT_STREQ(CString(L"-=a=-").TrimLeft(L"-=").TrimRight(L'-'), L"a=");
    EXPECT_STREQ(CString(L"MiXeD").MakeLower(), L"mixed");
    EXPECT_STREQ(CString(L"MiXeD").MakeUpper(), L"MIXED");

    CString path(L"a\\b\\c");
    EXPECT_EQ(path.Replace(L'\\', L'/'), 2);
    EXPECT_STREQ(path, L"a/b/c");
    CString text(L"aaa");
    // The result is the number of replacements, not a length. Below, an empty search text replaces
    // nothing, and a null replacement removes what it finds.
    EXPECT_EQ(text.Replace(L"a", L"bb"), 3);
    EXPECT_STREQ(text, L"bbbbbb");
    EXPECT_EQ(text.Replace(L"", L"x"), 0);
    EXPECT_EQ(text.Replace(L"bb", nullptr), 3);
    EXPECT_TRUE(text.IsEmpty());

    CString word(L"abcdef");
    // Delete returns the new length. A count past the end is cut short, and a position past the
    // end leaves the text as it is; Insert appends in that case.
    EXPECT_EQ(word.Delete(1, 2), 4);
    EXPECT_STREQ(word, L"adef");
    EXPECT_EQ(word.Delete(3, 10), 3);
    EXPECT_EQ(word.Delete(10), 3);
    EXPECT_EQ(word.Insert(0, L'>'), 4);
    EXPECT_EQ(word.Insert(99, L"<<"), 6);
    EXPECT_STREQ(word, L">ade<<");
}

TEST(CStringEditing, CharacterAccess) {
    CString s(L"abc");
    EXPECT_EQ(s.GetAt(1), L'b');
    // Reading outside the text, on either side, gives a zero character instead of failing.
    EXPECT_EQ(s[3], L'\0');
    EXPECT_EQ(s[-1], L'\0');
    s.SetAt(0, L'X');
    s.SetAt(3, L'Y');  // ignored: beyond the text
    EXPECT_STREQ(s, L"Xbc");
    EXPECT_EQ(s.GetLength(), 3);
}

TEST(CStringCompare, CaseAndOrder) {
    const CString s(L"Alpha");
    EXPECT_EQ(s.Compare(L"Alpha"), 0);
    // The order goes by character code, so the capital A, 0x41, comes before the small one, 0x61.
    EXPECT_LT(s.Compare(L"alpha"), 0);
    EXPECT_GT(s.Compare(L"Al"), 0);
    EXPECT_EQ(s.CompareNoCase(L"ALPHA"), 0);
    EXPECT_LT(s.CompareNoCase(L"alphabet"), 0);
    EXPECT_GT(s.CompareNoCase(L"ALP"), 0);
    // A null sorts before the text, as an empty string would.
    EXPECT_GT(s.Compare(nullptr), 0);
    EXPECT_TRUE(s == L"Alpha");
    EXPECT_TRUE(L"Alpha" == s);
    EXPECT_TRUE(s != CString(L"Beta"));
    EXPECT_TRUE(s < CString(L"Beta"));
}

TEST(CStringConcat, OperatorsAndConstructors) {
    CString s = CString(L"a") + L"b" + L'c';
    s += L"d";
    s += L'e';
    s += CString(L"f");
    EXPECT_STREQ(L"<" + s + L">", L"<abcdef>");
    EXPECT_STREQ(L'[' + CString(L"x"), L"[x");
    EXPECT_STREQ(CString(L'z', 3), L"zzz");
    EXPECT_STREQ(CString(L"abcdef", 2), L"ab");
    // Narrow text is decoded as UTF-8: these three bytes become one character.
    EXPECT_STREQ(CString("\xE4\xB8\xAD"), L"中");
    EXPECT_STREQ(CString(static_cast<LPCWSTR>(nullptr)), L"");
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CStringBuffer, GetBufferAndReleaseBuffer) {
    CString s(L"old");
    // Writing through the pointer does not update the length. ReleaseBuffer without an argument
    // measures the text up to its terminator, so one must have been written.
    wchar_t* buffer = s.GetBuffer(16);
    std::wcscpy(buffer, L"written");
    s.ReleaseBuffer();
    EXPECT_STREQ(s, L"written");
    EXPECT_EQ(s.GetLength(), 7);

    buffer = s.GetBuffer(2);  // smaller than the text: keeps it
    EXPECT_STREQ(buffer, L"written");
    s.ReleaseBuffer(5);
    EXPECT_STREQ(s, L"writt");

    // Cuts writt to its first three characters, wri, and sets the length at once, without waiting
    // for the release.
    buffer = s.GetBufferSetLength(3);
    EXPECT_EQ(s.GetLength(), 3);
    buffer[0] = L'x';
    s.ReleaseBuffer(99);  // longer than the buffer: clamped
    EXPECT_STREQ(s, L"xri");
}

TEST(CStringResource, LoadStringGoesThroughTheInstalledLoader) {
    CString text(L"kept");
    EXPECT_FALSE(text.LoadString(153));  // no loader yet
    // A loader returns false for an id it does not know, and the string then keeps its text.
    px::SetStringLoader([](UINT id, std::wstring& out) {
        if (id != 153) return false;
        out = L"视频监控";
        return true;
    });
    EXPECT_FALSE(text.LoadString(154));
    EXPECT_STREQ(text, L"kept");
    EXPECT_TRUE(text.LoadString(153));
    EXPECT_STREQ(text, L"视频监控");
    // The loader is shared by the whole process. A repeated run of this test starts by expecting
    // none.
    px::SetStringLoader(nullptr);
}

}  // namespace
