/*
 * Checks the conversions between UTF-8 and wide text, through the px helpers and through the
 * Windows-style calls, mostly on one sample that has a sequence of each UTF-8 length. The calls
 * are asked for a size first, then given a buffer of exactly that size or one element less.
 * Buffers that must stay untouched are filled with a marker beforehand, and the last error is
 * cleared before a call whose error is read.
 */
#include "codepage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// "A", "é" (2 bytes), "中" (3 bytes), "😀" (4 bytes)
const char kUtf8[] = "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
// The emoji is a single unit because wchar_t has 32 bits here. With 16-bit units it would take
// two, and the wide counts below would be one higher.
const wchar_t kWide[] = L"A\u00E9\u4E2D\U0001F600";

TEST(CodePage, RoundTripAllSequenceLengths) {
    EXPECT_EQ(px::ToUtf8(kWide), kUtf8);
    EXPECT_EQ(px::FromUtf8(kUtf8), kWide);
}

TEST(CodePage, MinusOneLengthCountsTheTerminator) {
    // Four characters and the terminator make 5 wide units; 1 + 2 + 3 + 4 bytes and the terminator
    // make 11.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, kUtf8, -1, nullptr, 0), 5);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, kWide, -1, nullptr, 0, nullptr, nullptr), 11);
    wchar_t wide[5];
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, kUtf8, -1, wide, 5), 5);
    EXPECT_STREQ(wide, kWide);
    char narrow[11];
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, kWide, -1, narrow, 11, nullptr, nullptr), 11);
    EXPECT_STREQ(narrow, kUtf8);
}

TEST(CodePage, ExplicitLengthConvertsNoTerminator) {
    // The marker in the third place shows that no terminator follows the two converted characters.
    wchar_t wide[4] = {L'x', L'x', L'x', L'x'};
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab", 2, wide, 4), 2);
    EXPECT_EQ(wide[0], L'a');
    EXPECT_EQ(wide[1], L'b');
    EXPECT_EQ(wide[2], L'x');
}

TEST(CodePage, TooSmallBufferFailsAndWritesNothing) {
    // One byte less than the 11 that the text and its terminator take.
    char narrow[10];
    std::memset(narrow, '#', sizeof narrow);
    SetLastError(0);
    // Fits in characters (4 + terminator) but not in bytes: the case a fixed field must refuse.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, kWide, -1, narrow, 10, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    for (char c : narrow) EXPECT_EQ(c, '#');

    wchar_t wide[4];
    std::wmemset(wide, L'#', 4);
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, kUtf8, -1, wide, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    for (wchar_t c : wide) EXPECT_EQ(c, L'#');
}

TEST(CodePage, BadArgumentsFail) {
    wchar_t wide[4];
    char narrow[4];
    struct Case {
        const char* what;
        int result;
    };
    // The calls run while the table is built, so the last error is that of the last row. The null
    // source is therefore tried again below with the error cleared.
    const Case cases[] = {
        {"null source", MultiByteToWideChar(CP_ACP, 0, nullptr, -1, wide, 4)},
        {"zero source length", MultiByteToWideChar(CP_ACP, 0, "a", 0, wide, 4)},
        {"unknown code page", MultiByteToWideChar(936, 0, "a", -1, wide, 4)},
        {"null output with size", MultiByteToWideChar(CP_ACP, 0, "a", -1, nullptr, 4)},
        {"wide null source", WideCharToMultiByte(CP_ACP, 0, nullptr, -1, narrow, 4, nullptr, nullptr)},
        {"default char given", WideCharToMultiByte(CP_ACP, 0, L"a", -1, narrow, 4, "?", nullptr)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, 0) << c.what;
    }
    SetLastError(0);
    MultiByteToWideChar(CP_ACP, 0, nullptr, -1, wide, 4);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(CodePage, MalformedUtf8BecomesReplacementCharacters) {
    struct Case {
        const char* bytes;
        const wchar_t* expected;
    };
    // A byte that cannot begin or continue a valid sequence gets a replacement of its own, so ED
    // A0 80 gives three. A sequence that was valid up to where it breaks off gives one for the
    // whole part, as with E4 B8.
    const Case cases[] = {
        {"a\x80z", L"a\uFFFDz"},                            // stray continuation byte
        {"\xC0\xAF", L"\uFFFD\uFFFD"},                      // overlong form
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xE4\xB8", L"\uFFFD"},                            // truncated: one replacement
        {"\xE4\xB8z", L"\uFFFDz"},                          // truncated before ASCII
        {"\xFF", L"\uFFFD"},
    };
    for (const auto& c : cases) EXPECT_EQ(px::FromUtf8(c.bytes), c.expected) << c.bytes;
}

TEST(CodePage, UnencodableWideUnitsBecomeReplacementCharacters) {
    const wchar_t loneSurrogate[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
    // The literal is split because the hex escape would otherwise take the b as another digit.
    EXPECT_EQ(px::ToUtf8(loneSurrogate),
              "a\xEF\xBF\xBD"
              "b");
    // Two units that form a surrogate pair are joined into U+1F600 even though one wide unit could
    // hold it.
    const wchar_t pair[] = {static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00), 0};
    EXPECT_EQ(px::ToUtf8(pair), "\xF0\x9F\x98\x80");
    BOOL usedDefault = FALSE;
    char narrow[8];
    // One byte for a, three for the replacement character, one for b and the terminator.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, loneSurrogate, -1, narrow, 8, nullptr, &usedDefault), 6);
    EXPECT_TRUE(usedDefault);
}

}  // namespace
