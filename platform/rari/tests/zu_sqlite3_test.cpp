/*
 * Runs the SQLite wrapper against real files in a temporary program folder. The fixture opens one
 * database for writing, and the tests then read it back through the wrapper, through the sqlite3
 * command-line tool or through a second, read-only connection. They cover walking a record, bound
 * parameters, result codes and the rule that opening for reading creates nothing.
 */
#include "zu_sqlite3.h"

#include <sqlite3.h>
#include <stdio.h>

#include <gtest/gtest.h>

#include <string>

#include "px_base_testing/temp_tree.h"

namespace {

// What the sqlite3 command-line tool reads from the file: a second, independent reader.
std::string SqliteTool(const std::string& database, const std::string& query) {
    // The shell gets the query in double quotes, so it may hold single quotes but no double quotes
    // or dollar signs.
    const std::string command = "sqlite3 -batch '" + database + "' \"" + query + "\"";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    if (pipe) ::pclose(pipe);
    return out;
}

// The members' order matters: db_ is declared after tree_, so it is destroyed first and closes its
// file before the folder's owner goes.
class Store : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before Open, because the drive path below is resolved inside this folder.
        program_ = tree_.UseAsProgramFolder();
        // As the programs build it: the program folder ends with a backslash, so it doubles.
        ASSERT_TRUE(db_.Open(L"C:\\\\data\\\\system_data.db3"));
    }

    px::test::TempTree tree_;
    std::filesystem::path program_;
    std::string File() const { return (program_ / "Data/system_data.db3").string(); }
    ZUSqlite3 db_;
};

TEST_F(Store, WritesADatabaseThatTheSqliteToolReads) {
    ASSERT_EQ(db_.Exec("create table tbDevice( ID integer primary key autoincrement, fdName nvarchar(128) "
                       ",fdUID nvarchar(128),"
                       "fdRtspPort integer)"),
              SQLITE_OK);
    // Two statements in one text need the Exec without parameters. The second leaves fdRtspPort
    // out and stores a NULL fdUID.
    ASSERT_EQ(
        db_.Exec("insert into tbDevice (ID,fdName,fdUID,fdRtspPort) values (10,'Door','ABCD-123456-XYZ',554);"
                 "insert into tbDevice (ID,fdName,fdUID) values (20,'大门',NULL)"),
        SQLITE_OK);
    // The tool separates columns with a bar and prints NULL as nothing, hence the bar at the end
    // of the second row.
    EXPECT_EQ(SqliteTool(File(), "select ID, fdName, fdUID from tbDevice order by ID"),
              "10|Door|ABCD-123456-XYZ\n20|大门|\n");

    ZUSqlite3Record record;
    ASSERT_EQ(db_.GetTable("select * from tbDevice order by ID", record), SQLITE_OK);
    EXPECT_EQ(record.GetRecordCount(), 2);
    record.MoveFirst();
    ASSERT_FALSE(record.IsEnd());
    EXPECT_STREQ(record.GetField("ID"), "10");
    // The column was created as fdName; lookup ignores case.
    EXPECT_STREQ(record.GetField("FDNAME"), "Door");
    EXPECT_STREQ(record.GetField("fdRtspPort"), "554");
    EXPECT_STREQ(record.GetField("noSuchColumn"), "");
    record.MoveNext();
    EXPECT_STREQ(record.GetField("fdName"), "大门");
    EXPECT_STREQ(record.GetField("fdUID"), "");  // NULL
    record.MoveNext();
    EXPECT_TRUE(record.IsEnd());
    EXPECT_STREQ(record.GetField("fdName"), "");
    // Moving on from the end stays at the end.
    record.MoveNext();
    EXPECT_TRUE(record.IsEnd());

    // The record still holds two rows from the query before, and they must be gone although this
    // one finds none.
    ASSERT_EQ(db_.GetTable("select * from tbDevice where ID = 99", record), SQLITE_OK);
    EXPECT_EQ(record.GetRecordCount(), 0);
    record.MoveFirst();
    EXPECT_TRUE(record.IsEnd());
}

TEST_F(Store, BoundParametersKeepQuotesOutOfTheStatement) {
    ASSERT_EQ(
        db_.Exec(
            "create table tbUser(fdUserName nvarchar(32) primary key,fdPin nvarchar(64),fdAuth integer)"),
        SQLITE_OK);
    const std::wstring name = L"O'Brien";
    // Pasted into the SQL text, this value would close its literal and start a second statement;
    // bound, it is stored as plain text.
    const char* pin = "pa\"ss'); drop table tbUser; --";
    ASSERT_EQ(db_.Exec("insert into tbUser (fdUserName,fdPin,fdAuth) values (?,?,?)", {name, pin, -1}),
              SQLITE_OK);
    // The last value is 2^39 - 1, or 549755813887, too large for 32 bits, so it shows that
    // integers are bound at full width.
    ASSERT_EQ(db_.Exec("insert into tbUser values (?,?,?)", {L"guest", nullptr, 0x7FFFFFFFFFLL}), SQLITE_OK);

    ZUSqlite3Record record;
    ASSERT_EQ(db_.GetTable("select * from tbUser where fdUserName = ?", {L"O'Brien"}, record), SQLITE_OK);
    ASSERT_EQ(record.GetRecordCount(), 1);
    EXPECT_STREQ(record.GetField("fdPin"), pin);
    EXPECT_STREQ(record.GetField("fdAuth"), "-1");
    // Text sorts by byte value by default, so the capital O comes before the small g.
    EXPECT_EQ(SqliteTool(File(), "select fdUserName, fdAuth from tbUser order by fdUserName"),
              "O'Brien|-1\nguest|549755813887\n");

    // A parameter count that does not match the statement is refused, and nothing runs.
    EXPECT_EQ(db_.Exec("delete from tbUser where fdUserName = ?", {}), SQLITE_RANGE);
    EXPECT_EQ(db_.Exec("delete from tbUser where fdUserName = ?", {L"a", L"b"}), SQLITE_RANGE);
    // Both rows are still there, so neither refused delete ran.
    ASSERT_EQ(db_.GetTable("select * from tbUser", record), SQLITE_OK);
    EXPECT_EQ(record.GetRecordCount(), 2);
}

TEST_F(Store, FailuresReportTheirResult) {
    ZUSqlite3Record record;
    std::string error;
    // A new database has no tbVersion: the query fails, which is how a first start is told.
    EXPECT_EQ(db_.GetTable("select fdFileVersion from tbVersion", record, &error), SQLITE_ERROR);
    // SQLite's message names the missing table.
    EXPECT_NE(error.find("tbVersion"), std::string::npos);
    EXPECT_EQ(record.GetRecordCount(), 0);
    EXPECT_EQ(db_.Exec("create table t(x)"), SQLITE_OK);
    EXPECT_EQ(db_.Exec("create table t(x)"), SQLITE_ERROR);  // already there
    EXPECT_EQ(db_.Exec("not sql at all"), SQLITE_ERROR);

    db_.Close();
    // With the connection closed, calls are refused before they reach SQLite.
    EXPECT_EQ(db_.Exec("create table u(x)"), SQLITE_MISUSE);
    EXPECT_EQ(db_.GetTable("select 1", record), SQLITE_MISUSE);

    ZUSqlite3 other;
    EXPECT_FALSE(other.Open(L"C:\\Missing\\system_data.db3"));  // the folder is not made
    EXPECT_FALSE(other.Open(L"Q:\\system_data.db3"));
    EXPECT_FALSE(std::filesystem::exists(program_ / "Missing"));
}

TEST_F(Store, AReaderOpensAnotherProgramsStoreWithoutCreatingOne) {
    ASSERT_EQ(
        db_.Exec("create table tbDevice(ID integer, fdName text); insert into tbDevice values(10, 'cam');"),
        SQLITE_OK);
    ZUSqlite3 reader;
    // Single backslashes reach the same file that the fixture opened with doubled ones.
    ASSERT_TRUE(reader.OpenReadOnly(L"C:\\data\\system_data.db3"));
    ZUSqlite3Record record;
    ASSERT_EQ(reader.GetTable("select fdName from tbDevice where ID = 10", record), SQLITE_OK);
    EXPECT_STREQ(record.GetField("fdName"), "cam");
    // The delete compiles but fails when run, since this connection was opened for reading only.
    EXPECT_EQ(reader.Exec("delete from tbDevice"), SQLITE_READONLY);
    // The writer's later rows are seen by the reader.
    ASSERT_EQ(db_.Exec("insert into tbDevice values(20, 'door')"), SQLITE_OK);
    ASSERT_EQ(reader.GetTable("select * from tbDevice", record), SQLITE_OK);
    EXPECT_EQ(record.GetRecordCount(), 2);

    // No store yet (the main program never ran): nothing is made.
    ZUSqlite3 early;
    EXPECT_FALSE(early.OpenReadOnly(L"C:\\data\\other.db3"));
    EXPECT_FALSE(std::filesystem::exists(program_ / "Data/other.db3"));
    // A failed open leaves the object without a connection, just as Close does.
    EXPECT_EQ(early.GetTable("select 1", record), SQLITE_MISUSE);
}

}  // namespace
