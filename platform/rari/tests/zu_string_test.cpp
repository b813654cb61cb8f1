/*
 * Tests the string conversions and the version helpers through their static calls. The conversion
 * test runs tables of text, capacity and expected outcome over a pre-filled buffer, so that both
 * the result and the untouched tail can be checked. The version test covers packing, unpacking,
 * ordering, rejected texts and lookup by file path.
 */
#include "zu_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fileapi.h"
#include "zu_version.h"

namespace {

TEST(ZUString, ConversionsNeverCutAndNeverWritePastTheBuffer) {
    struct NarrowCase {
        const wchar_t* text;
        // Capacity in bytes, terminator included: "admin" needs 5 + 1 = 6, so 5 must fail and
        // leave an empty string, not "admi".
        int size;
        BOOL ok;
        const char* result;
    } narrow[] = {
        {L"admin", 6, TRUE, "admin"}, {L"admin", 5, FALSE, ""},
        {L"宽", 4, TRUE, "宽"},  // three bytes and the terminator
        {L"宽", 3, FALSE, ""},        {L"", 1, TRUE, ""},
        {nullptr, 8, FALSE, ""},
    };
    for (const NarrowCase& c : narrow) {
        char buffer[16];
        std::memset(buffer, 'X', sizeof buffer);
        EXPECT_EQ(ZUString::SafeW2A(buffer, c.size, c.text), c.ok) << c.size;
        EXPECT_STREQ(buffer, c.result);
        for (int i = c.size; i < 16; ++i) EXPECT_EQ(buffer[i], 'X') << "written past the buffer at " << i;
    }

    struct WideCase {
        const char* text;
        // Counted in wchar_t, not bytes: the six UTF-8 bytes of "大门" become two characters, so 3
        // is enough.
        int size;
        BOOL ok;
        const wchar_t* result;
    } wide[] = {
        {"Camera 1", 9, TRUE, L"Camera 1"},
        {"Camera 1", 8, FALSE, L""},
        {"大门", 3, TRUE, L"大门"},
        {nullptr, 4, FALSE, L""},
    };
    for (const WideCase& c : wide) {
        wchar_t buffer[16];
        std::wmemset(buffer, L'X', 16);
        EXPECT_EQ(ZUString::SafeA2W(buffer, c.size, c.text), c.ok) << c.size;
        EXPECT_EQ(std::wstring(buffer), c.result);
        for (int i = c.size; i < 16; ++i) EXPECT_EQ(buffer[i], L'X') << "written past the buffer at " << i;
    }
    EXPECT_FALSE(ZUString::SafeW2A(nullptr, 4, L"x"));
}

TEST(ZUVersion, NumbersOrderAsVersionsDo) {
    EXPECT_EQ(ZUVersion::ConverseVersion(L"1.0.0.1"), 0x01000001);
    EXPECT_EQ(ZUVersion::ConverseVersion(L"1.0.0.20"), 0x01000014);
    // Each part takes one byte, the first one highest, and omitted parts count as zero: 2.1 gives
    // 0x02, 0x01, 0x00, 0x00.
    EXPECT_EQ(ZUVersion::ConverseVersion(L"2.1"), 0x02010000);
    EXPECT_EQ(ZUVersion::ConverseVersion(0x01000014), L"1.0.0.20");
    const wchar_t* ordered[] = {L"1.0.0.9", L"1.0.0.10", L"1.0.1.0",
                                L"1.2.0.0", L"2.0.0.0",  L"127.255.255.255"};
    for (size_t i = 1; i < std::size(ordered); ++i)
        EXPECT_LT(ZUVersion::ConverseVersion(ordered[i - 1]), ZUVersion::ConverseVersion(ordered[i])) << i;
    // Zero marks an invalid text. The first part stops at 127 because 128 would set the sign bit
    // and break the ordering of signed values.
    for (const wchar_t* invalid :
         {L"", L"abc", L"1.2.3.4.5", L"1.256.0.0", L"128.0.0.0", L"1..2", L"1.2.", L"-1.0"})
        EXPECT_EQ(ZUVersion::ConverseVersion(invalid), 0) << invalid;

    // The running program carries the project version.
    EXPECT_EQ(ZUVersion::GetFileVersion(nullptr), ZUVersion::ConverseVersion(L"1.0.0.1"));
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(0, self, MAX_PATH);
    // Upper-casing the program's own path checks that it is recognised whatever its case.
    for (wchar_t* p = self; *p; ++p) *p = static_cast<wchar_t>(std::towupper(*p));
    EXPECT_EQ(ZUVersion::GetFileVersion(self), 0x01000001);
    EXPECT_EQ(ZUVersion::GetFileVersion(L"C:\\Other.exe"), 0);
}

}  // namespace
