// The status column's texts: progress, done, and each error from the public strings, with a
// built-in text when no language file has one.
#include <gtest/gtest.h>

#include "common/language.h"
#include "profile.h"
#include "status_text.h"
#include "suite_common_testing/program_folder.h"

namespace {

// Checks how ClipStatusText turns a job's status into column text, and which statuses
// IsFinalClipStatus counts as finished. Status 0 shows the percentage, 1 shows OK, and -2 to -6
// are errors worded by the language files or by built-in texts. SelectEnglish writes those files
// into a temporary program folder and must run before a test expects their strings.
class StatusTextTest : public ::testing::Test {
protected:
    // English selected, its public strings holding `strings` (id=text lines).
    void SelectEnglish(const std::string& strings) {
        folder_.Write(
            "Data/Quillet.ini",
            "[Language ID to File]\n1033=language\\English.lan\n[Selected Language]\nLanguage ID=1033\n");
        folder_.Write("language/English.lan", "[Language Info]\nLanguage ID=1033\n");
        folder_.Write("language/public_string.lan", "[1033]\n" + strings);
        UseProgramLanguageIni(L"Data\\Quillet.ini");
        ASSERT_EQ(InitLanguage(), 1033);
    }

    static CString Text(int status, int percent = 0) {
        // The starting value exposes a call that returns true without writing: the comparison
        // would then see "untouched".
        CString text = L"untouched";
        EXPECT_TRUE(ClipStatusText(status, percent, text)) << status;
        return text;
    }

    client::test::ProgramFolder folder_;
};

TEST_F(StatusTextTest, ProgressAndDoneNeedNoLanguage) {
    EXPECT_EQ(Text(0, 0), CString(L"0%"));
    EXPECT_EQ(Text(0, 45), CString(L"45%"));
    EXPECT_EQ(Text(1), CString(L"OK"));
}

TEST_F(StatusTextTest, ErrorsTakeThePublicStringOrTheBuiltInText) {
    // The empty 100019 covers a string that is present but blank: -4 keeps its built-in text even
    // with the file loaded.
    SelectEnglish("100015=three\n100016=five\n100017=six\n100018=two\n100019=\n");
    const struct {
        int status;
        const wchar_t* withFile;  // the language file's text, or the built-in one for an empty value
        const wchar_t* withoutFile;
    } cases[] = {
        {-2, L"two", L"Conversion error"},
        {-3, L"three", L"Conversion failed"},
        {-4, L"Not a record file", L"Not a record file"},
        {-5, L"five", L"Cannot write the AVI file"},
        {-6, L"six", L"Cannot open the file"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.status), CString(c.withFile)) << c.status;
    // Dropping the loaded language lets the same table check the built-in texts.
    client::test::ResetLanguage();
    for (const auto& c : cases) {
        EXPECT_EQ(Text(c.status), CString(c.withoutFile)) << c.status;
        EXPECT_FALSE(Text(c.status).IsEmpty());
    }
}

TEST_F(StatusTextTest, UnknownStatusesLeaveTheTextAlone) {
    // 2, -1 and -7 sit just outside the known values: above 1, between 0 and -2, and below -6.
    for (int status : {2, -1, -7, 1224}) {
        CString text = L"kept";
        EXPECT_FALSE(ClipStatusText(status, 50, text)) << status;
        EXPECT_EQ(text, CString(L"kept"));
        EXPECT_FALSE(IsFinalClipStatus(status));
    }
    // Status 0 is absent because a job in progress isn't final.
    for (int status : {1, -2, -3, -4, -5, -6}) EXPECT_TRUE(IsFinalClipStatus(status)) << status;
}

}  // namespace
