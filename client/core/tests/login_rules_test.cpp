/*
 * Checks the stored-password encoding, the remembered login in the ini file and the decision
 * whether a name and password are accepted. A password goes through EncodeStoredPassword into the
 * file and returns through DecodeStoredPassword, which is stricter than the Base64VariantDecode
 * tested before it: malformed input reads as an empty password instead of as whatever bytes it
 * yields. The login mode picks what is read and compared: kLoginVerifyUser gets no stored password
 * and is checked against the session, the other two modes against the user table.
 */
#include "core/login_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codepage.h"
#include "store_fixture.h"

namespace {

using client::test::StoreTest;

// The framing packs three bytes into four symbols of six bits each. For "abc" the values are 24,
// 22, 9 and 35, which this alphabet writes as H, Z, b and Y; "a" alone leaves 24 and 16, so H and
// e and two padding signs.
TEST(Base64Variant, EncodesInTheProgramsAlphabetWithStandardFraming) {
    const struct {
        std::string plain;
        const char* symbols;
    } cases[] = {
        {"", ""},
        {"a", "He=="},
        {"ab", "HZD="},
        {"abc", "HZbY"},
        {"vorlk", "qs2IhXG="},
        {"\xe5\xaf\x86\xe7\xa0\x81", "+P5X+9Qk"},  // 密码 in the system code page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbols);
        char symbols[16];
        // The filler makes a missing terminator show: the comparison would run into # signs.
        std::memset(symbols, '#', sizeof symbols);
        ASSERT_EQ(
            Base64VariantEncode(c.plain.data(), static_cast<int>(c.plain.size()), symbols, sizeof symbols),
            0);
        EXPECT_STREQ(symbols, c.symbols);

        // Back: the bytes, then the zero a padded group yields or the terminator.
        char bytes[16];
        std::memset(bytes, '#', sizeof bytes);
        const int count = static_cast<int>(std::strlen(c.symbols));
        ASSERT_EQ(Base64VariantDecode(c.symbols, count, bytes, sizeof bytes), 0);
        EXPECT_EQ(std::string(bytes, c.plain.size()), c.plain);
        EXPECT_EQ(bytes[c.plain.size()], 0);
    }
}

// Sizes count the terminator: the encoder needs four symbols for each started group of three
// bytes, plus one. "abc" fits exactly in 5, while "abcd" needs 9 and gets 8.
TEST(Base64Variant, OutputThatDoesNotFitIsRefusedAndNothingWritten) {
    char out[8];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(Base64VariantEncode("abcd", 4, out, 8), -1) << "eight symbols and the zero";
    EXPECT_EQ(out[0], '#');
    EXPECT_EQ(Base64VariantEncode("abc", 3, out, 5), 0);

    // "HZbYHZbY" is six bytes and the terminator.
    EXPECT_EQ(Base64VariantDecode("HZbYHZbY", 8, out, 6), -1);
    EXPECT_EQ(out[0], 'H') << "the encoder's output is still there";
    EXPECT_EQ(Base64VariantDecode("HZbYHZbY", 8, out, 7), 0);
    EXPECT_EQ(std::string(out), "abcabc");
}

// M stands for 0 and H for 24, which explains the values here: "H===" carries only six bits, and
// 24 shifted left by two is 96, the backquote. After a refusal the first byte must still be the
// filler.
TEST(Base64Variant, DecodingFollowsTheDesignedRulesForOddInput) {
    const struct {
        const char* name;
        const char* symbols;
        int result;
        std::string bytes;  // with the terminator
    } cases[] = {
        {"count not a multiple of four", "HZb", -1, ""},
        {"padding ends the input", "He==HZbY", 0, std::string("a\0", 2)},
        {"a symbol outside the alphabet counts as 0", "?M??", 0, std::string("\0\0\0", 3)},
        {"one symbol before the padding", "H===", 0, std::string("`\0", 2)},
        {"only padding", "====", 0, std::string("\0", 1)},
        {"nothing", "", 0, std::string("\0", 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char out[16];
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(Base64VariantDecode(c.symbols, static_cast<int>(std::strlen(c.symbols)), out, sizeof out),
                  c.result);
        if (c.result == 0)
            EXPECT_EQ(std::string(out, c.bytes.size()), c.bytes);
        else
            EXPECT_EQ(out[0], '#');
    }
}

TEST(StoredPassword, ComesBackAsTypedAndAnythingElseReadsAsEmpty) {
    for (const CString password : {L"vorlk", L"密码 with 'quotes'", L"a", L""})
        EXPECT_EQ(DecodeStoredPassword(EncodeStoredPassword(password)), password);

    // A valid group followed by four stray symbols: the plain decoder would take them as zeros and
    // still give abc first, so the whole value has to be refused.
    const CString alphabetOutsider = EncodeStoredPassword(L"abc") + L"!!!!";
    for (const CString& stored : {
             CString(L"HZb"),                   // not a multiple of four
             CString(L"++++"),                  // bytes that are no text (0xE7 0x9E 0x79)
             CString(L"MMMM"),                  // zero bytes only
             CString(std::wstring(400, L'H')),  // longer than any stored password
             CString(L"一二三四"),              // no symbol of the alphabet at all
             alphabetOutsider,
             CString(L"HZb!"),  // a stray symbol that decodes as 0
             CString(L"He=A"),  // symbols after the padding
             CString(L"HZb="),  // "ab" with bits the encoder leaves 0
         })
        EXPECT_EQ(DecodeStoredPassword(stored), CString(L"")) << px::ToUtf8(stored.Str());
}

// Ini gives the path handed to the code under test and Keys the raw text of the config file, so a
// test can check what is on disk as well as what is loaded.
class RememberMeTest : public StoreTest {
protected:
    CString Ini() const { return ProgramConfigIni(); }
    std::string Keys() { return Read("Data/config.ini"); }
};

TEST_F(RememberMeTest, AnAcceptedLoginIsWrittenAndReadBackPerMode) {
    RememberedLogin login;
    login.user = L"操作员";
    login.password = L"pass 'word'";
    login.rememberMe = TRUE;
    login.autoLogin = TRUE;
    login.autoLogout = FALSE;
    ASSERT_TRUE(SaveRememberMe(Ini(), login));
    EXPECT_NE(Keys().find("count=0"), std::string::npos);
    // The raw file has to be searched here, as a password stored in the clear would pass the
    // read-back below just as well.
    EXPECT_EQ(Keys().find("pass 'word'"), std::string::npos) << "the password is kept encoded";

    for (const int mode : {kLoginStartUp, kLoginAgain, kLoginVerifyUser}) {
        SCOPED_TRACE(mode);
        const RememberedLogin read = LoadRememberMe(Ini(), mode);
        EXPECT_EQ(read.user, CString(L"操作员"));
        EXPECT_TRUE(read.rememberMe);
        EXPECT_TRUE(read.autoLogin);
        EXPECT_FALSE(read.autoLogout);
        EXPECT_EQ(read.password, mode == kLoginVerifyUser ? CString(L"") : CString(L"pass 'word'"));
    }
}

TEST_F(RememberMeTest, ClearingRememberMeDeletesTheStoredPassword) {
    RememberedLogin login;
    login.user = L"admin";
    login.password = L"vorlk";
    login.rememberMe = TRUE;
    ASSERT_TRUE(SaveRememberMe(Ini(), login));
    // Without this check the later search would also succeed if the password had never been
    // written.
    ASSERT_NE(Keys().find("password="), std::string::npos);

    login.rememberMe = FALSE;
    ASSERT_TRUE(SaveRememberMe(Ini(), login));
    EXPECT_EQ(Keys().find("password"), std::string::npos);
    EXPECT_EQ(LoadRememberMe(Ini(), kLoginStartUp).password, CString(L""));
}

TEST_F(RememberMeTest, MissingKeysAndOtherValuesReadAsDesigned) {
    RememberedLogin defaults = LoadRememberMe(Ini(), kLoginStartUp);
    EXPECT_EQ(defaults.user, CString(L""));
    EXPECT_FALSE(defaults.rememberMe);
    EXPECT_FALSE(defaults.autoLogin);
    EXPECT_TRUE(defaults.autoLogout) << "without the key it stays on";

    Write("Data/config.ini",
          "[REMEMBERME]\nuser=admin\nremember me=yes\nauto login=2\nauto logout=\npassword=qs2IhXG=\n");
    const RememberedLogin odd = LoadRememberMe(Ini(), kLoginStartUp);
    EXPECT_FALSE(odd.rememberMe) << "only \"1\" sets it";
    EXPECT_FALSE(odd.autoLogin);
    EXPECT_FALSE(odd.autoLogout) << "a key that is there but not \"1\" clears it";
    EXPECT_EQ(odd.password, CString(L"")) << "not read while remember me is off";

    // The same stored value with the flag on gives the password, so the empty result above came
    // from the flag and not from the value.
    Write("Data/config.ini", "[REMEMBERME]\nremember me=1\npassword=qs2IhXG=\n");
    EXPECT_EQ(LoadRememberMe(Ini(), kLoginStartUp).password, CString(L"vorlk"));
}

// Adds users whose names or passwords would break a query built from raw text, and reads the table
// into users_ last, so that the list has them all. The admin account is not added here and has to
// be in the store already.
class LoginCheckTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_TRUE(CSQLiteHelper::AddUser(L"operator", L"pw", kRightsAlwaysGranted | kRightExit));
        ASSERT_TRUE(CSQLiteHelper::AddUser(kLongCjkName, L"长", kRightsAlwaysGranted));
        ASSERT_TRUE(CSQLiteHelper::AddUser(L"x' or '1'='1", L"' or ''='", kRightsAlwaysGranted));
        ASSERT_TRUE(CSQLiteHelper::AddUser(L"edited", L"pw", 0));
        // Written past AddUser, because this puts text where a number belongs; CheckLogin then
        // still accepts the user, with rights 0.
        ASSERT_EQ(Db().Exec("update tbUser set fdAuth = 'all' where fdUserName = 'edited'"), 0);
        ASSERT_TRUE(CSQLiteHelper::GetUsers(users_, nullptr));
    }

    static inline const CString kLongCjkName = CString(std::wstring(31, L'长'));
    ZUSqlite3Record users_;
    UserSession session_;
};

// Both fields compare exactly: case counts, and quotes are ordinary characters. An unknown name
// and a wrong password have separate errors, and a refused login carries rights 0.
TEST_F(LoginCheckTest, ModesOneAndTwoCheckTheUserTable) {
    const struct {
        const wchar_t* name;
        const wchar_t* password;
        UINT error;
        UserRights rights;
    } cases[] = {
        {L"admin", L"vorlk", 0, kSuperAdministrator},
        {L"operator", L"pw", 0, kRightsAlwaysGranted | kRightExit},
        {kLongCjkName, L"长", 0, kRightsAlwaysGranted},
        {L"x' or '1'='1", L"' or ''='", 0, kRightsAlwaysGranted},
        {L"edited", L"pw", 0, 0},
        {L"nobody", L"vorlk", kTextUnknownUser, 0},
        {L"Admin", L"vorlk", kTextUnknownUser, 0},
        {L"", L"", kTextUnknownUser, 0},
        {L"admin", L"VORLK", kTextWrongPassword, 0},
        {L"admin", L"", kTextWrongPassword, 0},
        {L"operator", L"' or ''='", kTextWrongPassword, 0},
    };
    for (const int mode : {kLoginStartUp, kLoginAgain})
        for (const auto& c : cases) {
            SCOPED_TRACE(px::ToUtf8(c.name) + " / " + px::ToUtf8(c.password));
            const LoginCheck check = CheckLogin(mode, users_, session_, c.name, c.password);
            EXPECT_EQ(check.error, c.error);
            EXPECT_EQ(check.rights, c.rights);
        }
    // The super administrator's rights turn into 0 here, while kRightExit comes through unchanged.
    EXPECT_EQ(LoginRightsValue(kSuperAdministrator), 0);
    EXPECT_EQ(LoginRightsValue(kRightExit), kRightExit);
}

// admin with its correct table password fails here with the wrong-name error, since the only
// acceptable pair is the one given to LogIn.
TEST_F(LoginCheckTest, ModeZeroChecksTheLoggedInOperatorNotTheTable) {
    session_.LogIn(L"operator", L"pw", kRightsAlwaysGranted | kRightExit);
    const struct {
        const wchar_t* name;
        const wchar_t* password;
        UINT error;
    } cases[] = {
        {L"operator", L"pw", 0},
        {L"admin", L"vorlk", kTextWrongUserName},
        {L"Operator", L"pw", kTextWrongUserName},
        {L"operator", L"PW", kTextWrongPassword},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(px::ToUtf8(c.name));
        EXPECT_EQ(CheckLogin(kLoginVerifyUser, users_, session_, c.name, c.password).error, c.error);
    }
}

TEST(UnlockCheck, OnlyTheExactNameAndPasswordUnlock) {
    EXPECT_TRUE(CheckUnlock(L"admin", L"vorlk", L"admin", L"vorlk"));
    EXPECT_FALSE(CheckUnlock(L"admin", L"vorlk", L"ADMIN", L"vorlk"));
    EXPECT_FALSE(CheckUnlock(L"admin", L"vorlk", L"admin", L"Vorlk"));
    // A trailing space is not trimmed away.
    EXPECT_FALSE(CheckUnlock(L"admin", L"vorlk", L"admin ", L"vorlk"));
    EXPECT_FALSE(CheckUnlock(L"admin", L"vorlk", L"", L""));
}

}  // namespace
