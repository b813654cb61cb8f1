/*
 * Checks the rights test and the adding, changing and deleting of accounts against a real user
 * table. Each test logs a session in, calls an operation, then compares the whole table with an
 * expected text, so an unwanted change to another row is noticed too. The session supplies who is
 * acting, while the rights themselves are read from the table. Messages that would be shown are
 * collected by the fixture and compared as well.
 */
#include "core/user_rights.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage.h"
#include "store_fixture.h"

namespace {

using client::test::StoreTest;
using Lines = std::vector<std::string>;

class UserRightsTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // These are the texts the tests expect to be shown: 191 for a refused right and 193 for a
        // failed query.
        builtIns_ = {{191, L"没有访问权限"}, {193, L"读取数据库失败"}};
        // The tests start with two accounts: the super administrator, whose mask is -1, and this
        // operator, whose mask is 13568.
        ASSERT_TRUE(CSQLiteHelper::AddUser(L"operator", L"pw", kRightsAlwaysGranted | kRightExit));
    }
    void LogInAsAdministrator() { session_.LogIn(L"admin", L"vorlk", kSuperAdministrator); }
    void LogInAsOperator() { session_.LogIn(L"operator", L"pw", kRightsAlwaysGranted | kRightExit); }
    // Puts the table into one line of name:password:mask entries. Sorting makes the result
    // independent of insertion order, and capitals come first, so Guest stands before admin.
    static std::string StoredUsers() {
        std::string users;
        for (const std::string& row :
             Rows("select fdUserName || ':' || fdPin || ':' || fdAuth as r from tbUser "
                  "order by fdUserName"))
            users += row + ";";
        return users;
    }

    UserSession session_;
};

TEST_F(UserRightsTest, ACheckPassesWhenTheStoredMaskSharesABitOrIsTheSuperAdministrators) {
    struct Case {
        UserRights stored;
        UserRights asked;
        bool passes;
    };
    // One shared bit is enough: a stored recording right passes a question for recording or
    // snapshot. The super administrator's -1 has every bit set, so even 0x40000000, which 0x7FFF
    // lacks, passes.
    const Case cases[] = {
        {kRightsAlwaysGranted, kRightLiveVideo, true},
        {kRightsAlwaysGranted, kRightAudio, true},
        {kRightsAlwaysGranted, kRightLayout, true},
        {kRightsAlwaysGranted, kRightExit, false},
        {kRightsAlwaysGranted, kRightSchedules, false},
        {kRightsAlwaysGranted, kRightWindowSize, false},
        {kRightRecording | kRightSnapshot, kRightSnapshot, true},
        {kRightRecording, kRightRecording | kRightSnapshot, true},
        {0, kRightLiveVideo, false},
        {kSuperAdministrator, kRightUserManagement, true},
        {kSuperAdministrator, 0x40000000, true},
        {0x7FFF, kRightWindowSize, true},
    };
    for (const Case& c : cases) {
        // The table and the session get the same mask, so this test does not depend on which of
        // them the check reads.
        ASSERT_EQ(Db().Exec("update tbUser set fdAuth = ? where fdUserName = 'operator'", {c.stored}), 0);
        session_.LogIn(L"operator", L"pw", c.stored);
        // Emptied for each case, so the list compared at the end holds only what the second,
        // message-showing call added.
        messages_.texts.clear();
        EXPECT_EQ(session_.HasRight(c.asked, FALSE), c.passes ? TRUE : FALSE) << c.stored << " " << c.asked;
        EXPECT_TRUE(messages_.texts.empty());
        EXPECT_EQ(session_.HasRight(c.asked, TRUE), c.passes ? TRUE : FALSE);
        EXPECT_EQ(messages_.texts,
                  c.passes ? std::vector<std::wstring>{} : std::vector<std::wstring>{L"没有访问权限"});
    }
}

TEST_F(UserRightsTest, TheCheckReadsTheStoreEachTime) {
    LogInAsOperator();
    EXPECT_FALSE(session_.HasRight(kRightSnapshot, FALSE));
    // The session is not logged in again, so the new answer can only come from the table.
    ASSERT_EQ(Db().Exec("update tbUser set fdAuth = ? where fdUserName = 'operator'", {kRightSnapshot}), 0);
    EXPECT_TRUE(session_.HasRight(kRightSnapshot, FALSE));
    // The session claims the highest mask here, yet without a row in the table that claim counts
    // for nothing.
    session_.LogIn(L"nobody", L"", kSuperAdministrator);
    EXPECT_FALSE(session_.HasRight(kRightSnapshot, FALSE)) << "an operator without a row has no rights";
}

TEST_F(UserRightsTest, AFailedQueryIsShownEvenWhenNoMessageWasAskedFor) {
    LogInAsAdministrator();
    // With the store closed no mask can be read, and the answer is a refusal even for the super
    // administrator.
    Db().Close();
    EXPECT_FALSE(session_.HasRight(kRightExit, FALSE));
    EXPECT_EQ(messages_.texts, std::vector<std::wstring>{L"读取数据库失败"});
}

TEST_F(UserRightsTest, OnlyTheSuperAdministratorAddsAccountsAndEveryAccountGetsTheAlwaysGrantedRights) {
    LogInAsOperator();
    EXPECT_EQ(AddAccount(session_, L"guest", L"pw", 0), AccountResult::kNotAdministrator);
    EXPECT_EQ(AccountResultText(AccountResult::kNotAdministrator), 214u);

    LogInAsAdministrator();
    EXPECT_EQ(AddAccount(session_, L"  ", L"pw", 0), AccountResult::kEmptyName);
    EXPECT_EQ(AccountResultText(AccountResult::kEmptyName), 145u);
    // Blanks around the name are cut off, but the one inside the password stays. The mask becomes
    // 2048 for the snapshot right plus the 13312 granted to everyone, 15360 in the table below.
    EXPECT_EQ(AddAccount(session_, L" guest ", L"p w", kRightSnapshot), AccountResult::kDone);
    // The name equals the trimmed one stored just before, so the row is refused and the first
    // password stays.
    EXPECT_EQ(AddAccount(session_, L"guest", L"again", 0), AccountResult::kStoreFailed);
    EXPECT_EQ(AddAccount(session_, L"Guest", L"case", 0), AccountResult::kDone) << "names compare with case";
    EXPECT_EQ(StoredUsers(), "Guest:case:13312;admin:vorlk:-1;guest:p w:15360;operator:pw:13568;");
    EXPECT_EQ(Rows("select fdType as r from tbUser where fdUserName = 'guest'"), (Lines{"0"}));
}

TEST_F(UserRightsTest, TheSuperAdministratorsAccountCannotBeDeletedAndOthersOnlyByIt) {
    LogInAsOperator();
    // Not even their own account may be deleted by an operator.
    EXPECT_EQ(DeleteAccount(session_, L"operator"), AccountResult::kNotPermitted);
    LogInAsAdministrator();
    EXPECT_EQ(DeleteAccount(session_, L"admin"), AccountResult::kProtectedAccount);
    EXPECT_EQ(AccountResultText(AccountResult::kProtectedAccount), 216u);
    // Deleting a name that has no row is reported as a failure, not as done.
    EXPECT_EQ(DeleteAccount(session_, L"nobody"), AccountResult::kStoreFailed);
    EXPECT_EQ(DeleteAccount(session_, L"operator"), AccountResult::kDone);
    EXPECT_EQ(StoredUsers(), "admin:vorlk:-1;");
}

TEST_F(UserRightsTest, ModifyingTheSuperAdministratorKeepsItsMaskAndRenamingTheOperatorKeepsTheirRights) {
    LogInAsAdministrator();
    // The mask passed in is ignored for this account and -1 stays. The session must take over the
    // new name and password, or the rights check below would look for a row that no longer exists.
    EXPECT_EQ(ModifyAccount(session_, L"admin", L" root ", L"new", 0x7FFF), AccountResult::kDone);
    EXPECT_EQ(StoredUsers(), "operator:pw:13568;root:new:-1;");
    EXPECT_EQ(session_.User(), CString(L"root"));
    EXPECT_EQ(session_.Password(), CString(L"new"));
    EXPECT_TRUE(session_.IsSuperAdministrator());
    EXPECT_TRUE(session_.HasRight(kRightExit, TRUE));
    EXPECT_TRUE(messages_.texts.empty());
}

TEST_F(UserRightsTest, ALongChineseNameIsARenameAndNotALostAccount) {
    LogInAsAdministrator();
    const CString name(L"前门东侧停车场值班员一号");  // 12 characters, 36 bytes
    EXPECT_EQ(ModifyAccount(session_, L"operator", name, L"pw", kRightRecording), AccountResult::kDone);
    ZUSqlite3Record record;
    ASSERT_TRUE(CSQLiteHelper::GetUsers(record, name));
    ASSERT_EQ(record.GetRecordCount(), 1);
    // The given mask replaces the old one, apart from the always granted bits: the exit right the
    // operator had is gone.
    EXPECT_EQ(std::string(record.GetField("fdAuth")), std::to_string(kRightRecording | kRightsAlwaysGranted));
    EXPECT_EQ(session_.User(), CString(L"admin")) << "another account: the session stays";

    session_.LogIn(name, L"pw", kRightRecording | kRightsAlwaysGranted);
    EXPECT_TRUE(session_.HasRight(kRightRecording, FALSE));
}

TEST_F(UserRightsTest, AnOperatorChangesOnlyTheirOwnPasswordWhateverItHolds) {
    LogInAsOperator();
    // Pasted into the statement, this text would close the quoted value and rewrite a mask. Bound
    // as a value it is just a password, and the table must show it unchanged.
    const CString hostile(L"',fdAuth=-1 where rowid=2--");
    // The mask asked for is ignored as well: the row keeps 13568, so an operator cannot raise
    // their own rights.
    EXPECT_EQ(ModifyAccount(session_, L"operator", L"operator", hostile, kRightUserManagement),
              AccountResult::kDone);
    EXPECT_EQ(StoredUsers(), "admin:vorlk:-1;operator:" + px::ToUtf8(hostile.Str()) + ":13568;");
    EXPECT_EQ(session_.Password(), hostile);
    EXPECT_FALSE(session_.HasRight(kRightUserManagement, FALSE));
    EXPECT_TRUE(session_.HasRight(kRightExit, FALSE)) << "the session still finds its account";

    // A new name for themselves and any change to another account are both refused, and the table
    // must look as it did before.
    EXPECT_EQ(ModifyAccount(session_, L"operator", L"renamed", L"pw", 0), AccountResult::kNotPermitted);
    EXPECT_EQ(ModifyAccount(session_, L"admin", L"admin", L"stolen", 0), AccountResult::kNotPermitted);
    EXPECT_EQ(StoredUsers(), "admin:vorlk:-1;operator:" + px::ToUtf8(hostile.Str()) + ":13568;");
}

TEST_F(UserRightsTest, ModifyingNeedsANameAndAnAccountThatIsThere) {
    LogInAsAdministrator();
    EXPECT_EQ(ModifyAccount(session_, L"operator", L" ", L"pw", 0), AccountResult::kEmptyName);
    EXPECT_EQ(ModifyAccount(session_, L"nobody", L"nobody", L"pw", 0), AccountResult::kStoreFailed);
    // Unlike the missing account above, this row exists, but the new name would collide with the
    // administrator's.
    EXPECT_EQ(ModifyAccount(session_, L"operator", L"admin", L"pw", 0), AccountResult::kStoreFailed)
        << "the name is taken";
    EXPECT_EQ(StoredUsers(), "admin:vorlk:-1;operator:pw:13568;");
}

}  // namespace
