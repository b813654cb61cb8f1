// The texts of the desktop files: Exec lines quoted by the Desktop Entry rules (then escaped as
// string values), refused where no safe spelling exists, and mimeapps.list edited in place.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../src/desktop_entry.h"

namespace {

using px::desktop::ExecValue;
using px::desktop::ExecWord;

// One row of the Exec table. The expected text is what stands in the file after both layers, Exec
// quoting first and string escaping second.
struct ExecCase {
    const char* what;
    std::string program;
    std::vector<ExecWord> arguments;
    std::optional<std::string> exec;  // as written into the file; nullopt: refused
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in a
// failure, instead of the raw bytes of the struct.
void PrintTo(const ExecCase& c, std::ostream* out) { *out << c.what; }

class ExecLines : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecLines, AreQuotedWhereTheRulesAskAndRefusedWhereNothingIsSafe) {
    // Both sides are optionals, so a refused row passes only if ExecValue returns nullopt; an
    // empty string would not count as a refusal.
    EXPECT_EQ(ExecValue(GetParam().program, GetParam().arguments), GetParam().exec);
}

// The expected literals carry C++ escaping on top of the two layers. A quote in the path becomes
// \" by quoting, then \\" because string escaping doubles the backslash. One backslash therefore
// ends up as four: quoting makes two, escaping doubles each. A percent sign is doubled even where
// no quotes are needed, since a single one would begin a field code. The word flagged true is
// written as a bare %f, outside any quotes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExecLines,
    ::testing::Values(
        ExecCase{"plain", "/opt/suite/Ostrel", {{"-min"}}, "/opt/suite/Ostrel -min"},
        ExecCase{
            "blank and file code", "/opt/my suite/Brindle", {{"", true}}, "\"/opt/my suite/Brindle\" %f"},
        ExecCase{"double quote", "/tmp/a\"b/Ostrel", {}, "\"/tmp/a\\\\\"b/Ostrel\""},
        ExecCase{"percent, also unquoted", "/tmp/100%/Ostrel", {{"50%"}}, "/tmp/100%%/Ostrel 50%%"},
        ExecCase{"dollar and backtick", "/tmp/$HOME`id`", {}, "\"/tmp/\\\\$HOME\\\\`id\\\\`\""},
        ExecCase{"backslash", "/tmp/back\\slash", {}, "\"/tmp/back\\\\\\\\slash\""},
        ExecCase{"shell characters", "/tmp/a;b&c|d>e", {{"'x'"}}, "\"/tmp/a;b&c|d>e\" \"'x'\""},
        ExecCase{"empty argument", "/opt/Ostrel", {{""}}, "/opt/Ostrel \"\""},
        ExecCase{"line break in the program", "/tmp/a\nb/Ostrel", {}, std::nullopt},
        ExecCase{"carriage return in an argument", "/opt/Ostrel", {{"a\rb"}}, std::nullopt},
        ExecCase{"bytes that are no UTF-8", "/tmp/\xff\xfe/Ostrel", {}, std::nullopt},
        ExecCase{"UTF-8 names pass", "/tmp/录像/Ostrel", {}, "/tmp/录像/Ostrel"}));

// Text that can be escaped comes back changed or as it was, while a line break in an entry string
// or a tab in XML text gives nullopt instead of being replaced.
TEST(DesktopTexts, StringsAndXmlAreEscapedOrRefused) {
    EXPECT_EQ(px::desktop::EntryString("C:\\Ostrel"), "C:\\\\Ostrel");
    EXPECT_EQ(px::desktop::EntryString("Surveillance"), "Surveillance");
    EXPECT_EQ(px::desktop::EntryString("two\nlines"), std::nullopt);
    EXPECT_EQ(px::desktop::XmlText("<a & \"b\">"), "&lt;a &amp; &quot;b&quot;&gt;");
    EXPECT_EQ(px::desktop::XmlText("tab\there"), std::nullopt);
}

// The expected texts below spell out both of these values, so changing either constant means
// changing the rows too.
constexpr const char* kType = "application/x-rec";
constexpr const char* kOurs = "ours.desktop";

// The removal starts from the text with our entry set, not from the text before it. The last field
// may therefore differ from the first: with no file yet, the group header stays behind.
struct ListCase {
    const char* what;
    std::string before;
    std::string withOurs;     // after SetDefaultApplication
    std::string withoutOurs;  // after RemoveDefaultApplication of that
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << c.what; }

class DefaultApplications : public ::testing::TestWithParam<ListCase> {};

TEST_P(DefaultApplications, OursIsSetFirstAndTakenOutAgainWithEveryOtherLineKept) {
    const ListCase& c = GetParam();
    const std::string set = px::desktop::SetDefaultApplication(c.before, kType, kOurs);
    EXPECT_EQ(set, c.withOurs);
    EXPECT_EQ(px::desktop::SetDefaultApplication(set, kType, kOurs), set);  // every start writes it again
    EXPECT_EQ(px::desktop::RemoveDefaultApplication(set, kType, kOurs), c.withoutOurs);
}

// The edited line is written in a uniform way: "application/x-rec = viewer.desktop;" turns into
// "application/x-rec=ours.desktop;viewer.desktop;", and after removal the blanks around the equals
// sign do not return. In the repeated-entry row, a.desktop from the first line is kept behind ours
// and gains a semicolon, while the later line with c.desktop is dropped for good. Lines of other
// types and groups stay byte for byte, even a last line without a line break.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultApplications,
    ::testing::Values(
        ListCase{"no file yet", "", "[Default Applications]\napplication/x-rec=ours.desktop;\n",
                 "[Default Applications]\n"},
        ListCase{
            "other groups only", "# mine\n[Added Associations]\napplication/x-rec=viewer.desktop;\n",
            "# mine\n[Added Associations]\napplication/x-rec=viewer.desktop;\n\n"
            "[Default Applications]\napplication/x-rec=ours.desktop;\n",
            "# mine\n[Added Associations]\napplication/x-rec=viewer.desktop;\n\n[Default Applications]\n"},
        ListCase{
            "another default of the type stays behind ours",
            "[Default Applications]\ntext/html=firefox.desktop\napplication/x-rec = viewer.desktop;\n\n"
            "[Added Associations]\nimage/png=eog.desktop;",
            "[Default "
            "Applications]\ntext/html=firefox.desktop\napplication/x-rec=ours.desktop;viewer.desktop;\n\n"
            "[Added Associations]\nimage/png=eog.desktop;",
            "[Default Applications]\ntext/html=firefox.desktop\napplication/x-rec=viewer.desktop;\n\n"
            "[Added Associations]\nimage/png=eog.desktop;"},
        ListCase{
            "entry added after the group's last line, before the blank one",
            "[Default Applications]\ntext/html=firefox.desktop;\n\n[Removed Associations]\nx/y=z.desktop\n",
            "[Default Applications]\ntext/html=firefox.desktop;\napplication/x-rec=ours.desktop;\n\n"
            "[Removed Associations]\nx/y=z.desktop\n",
            "[Default Applications]\ntext/html=firefox.desktop;\n\n[Removed Associations]\nx/y=z.desktop\n"},
        ListCase{"a repeated entry, which would win, goes",
                 "[Default Applications]\napplication/x-rec=a.desktop\nother/type=b.desktop\n"
                 "application/x-rec=c.desktop\n",
                 "[Default Applications]\napplication/x-rec=ours.desktop;a.desktop;\nother/type=b.desktop\n",
                 "[Default Applications]\napplication/x-rec=a.desktop;\nother/type=b.desktop\n"}));

}  // namespace
