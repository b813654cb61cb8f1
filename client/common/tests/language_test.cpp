/*
 * Runs the language module over real files: a test writes .lan and .ini files into a temporary
 * program folder, calls InitLanguage, and compares the looked-up texts with a small built-in
 * table. The files have to be in place before InitLanguage, which reads the choice and picks the
 * language file from them. The base fixture resets the module before and after a test, so no
 * language carries over to the next one. A second fixture adds a small headless window tree to
 * check which window texts a translation replaces.
 */
#include "common/language.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "codepage.h"
#include "suite_common_testing/program_folder.h"
#include "win_display.h"
#include "winuser.h"

namespace {

using client::test::ProgramFolderTest;

// The ids overlap the built-in table on purpose: 191 is in both, 145 is here but empty, 500 is
// only here. In section 149, key 0 is the dialog's caption and the other keys are control ids. The
// text ends inside that section, so a test can append a line to add a control.
constexpr const char* kEnglish =
    "[Language Info]\n"
    "Language ID=1033\n"
    "Font Name=Arial\n"
    "Font Size=9\n"
    "[String]\n"
    "191=No access right\n"
    "145=\n"
    "500=Only in the file\n"
    "[149]\n"
    "0=User management\n"
    "1087=User name\n";

// Prepares the language files and the built-in table but no config.ini, so a test must write its
// choice before it calls InitLanguage.
class LanguageTest : public ProgramFolderTest {
protected:
    // The base part has to run first, as it creates the program folder that Write fills. The
    // string loader it installs searches builtIns_ at each call, so filling the map afterwards is
    // early enough, even in the middle of a test.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        builtIns_ = {{191, L"没有访问权限"}, {145, L"名称不能为空"}, {400, L"内置"}};
        Write("language/English.lan", kEnglish);
        // The text for 191 would give the file away if it were accepted in spite of its language
        // id 0.
        Write("language/NoId.lan", "[Language Info]\nLanguage ID=0\n[String]\n191=Never shown\n");
    }

    // Data\config.ini with the choice and a table that lists English, a missing file and a
    // file without a language id.
    void WriteConfig(int chosen) {
        // A choice of 0 means that no language is chosen; the table stays the same, so tests
        // differ only in the choice.
        Write("Data/config.ini", "[Selected Language]\nLanguage ID=" + std::to_string(chosen) +
                                     "\n[Language ID to File]\n1033=language\\English.lan\n"
                                     "1049=language\\Missing.lan\n1036=language\\NoId.lan\n");
    }

    // Copies the text at once, because the next lookup on this thread overwrites it. A null result
    // is reported as a failure and replaced by a marker, since a wstring can't be built from null.
    static std::wstring Text(UINT id) {
        const LPCWSTR text = LoadLangString(id);
        EXPECT_NE(text, nullptr);
        return text ? text : L"<null>";
    }
};

TEST_F(LanguageTest, WithoutAChoiceEveryTextIsBuiltIn) {
    WriteConfig(0);
    EXPECT_EQ(InitLanguage(), 0);
    EXPECT_FALSE(IsLanguageFileSelected());
    EXPECT_EQ(Text(191), L"没有访问权限");
    // Public strings have no built-in fallback: the result is null here, where LoadLangString
    // would give an empty text.
    EXPECT_EQ(GetPublicString(), nullptr);
}

TEST_F(LanguageTest, LookupsFallBackToTheBuiltInTextAndNeverGiveNull) {
    WriteConfig(1033);
    ASSERT_EQ(InitLanguage(), kLangEnglish);
    EXPECT_TRUE(IsLanguageFileSelected());
    // The order of the sources is a non-empty text of the language file, then the built-in text,
    // then the empty text.
    const std::pair<UINT, std::wstring> cases[] = {
        {191, L"No access right"},   // translated
        {145, L"名称不能为空"},      // an empty translation counts as none
        {400, L"内置"},              // only built in
        {500, L"Only in the file"},  // only in the language file
        {999, L""},                  // nowhere: the empty text, not NULL
    };
    for (const auto& [id, expected] : cases) EXPECT_EQ(Text(id), expected) << id;
}

// Callers pass looked-up texts to printf-style functions with arguments chosen for the built-in
// text. A translation is therefore taken only if it reads the same kinds of arguments, in the same
// number and order; otherwise the built-in text is used.
TEST_F(LanguageTest, ATranslationIsAFormatOnlyWithTheBuiltInTextsConversions) {
    struct Case {
        std::wstring builtIn;  // empty: no built-in text
        std::string translation;
        bool taken;
    };
    const Case cases[] = {
        {L"在线设备 %d 台", "%d devices online", true},
        {L"在线设备 %d 台", "%5d devices online", true},      // width and flags read nothing more
        {L"在线设备 %d 台", "%s devices online", false},      // a pointer read from an int
        {L"在线设备 %d 台", "%d devices, %d online", false},  // one argument too many
        {L"在线设备 %d 台", "%n devices", false},             // writes through an argument
        {L"在线设备 %d 台", "%*d devices", false},            // the width reads an argument
        {L"设备 %s:%d", "device %d:%s", false},               // same count, other order
        {L"设备 %s:%d", "device %ls:%i", true},               // same kinds spelled otherwise
        {L"%I64d 字节", "%lld bytes", true},
        {L"%I64d 字节", "%d bytes", false},
        {L"完成 100%%", "100%% done", true},
        {L"完成", "50% done", false},  // "% d" reads an int
        {L"完成", "done %", false},    // a lone '%' is no format
        {L"", "%s%s%s%s", false},      // no built-in text to compare with
        {L"", "plain text", true},
    };
    // Case n gets id 1000 + n, clear of the fixture's ids. Both loops count the same way, so the
    // "%n" case, at index 4, is written and looked up as 1004.
    UINT id = 1000;
    std::string strings = "[String]\n";
    for (const Case& c : cases) {
        // A case without a built-in text gets no entry at all, so the loader reports the id as
        // unknown instead of returning an empty text.
        if (!c.builtIn.empty()) builtIns_[id] = c.builtIn;
        strings += std::to_string(id++) + "=" + c.translation + "\n";
    }
    // Replaces the English.lan of SetUp, so it must come before InitLanguage.
    Write("language/English.lan", std::string("[Language Info]\nLanguage ID=1033\n") + strings);
    WriteConfig(1033);
    ASSERT_EQ(InitLanguage(), kLangEnglish);
    id = 1000;
    for (const Case& c : cases)
        EXPECT_EQ(Text(id++), c.taken ? px::FromUtf8(c.translation) : c.builtIn) << c.translation;
}

// A lookup's pointer is good only until the same thread's next lookup; a caller that needs two
// texts at once must copy the first.
TEST_F(LanguageTest, ALookupOverwritesTheTextOfTheThreadsPreviousOne) {
    WriteConfig(1033);
    InitLanguage();
    const LPCWSTR first = LoadLangString(191);
    const LPCWSTR second = LoadLangString(400);
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::wstring(first), L"内置");
}

TEST_F(LanguageTest, EachThreadKeepsItsOwnTextWhileTheLanguageChanges) {
    WriteConfig(1033);
    InitLanguage();
    std::vector<std::thread> threads;
    // One counter per thread, so the threads share no written element, and the totals are read
    // only after both are joined.
    std::vector<int> wrong(2, 0);
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([t, &wrong] {
            // Both ids end at their built-in text whether or not the file is in force: 400 is
            // missing from English.lan and 145 is empty there. The expected text thus doesn't
            // depend on when a switch happens.
            const UINT id = t == 0 ? 400 : 145;
            const std::wstring expected = t == 0 ? L"内置" : L"名称不能为空";
            for (int i = 0; i < 300; ++i) {
                const LPCWSTR text = LoadLangString(id);
                if (expected != text) ++wrong[t];
            }
        });
    for (int i = 0; i < 50; ++i) SetLanguage(kLangEnglish);
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(2, 0));
}

// A switch is all or nothing: when it returns false, the id, the file, config.ini and the texts
// must be as before.
TEST_F(LanguageTest, AFailedSwitchChangesNothing) {
    // A valid file whose full path exceeds 259 characters.
    const std::string longName(250, 'l');
    // The name has 250 + 4 = 254 characters, and with "language/" the relative path alone already
    // has 263.
    Write("language/" + longName + ".lan", kEnglish);
    Write("Data/config.ini",
          "[Selected Language]\nLanguage ID=1033\n[Language ID to File]\n"
          "1033=language\\English.lan\n1049=language\\Missing.lan\n"
          "1036=language\\NoId.lan\n1034=language\\" +
              longName + ".lan\n");
    ASSERT_EQ(InitLanguage(), kLangEnglish);
    // File and config are captured after InitLanguage, so whatever the start itself may write
    // isn't counted as a change.
    const CString file = GetLanguageFile();
    const std::string config = Read("Data/config.ini");
    const std::pair<LANGID, const char*> cases[] = {
        {kLangRussian, "listed file missing"},
        {kLangFrench, "file without a language id"},
        {kLangPortuguese, "not in the table"},
        {kLangSpanish, "path too long"},
    };
    for (const auto& [language, why] : cases) {
        EXPECT_FALSE(SetLanguage(language)) << why;
        EXPECT_EQ(GetLanguageId(), kLangEnglish) << why;
        EXPECT_EQ(GetLanguageFile(), file) << why;
        EXPECT_EQ(Read("Data/config.ini"), config) << why;
        EXPECT_EQ(Text(191), L"No access right") << why;
    }
}

// An unusable file at the start isn't an error: the program runs on its built-in texts, as if
// nothing had been chosen.
TEST_F(LanguageTest, AChoiceWhoseFileIsInvalidSelectsNoLanguage) {
    WriteConfig(1036);
    EXPECT_EQ(InitLanguage(), 0);
    EXPECT_FALSE(IsLanguageFileSelected());
    EXPECT_EQ(Text(191), L"没有访问权限");
}

TEST_F(LanguageTest, OstrelKeepsItsChoiceInConfigIni) {
    WriteConfig(0);
    EXPECT_EQ(InitLanguage(), 0);
    EXPECT_TRUE(SetLanguage(kLangEnglish));
    EXPECT_EQ(GetLanguageId(), kLangEnglish);
    // The table's line also contains 1033, but only the choice has "Language ID=" before it.
    EXPECT_NE(Read("Data/config.ini").find("Language ID=1033"), std::string::npos);
    EXPECT_EQ(Text(191), L"No access right");
}

// The built-in texts are Chinese: choosing Chinese without a file of its own returns to them,
// now and at the next start.
TEST_F(LanguageTest, ChineseWithoutItsOwnFileIsTheBuiltInTexts) {
    WriteConfig(1033);
    ASSERT_EQ(InitLanguage(), kLangEnglish);
    // Succeeds although 2052 isn't in the table, unlike any other unlisted language such as
    // Portuguese above.
    EXPECT_TRUE(SetLanguage(kLangChinese));
    EXPECT_EQ(GetLanguageId(), 0);
    EXPECT_FALSE(IsLanguageFileSelected());
    EXPECT_EQ(Text(191), L"没有访问权限");
    EXPECT_EQ(px::win::PromptLanguage(), 0);
    // The stored choice and the language in force differ here: the ini keeps 2052 while
    // GetLanguageId gives 0.
    EXPECT_NE(Read("Data/config.ini").find("Language ID=2052"), std::string::npos);
    // Stands for the next start: 2052 is read back, has no file, and again leads to the built-in
    // texts.
    EXPECT_EQ(InitLanguage(), 0);
    EXPECT_TRUE(SetLanguage(kLangEnglish));
    EXPECT_EQ(Text(191), L"No access right");
}

TEST_F(LanguageTest, TheWindowLayersOwnTextsFollowTheLanguageInForce) {
    WriteConfig(1033);
    ASSERT_EQ(InitLanguage(), kLangEnglish);
    EXPECT_EQ(px::win::PromptLanguage(), kLangEnglish);  // message-box buttons, framework prompts
    // A refused switch must not move the prompts either, or buttons and texts would be in
    // different languages.
    EXPECT_FALSE(SetLanguage(kLangRussian));
    EXPECT_EQ(px::win::PromptLanguage(), kLangEnglish);
}

// The choice and the table come from different files: 2052 from config.ini wins over the tool's
// own 1033, while the path for 2052 is found in the tool's own table.
TEST_F(LanguageTest, BrindleReadsTheSharedChoiceFirstAndWritesOnlyItsOwnIni) {
    Write("language/Chinese.lan", "[Language Info]\nLanguage ID=2052\n[String]\n191=中文文件\n");
    Write("Data/config.ini", "[Selected Language]\nLanguage ID=2052\n");
    Write("Data/Brindle.ini",
          "[Selected Language]\nLanguage ID=1033\n[Language ID to File]\n"
          "1033=language\\English.lan\n2052=language\\Chinese.lan\n");
    // Must precede InitLanguage, which reads the ini named here.
    UseProgramLanguageIni(L"Data\\Brindle.ini");
    EXPECT_EQ(InitLanguage(), kLangChinese);
    EXPECT_EQ(Text(191), L"中文文件");

    const std::string shared = Read("Data/config.ini");
    EXPECT_TRUE(SetLanguage(kLangEnglish));
    EXPECT_EQ(Read("Data/config.ini"), shared);
    EXPECT_NE(Read("Data/Brindle.ini").find("Language ID=1033"), std::string::npos);
}

TEST_F(LanguageTest, QuilletTakesItsOwnChoiceWhenTheSharedOneIsZero) {
    // The shared table sends 1033 to the file without an id, so an English result proves that the
    // tool's own table was used.
    Write("Data/config.ini",
          "[Selected Language]\nLanguage ID=0\n[Language ID to File]\n1033=language\\NoId.lan\n");
    Write("Data/Quillet.ini",
          "[Selected Language]\nLanguage ID=1033\n[Language ID to File]\n1033=language\\English.lan\n");
    UseProgramLanguageIni(L"Data\\Quillet.ini");
    EXPECT_EQ(InitLanguage(), kLangEnglish);
    EXPECT_EQ(Text(191), L"No access right");

    client::test::ResetLanguage();
    UseProgramLanguageIni(L"Data\\Quillet.ini");
    Write("Data/Quillet.ini", "[Selected Language]\nLanguage ID=1033\n");
    EXPECT_EQ(InitLanguage(), 0) << "the table is read from the tool's own file only";
}

TEST_F(LanguageTest, PublicStringsComeFromTheSectionOfTheLanguageInForce) {
    // 100013 stands in both sections with different texts, so reading the wrong section would
    // show.
    Write("language/public_string.lan",
          "[1033]\n100013=Domain cannot be resolved\n100015=Cannot read\n"
          "[2052]\n100013=域名无法解析\n");
    WriteConfig(1033);
    EXPECT_EQ(LoadPublicString(100015), nullptr) << "no language selected yet";
    ASSERT_EQ(InitLanguage(), kLangEnglish);
    ASSERT_NE(GetPublicString(), nullptr);
    EXPECT_STREQ(GetPublicString(), L"Domain cannot be resolved");
    EXPECT_STREQ(LoadPublicString(100015), L"Cannot read");
    // An id without an entry gives null, so callers have to check the result.
    EXPECT_EQ(LoadPublicString(100016), nullptr);
}

// Builds a dialog with control 1087 and a group 1086 that holds control 1088, which makes 1088 a
// grandchild of the dialog.
class DialogTranslationTest : public LanguageTest {
protected:
    void SetUp() override {
        LanguageTest::SetUp();
        // The backend is chosen before the first window is created; the headless one needs no
        // screen.
        ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = DefWindowProc;
        windowClass.lpszClassName = L"TranslationTestWindow";
        RegisterClass(&windowClass);
        dialog_ = CreateWindowEx(0, L"TranslationTestWindow", L"用户管理", WS_OVERLAPPED, 0, 0, 300, 200, 0,
                                 0, 0, nullptr);
        ASSERT_NE(dialog_, 0u);
        userName_ = Child(dialog_, 1087, L"用户名");
        const HWND group = Child(dialog_, 1086, L"类型");
        nested_ = Child(group, 1088, L"密码");
    }
    void TearDown() override {
        // Destroying the dialog destroys its descendants too, so the child handles need no call of
        // their own.
        DestroyWindow(dialog_);
        LanguageTest::TearDown();
    }
    // For a child window, CreateWindowEx takes the control id in the menu parameter, hence the
    // cast.
    static HWND Child(HWND parent, int id, LPCWSTR text) {
        return CreateWindowEx(0, L"TranslationTestWindow", text, WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, parent,
                              static_cast<HMENU>(id), 0, nullptr);
    }
    static std::wstring TextOf(HWND window) {
        wchar_t text[64] = {};
        GetWindowText(window, text, 64);
        return text;
    }

    HWND dialog_ = 0;
    HWND userName_ = 0;
    HWND nested_ = 0;
};

TEST_F(DialogTranslationTest, TheDialogAndItsDescendantsTakeTheirSectionsTexts) {
    WriteConfig(1033);
    // The added line falls into section 149, the last one of kEnglish.
    Write("language/English.lan", std::string(kEnglish) + "1088=Password\n");
    InitLanguage();
    TranslateDialog(dialog_, 149);
    EXPECT_EQ(TextOf(dialog_), L"User management");
    EXPECT_EQ(TextOf(userName_), L"User name");
    EXPECT_EQ(TextOf(nested_), L"Password");
    EXPECT_EQ(TextOf(GetDlgItem(dialog_, 1086)), L"类型") << "no key: the template's text stays";
}

TEST_F(DialogTranslationTest, WithoutALanguageFileTheTemplateTextsStay) {
    WriteConfig(0);
    InitLanguage();
    TranslateDialog(dialog_, 149);
    EXPECT_EQ(TextOf(dialog_), L"用户管理");
    EXPECT_EQ(TextOf(userName_), L"用户名");
    // Without a language the call still returns TRUE, which keeps an enumeration of child windows
    // going. The section is passed as text in the LPARAM.
    EXPECT_TRUE(TranslateChildWindow(userName_, reinterpret_cast<LPARAM>(L"149")));
    EXPECT_EQ(TextOf(userName_), L"用户名");
}

}  // namespace
